#pragma once
// The FAT32 volumes under tests/fat32/volumes, unpacked for a test.
#include <filesystem>
#include <string>

// Whether mkfs.fat's companions, mtools, The Sleuth Kit and xz are there.
bool HaveFatTools();
// Shell quoting of one argument.
std::string Quote(const std::string& text);
// Unpacks tests/fat32/volumes/NAME/volume.img.xz into folder (extended with
// zeros to volume.size where the fixture keeps only its head) and returns
// the image's path.
std::filesystem::path UnpackFatVolume(const std::string& name, const std::filesystem::path& folder);
