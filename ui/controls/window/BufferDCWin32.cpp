/*
 * Redirects drawing into a bitmap the size of the clip box and copies it back on destruction; with
 * an empty clip box, or when the memory DC or bitmap cannot be made, drawing goes straight to the
 * target.
 */
#include "ui/controls/window/BufferDC.h"

CBufferDC::CBufferDC(HDC target) : m_target(target) {
  if (::GetClipBox(target, &m_clip) == NULLREGION || m_clip.right <= m_clip.left ||
      m_clip.bottom <= m_clip.top)
    return;
  m_memory = ::CreateCompatibleDC(target);
  m_bitmap = ::CreateCompatibleBitmap(target, m_clip.right - m_clip.left, m_clip.bottom - m_clip.top);
  if (!m_memory || !m_bitmap) {
    if (m_bitmap) ::DeleteObject(m_bitmap);
    if (m_memory) ::DeleteDC(m_memory);
    m_memory = nullptr;
    m_bitmap = nullptr;
    return;
  }
  // The previous bitmap is kept so that the destructor can deselect ours before deleting it.
  m_oldBitmap = ::SelectObject(m_memory, m_bitmap);
  // Logical clip.left/top lands on the bitmap's first pixel.
  ::SetViewportOrgEx(m_memory, -m_clip.left, -m_clip.top, nullptr);
  ::SetBkMode(m_memory, ::GetBkMode(target));
}

CBufferDC::~CBufferDC() {
  if (!m_memory) return;
  ::BitBlt(m_target, m_clip.left, m_clip.top, m_clip.right - m_clip.left, m_clip.bottom - m_clip.top,
           m_memory, m_clip.left, m_clip.top, SRCCOPY);
  ::SelectObject(m_memory, m_oldBitmap);
  ::DeleteObject(m_bitmap);
  ::DeleteDC(m_memory);
}
