#include <unistd.h>

#include "engine/volume/VolumeAccess.h"
#include "tests/volume/ImageHandle.h"

VolumeHandle OpenImageHandle(const std::string& path) {
    std::string whyNot;
    return OpenVolumePath(path, true, &whyNot);
}

void CloseImageHandle(VolumeHandle handle) { close(static_cast<int>(handle)); }
