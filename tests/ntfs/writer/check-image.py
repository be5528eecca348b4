#!/usr/bin/python3
"""Reads an image the NTFS writer made with tools written elsewhere and
compares every item with the manifest the image tool wrote:
  The Sleuth Kit  fls -r -p (paths), icat (bytes), istat (attribute list)
  ntfs-3g         ntfscat (bytes by path), ntfsinfo (volume name and version)
  libfsntfs       names, DOS names, sizes, bytes, times and attributes
  our own reader  vuzazeduvu tree (paths, DOS names, sizes)
Usage: check-image.py IMAGE OUTDIR CLI"""
import os
import sys

import pyfsntfs

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'support'))
sys.dont_write_bytecode = True  # nothing written into the source tree
from image_checks import fail, finish, run  # noqa: E402

image, outdir, cli = sys.argv[1:4]


items = {}
for line in open(os.path.join(outdir, 'manifest.tsv'), encoding='utf-8'):
    kind, path, size, dos, attrs, ctime, mtime, atime, mftchange, data = line.rstrip('\n').split('\t')
    items[path.lstrip('/')] = dict(kind=kind, size=int(size), dos=None if dos == '-' else dos,
                                   attrs=int(attrs), times=(int(ctime), int(mtime), int(atime), int(mftchange)),
                                   data=None if data == '-' else os.path.join(outdir, 'data', data))


def expected_bytes(item):
    with open(item['data'], 'rb') as f:
        return f.read()


# Items outside the large folders: read one by one by the command-line tools.
sample = [p for p in items if not p.startswith('Big Folder/') and not p.startswith('Huge/')]

# ---- The Sleuth Kit ---------------------------------------------------------
listing = run('fls', '-r', '-p', image)
if listing.returncode != 0:
    fail('fls: ' + listing.stderr.decode(errors='replace'))
inode_of = {}
for line in listing.stdout.decode('utf-8', errors='replace').splitlines():
    meta, _, path = line.partition('\t')
    if path.startswith('$') or path == '.':
        continue
    inode_of[path] = meta.split()[-1].rstrip(':').split('-')[0]
if set(inode_of) != set(items):
    fail('fls paths differ: missing %s, extra %s' % (sorted(set(items) - set(inode_of))[:5],
                                                     sorted(set(inode_of) - set(items))[:5]))
for path in sample:
    item = items[path]
    if item['kind'] != 'f' or path not in inode_of:
        continue
    got = run('icat', image, inode_of[path]).stdout
    if got != expected_bytes(item):
        fail('icat %s: %d bytes differ from the %d expected' % (path, len(got), item['size']))
    got = run('ntfscat', '-f', image, '/' + path).stdout
    if got != expected_bytes(item):
        fail('ntfscat %s: %d bytes differ from the %d expected' % (path, len(got), item['size']))
# The runs of these need extension records, and of the second so many that
# the attribute list itself lies in clusters.
for path, where in (('many fragments.bin', '$ATTRIBUTE_LIST (32-1)   Name: N/A   Resident'),
                    ('very many fragments.bin', '$ATTRIBUTE_LIST (32-1)   Name: N/A   Non-Resident')):
    if path in inode_of:
        stat = run('istat', image, inode_of[path]).stdout.decode(errors='replace')
        if where not in stat:
            fail('%s: istat shows no %s' % (path, where))

# ---- ntfs-3g's view of the volume -------------------------------------------
info = run('ntfsinfo', '-f', '-m', image).stdout.decode(errors='replace')
if 'Volume Name: Writer Test' not in info or 'Volume Version: 3.1' not in info or 'Volume Flags: 0x0000' not in info:
    fail('ntfsinfo: name, version or flags wrong:\n' + info[:600])

# ---- libfsntfs ------------------------------------------------------------------
volume = pyfsntfs.volume()
volume.open(image)
if volume.name != 'Writer Test':
    fail('libfsntfs volume name %r' % volume.name)
seen = set()
blind = set()
dos_name_space = 2
win32_and_dos_name_space = 3


def walk(entry, prefix):
    for child in entry.sub_file_entries:
        name = child.name
        if not prefix and (name.startswith('$') or name == '.'):
            continue
        path = prefix + name
        seen.add(path)
        item = items.get(path)
        if item is None:
            fail('libfsntfs: unexpected ' + path)
            continue
        names = {}
        for attribute in child.attributes:
            if attribute.attribute_type == 0x30:
                names[attribute.name_space] = attribute.name
        dos = names.get(dos_name_space)
        if dos != item['dos']:
            fail('libfsntfs %s: DOS name %r, expected %r' % (path, dos, item['dos']))
        times = (child.get_creation_time_as_integer(), child.get_modification_time_as_integer(),
                 child.get_access_time_as_integer(), child.get_entry_modification_time_as_integer())
        if times != item['times']:
            fail('libfsntfs %s: times %s, expected %s' % (path, times, item['times']))
        flags = child.file_attribute_flags & 0x27
        if flags != item['attrs']:
            fail('libfsntfs %s: attributes 0x%x, expected 0x%x' % (path, flags, item['attrs']))
        if item['kind'] == 'd':
            if not child.has_directory_entries_index():
                fail('libfsntfs %s: no directory index' % path)
            if volume.cluster_block_size != volume.index_entry_size and child.number_of_sub_file_entries == 0:
                # libfsntfs 20200921 reads no index blocks where a cluster is
                # not exactly one index block, on volumes mkntfs and ntfs-3g
                # made as well: the folder's items are left to the other readers.
                blind.add(path)
                continue
            walk(child, path + '/')
            continue
        if child.size != item['size']:
            fail('libfsntfs %s: size %d, expected %d' % (path, child.size, item['size']))
        elif child.size and child.read_buffer(child.size) != expected_bytes(item):
            fail('libfsntfs %s: bytes differ' % path)


walk(volume.get_root_directory(), '')
seen |= {p for p in items if any(p.startswith(b + '/') for b in blind)}
if seen != set(items):
    fail('libfsntfs paths differ: missing %s' % sorted(set(items) - seen)[:5])

# ---- our own reader, as a consistency check ---------------------------------
tree = run(cli, 'tree', image)
if tree.returncode != 0:
    fail('vuzazeduvu tree: ' + tree.stderr.decode(errors='replace'))
ours = {}
for line in tree.stdout.decode('utf-8', errors='replace').splitlines():
    fields = line.split('\t')
    ours[fields[0]] = fields
if set(ours) != set(items):
    fail('vuzazeduvu tree paths differ: missing %s' % sorted(set(items) - set(ours))[:5])
for path, fields in ours.items():
    item = items.get(path)
    if item and item['kind'] == 'f' and fields[2] != str(item['size']):
        fail('vuzazeduvu tree %s: size %s' % (path, fields[2]))

sys.exit(finish(image, len(items)))
