#!/bin/bash
# The small4k64m volume on 200 MiB of 4 KiB clusters (51,200 clusters): FAT32 clusters of 2 KiB, two to an NTFS cluster.
here=$(cd "$(dirname "$0")" && pwd)
VZ_CASE_DIR_OVERRIDE=$here VZ_SIZE_OVERRIDE=200M VZ_CLUSTER_OVERRIDE=4096 \
  exec bash "$here/../small4k64m/make.sh"
