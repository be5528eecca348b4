#include "common/Arena.h"

#include "common/PageMemory.h"

// Under AddressSanitizer the room no object was given, and a gap after each
// object, stay poisoned: a read past a name or a resident file's bytes is
// reported as it would be for memory from new.
#if defined(__SANITIZE_ADDRESS__)
#define VZ_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VZ_ARENA_ASAN 1
#endif
#endif

#ifdef VZ_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#define POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
const size_t kGapBytes = 32;
#else
#define POISON(address, bytes) ((void)(address), (void)(bytes))
#define UNPOISON(address, bytes) ((void)(address), (void)(bytes))
const size_t kGapBytes = 0;
#endif

namespace {
// Blocks of one page-memory step. An object above a quarter of that gets a block of
// its own, so that no more than a quarter of a block is left unused.
const size_t kBlockBytes = size_t{2} << 20;
const size_t kOwnBlockAbove = kBlockBytes / 4;
}  // namespace

Arena::~Arena() {
    while (blocks_) {
        Block* previous = blocks_->previous;
        UNPOISON(blocks_, blocks_->bytes);
        FreePageMemory(blocks_, blocks_->bytes);
        blocks_ = previous;
    }
}

void* Arena::Allocate(size_t bytes, size_t alignment) {
    const uintptr_t mask = alignment - 1;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(next_) + mask) & ~mask;
    if (next_ && at <= reinterpret_cast<uintptr_t>(end_) && bytes <= reinterpret_cast<uintptr_t>(end_) - at) {
        const uintptr_t room = reinterpret_cast<uintptr_t>(end_) - at - bytes;
        next_ = reinterpret_cast<char*>(at + bytes + (room < kGapBytes ? room : kGapBytes));
        UNPOISON(reinterpret_cast<void*>(at), bytes);
        return reinterpret_cast<void*>(at);
    }
    // A new block; the header is followed by objects of any alignment the
    // allocator is asked for (at most a cache line here).
    const size_t header = 64;
    if (alignment > header || bytes > SIZE_MAX - header - kGapBytes)
        throw std::bad_alloc();
    const bool own = bytes > kOwnBlockAbove;
    const size_t blockBytes = PageMemoryRoundUp(own ? header + bytes + kGapBytes : kBlockBytes);
    if (blockBytes == 0)
        throw std::bad_alloc();
    Block* block = static_cast<Block*>(AllocatePageMemory(blockBytes));
    if (!block)
        throw std::bad_alloc();
    char* base = reinterpret_cast<char*>(block);
    POISON(base + header, blockBytes - header);
    UNPOISON(base + header, bytes);
    if (own) {
        // The current block keeps its room for the small objects to come.
        Block* current = blocks_;
        block->bytes = blockBytes;
        if (current) {
            block->previous = current->previous;
            current->previous = block;
        } else {
            block->previous = nullptr;
            blocks_ = block;
        }
        return base + header;
    }
    block->previous = blocks_;
    block->bytes = blockBytes;
    blocks_ = block;
    next_ = base + header + bytes + kGapBytes;
    end_ = base + blockBytes;
    return base + header;
}
