#!/bin/bash
# The small4k64m volume on 256 MiB of 64 KiB clusters (4,096 clusters): FAT32 clusters of 2 KiB, 32 to an NTFS cluster.
here=$(cd "$(dirname "$0")" && pwd)
VZ_CASE_DIR_OVERRIDE=$here VZ_SIZE_OVERRIDE=256M VZ_CLUSTER_OVERRIDE=65536 \
  exec bash "$here/../small4k64m/make.sh"
