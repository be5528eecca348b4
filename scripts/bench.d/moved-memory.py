#!/usr/bin/env python3
"""moved-memory.py IMAGE CLI [CLI...]: the peak memory of each build's
conversion of fresh sparse copies of IMAGE (a volume whose data mostly moves,
make-moved-volume.sh) and of putting it back: with the undo data kept in the
volume (`convert`, then `undo TARGET`) and with an undo file (`convert --undo
FILE`, then `undo FILE TARGET`). Each put-back volume is checked against the
image's SHA-256. Prints a Markdown table: times in seconds, peak resident set
in MiB, and the undo data's size. A measurement, not a test."""
import hashlib, os, re, subprocess, sys, tempfile, time


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 24), b""):
            digest.update(block)
    return digest.hexdigest()


def run(args):
    start = time.monotonic()
    child = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    err = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed: %s" % (" ".join(args), err.strip()[-400:]))
    return seconds, usage.ru_maxrss / 1024.0


def undo_bytes(log):
    # The last conversion's line "undo data: N bytes in ..." in the log.
    with open(log, errors="replace") as f:
        sizes = re.findall(r"undo data: (\d+) bytes", f.read())
    return int(sizes[-1]) if sizes else 0


def measure(cli, image, original, scratch):
    rows = []
    copy = os.path.join(scratch, "copy.img")
    log = os.path.join(scratch, "convert.log")
    undo_file = os.path.join(scratch, "undo.bin")
    for mode in ("in volume", "undo file"):
        subprocess.run(["cp", "--sparse=always", image, copy], check=True)
        subprocess.run(["sync"], check=True)
        extra = ["--undo", undo_file] if mode == "undo file" else []
        convert = run([cli, "convert", "--yes", "--log", log] + extra + [copy])
        size = os.path.getsize(undo_file) if extra else undo_bytes(log)
        undo = run([cli, "undo"] + ([undo_file] if extra else []) + [copy])
        if sha256(copy) != original:
            sys.exit("%s: undo (%s) did not give the volume back" % (cli, mode))
        os.unlink(copy)
        if extra:
            os.unlink(undo_file)
        rows.append((mode, convert, undo, size))
    return rows


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    image, clis = sys.argv[1], sys.argv[2:]
    original = sha256(image)
    scratch = tempfile.mkdtemp(dir=os.path.dirname(os.path.abspath(image)))
    print("| build | undo data | convert s | convert MiB | undo s | undo MiB | undo data MiB |")
    print("|:------|:----------|----------:|------------:|-------:|---------:|--------------:|")
    try:
        for cli in clis:
            for mode, convert, undo, size in measure(cli, image, original, scratch):
                print("| %s | %s | %.1f | %.0f | %.1f | %.0f | %.1f |" %
                      (cli, mode, convert[0], convert[1], undo[0], undo[1], size / 1048576.0), flush=True)
    finally:
        for name in os.listdir(scratch):
            os.unlink(os.path.join(scratch, name))
        os.rmdir(scratch)


if __name__ == "__main__":
    main()
