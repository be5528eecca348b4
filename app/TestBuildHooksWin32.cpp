// The test build's seams. Children inherit the environment of the process
// that started the supervisor, so a test steers every process of one run
// through these variables:
//   VZ_TEST_TRACE     file that gets one line per event: "<pid> start <switch>",
//                     "<pid> message (<icon>) <text>" (icon: none, error,
//                     question, warning, information), "<pid> shown",
//                     "<pid> report", "<pid> cut <first sector> <count>"
//   VZ_TEST_LOG       lines the wizard logs once its window is shown, "|" between
//   VZ_TEST_CLOSE_MS  the wizard closes its window after that many milliseconds
//   VZ_TEST_CRASH     "access" or "memory": a thread of the wizard raises an
//                     access violation or the memory-problem exception
//   VZ_TEST_HANDOVER  a marker file: the wizard that finds it deletes it, gives
//                     up its instance mutex, sets the restart event and closes
//                     two seconds later
//   VZ_TEST_ANSWER    "yes": Yes/No questions are answered Yes (else No)
//   VZ_TEST_CUT       "end": a conversion or put-back ends the process right
//                     after its first write past its second flush, which for
//                     a conversion is the first write into what NTFS uses
// Message boxes are recorded in the trace and answered at once.
#include <windows.h>

#include <string>

#include "app/CutShortDevice.h"
#include "app/TestHooks.h"
#include "process/CrashFilter.h"
#include "process/Log.h"
#include "process/NamedObjects.h"
#include "process/UserMessage.h"
#include "ui/pages/ConversionDevice.h"

namespace {

HWND g_mainWindow = nullptr;

std::wstring Variable(const wchar_t* name) {
    wchar_t value[1024];
    DWORD length = GetEnvironmentVariableW(name, value, sizeof value / sizeof value[0]);
    if (length == 0 || length >= sizeof value / sizeof value[0])
        return std::wstring();
    return std::wstring(value, length);
}

std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                   nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0],
                            size, nullptr, nullptr);
    return bytes;
}

// One append per line, so that lines of several processes never mix.
void Trace(const std::wstring& event) {
    std::wstring path = Variable(L"VZ_TEST_TRACE");
    if (path.empty())
        return;
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    std::string line = std::to_string(GetCurrentProcessId()) + " " + Utf8(event) + "\n";
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

const wchar_t* IconName(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return L"error";
    case MB_ICONQUESTION:
        return L"question";
    case MB_ICONWARNING:
        return L"warning";
    case MB_ICONINFORMATION:
        return L"information";
    default:
        return L"none";
    }
}

int RecordMessage(const wchar_t* text, const wchar_t*, UINT type) {
    std::wstring oneLine(text);
    for (wchar_t& c : oneLine)
        if (c == L'\n')
            c = L'|';
    Trace(std::wstring(L"message (") + IconName(type) + L") " + oneLine);
    if ((type & MB_TYPEMASK) == MB_YESNO)
        return Variable(L"VZ_TEST_ANSWER") == L"yes" ? IDYES : IDNO;
    return IDOK;
}

void TraceCut(uint64_t firstSector, uint64_t count) {
    Trace(L"cut " + std::to_wstring(firstSector) + L" " + std::to_wstring(count));
}

std::unique_ptr<CVolumeDevice> EndingDevice(VolumeHandle volume) {
    return std::unique_ptr<CVolumeDevice>(
        new CCutShortDevice(volume, 2, CCutShortDevice::Cut::kEndProcess, TraceCut));
}

void CALLBACK CloseTimer(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (g_mainWindow)
        PostMessageW(g_mainWindow, WM_CLOSE, 0, 0);
}

DWORD WINAPI CrashThread(void* kind) {
    if (static_cast<const wchar_t*>(kind) == std::wstring(L"memory"))
        RaiseException(kMemoryProblemException, 0, 0, nullptr);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

void LogTestLines() {
    std::wstring lines = Variable(L"VZ_TEST_LOG");
    size_t start = 0;
    while (!lines.empty() && start <= lines.size()) {
        size_t bar = lines.find(L'|', start);
        if (bar == std::wstring::npos)
            bar = lines.size();
        LogInfoA("%s", Utf8(lines.substr(start, bar - start)).c_str());
        start = bar + 1;
    }
}

bool HandOver(HANDLE& wizardInstance) {
    std::wstring marker = Variable(L"VZ_TEST_HANDOVER");
    if (marker.empty() || !DeleteFileW(marker.c_str()))
        return false;
    LogInfoA("handing over to a new wizard");
    if (wizardInstance) {
        CloseHandle(wizardInstance);
        wizardInstance = nullptr;
    }
    HANDLE restart = CreateEventW(nullptr, FALSE, FALSE, kRestartEventName);
    if (restart) {
        SetEvent(restart);
        CloseHandle(restart);
    }
    SetTimer(nullptr, 0, 2000, CloseTimer);
    return true;
}

}  // namespace

void TestHookStart(int argc, wchar_t** argv) {
    SetUserMessageHook(RecordMessage);
    if (Variable(L"VZ_TEST_CUT") == L"end")
        SetConversionDeviceMaker(EndingDevice);
    Trace(std::wstring(L"start ") + (argc >= 2 ? argv[1] : L"(none)"));
}

bool TestHookReplacesReport() {
    Trace(L"report");
    return true;
}

void TestHookWizardShown(HWND mainWindow, HANDLE& wizardInstance) {
    g_mainWindow = mainWindow;
    Trace(L"shown");
    LogTestLines();
    if (HandOver(wizardInstance))
        return;
    std::wstring closeAfter = Variable(L"VZ_TEST_CLOSE_MS");
    if (!closeAfter.empty())
        SetTimer(nullptr, 0, static_cast<UINT>(_wtoi(closeAfter.c_str())), CloseTimer);
    static std::wstring crash;
    crash = Variable(L"VZ_TEST_CRASH");
    if (!crash.empty()) {
        HANDLE thread = CreateThread(nullptr, 0, CrashThread, &crash[0], 0, nullptr);
        if (thread)
            CloseHandle(thread);
    }
}
