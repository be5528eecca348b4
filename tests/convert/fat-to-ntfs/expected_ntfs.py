"""What an NTFS volume converted from FAT32 must show, read from the manifest
fat-manifest.py wrote: each item's Win32 and DOS names, attributes and
FILETIMEs (see check-ntfs.py for the rules)."""
import time

READ_ONLY, HIDDEN, SYSTEM, ARCHIVE = 0x01, 0x02, 0x04, 0x20
COMPARED_ATTRIBUTES = READ_ONLY | HIDDEN | SYSTEM | ARCHIVE
LETTER_BITS = {'R': READ_ONLY, 'H': HIDDEN, 'S': SYSTEM, 'A': ARCHIVE}
NS_POSIX, NS_WIN32, NS_DOS, NS_WIN32_AND_DOS = 0, 1, 2, 3
DOS_FORBIDDEN = set('"*+,/:;<=>?[\\]|')


def filetime(year, month, day, hour=0, minute=0, second=0, centiseconds=0):
    """A local time as NTFS's FILETIME (100 ns since 1601, UTC), in this TZ."""
    seconds = int(time.mktime((year, month, day, hour, minute, second, 0, 0, -1)))
    return (seconds + 11644473600) * 10_000_000 + centiseconds * 100_000


def parse_time(text):
    if text == '-':
        return None
    date, _, clock = text.partition(' ')
    parts = [int(p) for p in date.split('-')]
    if clock:
        whole, _, centiseconds = clock.partition('.')
        parts += [int(p) for p in whole.split(':')] + [int(centiseconds or 0)]
    return filetime(*parts)


def upper_cased(name):
    """Upper-cased one character at a time, as NTFS's case table folds names
    (no character becomes two)."""
    return ''.join(c.upper() if len(c.upper()) == 1 else c for c in name)


def valid_dos_name(short):
    base, _, ext = short.partition('.')
    return 1 <= len(base) <= 8 and len(ext) <= 3 and all(
        ord(c) > 0x20 and c not in DOS_FORBIDDEN and c == c.upper() and c != '.' for c in base + ext)


def read_manifest(path):
    header, items = {}, {}
    with open(path, encoding='utf-8') as manifest:
        for line in manifest:
            line = line.rstrip('\n')
            if line.startswith('# '):
                header = dict(field.split('=', 1) for field in line[2:].split('\t') if '=' in field)
                continue
            kind, item_path, short, _has_long, _case, size, letters, modified, created, accessed, digest, \
                extents = line.split('\t')
            name = item_path.rsplit('/', 1)[-1]
            modification = parse_time(modified) or filetime(1980, 1, 1)
            dos = short if valid_dos_name(short) else None
            items[item_path] = dict(
                kind=kind, size=int(size), sha256=None if digest == '-' else digest, name=name, dos=dos,
                extents=[tuple(int(n) for n in extent.split('+')) for extent in extents.split(',') if extent != '-'],
                single=dos is not None and dos == upper_cased(name), attributes=sum(LETTER_BITS[c] for c in letters if c in LETTER_BITS),
                times=(parse_time(created) or modification, modification, parse_time(accessed) or modification))
    return header, items


def file_segments(runs, size):
    """(file offset, volume offset, length) of runs of (volume offset,
    length), cut at the file's size."""
    position = 0
    for offset, length in runs:
        length = min(length, size - position)
        if length <= 0:
            break
        yield position, offset, length
        position += length


def moved(expected, extents, size, tail):
    """The first file offset whose byte does not lie where FAT32 kept it, or
    None. expected and extents list (volume offset, length); a byte FAT32
    kept at or past the volume offset tail may lie elsewhere."""
    placed = list(file_segments(extents, size))
    if sum(length for _, _, length in placed) < size:
        return sum(length for _, _, length in placed)
    for position, offset, length in file_segments(expected, size):
        for start, at, run in placed:
            low, high = max(position, start), min(position + length, start + run)
            kept_at = offset + low - position
            if low < high and at + low - start != kept_at and (tail is None or kept_at < tail):
                return low
    return None


def expected_names(item):
    """The $FILE_NAME attributes (name space, name) the item's record must hold."""
    if item['single']:
        return {(NS_WIN32_AND_DOS, item['name'])}
    if item['dos'] is None:
        return {(NS_WIN32, item['name'])}
    return {(NS_WIN32, item['name']), (NS_DOS, item['dos'])}
