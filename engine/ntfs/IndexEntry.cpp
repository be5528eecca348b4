#include "engine/ntfs/IndexEntry.h"

using namespace ntfs;

namespace {

const uint8_t* KeyOf(const uint8_t* entry) {
    return entry && Le16(entry + kEntryKeyLength) != 0 ? entry + kEntryKey : nullptr;
}

// The entry and its key lie inside the node; a key is a whole $FILE_NAME.
bool EntryFits(ByteView node, uint64_t pos) {
    if (!node.Fits(pos, kEntryKey))
        return false;
    const uint16_t length = node.U16(pos + kEntryLength);
    const uint16_t keyLength = node.U16(pos + kEntryKeyLength);
    if (length < kEntryKey || !node.Fits(pos, length) || keyLength > length - kEntryKey)
        return false;
    return keyLength == 0 || CFileName::FitsIn(node.Sub(pos + kEntryKey, keyLength));
}

}  // namespace

CIndexEntry::CIndexEntry(const uint8_t* entry) : CFileName(KeyOf(entry)), entry(entry) {}

bool WalkIndexEntries(ByteView node, uint32_t headerOffset, CSList<CIndexEntry>& entries) {
    const uint64_t bytesInUse = node.U32(headerOffset + kHeaderBytesInUse);
    uint64_t pos = uint64_t{headerOffset} + node.U32(headerOffset + kHeaderEntriesOffset);
    if (!node.Fits(headerOffset, kHeaderBytesInUse + 4) || !EntryFits(node, pos))
        return false;
    uint64_t sum = node.U16(pos + kEntryLength);
    while (sum <= bytesInUse) {
        entries.InsertEntry(new CIndexEntry(node.At(pos)));
        if (node.U8(pos + kEntryFlags) & kEntryIsLast)
            return true;
        pos += node.U16(pos + kEntryLength);
        if (!EntryFits(node, pos))
            return false;
        sum += node.U16(pos + kEntryLength);
    }
    return false;
}
