"""A small reader of FAT32's raw structures, for what mtools does not show:
the 32-byte directory entries of a folder's clusters (long names as their
UTF-16 units hold them, letter-case flags, times to the second and the
creation time's 10 ms) and the chains of the first FAT copy."""
import calendar
import struct
import sys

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
