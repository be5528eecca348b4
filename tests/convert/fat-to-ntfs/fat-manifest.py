#!/usr/bin/python3
"""fat-manifest.py FAT_IMAGE OUT.tsv: what a FAT32 volume holds, as an
NTFS volume converted from it must show it.

mtools is the reader: mdir -/ -a lists every item with its short name, size
and long name, mattrib gives the attributes, mcopy the bytes, mlabel the
label, minfo the serial and the layout. mtools shows neither the seconds of
a time, the creation time, the access date, nor the letter-case flags, and it
prints characters outside the BMP as two '_': those come from the raw 32-byte
directory entries of the clusters mshowfat names for each folder. Every field
both readers show must agree, or no manifest is written. The Sleuth Kit
(fls -r -p -m) then checks the raw reader's long names (outside the BMP
too), seconds, creation times and access dates where it can show them: it
cuts names at 255 bytes and shows no time past 2106.

One line per item, tab-separated:
  kind path short long case size attributes modified created accessed sha256 extents
kind f or d; path from the root, '/'-separated, each part the long name or
else the short name in the case its flags give; short the stored short name
(upper case, NAME.EXT); long 1 when the entry has a long name; case the
flags byte (0x08 lower-case base, 0x10 lower-case extension); attributes the
letters of R H S A; modified 'YYYY-MM-DD HH:MM:SS', created
'YYYY-MM-DD HH:MM:SS.cc' and accessed 'YYYY-MM-DD' as the entry holds them in
local time, or '-' where the field is no valid date; sha256 '-' for folders;
extents where a file's bytes lie, as byte offsets in the volume and lengths
('offset+length,...', '-' for none), from the FAT chains (mshowfat checks a
sample). A first line '# label=...<tab>serial=XXXXXXXX<tab>tz=...<tab>tail=...'
gives the volume's label, serial, the TZ the manifest was made under, and
the byte offset of the cluster that holds the volume's last sector ('-'
when no cluster does)."""
import calendar
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import time


def mtools(*args):
    env = dict(os.environ, mtools_skip_check='1', LC_ALL='C.UTF-8')
    done = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, check=False)
    if done.returncode != 0:
        sys.exit('%s failed: %s' % (' '.join(args[:3]), done.stderr.decode(errors='replace')))
    return done.stdout.decode('utf-8', errors='replace')


def disagree(path, what, shown, raw_value, reader='mtools'):
    sys.exit('%s: %s shows %s %r, the directory entry holds %r' % (path, reader, what, shown, raw_value))


# ---- mtools' view -------------------------------------------------------------
def read_geometry(image):
    info = mtools('minfo', '-i', image, '::')

    def field(pattern):
        found = re.search(pattern, info, re.M)
        if not found:
            sys.exit('minfo shows no ' + pattern)
        return found.group(1)
    sector = int(field(r'^sector size: (\d+) bytes'))
    geometry = dict(sector=sector, cluster=sector * int(field(r'^cluster size: (\d+) sectors')),
                    reserved=int(field(r'^reserved \(boot\) sectors: (\d+)')),
                    fats=int(field(r'^fats: (\d+)')), fat_sectors=int(field(r'^Big fatlen=(\d+)')),
                    serial=field(r'^serial number: ([0-9A-Fa-f]+)').upper().rjust(8, '0'))
    # The label Windows shows is the root folder's label entry, which mlabel
    # reads; the boot sector's copy may still say NO NAME.
    shown = re.search(r'Volume label is (.*)', mtools('mlabel', '-s', '-i', image, '::'))
    geometry['label'] = shown.group(1).rstrip(' ') if shown else ''
    geometry['data'] = (geometry['reserved'] + geometry['fats'] * geometry['fat_sectors']) * sector
    geometry['bytes'] = int(field(r'^big size: (\d+) sectors')) * sector
    geometry['clusters'] = (geometry['bytes'] - geometry['data']) // geometry['cluster']
    # NTFS keeps its backup boot sector in the volume's last sector: a file
    # in the cluster that holds it has to move.
    last = (geometry['bytes'] - sector - geometry['data']) // geometry['cluster']
    geometry['tail'] = geometry['data'] + last * geometry['cluster'] if 0 <= last < geometry['clusters'] else None
    return geometry


LISTED = re.compile(r'^(.{8}) (.{3}) +(<DIR>|\d+) +(\d{4})-(\d\d)-(\d\d) +(\d+):(\d\d)(?:  (.*)| ?)$')


