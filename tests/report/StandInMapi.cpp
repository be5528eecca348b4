// A stand-in for the system's Simple MAPI library: records the mail it is
// handed into "mapi-call.txt" beside itself and answers with the number in
// the environment variable VZ_MAPI_RESULT (0, success, when unset).
#include <windows.h>
#include <mapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The address of this function identifies the library it lives in; a null module would name the
// test program instead. The reference count stays unchanged, so there is nothing to free. The
// result keeps its trailing backslash.
std::string LibraryFolder() {
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&LibraryFolder), &self);
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// Passing a null pointer for %s is undefined, and the mail structures may leave strings unset.
const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

}  // namespace

extern "C" __declspec(dllexport) ULONG WINAPI MAPISendMail(LHANDLE session, ULONG_PTR parent, lpMapiMessage message,
                                                          FLAGS flags, ULONG reserved) {
    // Binary mode keeps each "\n" as a single byte, so the record can be compared exactly, and
    // each call replaces the previous record.
    FILE* out = std::fopen((LibraryFolder() + "mapi-call.txt").c_str(), "wb");
    if (out != nullptr) {
        // A handle differs from run to run, so only whether it names an existing window is
        // recorded.
        std::fprintf(out, "session=%lu\nparent=%s\nflags=%lu\nreserved=%lu\n", static_cast<unsigned long>(session),
                     parent != 0 && IsWindow(reinterpret_cast<HWND>(parent)) ? "window" : "none",
                     static_cast<unsigned long>(flags), static_cast<unsigned long>(reserved));
        std::fprintf(out, "subject=%s\nnote=%s\nmessageFlags=%lu\n", OrEmpty(message->lpszSubject),
                     OrEmpty(message->lpszNoteText), static_cast<unsigned long>(message->flFlags));
        std::fprintf(out, "originator=%s\n", message->lpOriginator != nullptr ? "set" : "none");
        std::fprintf(out, "recipients=%lu\n", static_cast<unsigned long>(message->nRecipCount));
        for (ULONG i = 0; i < message->nRecipCount; ++i)
            std::fprintf(out, "recipient=%lu|%s|%s\n", static_cast<unsigned long>(message->lpRecips[i].ulRecipClass),
                         OrEmpty(message->lpRecips[i].lpszName), OrEmpty(message->lpRecips[i].lpszAddress));
        std::fprintf(out, "files=%lu\n", static_cast<unsigned long>(message->nFileCount));
        // The position is printed as signed, so the value 0xFFFFFFFF appears as -1.
        for (ULONG i = 0; i < message->nFileCount; ++i)
            std::fprintf(out, "file=%ld|%s|%s\n", static_cast<long>(message->lpFiles[i].nPosition),
                         OrEmpty(message->lpFiles[i].lpszPathName), OrEmpty(message->lpFiles[i].lpszFileName));
        std::fclose(out);
    }
    char result[16] = {};
    // Zero means unset or empty. Text that does not start with a number also ends up as 0,
    // success, through strtoul.
    if (GetEnvironmentVariableA("VZ_MAPI_RESULT", result, sizeof result) == 0)
        return SUCCESS_SUCCESS;
    return static_cast<ULONG>(std::strtoul(result, nullptr, 10));
}
