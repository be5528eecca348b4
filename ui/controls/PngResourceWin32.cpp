#include "ui/controls/PngResource.h"

#include <objidl.h>

#include <cstring>

Gdiplus::Bitmap* LoadPngResource(const wchar_t* name, const wchar_t* type) {
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(module, name, type);
  if (!found) return nullptr;
  const DWORD size = ::SizeofResource(module, found);
  HGLOBAL loaded = ::LoadResource(module, found);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes || size == 0) return nullptr;

  // GDI+ decodes from a stream; the stream owns a movable copy of the bytes.
  HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return nullptr;
  void* target = ::GlobalLock(copy);
  std::memcpy(target, bytes, size);
  ::GlobalUnlock(copy);
  IStream* stream = nullptr;
  if (::CreateStreamOnHGlobal(copy, TRUE, &stream) != S_OK) {
    ::GlobalFree(copy);
    return nullptr;
  }
  Gdiplus::Bitmap* decoded = Gdiplus::Bitmap::FromStream(stream);
  Gdiplus::Bitmap* result = nullptr;
  if (decoded && decoded->GetLastStatus() == Gdiplus::Ok) {
    // A bitmap made from a stream keeps reading it; a clone stands alone.
    result = decoded->Clone(0, 0, decoded->GetWidth(), decoded->GetHeight(), PixelFormat32bppARGB);
  }
  delete decoded;
  stream->Release();
  if (result && result->GetLastStatus() != Gdiplus::Ok) {
    delete result;
    result = nullptr;
  }
  return result;
}
