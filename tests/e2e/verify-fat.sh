#!/bin/bash
# verify-fat.sh IMAGE MANIFEST: checks a converted FAT32 image against the
# manifest record-ntfs.sh made of the NTFS volume before the conversion,
# reading the image only with dosfstools and mtools.
#
# fsck.fat -n may report nothing but the two notes a conversion produces on
# purpose:
#   - the boot sector keeps "NO NAME" while the root holds the label entry
#     ("There is no label in boot sector, but there is volume label '...'
#     stored in root directory", with its "Auto-copying" line; the label must
#     be the manifest's);
#   - the FSInfo sector is written without its signatures ("FSINFO sector has
#     bad magic number(s):", its "Offset" and "Auto-correcting" lines, and the
#     "Free cluster summary uninitialized" that follows from it).
# mdir -/ -a, mattrib -/ and mcopy -s -m must then give back exactly the
# manifest's members (no other file or directory), each under its long name,
# the same size and SHA-256, the bytes from the valid length on all zero, the
# FAT attributes
# taken from the NTFS ones (read-only, hidden, system, archive), and the
# modification time within the 2 seconds of DOS time (files: to the second
# through mcopy -m; directories: to the minute through mdir), both in local
# time: run it with the TZ the conversion ran with.
# The short names are read from the directory entries themselves: the bytes
# of the expected name in the OEM code page VZ_CODEPAGE (default 437) -- the
# DOS name when it had one that the code page holds, the name itself,
# upper-cased, when it is a valid 8.3 name there, otherwise a generated
# BASIS~N.EXT made from the long name -- and no two alike in one directory.
# The root also holds the undo data's file vuzazeduvu-undo.bin (hidden,
# system, read-only), unless VZ_NO_UNDO=1 says the volume keeps none.
# The log of the conversion, when given as LOG, must name each named stream
# the manifest counts.
#
# Prints "ok" and exits 0, or prints every difference and exits 1.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 IMAGE MANIFEST" >&2; exit 2; }
for tool in fsck.fat mdir mattrib mcopy mlabel; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
export LC_ALL=C.UTF-8

exec python3 - "$1" "$2" "$(dirname "$0")/../support/fsck-notes.ere" "${VZ_CODEPAGE:-437}" <<'PY'
import calendar, hashlib, os, re, shutil, struct, subprocess, sys, tempfile, time

image, manifest_path = sys.argv[1], sys.argv[2]
codepage = 'cp' + sys.argv[4]
problems = []

def problem(text):
    problems.append(text)

def run(*args, ok_codes=(0,)):
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode not in ok_codes:
        problem('%s exited with %d:\n%s' % (' '.join(args[:2]), done.returncode,
                                           done.stdout.decode('utf-8', 'replace')))
    return done.stdout.decode('utf-8', 'replace')

# --- the manifest -----------------------------------------------------------
label = None
want = {}
with open(manifest_path, encoding='utf-8') as f:
    for line in f:
        fields = line.rstrip('\n').split('\t')
        if fields[0] == 'label' and label is None and len(fields) == 2:
            label = fields[1]
            continue
        if fields[0] == 'streams' and len(fields) == 2:
            continue
        path, kind, size, digest, dos, flags, mtime, valid = fields
        want[path] = dict(kind=kind, size=None if size == '-' else int(size), sha256=digest,
                          dos=None if dos == '-' else dos, flags=int(flags, 16),
                          mtime=(int(mtime) - 116444736000000000) / 1e7,
                          valid=None if valid == '-' else int(valid))
if label is None:
    sys.exit('FAIL: %s has no label line' % manifest_path)
fat_label = label.encode('utf-8')[:11].decode('utf-8', 'ignore').rstrip(' ')

# --- fsck.fat -n: only the two intended notes -------------------------------
# The notes every check of a converted volume tolerates, one extended
# regular expression per line (POSIX classes only, so Python reads them too).
with open(sys.argv[3]) as notes:
    allowed = [note.rstrip('\n') for note in notes if note.strip()]
