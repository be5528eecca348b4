#include "report/MemeryDC.h"

CMemeryDC::CMemeryDC(HDC target, const RECT* rect) : target_(target) {
    if (rect != nullptr)
        area_ = *rect;
    else
        GetClipBox(target, &area_);
    const int width = area_.right - area_.left;
    const int height = area_.bottom - area_.top;
    dc_ = CreateCompatibleDC(target);
    bitmap_ = CreateCompatibleBitmap(target, width > 0 ? width : 1, height > 0 ? height : 1);
    if (dc_ == nullptr || bitmap_ == nullptr) {
        // Out of GDI resources: draw straight onto the target instead.
        if (dc_ != nullptr)
            DeleteDC(dc_);
        if (bitmap_ != nullptr)
            DeleteObject(bitmap_);
        dc_ = target;
        bitmap_ = nullptr;
        return;
    }
    oldBitmap_ = SelectObject(dc_, bitmap_);
    SetWindowOrgEx(dc_, area_.left, area_.top, nullptr);
    // Start from the target's font and colours, as a drawing on it would.
    SelectObject(dc_, GetCurrentObject(target, OBJ_FONT));
}

CMemeryDC::~CMemeryDC() {
    if (bitmap_ == nullptr)
        return;
    BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, dc_, area_.left,
           area_.top, SRCCOPY);
    SelectObject(dc_, oldBitmap_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}
