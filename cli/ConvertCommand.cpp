#include "cli/ConvertCommand.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "cli/InterruptGuard.h"
#include "cli/Messages.h"
#include "cli/ProgressBar.h"
#include "cli/RunLog.h"
#include "cli/Terminal.h"
#include "cli/Ticker.h"
#include "cli/VolumeDetails.h"
#include "common/PrintableText.h"
#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/convert/fat32_to_ntfs/ConvertToNtfs.h"
#include "engine/convert/ntfs_to_fat32/ConvertJob.h"
#include "engine/fat32/OemCodePage.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/volume/VolumeAccess.h"
#include "process/Log.h"
#include "process/LogFilePosix.h"

namespace {

typedef std::chrono::steady_clock Clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The file system the volume has, the one it gets, and the engine's runs.
struct Direction {
    const char* from;
    const char* to;
    ConversionTotals (*plan)(IProgressInfor*, VolumeHandle, const ConversionOptions&);
    ConversionTotals (*convert)(IProgressInfor*, VolumeHandle, const ConversionOptions&);
};

const Direction& DirectionOf(const ConvertOptions& options) {
    static const Direction toFat32 = {"NTFS", "FAT32", PlanNtfsToFat32, ConvertNtfsToFat32};
    static const Direction toNtfs = {"FAT32", "NTFS", PlanFat32ToNtfs, ConvertFat32ToNtfs};
    return options.toNtfs ? toNtfs : toFat32;
}

// Shows what is about to be converted and asks; both on standard error, so
// that a redirected standard output neither hides the question nor gets it.
bool Confirmed(const ConvertOptions& options, VolumeHandle handle) {
    VolumeDetails details;
    if (options.toNtfs ? ReadFat32Details(handle, &details) : ReadVolumeDetails(handle, &details))
        std::fputs(FormatDetailsBlock(options.target, details, options.toNtfs ? "Convert FAT32 to NTFS"
                                                                              : "Convert NTFS to FAT32")
                       .c_str(),
                   stderr);
    const char* to = DirectionOf(options).to;
    if (options.noUndo)
        std::fprintf(stderr, "Convert %s to %s in place? With --no-undo this cannot be undone. [y/N] ",
                     Quoted(options.target).c_str(), to);
    else if (!options.undoFile.empty())
        std::fprintf(stderr, "Convert %s to %s in place? %s will hold what it takes to undo it. [y/N] ",
                     Quoted(options.target).c_str(), to, Quoted(options.undoFile).c_str());
    else
        std::fprintf(stderr,
                     "Convert %s to %s in place? It keeps its undo data in the volume: 'vuzazeduvu undo %s' "
                     "puts it back until the %s volume is written to. [y/N] ",
                     Quoted(options.target).c_str(), to, EscapeControls(options.target).c_str(), to);
    std::fflush(stderr);
    char answer[64] = "";
    if (!std::fgets(answer, sizeof answer, stdin)) {
        std::fputc('\n', stderr);
        return false;
    }
    std::string word(answer);
    while (!word.empty() && (word.back() == '\n' || word.back() == '\r' || word.back() == ' '))
        word.pop_back();
    return word == "y" || word == "Y" || word == "yes" || word == "YES" || word == "Yes";
}

// What puts the volume back after a conversion that stopped half-way.
std::string WayBack(const ConvertOptions& options) {
    if (options.noUndo)
        return "It was converted with --no-undo, so nothing can put it back: restore it from a backup.";
    const std::string from = DirectionOf(options).from;
    if (!options.undoFile.empty())
        return "'vuzazeduvu undo " + options.undoFile + " " + options.target + "' puts the " + from +
               " volume back.";
    return "'vuzazeduvu undo " + options.target + "' puts the " + from + " volume back.";
}

std::string MiB(uint64_t clusters, uint32_t clusterBytes) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(clusters) * clusterBytes / (1024.0 * 1024.0));
    return text;
}

