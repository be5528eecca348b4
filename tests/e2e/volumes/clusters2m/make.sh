#!/bin/bash
# The small4k64m volume on 4160 MiB of 4096-byte sectors and 2 MiB clusters
# (2,080 clusters), NTFS's largest: FAT32 clusters of 64 KiB, FAT32's
# largest, 32 to an NTFS cluster, laid out in 4096-byte sectors.
here=$(cd "$(dirname "$0")" && pwd)
VZ_CASE_DIR_OVERRIDE=$here VZ_SIZE_OVERRIDE=4160M VZ_CLUSTER_OVERRIDE=2097152 VZ_SECTOR_OVERRIDE=4096 \
  exec bash "$here/../small4k64m/make.sh"
