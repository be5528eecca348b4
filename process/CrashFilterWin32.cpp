#include "process/CrashFilter.h"

#include <dbghelp.h>

#include <cwchar>

#include "process/ModuleFolder.h"
#include "process/NamedObjects.h"
#include "process/UserMessage.h"

namespace {

typedef BOOL(WINAPI* MiniDumpWriteDumpProc)(HANDLE process, DWORD processId, HANDLE file,
                                             MINIDUMP_TYPE type,
                                             PMINIDUMP_EXCEPTION_INFORMATION exception,
                                             PMINIDUMP_USER_STREAM_INFORMATION userStreams,
                                             PMINIDUMP_CALLBACK_INFORMATION callback);

// One number per dump attempt. Two threads that crash together each take
// their own number in one atomic step, so they never write the same file.
volatile LONG g_dumpCounter = 0;

void SignalCrash() {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, kCrashEventName);
    if (event) {
        SetEvent(event);
        CloseHandle(event);
    }
}

// The copy beside the program first: a newer DbgHelp shipped with the
// program writes better dumps than an old system one.
HMODULE LoadDumpLibrary(const wchar_t* folder, bool haveFolder) {
    HMODULE library = nullptr;
    wchar_t path[kModuleFolderCapacity + 16];
    if (haveFolder && JoinModulePath(path, sizeof path / sizeof path[0], folder, L"DbgHelp.dll"))
        library = LoadLibraryW(path);
    if (!library)
        library = LoadLibraryW(L"DbgHelp.dll");
    return library;
}

}  // namespace

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception) {
    if (exception && exception->ExceptionRecord &&
        exception->ExceptionRecord->ExceptionCode == kMemoryProblemException)
        ShowUserMessage(
            L"has encountered a memory problem and needs to close.\n"
            L"We are sorry for the inconvenience.\n"
            L"You can enlarge your virtual memory and try again.",
            nullptr, MB_OK | MB_ICONWARNING);

    // The supervisor is told before the dump is written: should writing the
    // dump fail, or crash again, the report still starts.
    SignalCrash();

    wchar_t folder[kModuleFolderCapacity];
    bool haveFolder = GetModuleFolder(folder, kModuleFolderCapacity);
    HMODULE library = LoadDumpLibrary(folder, haveFolder);
    if (!library)
        return EXCEPTION_CONTINUE_SEARCH;
    MiniDumpWriteDumpProc writeDump = reinterpret_cast<MiniDumpWriteDumpProc>(
        reinterpret_cast<void*>(GetProcAddress(library, "MiniDumpWriteDump")));
    if (!writeDump)
        return EXCEPTION_CONTINUE_SEARCH;

    LONG number = TakeDumpNumber();
    wchar_t name[32];
    std::swprintf(name, sizeof name / sizeof name[0], L"dump%ld.dmp", number);
    wchar_t path[kModuleFolderCapacity + 32];
    // Without the module folder the name stays relative: the dump lands in
    // the current folder rather than nowhere.
    if (!JoinModulePath(path, sizeof path / sizeof path[0], haveFolder ? folder : L"", name))
        return EXCEPTION_CONTINUE_SEARCH;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return EXCEPTION_CONTINUE_SEARCH;

    MINIDUMP_EXCEPTION_INFORMATION info;
    info.ThreadId = GetCurrentThreadId();
    info.ExceptionPointers = exception;
    info.ClientPointers = TRUE;
    BOOL written = writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                             exception ? &info : nullptr, nullptr, nullptr);
    CloseHandle(file);
    return written ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
}

LONG TakeDumpNumber() { return InterlockedIncrement(&g_dumpCounter) - 1; }

void InstallCrashFilter() { SetUnhandledExceptionFilter(CrashFilter); }
