#include "cli/ConvertCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "cli/InterruptGuard.h"
#include "cli/ProgressBar.h"
#include "cli/Terminal.h"
#include "cli/VolumeDetails.h"
#include "common/SimpleException.h"
#include "common/TextConv.h"
#include "engine/fat32/ConvertJob.h"
#include "engine/volume/VolumeAccess.h"
#include "process/Log.h"

namespace {

std::string ExceptionText(const SimpleException& error) {
    std::string text = WideToAnsi(error.message);
    if (error.code == SimpleException::kSystemCall)
        text += " failed: " + std::string(std::strerror(error.systemError));
    return text;
}

// Shows what is about to be converted and asks on the terminal.
bool Confirmed(const ConvertOptions& options, VolumeHandle handle) {
    VolumeDetails details;
    if (ReadVolumeDetails(handle, &details))
        std::fputs(FormatDetailsBlock(options.target, details).c_str(), stdout);
    else
        std::printf("\n%s does not read as an NTFS volume.\n\n", options.target.c_str());
    if (options.undoFile.empty())
        std::printf("Convert %s to FAT32 in place? Without --undo FILE this cannot be undone. [y/N] ",
                    options.target.c_str());
    else
        std::printf("Convert %s to FAT32 in place? %s will hold what it takes to undo it. [y/N] ",
                    options.target.c_str(), options.undoFile.c_str());
    std::fflush(stdout);
    char answer[64] = "";
    if (!std::fgets(answer, sizeof answer, stdin)) {
        std::putchar('\n');
        return false;
    }
    std::string word(answer);
    while (!word.empty() && (word.back() == '\n' || word.back() == '\r' || word.back() == ' '))
        word.pop_back();
    return word == "y" || word == "Y" || word == "yes" || word == "YES" || word == "Yes";
}

void PrintTotals(const ConversionTotals& totals) {
    std::printf("Files:            %d\n", totals.files);
    std::printf("Directories:      %d\n", totals.directories);
    std::printf("Cluster size:     %u bytes\n", totals.clusterBytes);
    std::printf("Clusters needed:  %llu\n", static_cast<unsigned long long>(totals.clustersNeeded));
    std::printf("Clusters free:    %llu\n", static_cast<unsigned long long>(totals.clustersFree));
    std::puts("The volume can be converted. Nothing was written.");
}

// Runs the job with the progress bar; returns the exit code.
int RunJob(const ConvertOptions& options, VolumeHandle handle) {
    CProgressBar bar(stdout, IsTerminal(stdout), TerminalColumns(stdout), MonotonicSeconds);
    ConversionOptions conversion;
    conversion.targetName = options.target;
    conversion.undoFile = options.undoFile;
    try {
        if (options.dryRun) {
            const ConversionTotals totals = PlanNtfsToFat32(&bar, handle, conversion);
            bar.Finish();
            PrintTotals(totals);
        } else {
            InterruptGuard guard;
            conversion.gate = &guard;
            ConvertNtfsToFat32(&bar, handle, conversion);
            bar.Finish();
        }
        return 0;
    } catch (const SimpleException& error) {
        bar.Finish();
        std::fprintf(stderr, "vuzazeduvu: %s\n", ExceptionText(error).c_str());
    } catch (const std::bad_alloc&) {
        bar.Finish();
        std::fputs("vuzazeduvu: not enough memory to convert this volume.\n", stderr);
    }
    return 1;
}

}  // namespace

int RunConvertCommand(const ConvertOptions& options) {
    if (!UseFileLog(options.logFile.c_str())) {
        std::fprintf(stderr, "vuzazeduvu: cannot create the log file %s: %s\n",
                     options.logFile.c_str(), std::strerror(errno));
        return 1;
    }
    std::string whyNot;
    // The dry run opens for reading only, but refuses what the conversion refuses.
    const VolumeHandle handle = options.dryRun && !CheckNotMounted(options.target, &whyNot)
                                    ? kInvalidVolumeHandle
                                    : OpenVolumePath(options.target, !options.dryRun, &whyNot);
    if (!IsOpenVolumeHandle(handle)) {
        std::fprintf(stderr, "vuzazeduvu: %s\n", whyNot.c_str());
        return 1;
    }
    int status = 1;
    if (options.dryRun || options.yes || Confirmed(options, handle))
        status = RunJob(options, handle);
    else
        std::puts("Nothing was converted.");
    ReleaseVolume(handle);
    return status;
}