def read_listing(image):
    """mdir -/ -a: {folder path as mtools prints it: [entries in disk order]}."""
    sections = {}
    entries = None
    for line in mtools('mdir', '-/', '-a', '-i', image, '::').splitlines():
        if line.startswith('Directory for ::/'):
            entries = sections.setdefault(line[len('Directory for ::/'):].rstrip('/'), [])
            continue
        listed = LISTED.match(line)
        if entries is None or not listed:
            continue
        base, ext, size, year, month, day, hour, minute, long_name = listed.groups()
        base, ext = base.rstrip(' '), ext.rstrip(' ')
        if base in ('.', '..'):
            continue
        entries.append(dict(short_shown=base + ('.' + ext if ext else ''), is_dir=size == '<DIR>',
                            size=0 if size == '<DIR>' else int(size), long_shown=long_name or None,
                            minute=(int(year), int(month), int(day), int(hour), int(minute))))
    return sections


def read_attributes(image):
    """mattrib -/: {mtools path: letters}."""
    shown = {}
    for line in mtools('mattrib', '-/', '-i', image, '::/').splitlines():
        at = line.find('::/')
        if at >= 0:
            shown[line[at + 3:]] = ''.join(sorted(set(line[:at]) & set('RHSA')))
    return shown


def cluster_list(image, short_path):
    """The clusters of one folder, as mshowfat follows its chain."""
    clusters = []
    for first, last in re.findall(r'<(\d+)(?:-(\d+))?>', mtools('mshowfat', '-i', image, '::/' + short_path)):
        clusters.extend(range(int(first), int(last or first) + 1))
    return clusters


# ---- the raw directory entries -------------------------------------------------
LONG_NAME_UNITS = (1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30)


def short_checksum(raw_name):
    total = 0
    for byte in raw_name:
        total = (((total & 1) << 7) + (total >> 1) + byte) & 0xFF
    return total


def dos_date(value):
    year, month, day = 1980 + (value >> 9), (value >> 5) & 15, value & 31
    if not 1 <= month <= 12 or not 1 <= day <= calendar.monthrange(year, month)[1]:
        return None
    return year, month, day


def dos_time(value):
    hour, minute, second = value >> 11, (value >> 5) & 63, 2 * (value & 31)
    if hour > 23 or minute > 59 or second > 58:
        return None
    return hour, minute, second


def raw_entries(volume, geometry, clusters):
    """The items of one folder from its 32-byte entries, in disk order."""
    data = b''.join(volume_bytes(volume, geometry['data'] + (c - 2) * geometry['cluster'], geometry['cluster'])
                    for c in clusters)
    items, pieces = [], {}
    for at in range(0, len(data), 32):
        entry = data[at:at + 32]
        if entry[0] == 0:
            break
        if entry[0] == 0xE5:
            pieces = {}
            continue
        if entry[11] & 0x3F == 0x0F:
            if entry[0] & 0x40:
                pieces = {}
            pieces[entry[0] & 0x1F] = (entry[13], b''.join(entry[o:o + 2] for o in LONG_NAME_UNITS))
            continue
        if entry[11] & 0x08 or entry[0:2] in (b'. ', b'..'):
            pieces = {}
            continue
        raw_name = bytes([0xE5]) + entry[1:11] if entry[0] == 0x05 else entry[0:11]
        long_name = None
        checksum = short_checksum(entry[0:11])
        if pieces and sorted(pieces) == list(range(1, len(pieces) + 1)) and \
                all(sum_ == checksum for sum_, _ in pieces.values()):
            units = b''.join(pieces[n][1] for n in sorted(pieces))
            for end in range(0, len(units), 2):
                if units[end:end + 2] == b'\0\0':
                    units = units[:end]
                    break
            long_name = units.decode('utf-16-le', errors='strict')
        pieces = {}
        base, ext = raw_name[:8].decode('cp437').rstrip(' '), raw_name[8:].decode('cp437').rstrip(' ')
        created_time = dos_time(struct.unpack_from('<H', entry, 14)[0])
        created_date = dos_date(struct.unpack_from('<H', entry, 16)[0])
        modified_time = dos_time(struct.unpack_from('<H', entry, 22)[0])
        modified_date = dos_date(struct.unpack_from('<H', entry, 24)[0])
        items.append(dict(base=base, ext=ext, long=long_name, case=entry[12] & 0x18, attr=entry[11],
                          size=struct.unpack_from('<I', entry, 28)[0],
                          first=struct.unpack_from('<H', entry, 20)[0] << 16 | struct.unpack_from('<H', entry, 26)[0],
                          # The byte at 13 counts 10 ms units (0-199) past the 2 s of the time.
                          created=created_date + created_time[:2] + (created_time[2] + entry[13] // 100,
                                                                      entry[13] % 100)
                          if created_date and created_time and entry[13] <= 199 else None,
                          accessed=dos_date(struct.unpack_from('<H', entry, 18)[0]),
                          modified=modified_date + modified_time if modified_date and modified_time else None))
    return items


