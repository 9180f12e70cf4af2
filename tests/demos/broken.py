"""Broken demos given to the real game: each is refused with one line naming the file
and the reason, exit status 1, and no crash; a demo whose replay goes another way is
caught at the first 1000-frame block that differs: broken.py BINARY DATADIR DEMO.

Prints the table of what the game said for each."""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

AT_VERSION, AT_NAMELENGTH = 10, 42
BLOCK = 1000  # frames between the checksums a demo carries


def fnv1a(data):
    h = 0xCBF29CE484222325
    for b in data:
        h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def resealed(data):
    """The demo with its own check made to fit its changed bytes again."""
    return bytes(data[:-8]) + struct.pack("<Q", fnv1a(data[:-8]))


def runs(good, at_runs, length):
    """(byte offset of the record, first frame) of every run of the controls."""
    out, pos, frame = [], at_runs, 0
    while pos < at_runs + length:
        at = pos
        pos += 2
        n, shift = 0, 0
        while True:
            b = good[pos]
            pos += 1
            n |= (b & 0x7F) << shift
            shift += 7
            if not b & 0x80:
                break
        out.append((at, frame))
        frame += n
    return out


def differs(block, frames):
    first = (block - 1) * BLOCK + 1
    return f"differs from its recording from block {block} (frames {first}-{min(first + BLOCK - 1, frames)}) on"


def variants(good, work, datadir):
    """(what, demo path, data directory, expected start of the reason) for each case."""
    namelength = good[AT_NAMELENGTH]
    level = good[AT_NAMELENGTH + 1:AT_NAMELENGTH + 1 + namelength].decode()
    at_frames = AT_NAMELENGTH + 1 + namelength + 16

    def write(name, data):
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    other = bytearray(good)
    other[AT_VERSION:AT_VERSION + 16] = b"1.09".ljust(16, b"\0")
    huge = bytearray(good)
    huge[at_frames:at_frames + 4] = struct.pack("<I", 0xFFFFFFFF)
    flipped = bytearray(good)
    flipped[len(good) // 2] ^= 0x04

    # A replay that goes another way: slot 1's left control changed in the run that
    # covers the middle frame, which changes what slot 1 does in that very frame; and a
    # block checksum that the replay cannot reach.
    frames, length = struct.unpack("<II", good[at_frames:at_frames + 8])
    at, start = [r for r in runs(good, at_frames + 8, length) if r[1] <= frames // 2][-1]
    steered = bytearray(good)
    steered[at] ^= 0x01
    blocks_at = at_frames + 8 + length + 8 + 4
    wrongsum = bytearray(good)
    wrongsum[blocks_at + 8 * 2] ^= 0x01  # the checksum after block 3

    # A copy of the data whose level has one tile changed.
    changed = os.path.join(work, "data")
    shutil.copytree(datadir, changed)
    with open(os.path.join(changed, level), "r+b") as f:
        first = f.read(4)
        f.seek(0)
        f.write(struct.pack("<i", (struct.unpack("<i", first)[0] + 1) % 96))
    gone = os.path.join(work, "data-without-level")
    shutil.copytree(datadir, gone)
    os.remove(os.path.join(gone, level))

    return [
        ("truncated", write("truncated.bfd", good[:len(good) * 2 // 3]), datadir, "is cut short"),
        ("other level contents", write("level.bfd", good), changed,
         f"was recorded on level {level} with other contents"),
        ("level missing", write("nolevel.bfd", good), gone,
         f"was recorded on level {level}, which is not here"),
        ("other version", write("version.bfd", bytes(other)), datadir,
         "was recorded by Bopfray 1.09; this is Bopfray 1.10"),
        ("garbage", write("garbage.bfd", bytes(range(256)) * 8), datadir, "is not a Bopfray demo"),
        ("huge frame count", write("huge.bfd", bytes(huge)), datadir,
         "claims 4294967295 frames, more than a day of play"),
        ("one bit flipped", write("flipped.bfd", bytes(flipped)), datadir, "is damaged"),
        ("other controls", write("steered.bfd", resealed(steered)), datadir,
         differs(start // BLOCK + 1, frames)),
        ("a block checksum off", write("wrongsum.bfd", resealed(wrongsum)), datadir,
         differs(3, frames)),
        ("empty file", write("empty.bfd", b""), datadir, "is not a Bopfray demo"),
        ("no such file", os.path.join(work, "none.bfd"), datadir, "cannot be opened"),
    ]


def main():
    binary, datadir, demo = (os.path.abspath(a) for a in sys.argv[1:4])
    with open(demo, "rb") as f:
        good = f.read()
    work = tempfile.mkdtemp(prefix="bopfray-broken-")
    failed = False
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    try:
        for what, path, data, reason in variants(good, work, datadir):
            p = subprocess.run([binary, "--timedemo", path], cwd=data, env=env,
                               capture_output=True, text=True, timeout=60)
            said = [l for l in p.stdout.splitlines() if l.startswith("demo ")]
            ok = (p.returncode == 1 and len(said) == 1
                  and said[0].startswith(f"demo {path}") and reason in said[0]
                  and not p.stderr.strip())
            failed |= not ok
            print(f"{'ok  ' if ok else 'FAIL'} {what:<22} status {p.returncode}: "
                  f"{said[0] if said else p.stdout[-200:]!r}".replace(work + "/", ""))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
