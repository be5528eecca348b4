// vuzazeduvu: converts an NTFS volume (an image file or an unmounted block
// device) to FAT32 in place.
#include <cstdio>
#include <cstring>

#include "Version.h"

namespace {

const char kUsage[] =
    "Usage: vuzazeduvu [OPTION]...\n"
    "Convert an NTFS volume to FAT32 in place, keeping every file's data where it is.\n"
    "\n"
    "  -h, --help       show this help and exit\n"
    "      --version    show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("vuzazeduvu %s\n", VZ_VERSION_TEXT);
            return 0;
        }
        std::fprintf(stderr, "vuzazeduvu: unknown option '%s'\nTry 'vuzazeduvu --help'.\n", argv[i]);
        return 2;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
