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
# with the expected short name (the DOS name when it had one; the name itself,
# upper-cased, when it is a valid 8.3 name; otherwise a generated BASIS~N.EXT
# made from the long name), the same size and SHA-256, the FAT attributes
# taken from the NTFS ones (read-only, hidden, system, archive), and the
# modification time within the 2 seconds of DOS time (files: to the second
# through mcopy -m; directories: to the minute through mdir), both in local
# time: run it with the TZ the conversion ran with.
#
# Prints "ok" and exits 0, or prints every difference and exits 1.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 IMAGE MANIFEST" >&2; exit 2; }
for tool in fsck.fat mdir mattrib mcopy mlabel; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
export LC_ALL=C.UTF-8

exec python3 - "$1" "$2" "$(dirname "$0")/../support/fsck-notes.ere" <<'PY'
import calendar, hashlib, os, re, shutil, subprocess, sys, tempfile, time

image, manifest_path = sys.argv[1], sys.argv[2]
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
        path, kind, size, digest, dos, flags, mtime = fields
        want[path] = dict(kind=kind, size=None if size == '-' else int(size), sha256=digest,
                          dos=None if dos == '-' else dos, flags=int(flags, 16),
                          mtime=(int(mtime) - 116444736000000000) / 1e7)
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

# --- bytes and times from mcopy ---------------------------------------------
work = tempfile.mkdtemp()
try:
    out = os.path.join(work, 'out')
    os.mkdir(out)
    if listed:
        run('mcopy', '-s', '-m', '-n', '-Q', '-i', image, '::/*', out + '/')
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
                copied[rel] = (len(data), hashlib.sha256(data).hexdigest(), os.stat(full).st_mtime)
finally:
    shutil.rmtree(work)

# --- comparison -------------------------------------------------------------
VALID_83 = set("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$%'-_@~`!(){}^#&")

def is_83(name):
    m = re.fullmatch(r'([^.]{1,8})(?:\.([^.]{1,3}))?', name.upper())
    return bool(m) and all(c in VALID_83 for c in name.upper().replace('.', ''))

def short_parts(name):
    """Basis and extension a generated short name starts from; '?' stands
    for a character whose short form depends on the code page."""
    upper = name.upper().replace(' ', '').lstrip('.')
    stem, dot, ext = upper.rpartition('.')
    if not dot:
        stem, ext = upper, ''
    clean = lambda text: ''.join(c if c in VALID_83 else ('?' if ord(c) > 127 else '_')
                                 for c in text.replace('.', ''))
    return clean(stem), clean(ext)[:3]

def fits(pattern, text):
    return len(pattern) == len(text) and all(p in ('?', t) for p, t in zip(pattern, text))

def check_short(path, name, dos, short):
    if dos:
        if short != dos.upper():
            problem('%s: short name %s, expected its DOS name %s' % (path, short, dos))
    elif is_83(name):
        if short != name.upper():
            problem('%s: short name %s, expected %s' % (path, short, name.upper()))
    else:
        basis, ext = short_parts(name)
        base, _, got_ext = short.partition('.')
        m = re.fullmatch(r'(.+)~(\d+)', base)
        keep = min(len(basis), 8 - 1 - len(m.group(2))) if m else 0
        if not m or not basis or not fits(basis[:keep], m.group(1)) or not fits(ext, got_ext):
            problem('%s: short name %s does not follow from the long name (%s~N%s)'
                    % (path, short, basis[:6], '.' + ext if ext else ''))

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
    check_short(path, name, item['dos'], got['short'])
    if got['has_long'] and is_83(name) and not item['dos'] and name == name.upper():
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
    size, digest, mtime = c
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
