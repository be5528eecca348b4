#include "common/PageMemory.h"

#include <sys/mman.h>

#include "common/ReadyBlocks.h"

namespace {

// Blocks are handed out in 2 MiB steps: arena blocks and journal chunks are
// one step each.
const size_t kBlockBytes = size_t{2} << 20;

// Plain pages, not transparent large ones: a large page needs 2 MiB of
// contiguous free memory, which a busy system mostly finds only in memory
// no process has touched yet, and on a virtual machine the first touch of
// such memory is what costs most (the host backs it then). Small pages come
// from what processes freed before. Measured: a 20,000-file conversion took
// 1.25 times as long with large pages, once the machine had run a while.
void* MapBlock(size_t rounded) {
    void* memory = mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

void Unmap(void* memory, size_t bytes) { munmap(memory, bytes); }

}  // namespace

size_t PageMemoryGranularity() { return kBlockBytes; }

void* AllocatePageMemory(size_t bytes) {
    const size_t rounded = PageMemoryRoundUp(bytes);
    if (rounded == 0)
        return nullptr;
    // The conversion asks for hundreds of single blocks in a row.
    if (rounded == kBlockBytes) {
        static ReadyBlocks ready(kBlockBytes, MapBlock, Unmap);
        if (void* block = ready.Take())
            return block;
    }
    return MapBlock(rounded);
}

void FreePageMemory(void* memory, size_t bytes) {
    if (memory)
        munmap(memory, PageMemoryRoundUp(bytes));
}
