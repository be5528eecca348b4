#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// Blocks of page memory of one size, mapped and touched by a helper thread
// before they are asked for. What a new page costs is its first touch (the
// system zeroes it then, and on a virtual machine the host backs it too,
// which can be slower than any work done on it afterwards): a scanned tree of
// a million files takes half a gigabyte of new pages. Touched on the other
// core while the scan fills the blocks before, they come ready.
//
// The helper keeps more blocks ready the more are taken, up to kMaxReady, so
// that a small conversion touches little it does not use.
class ReadyBlocks {
public:
    typedef void* (*MapFunction)(size_t bytes);
    typedef void (*UnmapFunction)(void* block, size_t bytes);

    // map gives zero-filled memory of blockBytes or null; unmap returns it.
    ReadyBlocks(size_t blockBytes, MapFunction map, UnmapFunction unmap);
    // Stops the helper and unmaps the blocks nobody took.
    ~ReadyBlocks();
    ReadyBlocks(const ReadyBlocks&) = delete;
    ReadyBlocks& operator=(const ReadyBlocks&) = delete;

    // A block, zero-filled and touched, or null when none is ready yet (the
    // caller then maps its own). Never waits for the helper.
    void* Take();

    static const size_t kMaxReady = 8;

private:
    void Run();
    size_t Wanted() const;

    const size_t blockBytes_;
    const MapFunction map_;
    const UnmapFunction unmap_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<void*> ready_;
    size_t taken_ = 0;  // asked for, ready or not
    bool stop_ = false;
    std::thread helper_;
};
