/*
 * Counts the set bits of a cluster range, taking whole 64-bit words where it can.
 */
#include "engine/fat32/ClusterBitmap.h"

uint64_t ClusterBitmap::CountSet(uint64_t first, uint64_t last) const {
    uint64_t count = 0;
    for (uint64_t cluster = first; cluster <= last && cluster < bits_; ++cluster) {
        // Whole words at once where the range covers them.
        if (cluster % 64 == 0 && cluster + 63 <= last && cluster + 63 < bits_) {
            count += static_cast<uint64_t>(__builtin_popcountll(words_[cluster / 64]));
            // With the loop's own increment this steps 64 clusters, to the next word.
            cluster += 63;
        } else if (Test(cluster)) {
            ++count;
        }
    }
    return count;
}
