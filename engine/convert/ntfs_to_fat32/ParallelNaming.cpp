#include "engine/convert/ntfs_to_fat32/ParallelNaming.h"

#include <atomic>
#include <functional>
#include <system_error>
#include <thread>

#include "engine/convert/ntfs_to_fat32/ItemNames.h"
#include "engine/fat32/LongNameRules.h"
#include "engine/ntfs/DirectoryScan.h"
#include "engine/ntfs/Layout.h"

namespace {

// Naming is most of planning; beyond a few cores the tree walks around it
// dominate.
const unsigned kMaxThreads = 4;

// Whether naming these items can neither log nor refuse a name: POSIX names
// are compared with their neighbours' (and may clash), and a long name FAT
// cannot hold is refused.
bool NamesPassQuietly(const FILE_ITEM* firstChild) {
    for (const FILE_ITEM* item = firstChild; item; item = item->nextSibling)
        if (item->linkNameSpace == ntfs::kNameSpacePosix || !LongNameIsAllowed(item->LinkName()))
            return false;
    return true;
}

// Takes directories one at a time until none is left.
void NameFromQueue(const std::vector<FILE_ITEM*>& directories, std::atomic<size_t>& next,
                   std::vector<uint64_t>& named) {
    for (;;) {
        const size_t i = next.fetch_add(1, std::memory_order_relaxed);
        if (i >= directories.size())
            return;
        FILE_ITEM* firstChild = directories[i]->firstChild;
        if (!NamesPassQuietly(firstChild))
            continue;
        try {
            named[i] = AssignDirectoryNames(firstChild);
        } catch (...) {
            // Left to the caller, who meets it in tree order.
        }
    }
}

}  // namespace

std::vector<uint64_t> NameQuietDirectories(const std::vector<FILE_ITEM*>& directories) {
    std::vector<uint64_t> named(directories.size(), kNotNamed);
    std::atomic<size_t> next{0};
    unsigned threads = std::thread::hardware_concurrency();
    if (threads > kMaxThreads)
        threads = kMaxThreads;
    if (threads > directories.size())
        threads = static_cast<unsigned>(directories.size());
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(NameFromQueue, std::cref(directories), std::ref(next), std::ref(named));
        } catch (const std::system_error&) {
            break;  // fewer threads then
        }
    }
    NameFromQueue(directories, next, named);
    for (std::thread& helper : helpers)
        helper.join();
    return named;
}
