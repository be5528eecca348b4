#include "process/Log.h"

#include <memory>

#include "common/PrintableText.h"
#include "common/TextConv.h"
#include "common/WinFormat.h"
#include "process/LogPlatform.h"

namespace {

// Chosen once per process, by UseSharedLog or by the first log call, before
// any second thread exists; read without a lock after that.
ILog* g_sink = nullptr;
int g_threshold = 0;

const size_t kLineCapacity = 2048;

// The text was formatted into capacity - 2, so CR LF and the terminator fit.
template <typename Char>
void AppendLineEnd(Char* line, size_t& length) {
    // In a buffer of 2048 a text may have at most 2045 characters: CR, LF and the zero then take
    // indexes 2045 to 2047. The length grows by two, so it covers the line end but not the zero.
    line[length++] = '\r';
    line[length++] = '\n';
    line[length] = 0;
}

void InstallDefaultSink() {
    g_sink = GetLogInstance(0);
    g_threshold = 0;
    if (g_sink)
        g_sink->Open("DefaultLog.log");
}

void Dispatch(int level, const char* narrowLine, size_t narrowLength, const wchar_t* wideLine) {
    if (level == LOG_TRACE || level == LOG_DEBUG) {
        if (wideLine)
            DebugOutputW(wideLine);
        else
            DebugOutputA(narrowLine);
    } else if (level >= LOG_INFO && level <= LOG_ERROR) {
        // Lines carry names read from volumes; the file is read with tools
        // (a terminal's cat, less -R) that act on control characters. Line
        // feeds stay: some messages have two lines, and some formats end in one.
        char shown[kLineCapacity];
        size_t shownLength = EscapeControlsInto(narrowLine, narrowLength - 2, LogLinesAreUtf8(), true, shown,
                                                kLineCapacity - 2);
        AppendLineEnd(shown, shownLength);
        g_sink->Write(shown, static_cast<int32_t>(shownLength));
    }
}

}  // namespace

ILog* GetLogInstance(int kind) {
    if (kind == 0) {
        static CFileLog fileLog;
        return &fileLog;
    }
    if (kind == 1) {
        // Created on the first request only. A null result is kept too, so later calls do not try
        // again.
        static const std::unique_ptr<ILog> sharedLog(CreateSharedLogClient());
        return sharedLog.get();
    }
    return nullptr;
}

void UseSharedLog() {
    if (g_sink)
        return;
    g_sink = GetLogInstance(1);
    if (g_sink)
        g_sink->Open(L"");
    // If no shared sink exists, g_sink stays null and the first log call installs the default
    // file, setting the threshold back to 0.
    g_threshold = LOG_INFO;
}

bool UseFileLog(const char* path) {
    if (g_sink)
        return false;
    ILog* sink = GetLogInstance(0);
    if (!sink || !sink->Open(path))
        return false;
    // Stored only after Open succeeds, so a failed path leaves the choice open for another sink.
    g_sink = sink;
    g_threshold = 0;
    return true;
}

bool UseLogSink(ILog* sink) {
    if (g_sink || !sink)
        return false;
    // The pointer is only borrowed and is not deleted here.
    g_sink = sink;
    g_threshold = 0;
    return true;
}

// An over-long message is cut so that the line end still follows it.
void LogPrintW(int level, const wchar_t* format, va_list args) {
    if (!g_sink)
        InstallDefaultSink();
    if (level < g_threshold || !g_sink)
        return;
    wchar_t wideLine[kLineCapacity];
    size_t wideLength = VFormatW(wideLine, kLineCapacity - 2, format, args);
    char narrowLine[kLineCapacity];
    // Converted before the line ends are added, so each buffer gets exactly one CR LF of its own,
    // even when the text was cut.
    size_t narrowLength = WideToLocaleNarrow(wideLine, narrowLine, kLineCapacity - 2);
    AppendLineEnd(wideLine, wideLength);
    AppendLineEnd(narrowLine, narrowLength);
    Dispatch(level, narrowLine, narrowLength, wideLine);
}

void LogPrintA(int level, const char* format, va_list args) {
    if (!g_sink)
        InstallDefaultSink();
    if (level < g_threshold || !g_sink)
        return;
    char line[kLineCapacity];
    size_t length = VFormatA(line, kLineCapacity - 2, format, args);
    AppendLineEnd(line, length);
    Dispatch(level, line, length, nullptr);
}

// Each variadic entry point only packs its arguments into a va_list, which the printer may consume
// once.
#define VZ_LOG_ENTRY(name, Char, printer, level)  \
    void name(const Char* format, ...) {          \
        va_list args;                             \
        va_start(args, format);                   \
        printer(level, format, args);             \
        va_end(args);                             \
    }

VZ_LOG_ENTRY(LogDebugA, char, LogPrintA, LOG_DEBUG)
VZ_LOG_ENTRY(LogInfoA, char, LogPrintA, LOG_INFO)
VZ_LOG_ENTRY(LogWarningW, wchar_t, LogPrintW, LOG_WARNING)
VZ_LOG_ENTRY(LogWarningA, char, LogPrintA, LOG_WARNING)
VZ_LOG_ENTRY(LogErrorW, wchar_t, LogPrintW, LOG_ERROR)
VZ_LOG_ENTRY(LogErrorA, char, LogPrintA, LOG_ERROR)
