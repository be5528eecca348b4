#!/usr/bin/python3
"""fat-manifest.py FAT_IMAGE OUT.tsv: what a FAT32 volume holds, as an
NTFS volume converted from it must show it.

mtools is the reader: mdir -/ -a lists every item with its short name, size
and long name, mattrib gives the attributes, mcopy the bytes, mlabel the
label, minfo the serial and the layout. mtools shows neither the seconds of
a time, the creation time, the access date, nor the letter-case flags, and it
prints characters outside the BMP as two '_': those come from the raw 32-byte
directory entries (fat_raw.py) of the clusters mshowfat names for each
folder. Every field both readers show must agree, or no manifest is
written. The Sleuth Kit (fls -r -p -m) then checks the raw reader's long
names (outside the BMP too), seconds, creation times and access dates where
it can show them: it cuts names at 255 bytes and shows no time past 2106.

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
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # nothing written into the source tree
from fat_raw import data_extents, fat_chain, raw_entries, volume_bytes  # noqa: E402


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
