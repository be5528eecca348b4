#!/bin/bash
# 30 MiB of 4 KiB clusters: even FAT32 clusters of 512 bytes would be fewer
# than 65,525 (about 60,500), so no cluster size gives FAT32: refused.
. "$(dirname "$0")/../../../fixtures/volumes/lib.sh"

vz_begin 30M 4096 -L TOOSMALL

vz_file "plain.txt" 3000 PLAIN.TXT

vz_finish
