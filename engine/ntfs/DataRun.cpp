#include "engine/ntfs/DataRun.h"

#include <algorithm>
#include <vector>

using namespace ntfs;

namespace {

// Little-endian integer of size bytes; signExtend takes the top byte's sign.
uint64_t ReadVarInt(const uint8_t* bytes, unsigned size, bool signExtend) {
    uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i)
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    if (signExtend && size > 0 && size < 8 && (bytes[size - 1] & 0x80))
        value |= ~uint64_t{0} << (8 * size);
    return value;
}

}  // namespace

bool DecodeRunList(ByteView attribute, CSList<tagDataRun_Entry>& runs) {
    const uint64_t lastVcnOfAttribute = attribute.U64(kAttrLastVcn);
    uint64_t pos = attribute.U16(kAttrRunListOffset);
    uint64_t vcn = attribute.U64(kAttrFirstVcn);
    int64_t lcn = 0;
    // A run list that starts outside the attribute describes nothing usable.
    if (!attribute.Fits(pos, 1))
        return false;
    while (attribute.Fits(pos, 1) && attribute.U8(pos) != 0) {
        const uint8_t header = attribute.U8(pos);
        const unsigned lengthSize = header & 0x0F;
        const unsigned offsetSize = header >> 4;
        if (lengthSize > 8 || offsetSize > 8 || !attribute.Fits(pos + 1, lengthSize + offsetSize))
            return true;
        const uint8_t* field = attribute.At(pos + 1);
        const uint64_t length = ReadVarInt(field, lengthSize, false);
        if (static_cast<int64_t>(length) <= 0)
            return true;  // negative as signed, or a zero length that covers nothing
        const int64_t delta = static_cast<int64_t>(ReadVarInt(field + lengthSize, offsetSize, true));
        lcn = static_cast<int64_t>(static_cast<uint64_t>(lcn) + static_cast<uint64_t>(delta));
        if (lcn < 0)
            return false;
        uint64_t vcnEnd;
        if (!AddU64(vcn, length, &vcnEnd)) {
            runs.RemoveAll();
            return false;
        }
        tagDataRun_Entry* run = new tagDataRun_Entry;
        run->runLcn = delta == 0 ? kSparseLcn : lcn;
        run->runLength = length;
        run->vcnFirst = vcn;
        run->vcnLast = vcnEnd - 1;
        vcn = vcnEnd;
        if (run->vcnLast > lastVcnOfAttribute) {
            delete run;
            runs.RemoveAll();
            return false;
        }
        runs.InsertEntry(run);
        pos += 1 + lengthSize + offsetSize;
    }
    return true;
}

void SpliceRuns(CSList<tagDataRun_Entry>& to, CSList<tagDataRun_Entry>& from) {
    if (!from.head)
        return;
    if (to.tail)
        to.tail->next = from.head;
    else
        to.head = from.head;
    to.tail = from.tail;
    from.head = from.tail = nullptr;
}

void SortRunsByVcn(CSList<tagDataRun_Entry>& runs) {
    typedef CSList<tagDataRun_Entry>::Node Node;
    std::vector<Node*> nodes;
    for (Node* node = runs.head; node; node = node->next)
        nodes.push_back(node);
    std::stable_sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) {
        return a->item->vcnFirst < b->item->vcnFirst;
    });
    runs.head = runs.tail = nullptr;
    for (Node* node : nodes) {
        if (runs.tail && runs.tail->item->vcnFirst == node->item->vcnFirst) {
            delete node->item;
            delete node;
            continue;
        }
        node->next = nullptr;
        if (runs.tail)
            runs.tail->next = node;
        else
            runs.head = node;
        runs.tail = node;
    }
}
