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
#include "engine/fat32/OemCodePage.h"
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
    std::printf("Convert %s to FAT32 in place? This cannot be undone. [y/N] ",
                options.target.c_str());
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
    std::printf("Named streams:    %d (left out)\n", totals.streamsDropped);
    std::puts("The volume can be converted. Nothing was written.");
}

// Windows drops named streams (Zone.Identifier and the like) when it copies to
// FAT32, and so does a conversion; the log names each one.
void PrintDroppedStreams(const ConversionTotals& totals) {
    if (totals.streamsDropped > 0)
        std::printf("%d named streams (such as Zone.Identifier) were left out; the log names each.\n",
                    totals.streamsDropped);
}

// Runs the job with the progress bar; returns the exit code.
int RunJob(const ConvertOptions& options, VolumeHandle handle) {
    CProgressBar bar(stdout, IsTerminal(stdout), TerminalColumns(stdout), MonotonicSeconds);
    try {
        if (options.dryRun) {
            const ConversionTotals totals = PlanNtfsToFat32(&bar, handle);
            bar.Finish();
            PrintTotals(totals);
        } else {
            InterruptGuard guard;
            const ConversionTotals totals = ConvertNtfsToFat32(&bar, handle);
            bar.Finish();
            PrintDroppedStreams(totals);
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
    if (!SelectOemCodePage(options.codePage)) {
        std::fprintf(stderr, "vuzazeduvu: code page %u cannot be used here (iconv does not know CP%u)\n",
                     options.codePage, options.codePage);
        return 2;
    }
    std::string whyNot;
    const VolumeHandle handle = OpenVolumePath(options.target, !options.dryRun, &whyNot);
    if (!IsOpenVolumeHandle(handle)) {
        std::fprintf(stderr, "vuzazeduvu: %s\n", whyNot.c_str());
        return 1;
    }
    int status = 1;
    if (options.dryRun || options.yes || Confirmed(options, handle))
        status = RunJob(options, handle);
    else
        std::puts("Nothing was converted.");
    // The last writes may fail only now, when the system flushes them.
    if (!ReleaseVolume(handle) && status == 0 && !options.dryRun) {
        std::fprintf(stderr, "vuzazeduvu: closing %s failed: %s\n", options.target.c_str(), std::strerror(errno));
        status = 1;
    }
    return status;
}
