#!/bin/bash
# The sparse-compressed volume on 128 MiB of 4 KiB clusters: too few for
# FAT32 at 4 KiB, so each NTFS cluster becomes several FAT32 clusters, and
# holes, decompressed data and the held compressed clusters are counted in
# the smaller ones.
here=$(cd "$(dirname "$0")" && pwd)
VZ_CASE_DIR_OVERRIDE=$here VZ_SIZE_OVERRIDE=128M VZ_CLUSTER_OVERRIDE=4096 \
  exec bash "$here/../sparse-compressed/make.sh"
