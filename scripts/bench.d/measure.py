#!/usr/bin/env python3
"""measure.py CLI FOLDER FILES...: converts fresh copies of FOLDER/files-N.img
with CLI, with CLI --no-undo and with ntfs2btrfs in turn and prints one table
row per N. The undo column is what keeping the undo data in the volume (the
default) costs: the median, pair by pair, of ours over ours with --no-undo.

Each conversion runs on its own sparse copy, made and written back just
before it, so it reads from a warm page cache. Time is wall time; memory is the peak resident set of
the converter (wait4); the bytes our conversion reads and writes come from the
kernel's I/O accounting of reaped children (/proc/self/io), and the dd bound is
the time dd takes to read and write as many bytes on the same copy, with
the same flush at the end."""
import math, os, shutil, statistics, subprocess, sys, tempfile, time

RUNS = int(os.environ.get("VZ_BENCH_RUNS", "5"))

def io_counters():
    values = {}
    with open("/proc/self/io") as f:
        for line in f:
            key, value = line.split(":")
            values[key] = int(value)
    return values["rchar"], values["wchar"]

def fresh_copy(image, scratch):
    copy = os.path.join(scratch, "copy.img")
    subprocess.run(["cp", "--sparse=always", image, copy], check=True)
    # Everything written back before the run, not only the copy: a
    # converter's final flush must not pay for the copy's dirty pages, nor
    # wait on the file system's journal for the removal of the previous copy.
    subprocess.run(["sync"], check=True)
    return copy

def timed(argv, expect_ok=True):
    """(seconds, peak KiB, bytes read, bytes written) of one run of argv."""
    read0, written0 = io_counters()
    start = time.monotonic()
    child = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    err = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    read1, written1 = io_counters()
    if expect_ok and child.returncode != 0:
        sys.exit("%s failed (%d): %s" % (argv[0], child.returncode, err.strip()[-400:]))
    return seconds, usage.ru_maxrss, read1 - read0, written1 - written0

def ours(cli, image, scratch, *options):
    return timed([cli, "convert", "--yes", "--log", os.path.join(scratch, "convert.log"), *options, image])

def theirs(image, scratch):
    return timed(["ntfs2btrfs", image])

def dd_bound(image, read_bytes, written_bytes):
    mib = 1 << 20
    start = time.monotonic()
    subprocess.run(["dd", "if=" + image, "of=/dev/null", "bs=1M",
                    "count=%d" % math.ceil(read_bytes / mib)], check=True, stderr=subprocess.DEVNULL)
    subprocess.run(["dd", "if=/dev/zero", "of=" + image, "bs=1M", "conv=notrunc,fsync",
                    "count=%d" % math.ceil(written_bytes / mib)], check=True, stderr=subprocess.DEVNULL)
    return time.monotonic() - start

def measure(cli, image):
    scratch = tempfile.mkdtemp(dir=os.path.dirname(image))
    try:
        rows = {"ours": [], "theirs": [], "ratio": [], "dd": [], "undo": []}
        # One warm-up round, not counted, then rounds in alternating order.
        for run in range(RUNS + 1):
            pair = {}
            order = ("ours", "plain", "theirs") if run % 2 == 0 else ("theirs", "plain", "ours")
            for who in order:
                copy = fresh_copy(image, scratch)
                if who == "ours":
                    pair[who] = ours(cli, copy, scratch)
                elif who == "plain":
                    pair[who] = ours(cli, copy, scratch, "--no-undo")
                else:
                    pair[who] = theirs(copy, scratch)
                os.unlink(copy)
            copy = fresh_copy(image, scratch)
            dd = dd_bound(copy, pair["ours"][2], pair["ours"][3])
            os.unlink(copy)
            if run == 0:
                continue
            rows["ours"].append(pair["ours"])
            rows["theirs"].append(pair["theirs"])
            rows["ratio"].append(pair["theirs"][0] / pair["ours"][0])
            rows["undo"].append(pair["ours"][0] / pair["plain"][0])
            rows["dd"].append(dd)
        return rows
    finally:
        shutil.rmtree(scratch)

def median(rows, index):
    return statistics.median(r[index] for r in rows)

def main():
    cli, folder, sizes = sys.argv[1], sys.argv[2], sys.argv[3:]
    print("%9s %9s %9s %11s %11s %8s %8s %8s %8s %8s" % (
        "files", "ours s", "ours MB", "ntfs2btrfs s", "ntfs2btrfs MB", "speedup", "dd s", "ours/dd", "KB/file",
        "undo"))
    for n in sizes:
        rows = measure(cli, os.path.join(folder, "files-%s.img" % n))
        ours_s, ours_kb = median(rows["ours"], 0), max(r[1] for r in rows["ours"])
        theirs_s, theirs_kb = median(rows["theirs"], 0), max(r[1] for r in rows["theirs"])
        dd_s = statistics.median(rows["dd"])
        print("%9s %9.3f %9.1f %11.3f %11.1f %7.1fx %8.3f %8.2f %8.4f %7.2fx" % (
            n, ours_s, ours_kb / 1024, theirs_s, theirs_kb / 1024,
            statistics.median(rows["ratio"]), dd_s, ours_s / dd_s, ours_kb / int(n),
            statistics.median(rows["undo"])), flush=True)
    print("(%d counted rounds a row after one warm-up; speedup = median of ntfs2btrfs/ours round by round;"
          " undo = median of ours/ours --no-undo; memory = the largest peak of the runs)" % RUNS)

main()
