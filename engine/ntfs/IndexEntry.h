#pragma once
#include "common/SList.h"
#include "engine/ntfs/FileName.h"
#include "engine/ntfs/Layout.h"

// One entry of a directory index, in the root value or an index block. The
// CFileName part views the key (null when the entry has none).
class CIndexEntry : public CFileName {
public:
    explicit CIndexEntry(const uint8_t* entry);

    uint64_t RecordNumber() const { return entry ? ntfs::Le48(entry + ntfs::kEntryRecord) : ntfs::kNoRecord; }
    uint16_t SequenceNumber() const { return entry ? ntfs::Le16(entry + ntfs::kEntrySequence) : 0; }
    uint8_t EntryFlags() const { return entry ? entry[ntfs::kEntryFlags] : 0; }

    const uint8_t* entry;  // not owned
};

// Walks the entries behind an index header (at headerOffset in node) and
// appends one CIndexEntry per entry, the terminating entry included. Returns
// true when the walk ended at the entry flagged last; false when it ended
// early: at an entry of zero length, one reaching past the node, or once the
// entry lengths pass the header's bytes in use.
bool WalkIndexEntries(ntfs::ByteView node, uint32_t headerOffset, CSList<CIndexEntry>& entries);