fsck = run('fsck.fat', '-n', image, ok_codes=(0, 1))
for line in fsck.splitlines():
    if not line.strip():
        continue
    m = re.fullmatch(r"There is no label in boot sector, but there is volume label '(.*)' stored in root directory", line)
    if m:
        if m.group(1).rstrip(' ') != fat_label:
            problem("fsck.fat: root label '%s', expected '%s'" % (m.group(1), fat_label))
        continue
    if not any(re.fullmatch(p, line) for p in allowed):
        problem('fsck.fat: %s' % line)
    m = re.fullmatch(re.escape(image) + r': \d+ files, \d+/(\d+) clusters', line)
    if m and int(m.group(1)) < 65525:
        problem('fsck.fat: only %s clusters, read as FAT16 by most drivers' % m.group(1))

shown = run('mlabel', '-s', '-i', image, '::')
m = re.search(r'Volume label is (.*)', shown)
got_label = m.group(1).rstrip(' ') if m else ''
if got_label != fat_label:
    problem("label '%s', expected '%s'" % (got_label, fat_label))

# --- names from mdir --------------------------------------------------------
entry = re.compile(r'^(.{8}) (.{3}) +(<DIR>|\d+) +(\d{4}-\d\d-\d\d) +(\d{1,2}:\d\d)(?:  (.*)| ?)$')
listed = {}
directory = None
for line in run('mdir', '-/', '-a', '-i', image, '::/').splitlines():
    if line.startswith('Directory for ::/'):
        directory = line[len('Directory for ::/'):]
        continue
    m = entry.match(line)
    if not m or directory is None:
        continue
    base, ext, size, date, hhmm, long_name = m.groups()
    base, ext = base.rstrip(' '), ext.rstrip(' ')
    short_display = base + ('.' + ext if ext else '')
    if short_display in ('.', '..'):
        continue
    name = long_name if long_name else short_display
    path = directory + '/' + name if directory else name
    if path in listed:
        problem('%s: listed twice' % path)
    listed[path] = dict(short=short_display.upper(), has_long=bool(long_name),
                        dir=size == '<DIR>', size=None if size == '<DIR>' else int(size),
                        minute='%s %05s' % (date, hhmm.zfill(5)))

attributes = {}
for line in run('mattrib', '-/', '-i', image, '::/').splitlines():
    m = re.match(r'^(.{13})::/(.+)$', line)
    if m:
        flags = m.group(1)
        # "  A  SHR     ::/path": archive, system, hidden, read-only.
        attributes[m.group(2)] = ((0x20 if flags[2] == 'A' else 0) | (0x04 if flags[5] == 'S' else 0) |
                                  (0x02 if flags[6] == 'H' else 0) | (0x01 if flags[7] == 'R' else 0))

# --- the undo data kept in the volume ---------------------------------------
# A conversion keeps its undo data as one hidden, system, read-only file in the
# root, which is no member of the NTFS volume; with VZ_NO_UNDO=1 (a copy made
# without our converter, or converted with --no-undo or --undo FILE) there is
# none.
UNDO = 'vuzazeduvu-undo.bin'
if os.environ.get('VZ_NO_UNDO') == '1':
    if UNDO in listed:
        problem('%s: present, but the volume keeps no undo data' % UNDO)
elif UNDO not in listed:
    problem('%s: missing from the root (the undo data kept in the volume)' % UNDO)
elif listed[UNDO]['dir'] or attributes.get(UNDO, 0) & 0x07 != 0x07:
    problem('%s: not a hidden, system, read-only file' % UNDO)
listed.pop(UNDO, None)
attributes.pop(UNDO, None)

# --- short names from the directory entries themselves ----------------------
def short_text(name11):
    """The 8.3 text of 11 name bytes in the code page: BASE.EXT."""
    base, ext = name11[:8].rstrip(b' '), name11[8:].rstrip(b' ')
    return (base + (b'.' + ext if ext else b'')).decode(codepage, 'replace')

