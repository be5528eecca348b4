// A stand-in DbgHelp.dll for the crash tests: placed beside the program, it
// must be the copy the crash filter loads. Its dump is a marker text.
#include <windows.h>

extern "C" __declspec(dllexport) BOOL WINAPI MiniDumpWriteDump(HANDLE, DWORD, HANDLE file, int,
                                                               void*, void*, void*) {
    static const char kMarker[] = "stand-in minidump\r\n";
    DWORD written = 0;
    return WriteFile(file, kMarker, sizeof kMarker - 1, &written, nullptr) &&
           written == sizeof kMarker - 1;
}
