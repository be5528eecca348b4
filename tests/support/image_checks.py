"""What the checkers that read an image with tools written elsewhere share:
each failure kept and the first 20 shown, a tool run with its output kept,
and the closing line with the exit code."""
import os
import subprocess

SHOWN = 20
failures = []


def fail(message):
    failures.append(message)
    if len(failures) <= SHOWN:
        print('FAIL:', message)


def run(*args):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)


def finish(image, checked):
    """Prints how many items were checked and how many failures were found;
    returns the exit code: 1 with failures, 0 without."""
    print('%s: %d items checked, %d failures' % (os.path.basename(image), checked, len(failures)))
    return 1 if failures else 0