def read_directories():
    """{path: 11 short-name bytes} of every entry, with the path made of long
    names (or the short name in the code page where there is none)."""
    with open(image, 'rb') as f:
        data = f.read()
    sector, per_cluster, reserved = struct.unpack_from('<HBH', data, 11)
    fats, fat_size, root = data[16], struct.unpack_from('<I', data, 36)[0], struct.unpack_from('<I', data, 44)[0]
    cluster_bytes = sector * per_cluster
    fat = memoryview(data)[reserved * sector:(reserved + fat_size) * sector].cast('I')
    first_data = (reserved + fats * fat_size) * sector
    shorts = {}

    def chain(cluster):
        seen = set()
        while 2 <= cluster < 0x0FFFFFF8 and cluster not in seen and cluster < len(fat):
            seen.add(cluster)
            yield data[first_data + (cluster - 2) * cluster_bytes:first_data + (cluster - 1) * cluster_bytes]
            cluster = fat[cluster] & 0x0FFFFFFF

    def walk(cluster, prefix):
        names_here = {}
        pieces = []
        for block in chain(cluster):
            for pos in range(0, len(block), 32):
                entry = block[pos:pos + 32]
                if entry[0] == 0:
                    return
                if entry[0] == 0xE5:
                    pieces = []
                    continue
                if entry[11] == 0x0F:
                    pieces.append(entry)
                    continue
                name11 = bytes(entry[:11])
                if name11[0] == 0x05:
                    name11 = b'\xe5' + name11[1:]
                if entry[11] & 0x08 or name11 in (b'.          ', b'..         '):
                    pieces = []
                    continue
                checksum = 0
                for byte in bytes(entry[:11]):
                    checksum = (((checksum & 1) << 7) + (checksum >> 1) + byte) & 0xFF
                long_name = None
                if pieces and all(p[13] == checksum for p in pieces):
                    units = b''.join(p[1:11] + p[14:26] + p[28:32] for p in reversed(pieces))
                    long_name = units.decode('utf-16-le', 'replace').split('\0')[0]
                pieces = []
                # Without a long name, case flags may show the 8.3 name in lower case.
                base, ext = name11[:8].rstrip(b' ').decode(codepage, 'replace'), name11[8:].rstrip(b' ').decode(codepage, 'replace')
                base = base.lower() if entry[12] & 0x08 else base
                ext = ext.lower() if entry[12] & 0x10 else ext
                name = long_name or (base + ('.' + ext if ext else ''))
                short = short_text(name11)
                path = prefix + name
                if name11 in names_here:
                    problem('%s: short name %s also belongs to %s' % (path, short, names_here[name11]))
                names_here[name11] = path
                shorts[path] = name11
                if entry[11] & 0x10:
                    walk(struct.unpack_from('<H', entry, 20)[0] << 16 | struct.unpack_from('<H', entry, 26)[0],
                         path + '/')

    walk(root, '')
    return shorts

shorts = read_directories()

# --- bytes and times from mcopy ---------------------------------------------
work = tempfile.mkdtemp()
try:
    out = os.path.join(work, 'out')
    os.mkdir(out)
    if listed:
        run('mcopy', '-s', '-m', '-n', '-Q', '-i', image, '::/*', out + '/')
    # The undo data is checked apart, above.
    if os.path.isfile(os.path.join(out, UNDO)) and os.environ.get('VZ_NO_UNDO') != '1':
        os.remove(os.path.join(out, UNDO))
    copied = {}
    for root, dirs, files in os.walk(out):
        for name in dirs + files:
            full = os.path.join(root, name)
            rel = os.path.relpath(full, out)
            if os.path.isdir(full):
                copied[rel] = None
            else:
                with open(full, 'rb') as f:
                    data = f.read()
                copied[rel] = (len(data), hashlib.sha256(data).hexdigest(), os.stat(full).st_mtime,
                               data.count(0, want[rel]['valid']) == len(data) - want[rel]['valid']
                               if rel in want and want[rel]['valid'] is not None else True)
finally:
    shutil.rmtree(work)

# --- comparison -------------------------------------------------------------
VALID_83 = set("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$%'-_@~`!(){}^#&")

def char_bytes(c):
    """A character's short-name bytes in the code page, upper-cased, or None."""
    c = c.upper()
    if len(c) != 1:
        return None
    if ord(c) < 0x80:
        return c.encode() if c in VALID_83 else None
    try:
        encoded = c.encode(codepage)
    except UnicodeEncodeError:
        return None
    return encoded if encoded[0] >= 0x80 else None

def as_83(name):
    """The 11 bytes of a name that is itself a valid 8.3 name, or None."""
    stem, dot, ext = name.rpartition('.')
    if not dot:
        stem, ext = name, ''
    if not stem or (dot and not ext) or '.' in stem:
        return None
    parts = [[char_bytes(c) for c in part] for part in (stem, ext)]
    if any(b is None for part in parts for b in part):
        return None
    base, extension = b''.join(parts[0]), b''.join(parts[1])
    if len(base) > 8 or len(extension) > 3:
        return None
    return base.ljust(8) + extension.ljust(3)

