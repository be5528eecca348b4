#!/usr/bin/env python3
"""compare-builds.py [--after-ntfs2btrfs] BEFORE AFTER IMAGE [PAIRS]: converts
fresh sparse copies of IMAGE with two builds of the command line, alternating
which goes first, and prints the median wall time, CPU time (user + system,
less disturbed by other work on the machine) and peak memory of each, and the
medians of the pair-by-pair ratios (BEFORE / AFTER). One warm-up pair is not
counted.

With --after-ntfs2btrfs each conversion follows an ntfs2btrfs run on its own
copy, as in scripts/bench, where ours always runs in the memory and page cache
ntfs2btrfs leaves behind."""
import os, shutil, statistics, subprocess, sys, tempfile, time

def fresh_copy(image, scratch, name):
    copy = os.path.join(scratch, name)
    subprocess.run(["cp", "--sparse=always", image, copy], check=True)
    subprocess.run(["sync"], check=True)  # the previous copy's removal too (measure.py)
    return copy

def run_ntfs2btrfs(image, scratch):
    copy = fresh_copy(image, scratch, "theirs.img")
    subprocess.run(["ntfs2btrfs", copy], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.unlink(copy)

def convert(cli, image, scratch, after_ntfs2btrfs):
    if after_ntfs2btrfs:
        run_ntfs2btrfs(image, scratch)
    copy = fresh_copy(image, scratch, "copy.img")
    start = time.monotonic()
    child = subprocess.Popen([cli, "convert", "--yes", "--log", os.path.join(scratch, "convert.log"), copy],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    err = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    os.unlink(copy)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed: %s" % (cli, err.strip()[-400:]))
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss

def main():
    args = sys.argv[1:]
    after_ntfs2btrfs = bool(args) and args[0] == "--after-ntfs2btrfs"
    if after_ntfs2btrfs:
        args = args[1:]
    if len(args) not in (3, 4):
        sys.exit(__doc__)
    before, after, image = args[:3]
    pairs = int(args[3]) if len(args) == 4 else 5
    scratch = tempfile.mkdtemp(dir=os.path.dirname(os.path.abspath(image)))
    runs = {"before": [], "after": []}
    ratios, cpuRatios = [], []
    try:
        for pair in range(pairs + 1):
            order = ("before", "after") if pair % 2 == 0 else ("after", "before")
            result = {}
            for who in order:
                result[who] = convert(before if who == "before" else after, image, scratch, after_ntfs2btrfs)
            if pair == 0:
                continue
            for who in result:
                runs[who].append(result[who])
            ratios.append(result["before"][0] / result["after"][0])
            cpuRatios.append(result["before"][1] / result["after"][1])
    finally:
        shutil.rmtree(scratch)
    for who in ("before", "after"):
        times = [seconds for seconds, _, _ in runs[who]]
        cpu = [seconds for _, seconds, _ in runs[who]]
        memory = [kib for _, _, kib in runs[who]]
        print("%-6s median %.3f s (min %.3f, max %.3f), CPU %.3f s, peak %.0f MB" %
              (who, statistics.median(times), min(times), max(times), statistics.median(cpu),
               statistics.median(memory) / 1024))
    print("ratio before/after: median %.2f wall, %.2f CPU, over %d pairs" %
          (statistics.median(ratios), statistics.median(cpuRatios), len(ratios)))

main()
