"""Plays golden demos with --timedemo and compares their final checksums with the
expected ones: check.py BINARY DATADIR DEMODIR [NAME ...].

A demo whose replay differs fails, naming the first 1000-frame block that differs
(the game finds it from the block checksums the demo carries)."""

import os
import re
import subprocess
import sys

TIMEDEMO = re.compile(r"^timedemo .*: (\d+) frames, ([\d.]+) seconds, ([\d.]+) fps, "
                      r"checksum ([0-9a-f]{16})$", re.M)


def expected(demodir):
    out = {}
    with open(os.path.join(demodir, "expected.txt")) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                name, checksum = line.split()
                out[name] = checksum
    return out


def play(binary, datadir, path):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    p = subprocess.run([binary, "--timedemo", path], cwd=datadir, env=env,
                       capture_output=True, text=True, timeout=600)
    return p.returncode, p.stdout


def main():
    binary, datadir, demodir = sys.argv[1:4]
    wanted = expected(demodir)
    names = sys.argv[4:] or sorted(wanted)
    failed = False
    for name in names:
        path = os.path.join(demodir, name)
        status, log = play(binary, datadir, path)
        m = TIMEDEMO.search(log)
        lines = [l for l in log.splitlines() if l.startswith("demo ")]
        if not m:
            print(f"{name}: FAILED, no timedemo result (status {status}): "
                  f"{lines[-1] if lines else log[-300:]}")
            failed = True
            continue
        frames, seconds, fps, checksum = m.groups()
        if checksum != wanted.get(name) or status != 0:
            detail = lines[-1] if lines else ""
            print(f"{name}: FAILED, checksum {checksum}, expected {wanted.get(name)}; {detail}")
            failed = True
        else:
            print(f"{name}: ok, {frames} frames, {float(seconds):.2f} s, {fps} fps, {checksum}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
