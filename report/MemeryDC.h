#pragma once
#include <windows.h>

// An off-screen device context over part of a target: drawing goes into a
// bitmap with the target's coordinates, and the destructor copies it to the
// target in one step, so painting never flickers.
class CMemeryDC {
public:
    // Covers rect, or the target's clip box when rect is null.
    explicit CMemeryDC(HDC target, const RECT* rect = nullptr);
    ~CMemeryDC();
    CMemeryDC(const CMemeryDC&) = delete;
    CMemeryDC& operator=(const CMemeryDC&) = delete;

    operator HDC() const { return dc_; }
    const RECT& Area() const { return area_; }

private:
    HDC target_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    RECT area_ = {};
};
