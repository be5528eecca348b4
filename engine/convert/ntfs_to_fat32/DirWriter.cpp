#include "engine/convert/ntfs_to_fat32/DirWriter.h"

#include <cstring>

#include "engine/convert/ntfs_to_fat32/NFat.h"

DirWriter::DirWriter(NFat& fat, uint32_t firstCluster)
    : buffer(new uint8_t[fat.BytesPerCluster()]()),
      capacity(fat.BytesPerCluster()),
      used(0),
      fat(&fat),
      firstCluster(firstCluster),
      current(firstCluster) {}

void DirWriter::WriteCurrent() { fat->WriteCluster(current, buffer.get()); }

void DirWriter::Append(const uint8_t* bytes, size_t count) {
    while (used + count > capacity) {
        const size_t fits = capacity - used;
        std::memcpy(buffer.get() + used, bytes, fits);
        bytes += fits;
        count -= fits;
        WriteCurrent();  // throws for a cluster outside the data area
        current = fat->fat[current];
        std::memset(buffer.get(), 0, capacity);
        used = 0;
    }
    if (count > 0)
        std::memcpy(buffer.get() + used, bytes, count);
    used += static_cast<uint32_t>(count);
}

uint32_t DirWriter::Flush() {
    if (used > 0)
        WriteCurrent();
    return firstCluster;
}
