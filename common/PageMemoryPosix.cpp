#include "common/PageMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "common/ReadyBlocks.h"

namespace {

const size_t kLargePage = size_t{2} << 20;

// Large pages where the system has them, but for the first blocks on a
// host where small ones are cheap. What a page costs at its first touch
// depends on the host more than on us, and each kind of page has lost on
// some host:
// - where the guest's page tables trap to the host (shadow paging), each
//   small page costs a trap, about 11 us: 25 MB of a 20,000-file
//   conversion is 6,400 of them. A large page is one trap for 512 pages
//   (0.3 us per 4 KiB measured), and conversions ran 1.4 to 1.5 times as
//   fast with them;
// - where the host backs guest memory only when it is first touched, and
//   takes back what the guest leaves free, a large page mostly comes from
//   memory untouched for a while: 16 MiB of them took 10 to 42 ms at their
//   first touch, or 0.5 ms when just given back by another process, while
//   small pages took 5 ms every time (0.33 us each). There the blocks a
//   conversion needs at once, before the helper thread can touch any ahead
//   (ReadyBlocks.h), come as small pages (20,000 files: 1.05x to 1.18x as
//   fast side by side), and the later ones, which the helper touches ahead,
//   as large (a million files: 1.11x as fast as with small pages only).
// Which kind of host this is, one timing of a few small pages tells.
const size_t kSmallPageBytes = 4096;
const size_t kProbePages = 64;
// How much of the first memory mapped comes as small pages where they are
// cheap: about twice what a 20,000-file conversion maps.
const size_t kSmallPageBlockBytes = size_t{32} << 20;
const double kCheapSmallPageSeconds = 2e-6;

// The median time of a first touch of a small page.
double SmallPageTouchSeconds() {
    const size_t bytes = kProbePages * kSmallPageBytes;  // too short to hold a large page
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return 1.0;
    volatile char* pages = static_cast<volatile char*>(mapped);
    double seconds[kProbePages];
    for (size_t i = 0; i < kProbePages; ++i) {
        const auto start = std::chrono::steady_clock::now();
        pages[i * kSmallPageBytes] = 1;
        seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    munmap(mapped, bytes);
    std::nth_element(seconds, seconds + kProbePages / 2, seconds + kProbePages);
    return seconds[kProbePages / 2];
}

// Whether the next block of rounded bytes may come as small pages. Memory
// that direct writes go from never does (forDirectWrites): each of its pages
// is pinned for every write, and a 12 TiB volume, whose 1.5 GiB of FAT
// copies go past the cache, converted 1.12 times as fast with its buffers in
// large pages.
bool SmallPagesFor(size_t rounded) {
    static std::atomic<size_t> mapped{0};
    if (mapped.fetch_add(rounded) >= kSmallPageBlockBytes)
        return false;
    static const bool cheap = SmallPageTouchSeconds() < kCheapSmallPageSeconds;
    return cheap;
}

void* MapPageBlock(size_t rounded, bool small) {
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
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    // Only advice: without transparent large pages the block works the same.
    // Small pages are asked for too, where the system would otherwise give
    // large ones unasked.
    madvise(memory, rounded, small ? MADV_NOHUGEPAGE : MADV_HUGEPAGE);
#endif
    return memory;
}

void* MapTableBlock(size_t rounded) { return MapPageBlock(rounded, SmallPagesFor(rounded)); }

void Unmap(void* memory, size_t bytes) { munmap(memory, bytes); }

// Blocks of a large page given back, kept for the next caller instead of
// unmapped: the conversion's transfer buffers come and go one stage after
// another, and zeroing a page that is already backed costs a small part of a
// fresh page's first touch.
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

void* AllocatePageMemory(size_t bytes, bool forDirectWrites) {
    const size_t rounded = PageMemoryRoundUp(bytes);
    if (rounded == 0)
        return nullptr;
    if (forDirectWrites)
        return MapPageBlock(rounded, false);
    // Arena blocks, journal chunks and transfer buffers are one large page
    // each, and the conversion asks for hundreds of them in a row.
    if (rounded == kLargePage) {
        if (void* block = RecycledLargePages().Take())
            return block;
        static ReadyBlocks ready(kLargePage, MapTableBlock, Unmap);
        if (void* block = ready.Take())
            return block;
    }
    return MapTableBlock(rounded);
}

void FreePageMemory(void* memory, size_t bytes) {
    if (!memory)
        return;
    const size_t rounded = PageMemoryRoundUp(bytes);
    if (rounded == kLargePage && RecycledLargePages().Keep(memory))
        return;
    munmap(memory, rounded);
}
