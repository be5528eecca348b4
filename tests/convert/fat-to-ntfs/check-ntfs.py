#!/usr/bin/python3
"""check-ntfs.py [--in-place] NTFS_IMAGE MANIFEST.tsv: checks an NTFS volume converted
from FAT32 against the manifest fat-manifest.py made of the FAT32 original,
with readers written elsewhere:
  ntfs-3g, mounted read-only (FUSE, as root): every path and its bytes, the
          DOS name, attributes and times through ntfs-3g's xattrs;
  The Sleuth Kit: fls -r -p lists every path and nothing else but NTFS's
          own files; icat reads a sample of files;
  libfsntfs: the label and serial; every MFT record's names and name
          spaces, size, attributes and times, read from the records and not
          through the indexes;
  ntfsfix -n: nothing to repair.
With --in-place, libfsntfs also finds every file's bytes in the clusters
FAT32 kept them in, but those in the cluster that holds the volume's last
sector, which NTFS's backup boot sector takes.
The root may hold vuzazeduvu-undo.bin besides the manifest's items; it must
then be read-only, hidden and system.

Expected naming: the Win32 name is the long name, or the 8.3 name in the
case its flags give; the DOS name is the stored short name when NTFS's DOS
name space can hold it (upper case, no character DOS forbids); a Win32 name
equal to it but for case is one Win32-and-DOS name in the long name's case,
as Windows and ntfs-3g keep it. Times: FAT keeps local time, so the
manifest's times are read in the TZ the conversion ran under, which must be
the TZ the manifest was made under and this script runs under (the tests use
TZ=UTC); creation to 10 ms, modification to 2 s, access at midnight of its
date; a creation or access field that is no date expects the modification
time, a modification field that is no date 1980-01-01 00:00.

Exit 0 when every check passes, 1 with the failures (the first 20 shown),
77 when a tool is missing or the volume cannot be mounted here."""
import hashlib
import os
import struct
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, '..', '..', 'support'))
sys.dont_write_bytecode = True  # nothing written into the source tree
from expected_ntfs import (  # noqa: E402
    COMPARED_ATTRIBUTES, HIDDEN, NS_DOS, READ_ONLY, SYSTEM, expected_names, moved, read_manifest)
from image_checks import fail, finish, run  # noqa: E402

UNDO_FILE = 'vuzazeduvu-undo.bin'
# The files and folders every NTFS 3.1 volume has at its root and in $Extend.
NTFS_OWN = {'$MFT', '$MFTMirr', '$LogFile', '$Volume', '$AttrDef', '$Bitmap', '$Boot', '$BadClus',
            '$Secure', '$UpCase', '$Extend', '$Extend/$ObjId', '$Extend/$Quota', '$Extend/$Reparse',
            '$Extend/$RmMetadata', '$Extend/$UsnJrnl'}
ICAT_SAMPLE = 40

def skip(reason):
    print('skipped:', reason)
    sys.exit(77)


def compare_item(reader, path, item, attributes, times, size=None):
    if attributes & COMPARED_ATTRIBUTES != item['attributes']:
        fail('%s %s: attributes 0x%02x, expected 0x%02x' % (reader, path, attributes & COMPARED_ATTRIBUTES,
                                                          item['attributes']))
    for what, got, wanted in zip(('creation', 'modification', 'access'), times, item['times']):
        if got != wanted:
            fail('%s %s: %s time %d, expected %d (%+.2f s)' % (reader, path, what, got, wanted,
                                                               (got - wanted) / 1e7))
    if size is not None and item['kind'] == 'f' and size != item['size']:
        fail('%s %s: size %d, expected %d' % (reader, path, size, item['size']))


def check_undo_file(reader, attributes):
    wanted = READ_ONLY | HIDDEN | SYSTEM
    if attributes & wanted != wanted:
        fail('%s %s: attributes 0x%02x, expected read-only, hidden and system' % (reader, UNDO_FILE, attributes))


