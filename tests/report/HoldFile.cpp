// Holds the file named on the command line open without sharing until the
// event named by the second argument is set (at most 60 seconds); sets the
// event named by the third argument once the file is open.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4)
        return 2;
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, argv[2]);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, argv[3]);
    SetEvent(ready);
    WaitForSingleObject(release, 60000);
    CloseHandle(file);
    return 0;
}
