#!/usr/bin/env python3
"""moved-scale.py GIB[,GIB...] CLI [CLI...]: whether the peak memory of
`convert` and `undo` stays flat as the data a conversion moves grows. For
each GIB it makes a volume with that much data to move
(make-scaled-moved-volume.sh, under build/bench, removed once measured),
converts a fresh sparse copy with each build, the undo data kept in the
volume as by default, checks the result with fsck.fat -n, puts it back with
`undo` and checks the copy against the image's SHA-256. Prints a Markdown
table: times in seconds, peak resident set in MiB. A measurement, not a test.
Disk: the image takes about a sixth of GIB, its converted copy as much more
as GIB (sparse files both). Needs root (FUSE) and Debian's ntfs-3g, attr and
dosfstools."""
import importlib.util, os, re, subprocess, sys, tempfile

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("moved_memory", os.path.join(here, "moved-memory.py"))
moved_memory = importlib.util.module_from_spec(spec)
spec.loader.exec_module(moved_memory)


# What fsck.fat -n says of every converted volume: the FSInfo sector and the
# boot sector's label are left as FAT drivers take them (tests/e2e/big-volumes.sh).
EXPECTED_FSCK = re.compile(r"^(fsck\.fat |FSINFO sector has bad magic|  Offset [0-9]+: |  Auto-correcting it\.|"
                           r"There is no label in boot sector, but there is volume label .SCALED.|"
                           r"  Auto-copying volume label|Free cluster summary uninitialized|"
                           r"Leaving filesystem unchanged\.|.*: \d+ files, \d+/\d+ clusters$|$)")


def measure(cli, image, original, scratch):
    copy = os.path.join(scratch, "copy.img")
    subprocess.run(["cp", "--sparse=always", image, copy], check=True)
    subprocess.run(["sync"], check=True)
    convert = moved_memory.run([cli, "convert", "--yes", "--log", os.path.join(scratch, "convert.log"), copy])
    fsck = subprocess.run(["fsck.fat", "-n", copy], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    said = fsck.stdout.decode(errors="replace")
    if fsck.returncode not in (0, 1) or any(not EXPECTED_FSCK.match(line) for line in said.splitlines()):
        sys.exit("%s: fsck.fat -n found faults:\n%s" % (cli, said[-2000:]))
    undo = moved_memory.run([cli, "undo", copy])
    if moved_memory.sha256(copy) != original:
        sys.exit("%s: undo did not give the volume back" % cli)
    os.unlink(copy)
    return convert, undo


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sizes = [int(g) for g in sys.argv[1].split(",")]
    clis = sys.argv[2:]
    bench = os.path.join(here, "..", "..", "build", "bench")
    os.makedirs(bench, exist_ok=True)
    print("| GiB moved | build | convert s | convert MiB | undo s | undo MiB |")
    print("|----------:|:------|----------:|------------:|-------:|---------:|")
    for gib in sizes:
        image = os.path.join(bench, "scaled-%d.img" % gib)
        subprocess.run(["bash", os.path.join(here, "make-scaled-moved-volume.sh"), image, str(gib)], check=True,
                       stdout=subprocess.DEVNULL)
        scratch = tempfile.mkdtemp(dir=bench)
        try:
            original = moved_memory.sha256(image)
            for cli in clis:
                convert, undo = measure(os.path.abspath(cli), image, original, scratch)
                print("| %d | %s | %.1f | %.0f | %.1f | %.0f |" % (gib, cli, convert[0], convert[1], undo[0], undo[1]),
                      flush=True)
        finally:
            for name in os.listdir(scratch):
                os.unlink(os.path.join(scratch, name))
            os.rmdir(scratch)
            os.unlink(image)


if __name__ == "__main__":
    main()