def compare_paths(reader, seen, items):
    missing, extra = sorted(set(items) - set(seen)), sorted(set(seen) - set(items))
    if missing:
        fail('%s: %d paths missing, e.g. %s' % (reader, len(missing), missing[:5]))
    if extra:
        fail('%s: %d paths the FAT32 volume does not have, e.g. %s' % (reader, len(extra), extra[:5]))


# ---- ntfs-3g ----------------------------------------------------------------------
def check_ntfs3g(image, items):
    with tempfile.TemporaryDirectory() as mount_point:
        mounted = run('ntfs-3g', '-o', 'ro', image, mount_point)
        if mounted.returncode != 0:
            fail('ntfs-3g cannot mount it: ' + mounted.stderr.decode(errors='replace').strip())
            return
        try:
            walk_mount(mount_point, items)
        finally:
            run('umount', mount_point)


def walk_mount(mount_point, items):
    seen = set()
    for folder, dirs, files in os.walk(mount_point):
        for name in dirs + files:
            full = os.path.join(folder, name)
            path = os.path.relpath(full, mount_point)
            attributes = struct.unpack('<I', os.getxattr(full, 'system.ntfs_attrib'))[0]
            if path == UNDO_FILE:
                check_undo_file('ntfs-3g', attributes)
                continue
            seen.add(path)
            item = items.get(path)
            if item is None:
                continue
            if (item['kind'] == 'd') != os.path.isdir(full):
                fail('ntfs-3g %s: a %s, expected a %s' % (path, 'folder' if os.path.isdir(full) else 'file',
                                                         'folder' if item['kind'] == 'd' else 'file'))
                continue
            try:
                dos = os.getxattr(full, 'system.ntfs_dos_name').decode('utf-8')
            except OSError:
                dos = None
            # A Win32-and-DOS name shows as its upper-case form, as a DOS name would.
            if dos != item['dos']:
                fail('ntfs-3g %s: DOS name %r, expected %r' % (path, dos, item['dos']))
            times = struct.unpack('<4Q', os.getxattr(full, 'system.ntfs_times'))
            compare_item('ntfs-3g', path, item, attributes, times[:3], os.path.getsize(full))
            if item['kind'] == 'f':
                with open(full, 'rb') as data:
                    digest = hashlib.sha256(data.read()).hexdigest()
                if digest != item['sha256']:
                    fail('ntfs-3g %s: bytes differ (sha256 %s)' % (path, digest[:16]))
    compare_paths('ntfs-3g', seen, items)