def fat_chain(fat, geometry, first):
    """The clusters of a chain as the first FAT copy links them, stopping at
    its end, a cluster out of range, or as many steps as there are clusters."""
    clusters, cluster = [], first
    while 2 <= cluster < geometry['clusters'] + 2 and len(clusters) <= geometry['clusters']:
        clusters.append(cluster)
        cluster = struct.unpack_from('<I', fat, 4 * cluster)[0] & 0x0FFFFFFF
    return clusters


def data_extents(clusters, size, geometry):
    """Where a file's bytes lie in the volume: 'offset+length,...', merged
    where clusters follow each other, ending with the file's last byte."""
    extents, left = [], size
    for cluster in clusters:
        if left <= 0:
            break
        offset, length = geometry['data'] + (cluster - 2) * geometry['cluster'], min(left, geometry['cluster'])
        if extents and extents[-1][0] + extents[-1][1] == offset:
            extents[-1][1] += length
        else:
            extents.append([offset, length])
        left -= length
    if left > 0:
        sys.exit('a chain of %d clusters is shorter than its size %d' % (len(clusters), size))
    return ','.join('%d+%d' % tuple(e) for e in extents) or '-'


def volume_bytes(volume, offset, length):
    volume.seek(offset)
    return volume.read(length)


# ---- The Sleuth Kit's view, where it has one ----------------------------------
def epoch(text):
    """A manifest time (local, as FAT keeps it) as seconds since 1970 in this TZ."""
    date, _, clock = text.partition(' ')
    year, month, day = (int(p) for p in date.split('-'))
    hour, minute, second = (int(p) for p in (clock.split('.')[0] or '0:0:0').split(':'))
    return int(time.mktime((year, month, day, hour, minute, second, 0, 0, -1)))


def check_with_sleuthkit(image, rows):
    listing = subprocess.run(['fls', '-r', '-p', '-m', '/', image], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, check=False)
    if listing.returncode != 0:
        sys.exit('fls failed: ' + listing.stderr.decode(errors='replace'))
    shown = {}
    for line in listing.stdout.decode('utf-8', errors='replace').splitlines():
        fields = line.split('|')
        if len(fields) != 11 or fields[3][0] in 'vV' or fields[1].endswith(('(deleted)', '(Volume Label Entry)')):
            continue
        shown[fields[1][1:]] = (int(fields[6]), int(fields[7]), int(fields[8]), int(fields[10]))
    by_path = {row[1]: row for row in rows}
    for path, row in by_path.items():
        # TSK cuts a name at 255 bytes of UTF-8.
        tsk_path = path if path in shown else next((p for p in shown if len(p.encode()) >= 240 and
                                                    path.startswith(p)), None)
        if tsk_path is None:
            sys.exit('%s: fls does not list it' % path)
        size, accessed, modified, created = shown.pop(tsk_path)
        if row[0] == 'f' and size != int(row[5]):
            disagree(path, 'the size', size, row[5], 'fls')
        for what, tsk_value, ours in (('the access date', accessed, row[9]), ('the modification time', modified, row[7]),
                                      ('the creation time', created, row[8])):
            if tsk_value and ours != '-' and tsk_value != epoch(ours):
                disagree(path, what + ' (s since 1970)', tsk_value, ours, 'fls')
    if shown:
        sys.exit('fls lists what mdir does not: %s' % sorted(shown)[:5])


# ---- both views together ---------------------------------------------------------
def as_mtools_shows(name):
    """mtools prints each UTF-16 unit of a character outside the BMP as '_'."""
    return ''.join('__' if ord(c) > 0xFFFF else c for c in name)


