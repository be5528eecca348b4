#pragma once
#include <windows.h>

// Off-screen drawing over a device context's clip box: drawing goes to a
// memory bitmap in the same logical coordinates, and the destructor copies
// the clip box back in one blit, so a control never shows half a frame.
class CBufferDC {
 public:
  explicit CBufferDC(HDC target);
  ~CBufferDC();
  CBufferDC(const CBufferDC&) = delete;
  CBufferDC& operator=(const CBufferDC&) = delete;

  // The memory DC, or the target itself when the clip box is empty.
  HDC Dc() const { return m_memory ? m_memory : m_target; }
  const RECT& ClipBox() const { return m_clip; }
  bool IsEmpty() const { return m_memory == nullptr; }

 private:
  HDC m_target;
  HDC m_memory = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
  RECT m_clip = {};
};