# ---- The Sleuth Kit ---------------------------------------------------------------
def check_sleuthkit(image, items):
    listing = run('fls', '-r', '-p', image)
    if listing.returncode != 0:
        fail('fls: ' + listing.stderr.decode(errors='replace').strip())
        return
    inodes = {}
    for line in listing.stdout.decode('utf-8', errors='replace').splitlines():
        meta, _, path = line.partition('\t')
        if '*' in meta.split():
            continue   # a deleted name left in an index block
        # NTFS's own files, their named streams ($Secure:$SDS), the root's
        # entry for itself, and the folder where TSK shows the records no
        # folder lists.
        if path.split(':')[0] in NTFS_OWN or path in ('.', '$OrphanFiles', UNDO_FILE):
            continue
        inodes[path] = meta.split()[-1].rstrip(':').split('-')[0]
    compare_paths('fls', inodes, items)
    files = sorted(p for p in items if items[p]['kind'] == 'f' and p in inodes)
    step = max(1, len(files) // ICAT_SAMPLE)
    for path in files[::step]:
        got = run('icat', image, inodes[path]).stdout
        if hashlib.sha256(got).hexdigest() != items[path]['sha256']:
            fail('icat %s: %d bytes differ from the %d expected' % (path, len(got), items[path]['size']))


# ---- libfsntfs ------------------------------------------------------------------------
def check_libfsntfs(image, items, header, in_place):
    import pyfsntfs
    volume = pyfsntfs.volume()
    volume.open(image)
    if volume.name != header.get('label', ''):
        fail('libfsntfs: volume label %r, expected %r' % (volume.name, header.get('label', '')))
    # Windows shows the low 32 bits of NTFS's serial, where the FAT serial goes.
    if '%08X' % (volume.serial_number & 0xFFFFFFFF) != header.get('serial'):
        fail('libfsntfs: serial %016X, expected the low 32 bits %s' % (volume.serial_number, header.get('serial')))
    records = {}
    for number in range(volume.number_of_file_entries):
        try:
            entry = volume.get_file_entry(number)
            if not entry.is_allocated():
                continue
            attributes = list(entry.attributes)
        except OSError:
            continue
        names = {(a.name_space, a.name, a.parent_file_reference & 0xFFFFFFFFFFFF)
                 for a in attributes if a.attribute_type == 0x30}
        standard = [a for a in attributes if a.attribute_type == 0x10]
        if names and standard:
            records[number] = (entry, names, standard[0])
    root = 5

    def path_of(number, depth=0):
        if number == root:
            return ''
        if number not in records or depth > 256:
            return None
        _, names, _ = records[number]
        shown = sorted((n for n in names if n[0] != NS_DOS), key=lambda n: n[0])
        if not shown:
            return None
        parent = path_of(shown[0][2], depth + 1)
        return None if parent is None else parent + ('/' if parent else '') + shown[0][1]

    seen = set()
    for number, (entry, names, standard) in records.items():
        if number < 16:
            continue
        path = path_of(number)
        if path is None:
            fail('libfsntfs: record %d is not reachable from the root' % number)
            continue
        if path in NTFS_OWN:
            continue
        if path == UNDO_FILE:
            check_undo_file('libfsntfs', standard.file_attribute_flags)
            continue
        seen.add(path)
        item = items.get(path)
        if item is None:
            continue
        got = {(space, name) for space, name, _ in names}
        if got != expected_names(item):
            fail('libfsntfs %s: names %s, expected %s' % (path, sorted(got), sorted(expected_names(item))))
        if in_place and item['kind'] == 'f' and item['size']:
            extents = [entry.get_extent(i)[:2] for i in range(entry.number_of_extents)]
            tail = None if header.get('tail', '-') == '-' else int(header['tail'])
            at = moved(item['extents'], extents, item['size'], tail)
            if at is not None:
                fail('libfsntfs %s: the bytes from offset %d on are not where FAT32 kept them' % (path, at))
        compare_item('libfsntfs', path, item, standard.file_attribute_flags,
                     (standard.get_creation_time_as_integer(), standard.get_modification_time_as_integer(),
                      standard.get_access_time_as_integer()), entry.size if item['kind'] == 'f' else None)
    compare_paths('libfsntfs', seen, items)


def main():
    arguments = sys.argv[1:]
    in_place = arguments[:1] == ['--in-place']
    if in_place:
        arguments = arguments[1:]
    if len(arguments) != 2:
        sys.exit(__doc__)
    image, manifest = arguments
    for tool in ('ntfs-3g', 'fls', 'icat', 'ntfsfix'):
        if run('sh', '-c', 'command -v ' + tool).returncode != 0:
            skip('no ' + tool)
    try:
        import pyfsntfs  # noqa: F401
    except ImportError:
        skip('no python3-libfsntfs')
    if os.geteuid() != 0 or not os.path.exists('/dev/fuse'):
        skip('an ntfs-3g mount needs root and /dev/fuse')
    header, items = read_manifest(manifest)
    if header.get('tz', '') != os.environ.get('TZ', ''):
        fail('the manifest was made under TZ=%r, this check runs under TZ=%r: FAT times are local, '
             'so the conversion and both scripts must run under one TZ' % (header.get('tz'), os.environ.get('TZ')))
    fixed = run('ntfsfix', '-n', image)
    if fixed.returncode != 0:
        said = (fixed.stdout + fixed.stderr).decode(errors='replace').strip().splitlines()
        telling = [line for line in said if 'FAILED' in line or 'not' in line] or said[-3:]
        fail('ntfsfix -n: ' + ' / '.join(telling)[:400])
    check_ntfs3g(image, items)
    check_sleuthkit(image, items)
    check_libfsntfs(image, items, header, in_place)
    return finish(image, len(items))


if __name__ == '__main__':
    sys.exit(main())
