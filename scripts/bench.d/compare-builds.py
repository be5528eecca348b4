#!/usr/bin/env python3
"""compare-builds.py BEFORE AFTER IMAGE [PAIRS]: converts fresh sparse copies
of IMAGE with two builds of the command line, alternating which goes first,
and prints the median wall time, CPU time (user + system, less disturbed by
other work on the machine) and peak memory of each, and the medians of the
pair-by-pair ratios (BEFORE / AFTER). One warm-up pair is not counted."""
import os, shutil, statistics, subprocess, sys, tempfile, time

def convert(cli, image, scratch):
    copy = os.path.join(scratch, "copy.img")
    subprocess.run(["cp", "--sparse=always", image, copy], check=True)
    subprocess.run(["sync"], check=True)  # the previous copy's removal too (measure.py)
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
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    before, after, image = sys.argv[1:4]
    pairs = int(sys.argv[4]) if len(sys.argv) == 5 else 5
    scratch = tempfile.mkdtemp(dir=os.path.dirname(os.path.abspath(image)))
    runs = {"before": [], "after": []}
    ratios, cpuRatios = [], []
    try:
        for pair in range(pairs + 1):
            order = ("before", "after") if pair % 2 == 0 else ("after", "before")
            result = {}
            for who in order:
                result[who] = convert(before if who == "before" else after, image, scratch)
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
