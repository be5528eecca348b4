#pragma once
#include <memory>

#include "engine/ntfs/AttrBase.h"

// $VOLUME_NAME: the label, wide and in the ANSI code page, both terminated.
class CAttr_VolName : public CAttrResident {
public:
    CAttr_VolName(uint8_t* header, uint32_t length, CFileRecord* record);

    std::unique_ptr<wchar_t[]> labelWide;
    std::unique_ptr<char[]> labelNarrow;
    uint32_t labelLength;  // characters
};