def cased(text, lower):
    return text.lower() if lower else text


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    image, out_path = sys.argv[1:3]
    geometry = read_geometry(image)
    listing = read_listing(image)
    attributes = read_attributes(image)
    rows = []
    chains = []   # (path, short-name path, clusters) of every file, for mshowfat
    with open(image, 'rb') as volume, tempfile.TemporaryDirectory() as copies:
        fat = volume_bytes(volume, geometry['reserved'] * geometry['sector'], geometry['fat_sectors'] * geometry['sector'])
        mtools('mcopy', '-s', '-n', '-i', image, '::/', copies)
        # (folder path, as mtools prints it, its short-name path, our path)
        folders = [('', '', '')]
        while folders:
            shown_folder, short_folder, folder = folders.pop()
            listed = listing.get(shown_folder)
            if listed is None:
                sys.exit('mdir -/ shows no folder ::/' + shown_folder)
            raw = raw_entries(volume, geometry, cluster_list(image, short_folder))
            if len(raw) != len(listed):
                sys.exit('::/%s: mdir lists %d items, its entries hold %d' % (shown_folder, len(listed), len(raw)))
            for shown, entry in zip(listed, raw):
                short = entry['base'] + ('.' + entry['ext'] if entry['ext'] else '')
                name = entry['long'] or cased(entry['base'], entry['case'] & 0x08) + \
                    ('.' + cased(entry['ext'], entry['case'] & 0x10) if entry['ext'] else '')
                path = folder + name
                shown_path = shown_folder + ('/' if shown_folder else '') + \
                    (shown['long_shown'] or shown['short_shown'])
                shown_short = cased(entry['base'], entry['case'] & 0x08) + \
                    ('.' + cased(entry['ext'], entry['case'] & 0x10) if entry['ext'] else '')
                if shown['short_shown'] != shown_short:
                    disagree(path, 'the short name', shown['short_shown'], short)
                if shown['long_shown'] != (as_mtools_shows(entry['long']) if entry['long'] else None):
                    disagree(path, 'the long name', shown['long_shown'], entry['long'])
                is_dir = bool(entry['attr'] & 0x10)
                if shown['is_dir'] != is_dir or (not is_dir and shown['size'] != entry['size']):
                    disagree(path, 'kind and size', (shown['is_dir'], shown['size']), (is_dir, entry['size']))
                if entry['modified'] and shown['minute'] != entry['modified'][:5]:
                    disagree(path, 'the modification time', shown['minute'], entry['modified'])
                letters = ''.join(sorted(letter for bit, letter in ((1, 'R'), (2, 'H'), (4, 'S'), (0x20, 'A'))
                                         if entry['attr'] & bit))
                if attributes.get(shown_path) != letters:
                    disagree(path, 'the attributes', attributes.get(shown_path), letters)
                digest, extents = '-', '-'
                if not is_dir:
                    clusters = fat_chain(fat, geometry, entry['first']) if entry['size'] else []
                    chains.append((path, short_folder + ('/' if short_folder else '') + short, clusters))
                    extents = data_extents(clusters, entry['size'], geometry)
                    with open(os.path.join(copies, shown_path), 'rb') as copied:
                        content = copied.read()
                    if len(content) != entry['size']:
                        disagree(path, 'bytes (mcopy)', len(content), entry['size'])
                    digest = hashlib.sha256(content).hexdigest()
                rows.append(('d' if is_dir else 'f', path, short, '1' if entry['long'] else '0',
                             '0x%02x' % entry['case'], str(entry['size'] if not is_dir else 0), letters or '-',
                             '%04d-%02d-%02d %02d:%02d:%02d' % entry['modified'] if entry['modified'] else '-',
                             '%04d-%02d-%02d %02d:%02d:%02d.%02d' % entry['created'] if entry['created'] else '-',
                             '%04d-%02d-%02d' % entry['accessed'] if entry['accessed'] else '-', digest, extents))
                if is_dir:
                    folders.append((shown_path, short_folder + ('/' if short_folder else '') + short, path + '/'))
    check_with_sleuthkit(image, rows)
    # mshowfat follows the chains of a sample of the files as well.
    for path, short_path, clusters in chains[::max(1, len(chains) // 40)]:
        shown = cluster_list(image, short_path) if clusters else []
        if shown != clusters:
            disagree(path, 'the clusters', shown[:8], clusters[:8], 'mshowfat')
    with open(out_path, 'w', encoding='utf-8') as out:
        out.write('# label=%s\tserial=%s\ttz=%s\ttail=%s\n' % (geometry['label'], geometry['serial'],
                                                             os.environ.get('TZ', ''), geometry['tail'] or '-'))
        for row in sorted(rows, key=lambda r: r[1]):
            out.write('\t'.join(row) + '\n')
    return 0


sys.exit(main())
