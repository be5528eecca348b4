#pragma once
#include <cstdint>

#include "common/SList.h"
#include "engine/ntfs/Layout.h"

// One decoded run of a non-resident attribute: runLength clusters starting
// at runLcn cover the virtual clusters vcnFirst to vcnLast of the stream.
struct tagDataRun_Entry {
    int64_t runLcn;  // -1: a sparse run, no clusters on disk
    uint64_t runLength;
    uint64_t vcnFirst;
    uint64_t vcnLast;
};

const int64_t kSparseLcn = -1;

// Runs as the scanned tree keeps them: an array it owns (FileTree.h).
struct RunArray {
    tagDataRun_Entry* entries = nullptr;
    uint32_t count = 0;

    tagDataRun_Entry* begin() const { return entries; }
    tagDataRun_Entry* end() const { return entries + count; }
    bool empty() const { return count == 0; }
};

// Decodes the run list of a non-resident attribute (the whole attribute, as
// bounded by its length in the record) into runs. Returns the list's
// validity: false when an LCN comes out negative or a run passes the
// attribute's last VCN (then runs is emptied). A list that ends early (a size
// nibble above 8, a zero length, or bytes that would lie outside the
// attribute) keeps the runs before it and is valid.
bool DecodeRunList(ntfs::ByteView attribute, CSList<tagDataRun_Entry>& runs);

// Moves every entry of from to the end of to; from is left empty.
void SpliceRuns(CSList<tagDataRun_Entry>& to, CSList<tagDataRun_Entry>& from);

// Orders the runs by first VCN, keeping only the first of entries that share
// a first VCN (in their list order).
void SortRunsByVcn(CSList<tagDataRun_Entry>& runs);
