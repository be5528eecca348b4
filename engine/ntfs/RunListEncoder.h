#pragma once
#include <cstdint>
#include <vector>

#include "engine/ntfs/WriteInput.h"

// One run to encode: count clusters at lcn, or a sparse run (no clusters).
struct EncodeRun {
    uint64_t lcn;
    uint64_t count;
    bool sparse;
};

// The mapping pairs of a non-resident attribute, terminator included: per
// run a header byte (offset bytes << 4 | length bytes), the length and the
// LCN's signed distance from the previous run's, each in the fewest bytes
// that keep its sign.
std::vector<uint8_t> EncodeRunList(const std::vector<EncodeRun>& runs);
std::vector<EncodeRun> RunsOf(const std::vector<ntfs::ClusterRun>& runs);
// Bytes one run takes, given the LCN of the run before it (0 for the first).
uint32_t EncodedRunSize(const EncodeRun& run, uint64_t previousLcn);
