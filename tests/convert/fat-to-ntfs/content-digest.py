#!/usr/bin/python3
"""content-digest.py IMAGE: a SHA-256 of an image's bytes that reads only
what the file holds: holes (SEEK_DATA/SEEK_HOLE) and blocks of zeros count
as zeros, so an image and a copy of it made sparse or dense get the same
digest, and two images get the same digest only when every byte agrees. The
4 GiB sparse fixture then takes no time to compare."""
import hashlib
import os
import sys

BLOCK = 1 << 16


def data_blocks(image, size):
    """The indexes of the 64 KiB blocks that hold any data extent."""
    offset = 0
    while offset < size:
        try:
            offset = os.lseek(image.fileno(), offset, os.SEEK_DATA)
        except OSError:
            return  # nothing but a hole to the end
        end = os.lseek(image.fileno(), offset, os.SEEK_HOLE)
        yield from range(offset // BLOCK, (end + BLOCK - 1) // BLOCK)
        offset = end


def digest(path):
    total = hashlib.sha256()
    with open(path, 'rb') as image:
        size = os.fstat(image.fileno()).st_size
        total.update(b'size %d\n' % size)
        last = -1
        for index in data_blocks(image, size):
            if index <= last:
                continue
            last = index
            image.seek(index * BLOCK)
            block = image.read(BLOCK)
            if block.strip(b'\0'):
                total.update(b'block %d\n' % index)
                total.update(block)
    return total.hexdigest()


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    print(digest(sys.argv[1]))
