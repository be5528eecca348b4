#include "common/PageMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <mutex>

#include "common/ReadyBlocks.h"

namespace {

const size_t kLargePage = size_t{2} << 20;

// Large pages where the system has them. What a page costs at its first
// touch depends on the host more than on us, and each kind of page has lost
// on some host:
// - where the guest's page tables trap to the host (shadow paging), each
//   small page costs a trap, about 11 us: 25 MB of a 20,000-file
//   conversion is 6,400 of them. A large page is one trap for 512 pages
//   (0.3 us per 4 KiB measured), and conversions ran 1.4 to 1.5 times as
//   fast with them;
// - where the host backs guest memory only when it is first touched, a
//   large page mostly comes from memory nobody touched yet, and a 20,000-file
//   conversion took 1.25 times as long with them.
// The first loses more, so large pages are asked for.
void* MapLargePages(size_t rounded) {
    if (rounded > SIZE_MAX - kLargePage)
        return nullptr;
    // Mapped one large page longer, then trimmed to a large-page boundary:
    // the kernel backs only aligned ranges with large pages.
    const size_t mapped = rounded + kLargePage;
    void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(base);
    const uintptr_t aligned = (start + kLargePage - 1) & ~(uintptr_t{kLargePage} - 1);
    const size_t head = aligned - start;
    if (head > 0)
        munmap(base, head);
    if (mapped - head > rounded)
        munmap(reinterpret_cast<void*>(aligned + rounded), mapped - head - rounded);
    void* memory = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Only advice: without transparent large pages the block works the same.
    madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return memory;
}

void Unmap(void* memory, size_t bytes) { munmap(memory, bytes); }

// Large pages given back, kept for the next caller instead of unmapped: the
// conversion's transfer buffers come and go one stage after another, and
// zeroing a page that is already backed costs a small part of a fresh
// page's first touch.
class Recycled {
public:
    void* Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_ == 0)
            return nullptr;
        void* block = blocks_[--count_];
        std::memset(block, 0, kLargePage);
        return block;
    }
    bool Keep(void* block) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_ == kMaxKept)
            return false;
        blocks_[count_++] = block;
        return true;
    }

private:
    // Enough for the buffers of one stage; more would only hold memory.
    static const size_t kMaxKept = 4;
    std::mutex mutex_;
    void* blocks_[kMaxKept] = {};
    size_t count_ = 0;
};

Recycled& RecycledLargePages() {
    static Recycled recycled;
    return recycled;
}

}  // namespace

size_t PageMemoryGranularity() { return kLargePage; }

void* AllocatePageMemory(size_t bytes) {
    const size_t rounded = PageMemoryRoundUp(bytes);
    if (rounded == 0)
        return nullptr;
    // Arena blocks, journal chunks and transfer buffers are one large page
    // each, and the conversion asks for hundreds of them in a row.
    if (rounded == kLargePage) {
        if (void* block = RecycledLargePages().Take())
            return block;
        static ReadyBlocks ready(kLargePage, MapLargePages, Unmap);
        if (void* block = ready.Take())
            return block;
    }
    return MapLargePages(rounded);
}

void FreePageMemory(void* memory, size_t bytes) {
    if (!memory)
        return;
    const size_t rounded = PageMemoryRoundUp(bytes);
    if (rounded == kLargePage && RecycledLargePages().Keep(memory))
        return;
    munmap(memory, rounded);
}
