#!/bin/bash
# The small4k64m volume on 1 GiB of 64 KiB clusters (16,384 clusters): FAT32 clusters of 8 KiB, eight to an NTFS cluster, as 16 KiB would give 65,500 clusters, 25 too few.
here=$(cd "$(dirname "$0")" && pwd)
VZ_CASE_DIR_OVERRIDE=$here VZ_SIZE_OVERRIDE=1G VZ_CLUSTER_OVERRIDE=65536 \
  exec bash "$here/../small4k64m/make.sh"
