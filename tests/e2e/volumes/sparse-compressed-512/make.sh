#!/bin/bash
# The sparse-compressed volume on 64 MiB of 512-byte clusters: compression
# units of 8 KiB, two LZNT1 chunks each.
here=$(cd "$(dirname "$0")" && pwd)
VZ_CASE_DIR_OVERRIDE=$here VZ_SIZE_OVERRIDE=64M VZ_CLUSTER_OVERRIDE=512 \
  exec bash "$here/../sparse-compressed/make.sh"
