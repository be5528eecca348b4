/*
 * Puts check images into a header control's columns and reads them back. LoadCheckImages has to
 * succeed before the image indexes set by SetItemImage have pictures to refer to.
 */
#include "report/XHeaderCtrl.h"

#include <commctrl.h>

#include "report/ReportResource.h"

CXHeaderCtrl::~CXHeaderCtrl() {
    if (images_ != nullptr) {
        // The header is told to drop the list before it is destroyed, unless the window has
        // already gone.
        if (hwnd_ != nullptr && IsWindow(hwnd_))
            SendMessageW(hwnd_, HDM_SETIMAGELIST, 0, 0);
        ImageList_Destroy(images_);
    }
}

bool CXHeaderCtrl::LoadCheckImages() {
    // A repeated call reuses the loaded list and just assigns it again.
    if (images_ == nullptr)
        images_ = ImageList_LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_REPORT_CHECKBOXES), 16, 0,
                                       RGB(255, 0, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION);
    if (images_ == nullptr)
        return false;
    SendMessageW(hwnd_, HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
    return true;
}

void CXHeaderCtrl::SetItemImage(int column, int image) {
    HDITEMW item = {};
    item.mask = HDI_FORMAT;
    // The present format is read first so that adding HDF_IMAGE keeps the title's alignment and
    // other flags. A missing column ends the call unchanged.
    if (!SendMessageW(hwnd_, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)))
        return;
    item.mask = HDI_FORMAT | HDI_IMAGE;
    item.fmt |= HDF_IMAGE;
    item.iImage = image;
    SendMessageW(hwnd_, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
}

int CXHeaderCtrl::GetItemImage(int column) const {
    HDITEMW item = {};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    if (!SendMessageW(hwnd_, HDM_GETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)))
        return -1;
    // The index counts only while HDF_IMAGE is set.
    return (item.fmt & HDF_IMAGE) ? item.iImage : kNoImage;
}

int CXHeaderCtrl::GetItemCount() const {
    return static_cast<int>(SendMessageW(hwnd_, HDM_GETITEMCOUNT, 0, 0));
}
