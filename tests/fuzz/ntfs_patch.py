"""Reads and patches NTFS volumes held in the fuzz target's input format
(tests/fuzz/FuzzEntry.h), for make-regressions.py."""
import struct

SECTOR = 512


def le(data, at, size):
    return int.from_bytes(data[at:at + size], 'little')


class Volume:
    def __init__(self, seed_path):
        data = open(seed_path, 'rb').read()
        self.sectors = le(data, 0, 4)
        self.image = bytearray(self.sectors * SECTOR)
        self.kept = set()
        at = 4
        while at + 6 <= len(data):
            first, count = le(data, at, 4), le(data, at + 4, 2)
            at += 6
            chunk = data[at:at + count * SECTOR]
            self.image[first * SECTOR:first * SECTOR + len(chunk)] = chunk
            self.kept.update(range(first, first + (len(chunk) + SECTOR - 1) // SECTOR))
            at += len(chunk)
        boot = self.image
        self.bytes_per_sector = le(boot, 0x0B, 2)
        self.cluster = self.bytes_per_sector * boot[0x0D]
        self.mft_lcn = le(boot, 0x30, 8)
        per = struct.unpack_from('<b', boot, 0x40)[0]
        self.record_size = per * self.cluster if per > 0 else 1 << -per

    def write(self, offset, data):
        self.image[offset:offset + len(data)] = data
        self.kept.update(range(offset // SECTOR, (offset + len(data) + SECTOR - 1) // SECTOR))

    def save(self, path):
        out = bytearray(struct.pack('<I', self.sectors))
        piece = []
        for s in sorted(self.kept) + [None]:
            if piece and (s is None or s != piece[-1] + 1):
                out += struct.pack('<IH', piece[0], len(piece))
                out += self.image[piece[0] * SECTOR:(piece[-1] + 1) * SECTOR]
                piece = []
            if s is not None and any(self.image[s * SECTOR:(s + 1) * SECTOR]):
                piece.append(s)
        open(path, 'wb').write(out)

    # ---- file records (the MFT's first run holds every record used here) ----

    def record_offset(self, number):
        return self.mft_lcn * self.cluster + number * self.record_size

    def record(self, number):
        raw = bytearray(self.image[self.record_offset(number):][:self.record_size])
        usa = le(raw, 4, 2)
        for i in range(self.record_size // self.bytes_per_sector):
            end = (i + 1) * self.bytes_per_sector - 2
            raw[end:end + 2] = raw[usa + 2 * (i + 1):usa + 2 * (i + 2)]
        return raw

    def put_record(self, number, record):
        raw = bytearray(record)
        usa = le(raw, 4, 2)
        usn = raw[usa:usa + 2]
        for i in range(self.record_size // self.bytes_per_sector):
            end = (i + 1) * self.bytes_per_sector - 2
            raw[usa + 2 * (i + 1):usa + 2 * (i + 2)] = raw[end:end + 2]
            raw[end:end + 2] = usn
        self.write(self.record_offset(number), raw)

    def find(self, name, limit=256):
        """Record number of the first record with a $FILE_NAME called name."""
        encoded = name.encode('utf-16-le')
        for number in range(16, limit):
            record = self.record(number)
            if record[:4] != b'FILE':
                continue
            for atype, attr in attributes(record):
                if atype == 0x30 and attr[8] == 0:
                    value = attr[le(attr, 0x14, 2):]
                    if value[0x42:0x42 + 2 * value[0x40]] == encoded:
                        return number
        raise KeyError(name)


def attributes(record):
    """(type, bytes) of each attribute of a fixed-up record, in order."""
    out = []
    at = le(record, 0x14, 2)
    while at + 8 <= len(record):
        atype, length = le(record, at, 4), le(record, at + 4, 4)
        if atype == 0xFFFFFFFF or length < 0x18:
            break
        out.append((atype, bytearray(record[at:at + length])))
        at += length
    return out


def with_attributes(record, attrs):
    """The record with its attributes replaced by attrs (type, bytes), in order."""
    record = bytearray(record)
    at = le(record, 0x14, 2)
    assert at + sum(len(a) for _, a in attrs) + 8 <= len(record), 'attributes do not fit the record'
    for _, attr in attrs:
        record[at:at + len(attr)] = attr
        at += len(attr)
    record[at:at + 8] = b'\xff\xff\xff\xff\x00\x00\x00\x00'
    struct.pack_into('<I', record, 0x18, at + 8)
    return record


def resident(atype, value, instance=0):
    attr = bytearray(0x18) + bytearray(value)
    attr += bytearray(-len(attr) % 8)
    struct.pack_into('<IIBBHHHIH', attr, 0, atype, len(attr), 0, 0, 0x18, 0, instance, len(value), 0x18)
    return attr


def list_entry(atype, record, vcn=0):
    entry = bytearray(32)
    struct.pack_into('<IHBBQQ', entry, 0, atype, 32, 0, 0x1A, vcn, record)
    return entry
