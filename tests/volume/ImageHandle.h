#pragma once
#include <string>

#include "engine/volume/VolumeHandle.h"

// Opens an image file for reading and writing as a volume handle.
VolumeHandle OpenImageHandle(const std::string& path);
void CloseImageHandle(VolumeHandle handle);
