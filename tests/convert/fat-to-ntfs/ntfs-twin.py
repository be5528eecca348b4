#!/usr/bin/python3
"""Builds, without our converter, the NTFS volume a conversion of a FAT32
volume must give, so that check-ntfs.py can be shown to pass and to fail.

  ntfs-twin.py fill MOUNT MANIFEST COPIES
      fills an ntfs-3g mount (of a fresh mkntfs volume) with the manifest's
      items: bytes from COPIES (what mcopy -s copied out of the FAT32 volume,
      under the names mtools gives), DOS names, attributes and times through
      ntfs-3g's xattrs.
  ntfs-twin.py patch IMAGE PATCHES SERIAL
      after unmounting: the serial, and DOS names ntfs-3g cannot make
      (PATCHES: lines of a stand-in DOS name and the name it becomes).

ntfs-3g, like Windows, keeps a DOS name that equals the long name but for
case ('Makefile' and MAKEFILE) as one Win32-and-DOS name in the long name's
case, which is what the conversion must give too. patch can still turn a
stand-in DOS name into one that differs from the long name only in case
(the pair a wrong conversion would write), in the MFT record and the
folder's index entry, through their fixups: the checker is shown to fail it."""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # nothing written into the source tree
import expected_ntfs as check  # noqa: E402


def mtools_name(path):
    return ''.join('__' if ord(c) > 0xFFFF else c for c in path)


def fill(mount, manifest, copies):
    _, items = check.read_manifest(manifest)
    for path in sorted(items):
        item, full = items[path], os.path.join(mount, path)
        if item['kind'] == 'd':
            os.mkdir(full)
        else:
            with open(os.path.join(copies, mtools_name(path)), 'rb') as source, open(full, 'wb') as target:
                target.write(source.read())
        dos = item['dos']
        if dos:
            os.setxattr(full, 'system.ntfs_dos_name', dos.encode())
        os.setxattr(full, 'system.ntfs_attrib', struct.pack('<I', item['attributes'] | (
            0x10 if item['kind'] == 'd' else 0)))
    # Deepest first: setting a folder's times before its items are made would
    # let their creation move the folder's modification time.
    for path in sorted(items, key=lambda p: -p.count('/')):
        creation, modification, access = items[path]['times']
        os.setxattr(os.path.join(mount, path), 'system.ntfs_times',
                    struct.pack('<4Q', creation, modification, access, modification))


def with_fixups(block, apply):
    """Puts the sector ends back (apply) or takes them out again (not apply)."""
    usa_offset, usa_count = struct.unpack_from('<HH', block, 4)
    if usa_count < 2 or usa_offset + 2 * usa_count > len(block) or (usa_count - 1) * 512 > len(block):
        return False
    usn = block[usa_offset:usa_offset + 2]
    for index in range(1, usa_count):
        end, slot = index * 512, usa_offset + 2 * index
        if apply:
            block[end - 2:end], block[slot:slot + 2] = block[slot:slot + 2], block[end - 2:end]
        else:
            block[slot:slot + 2], block[end - 2:end] = block[end - 2:end], usn
    return True


def patch(image, patches_path, serial):
    with open(patches_path, encoding='utf-8') as listed:
        patches = [line.rstrip('\n').split('\t') for line in listed if line.strip()]
    with open(image, 'r+b') as volume:
        data = bytearray(volume.read())
    found = {dos: 0 for _, dos in patches}
    for at in range(0, len(data) - 1024, 512):
        if data[at:at + 4] not in (b'FILE', b'INDX'):
            continue
        usa_count = struct.unpack_from('<H', data, at + 6)[0]
        size = (usa_count - 1) * 512
        block = data[at:at + size]
        if size <= 0 or not with_fixups(block, True):
            continue
        changed = False
        for stand_in, dos in patches:
            old = bytes([len(stand_in), check.NS_DOS]) + stand_in.encode('utf-16-le')
            new = bytes([len(dos), check.NS_DOS]) + dos.encode('utf-16-le')
            while old in block:
                where = block.index(old)
                block[where:where + len(old)] = new
                found[dos] += 1
                changed = True
        if changed:
            with_fixups(block, False)
            data[at:at + size] = block
    short = [dos for dos, count in found.items() if count < 2]
    if short:
        sys.exit('DOS names not found in both a record and an index: %s' % short)
    # The serial's low 32 bits, in the boot sector and its backup in the last sector.
    for at in (0, len(data) - 512):
        struct.pack_into('<I', data, at + 0x48, int(serial, 16))
    with open(image, 'r+b') as volume:
        volume.write(data)


if __name__ == '__main__':
    if len(sys.argv) == 5 and sys.argv[1] == 'fill':
        fill(*sys.argv[2:5])
    elif len(sys.argv) == 5 and sys.argv[1] == 'patch':
        patch(*sys.argv[2:5])
    else:
        sys.exit(__doc__)
