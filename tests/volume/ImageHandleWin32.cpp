#include <windows.h>

#include "common/TextConv.h"
#include "tests/volume/ImageHandle.h"

VolumeHandle OpenImageHandle(const std::string& path) {
    return reinterpret_cast<VolumeHandle>(CreateFileW(AnsiToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void CloseImageHandle(VolumeHandle handle) { CloseHandle(reinterpret_cast<HANDLE>(handle)); }
