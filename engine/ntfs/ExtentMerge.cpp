// A stream too large or too fragmented for one record is split into extents:
// non-resident attributes of the same type and name, each covering a range of
// VCNs. Folding them into the first one gives a run list for the whole stream.
#include "engine/ntfs/DataRun.h"
#include "engine/ntfs/FileRecord.h"
#include "process/Log.h"

using namespace ntfs;

namespace {

bool RunsInVcnOrder(const CSList<tagDataRun_Entry>& runs) {
    for (const CSList<tagDataRun_Entry>::Node* node = runs.head; node && node->next; node = node->next) {
        if (node->next->item->vcnFirst <= node->item->vcnFirst)
            return false;
    }
    return true;
}

void MergeSlot(CSList<CAttrBase>& slot) {
    for (CSList<CAttrBase>::Node* baseNode = slot.head; baseNode; baseNode = baseNode->next) {
        if (!baseNode->item->IsNonResident())
            continue;
        CAttrNonResident* base = static_cast<CAttrNonResident*>(baseNode->item);
        uint64_t lastVcn = 0;
        CSList<CAttrBase>::Node* node = baseNode->next;
        while (node) {
            CAttrBase* other = node->item;
            node = node->next;
            if (!other->IsNonResident()) {
                LogWarningA("ATTR with ATTR_LIST is a resident attribute!");
                continue;
            }
            if (!other->SameName(*base))
                continue;
            CAttrNonResident* extent = static_cast<CAttrNonResident*>(other);
            SpliceRuns(base->runs, extent->runs);
            // The furthest extent, not merely the last one listed: lists may
            // name extents out of order, and reads check against this bound.
            if (extent->LastVcn() > lastVcn)
                lastVcn = extent->LastVcn();
            slot.RemoveEntry(extent);
        }
        if (base->LastVcn() < lastVcn)
            base->SetLastVcn(lastVcn);
        if (!RunsInVcnOrder(base->runs))
            SortRunsByVcn(base->runs);
    }
}

}  // namespace

void CFileRecord::MergeExtents() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (attrLists[slot].GetCount() > 1)
            MergeSlot(attrLists[slot]);
    }
}