void PrintTotals(const ConversionTotals& totals, const ConvertOptions& options) {
    std::printf("Files:            %d\n", totals.files);
    std::printf("Directories:      %d\n", totals.directories);
    std::printf("Cluster size:     %u bytes\n", totals.clusterBytes);
    if (options.toNtfs) {
        // What the NTFS metadata (and the data moved off the last sector)
        // takes, against what the FAT leaves free.
        std::printf("Clusters needed:  %llu (%s) for the NTFS metadata\n",
                    static_cast<unsigned long long>(totals.clustersNeeded),
                    MiB(totals.clustersNeeded, totals.clusterBytes).c_str());
        std::printf("Clusters free:    %llu (%s)\n", static_cast<unsigned long long>(totals.clustersFree),
                    MiB(totals.clustersFree, totals.clusterBytes).c_str());
        if (!totals.clusterNote.empty())
            std::printf("Note:             %s\n", WideToAnsi(totals.clusterNote).c_str());
    } else {
        std::printf("Clusters needed:  %llu\n", static_cast<unsigned long long>(totals.clustersNeeded));
        std::printf("Clusters free:    %llu\n", static_cast<unsigned long long>(totals.clustersFree));
        std::printf("Named streams:    %d (left out)\n", totals.streamsDropped);
    }
    if (options.noUndo)
        std::puts("Undo data:        none (--no-undo)");
    else if (!options.undoFile.empty())
        std::printf("Undo data:        in %s\n", Quoted(options.undoFile).c_str());
    else
        std::printf("Undo data:        %llu bytes, kept in the volume\n",
                    static_cast<unsigned long long>(totals.undoBytes));
    std::puts("The volume can be converted. Nothing was written.");
}

// Hands the engine's progress to the bar and logs each new stage with the
// time it began, for --debug and for the log.
class StageLog : public IProgressInfor {
public:
    StageLog(IProgressInfor* next, Clock::time_point start) : next_(next), start_(start) {}
    void SetProgress(float fraction) override {
        fraction_ = fraction;
        next_->SetProgress(fraction);
    }
    void SetStatusText(const wchar_t* text) override {
        const std::string status = text ? WideToAnsi(text) : std::string();
        if (status != last_)
            LogDebugA("%7.2f s %3d%%  %s", SecondsSince(start_), ProgressPercent(fraction_), status.c_str());
        last_ = status;
        next_->SetStatusText(text);
    }

private:
    IProgressInfor* next_;
    Clock::time_point start_;
    float fraction_ = 0.0f;
    std::string last_;
};

// Runs the job with the progress line; returns the exit code. A finished
// conversion's totals go to *converted, for the outcome line once the
// volume is closed.
int RunJob(const ConvertOptions& options, VolumeHandle handle, ConversionTotals* converted) {
    // With --debug the log lines go to standard error too: one line per
    // status keeps them from breaking into a redrawn progress line.
    const bool redraw = IsTerminal(stdout) && !options.debug;
    CProgressBar bar(stdout, redraw, TerminalColumns(stdout), MonotonicSeconds);
    const Clock::time_point start = Clock::now();
    StageLog stages(&bar, start);
    ConversionOptions conversion;
    conversion.targetName = options.target;
    conversion.undoFile = options.undoFile;
    conversion.noUndo = options.noUndo;
    // Linux drivers name files in the POSIX name space only; unlike the
    // wizard, the command line converts them unless told not to.
    conversion.posixOnlyNames = !options.strictNames;
    try {
        // The clock on the line keeps moving while the engine works without
        // reporting (a slow device, a long scan).
        CTicker ticker(std::chrono::milliseconds(250), [&bar] {
            bar.Resize(TerminalColumns(stdout));
            bar.Tick();
        });
        if (options.dryRun) {
            const ConversionTotals totals = DirectionOf(options).plan(&stages, handle, conversion);
            bar.Finish();
            PrintTotals(totals, options);
        } else {
            InterruptGuard guard;
            conversion.gate = &guard;
            *converted = DirectionOf(options).convert(&stages, handle, conversion);
            bar.Finish();
        }
        LogDebugA("done in %.2f s", SecondsSince(start));
        return 0;
    } catch (const SimpleException& error) {
        bar.Finish();
        LogDebugA("stopped after %.2f s", SecondsSince(start));
        if (options.dryRun)
            Refuse(Quoted(options.target) + " cannot be converted: " + ExceptionText(error));
        else if (error.code == SimpleException::kPartlyConverted)
            Refuse("Converting " + Quoted(options.target) + " failed: " + ExceptionText(error) + " " +
                   WayBack(options));
        else
            Refuse("Converting " + Quoted(options.target) + " failed: " + ExceptionText(error));
    } catch (const std::bad_alloc&) {
        // Memory runs short while the volume is read and planned, before
        // anything is written: every write is decided before the first.
        bar.Finish();
        Refuse("Not enough memory to convert " + Quoted(options.target) + ". Nothing was written.");
    } catch (const std::exception& error) {
        bar.Finish();
        LogErrorA("conversion ended by %s", error.what());
        Refuse("Converting " + Quoted(options.target) + " stopped because of an internal error (" + error.what() +
               "). If it had begun to write, " + WayBack(options));
    }
    return 1;
}

