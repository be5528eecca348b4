#pragma once

// While alive, Ctrl+C, hang-up and termination requests do not stop the
// process: a conversion stopped between its first write and the boot sector
// leaves a volume that is neither NTFS nor FAT32. Each request prints a line
// asking to wait.
class InterruptGuard {
public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
};
