#pragma once
#include "ui/controls/DiskListRowBase.h"

// An ordinary row: the selection band, then one cell per visible column.
class CDiskListRow : public CDiskListRowBase {
 public:
  using CDiskListRowBase::CDiskListRowBase;
  void Draw(Gdiplus::Graphics& graphics, const RECT& clip) override;
};