void PrintConverted(const ConvertOptions& options, const ConversionTotals& totals, double seconds) {
    std::printf("Converted %s to %s in %.1f s: %d files, %d folders.\n", Quoted(options.target).c_str(),
                DirectionOf(options).to, seconds, totals.files, totals.directories);
    // Windows drops named streams (Zone.Identifier and the like) when it
    // copies to FAT32, and so does a conversion; the log names each.
    if (totals.streamsDropped > 0)
        std::printf("%d named streams (such as Zone.Identifier) were left out; the log names each.\n",
                    totals.streamsDropped);
}

// Everything between opening the volume and running the job; returns the
// exit code, or -1 to go on with the job.
int RefuseOrAsk(const ConvertOptions& options, VolumeHandle handle, CRunLog& log) {
    const bool ntfs = HasNtfsBootSector(handle);
    const bool fat32 = !ntfs && HasFat32BootSector(handle);
    if (options.toNtfs && ntfs) {
        Refuse(Quoted(options.target) + " is already an NTFS volume.");
        return 1;
    }
    if (options.toNtfs && !fat32) {
        Refuse(Quoted(options.target) + " is not a FAT32 volume (no FAT32 boot sector).");
        return 1;
    }
    if (!options.toNtfs && fat32) {
        Refuse(Quoted(options.target) + " is a FAT32 volume; add --to ntfs to convert it to NTFS.");
        return 1;
    }
    if (!options.toNtfs && !ntfs) {
        Refuse(Quoted(options.target) + " is not an NTFS volume (no NTFS boot sector).");
        return 1;
    }
    log.Begin(RunLogHeader(std::string("convert ") + (options.toNtfs ? "--to ntfs " : "") +
                           (options.dryRun ? "--dry-run " : "") +
                           (options.yes ? "--yes " : "") + (options.strictNames ? "--strict-names " : "") +
                           (options.undoFile.empty() ? "" : "--undo " + Quoted(options.undoFile) + " ") +
                           (options.noUndo ? "--no-undo " : "") + Quoted(options.target)));
    if (options.dryRun || options.yes)
        return -1;
    if (!isatty(STDIN_FILENO)) {
        Refuse("Not converting " + Quoted(options.target) +
               ": standard input is not a terminal to answer the question; add --yes to convert without asking.");
        return 1;
    }
    if (Confirmed(options, handle))
        return -1;
    Refuse("Nothing was converted.");
    return 1;
}

}  // namespace

int RunConvertCommand(const ConvertOptions& options) {
    // Lives as long as the process: the logging facility keeps the sink.
    static CRunLog log(options.logFile.empty() ? DefaultLogPath() : options.logFile, options.debug,
                       options.logFile.empty());
    UseLogSink(&log);
    if (!SelectOemCodePage(options.codePage)) {
        Refuse("Code page " + std::to_string(options.codePage) + " cannot be used here (iconv does not know CP" +
               std::to_string(options.codePage) + ").");
        return 2;
    }
    std::string whyNot;
    // The dry run opens for reading only, but refuses what the conversion refuses.
    const VolumeHandle handle = options.dryRun && !CheckNotMounted(options.target, &whyNot)
                                    ? kInvalidVolumeHandle
                                    : OpenVolumePath(options.target, !options.dryRun, &whyNot);
    if (!IsOpenVolumeHandle(handle)) {
        Refuse(whyNot);
        return 1;
    }
    ConversionTotals converted;
    int status = RefuseOrAsk(options, handle, log);
    const Clock::time_point start = Clock::now();
    if (status < 0)
        status = RunJob(options, handle, &converted);
    // The conversion flushed its writes; a close that fails still leaves it
    // in doubt, and then it has not succeeded.
    if (!ReleaseVolume(handle) && status == 0 && !options.dryRun) {
        Refuse("Closing " + Quoted(options.target) + " failed: " + std::strerror(errno) + ". " + WayBack(options));
        status = 1;
    }
    if (status == 0 && !options.dryRun)
        PrintConverted(options, converted, SecondsSince(start));
    return status;
}
