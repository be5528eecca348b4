#!/bin/bash
# The small4k64m volume on 300 MiB of 4096-byte sectors and 4 KiB clusters
# (76,800 clusters): the FAT32 volume is laid out in 4096-byte sectors.
here=$(cd "$(dirname "$0")" && pwd)
VZ_CASE_DIR_OVERRIDE=$here VZ_SIZE_OVERRIDE=300M VZ_CLUSTER_OVERRIDE=4096 VZ_SECTOR_OVERRIDE=4096 \
  exec bash "$here/../small4k64m/make.sh"
