#pragma once
#include <windows.h>
#include <commctrl.h>

#include "report/SubclassedControl.h"

// The column header of CXListCtrl. Each column can show one of the check
// images of bitmap 140 to the left of its title.
class CXHeaderCtrl : public CSubclassedControl {
public:
    enum CheckImage { kNoImage = 0, kUnchecked = 1, kChecked = 2 };

    ~CXHeaderCtrl() override;

    // Loads the check images (three 16 x 16 images on magenta).
    bool LoadCheckImages();
    void SetItemImage(int column, int image);
    int GetItemImage(int column) const;  // -1 for a column that is missing
    int GetItemCount() const;

private:
    HIMAGELIST images_ = nullptr;
};
