#pragma once
#include <cstdint>

#include "common/SList.h"
#include "engine/ntfs/IndexEntry.h"

class CFileRecord;

// Receives a directory's members list by list: the root's entries, then the
// entries of each index block in block order (not the index's sorted order).
class IIndexVisitor {
public:
    virtual ~IIndexVisitor() {}
    virtual void VisitEntries(CSList<CIndexEntry>& entries) = 0;
    // Part of the index that holds live entries could not be read: an index
    // block in use (blockNumber) that fails to read or to check, or an entry
    // list that does not end at its last entry (blockNumber kIndexRootList
    // for the root). The enumeration goes on after it.
    virtual void IndexDamaged(uint64_t blockNumber) = 0;
};

const uint64_t kIndexRootList = ~uint64_t{0};

// Visits the members of a directory whose record was parsed with its
// $INDEX_ROOT, $INDEX_ALLOCATION and $BITMAP. Index blocks that the "$I30"
// bitmap marks free are not read: they keep the entries of deleted files.
// A directory whose index blocks have no bitmap to say which are in use,
// whose bitmap marks blocks beyond the allocation, or whose allocation names
// more blocks than the device holds, is reported as damaged.
void EnumerateDirectory(CFileRecord& directory, IIndexVisitor& visitor);
