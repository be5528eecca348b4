#!/bin/bash
# The small4k64m volume on 1100 MiB of 128 KiB clusters (8,800 clusters), the
# smallest NTFS cluster above FAT32's largest: FAT32 clusters of 16 KiB, eight
# to an NTFS cluster.
here=$(cd "$(dirname "$0")" && pwd)
VZ_CASE_DIR_OVERRIDE=$here VZ_SIZE_OVERRIDE=1100M VZ_CLUSTER_OVERRIDE=131072 \
  exec bash "$here/../small4k64m/make.sh"