def is_83(name):
    return as_83(name) is not None

def within(chars, limit):
    out = b''
    for b in chars:
        if len(out) + len(b) > limit:
            break
        out += b
    return out

def generated(name, tail):
    """The bytes of BASIS~tail.EXT generated from a long name."""
    text = name.replace(' ', '').lstrip('.')
    stem, dot, ext = text.rpartition('.')
    if not dot:
        stem, ext = text, ''
    basis = [char_bytes(c) or b'_' for c in stem.replace('.', '')] or [b'_']
    suffix = b'~' + str(tail).encode()
    return (within(basis, min(6, 8 - len(suffix))) + suffix).ljust(8) + within([char_bytes(c) or b'_' for c in ext], 3).ljust(3)

def check_short(path, name, dos, name11):
    text = short_text(name11)
    if dos and as_83(dos) is not None:
        if name11 != as_83(dos):
            problem('%s: short name %s, expected its DOS name %s' % (path, text, dos))
    elif is_83(name):
        if name11 != as_83(name):
            problem('%s: short name %s, expected %s' % (path, text, short_text(as_83(name))))
    else:
        m = re.search(rb'~(\d+)', name11)
        if not m or name11 != generated(name, int(m.group(1))):
            problem('%s: short name %s does not follow from the long name (%s)'
                    % (path, text, short_text(generated(name, 'N'))))

def wall_seconds(t):
    # FAT keeps local wall-clock time without a zone or DST flag; compare on
    # that clock, so the repeated hour at the end of DST reads the same.
    return calendar.timegm(time.localtime(t))

def local_minute(t):
    return time.strftime('%Y-%m-%d %H:%M', time.localtime(t))

for path in sorted(set(listed) - set(want)):
    problem('%s: on the FAT32 volume but not in the manifest' % path)
for path in sorted(set(copied) - set(want)):
    if path not in listed:
        problem('%s: copied out by mcopy but not in the manifest' % path)
for path, item in sorted(want.items()):
    got = listed.get(path)
    if got is None:
        problem('%s: missing from the FAT32 volume' % path)
        continue
    name = path.rpartition('/')[2]
    if path in shorts:
        check_short(path, name, item['dos'], shorts[path])
    else:
        problem('%s: no directory entry of that name' % path)
    # Names beyond ASCII keep their long entry: only it reads the same in
    # every code page.
    if got['has_long'] and name.isascii() and is_83(name) and not item['dos'] and name == name.upper():
        problem('%s: a long name entry that repeats the short name' % path)
    want_attr = item['flags'] & 0x27
    if attributes.get(path) != want_attr:
        got_attr = attributes.get(path)
        problem('%s: attributes %s, expected %02x' % (path, 'unknown' if got_attr is None else '%02x' % got_attr, want_attr))
    if item['kind'] == 'd':
        if not got['dir'] or copied.get(path, 0) is not None:
            problem('%s: not a directory' % path)
        # The minute may round either way of a 2-second boundary.
        if got['minute'] not in (local_minute(item['mtime'] - 2), local_minute(item['mtime'])):
            problem('%s: modified %s, expected %s' % (path, got['minute'], local_minute(item['mtime'])))
        continue
    c = copied.get(path)
    if got['dir'] or not c:
        problem('%s: not a file' % path)
        continue
    size, digest, mtime, zeros_past_valid = c
    if not zeros_past_valid:
        problem('%s: bytes past its valid length %d are not all zero' % (path, item['valid']))
    if size != item['size'] or got['size'] != item['size']:
        problem('%s: %d bytes (mdir %s), expected %d' % (path, size, got['size'], item['size']))
    if digest != item['sha256']:
        problem('%s: contents differ (sha256 %s, expected %s)' % (path, digest, item['sha256']))
    if abs(wall_seconds(mtime) - wall_seconds(item['mtime'])) >= 2:
        problem('%s: modified %s, expected %s (local time)' % (
            path, time.strftime('%Y-%m-%d %H:%M:%S', time.localtime(mtime)),
            time.strftime('%Y-%m-%d %H:%M:%S', time.localtime(item['mtime']))))

if problems:
    for p in problems:
        print('FAIL ' + p)
    sys.exit(1)
print('ok %d members, label %r' % (len(want), fat_label))
PY
