#!/bin/bash
# The reader's "compressed" volume built again on 64 MiB of 512-byte clusters, which
# FAT32 can hold (the reader's copy has too few clusters).
here=$(cd "$(dirname "$0")" && pwd)
VZ_CASE_DIR_OVERRIDE=$here VZ_SIZE_OVERRIDE=64M VZ_CLUSTER_OVERRIDE=512 \
  exec bash "$here/../../../fixtures/volumes/compressed/make.sh"
