#!/usr/bin/env python3
"""Checks a ZIP archive a test program wrote, with readers we did not write.

Usage: check_zip.py FOLDER

FOLDER holds archive.zip, the source files, and expected.txt with one line
per entry, in archive order, tab separated:
    entry name, source file, mtime, atime, ctime (Unix seconds, as set on
    the file), MS-DOS time ("local" for the local time of mtime, or
    "YYYY-MM-DD HH:MM:SS")
"""
import datetime
import os
import struct
import subprocess
import sys
import time
import zipfile

STORED_SUFFIXES = (".z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz")
EPOCH = datetime.datetime(1970, 1, 1)


def clamp_year(seconds):
    moment = EPOCH + datetime.timedelta(seconds=seconds)
    year = min(max(moment.year, 1970), 2037)
    if year == moment.year:
        return seconds
    try:
        moment = moment.replace(year=year)
    except ValueError:  # 29 February outside a leap year
        moment = moment.replace(year=year, month=3, day=1)
    return int((moment - EPOCH).total_seconds())


def timestamp_extra(extra):
    """The "UT" field of an extra block: (flags, [times])."""
    offset = 0
    while offset + 4 <= len(extra):
        tag, size = struct.unpack_from("<HH", extra, offset)
        body = extra[offset + 4:offset + 4 + size]
        if tag == 0x5455:
            flags = body[0]
            times = [struct.unpack_from("<I", body, 1 + 4 * i)[0] for i in range((len(body) - 1) // 4)]
            return flags, times
        offset += 4 + size
    return None, []


def local_extra(archive_path, info):
    with open(archive_path, "rb") as archive:
        archive.seek(info.header_offset)
        header = archive.read(30)
        signature, = struct.unpack_from("<I", header, 0)
        assert signature == 0x04034B50, "no local header at the central directory's offset"
        name_length, extra_length = struct.unpack_from("<HH", header, 26)
        archive.seek(info.header_offset + 30 + name_length)
        return archive.read(extra_length)


def main(folder):
    archive_path = os.path.join(folder, "archive.zip")
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)

    test = subprocess.run(["unzip", "-t", archive_path], capture_output=True, text=True)
    check(test.returncode == 0 and "No errors detected" in test.stdout, "unzip -t: " + test.stdout + test.stderr)

    expected = []
    with open(os.path.join(folder, "expected.txt"), encoding="utf-8") as lines:
        for line in lines:
            if line.strip():
                expected.append(line.rstrip("\r\n").split("\t"))

    with zipfile.ZipFile(archive_path) as archive:
        check(archive.testzip() is None, "zipfile: a CRC does not match")
        infos = archive.infolist()
        check([info.filename for info in infos] == [row[0] for row in expected],
              "names %s, expected %s" % ([i.filename for i in infos], [row[0] for row in expected]))
        for info, row in zip(infos, expected):
            name, source, mtime, atime, ctime, dos = row
            mtime, atime, ctime = int(mtime), int(atime), int(ctime)
            with open(os.path.join(folder, source), "rb") as original:
                check(archive.read(info) == original.read(), name + ": contents differ")
            stored = name.lower().endswith(STORED_SUFFIXES)
            method = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
            check(info.compress_type == method, "%s: method %d, expected %d" % (name, info.compress_type, method))
            if dos == "local":
                want = time.localtime(mtime)[:6]
                want = want[:5] + (want[5] // 2 * 2,)
            else:
                want = tuple(int(part) for part in dos.replace("-", " ").replace(":", " ").split())
            check(info.date_time == want, "%s: DOS time %s, expected %s" % (name, info.date_time, want))
            flags, times = timestamp_extra(local_extra(archive_path, info))
            clamped = [clamp_year(mtime), clamp_year(atime), clamp_year(ctime)]
            check(flags == 7 and times == clamped, "%s: local UT %s %s, expected %s" % (name, flags, times, clamped))
            flags, times = timestamp_extra(info.extra)
            check(flags == 7 and times == clamped[:1], "%s: central UT %s %s" % (name, flags, times))

    listing = subprocess.run(["unzip", "-l", archive_path], capture_output=True, text=True)
    check(listing.returncode == 0, "unzip -l failed")

    for failure in failures:
        print("FAIL:", failure)
    print("%d entries checked, %d failures" % (len(expected), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
