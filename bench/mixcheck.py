#!/usr/bin/env python3
"""Records what the game plays in a busy match and tells whether the mix clips.

The game runs in a private X server with SDL's disk audio driver, which writes the
mixed output (signed 16-bit stereo) to a file; a no-limit match of four computer
players on the second level runs for the given seconds. Prints the clipped samples,
the peak in dBFS and the loudness of every effect file, and exits 1 when a sample
reached full scale or the peak is above the limit.

  mixcheck.py --binary build/bopfray --data build/data [--seconds 60]
"""

import argparse
import array
import math
import os
import subprocess
import sys
import tempfile
import time
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "game"))
from harness import Game  # noqa: E402

PEAK_LIMIT_DB = -1.0  # the loudest moment of the mix, dBFS
FULL_SCALE = 32767


def db(value):
    return 20 * math.log10(value) if value > 0 else float("-inf")


def loudest_window(wav, seconds=0.1):
    """RMS (dBFS) of the loudest stretch of the given length: how loud a sound is while
    it sounds, whatever pauses it has."""
    with wave.open(wav, "rb") as w:
        channels, rate = w.getnchannels(), w.getframerate()
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        data.byteswap()
    mono = data[::channels]
    n = max(1, int(rate * seconds))
    squares = [v * v for v in mono]
    best = window = sum(squares[:n])
    for i in range(n, len(squares)):
        window += squares[i] - squares[i - n]
        best = max(best, window)
    return db(math.sqrt(best / n) / FULL_SCALE)


def effect_levels(datadir, workdir):
    """Peak and RMS (dBFS) of every effect, decoded by lame."""
    rows = []
    sfx = os.path.join(datadir, "sfx")
    for name in sorted(os.listdir(sfx)):
        if not name.endswith(".mp3"):
            continue
        wav = os.path.join(workdir, name[:-4] + ".wav")
        subprocess.run(["lame", "--quiet", "--decode", os.path.join(sfx, name), wav], check=True)
        stats = subprocess.run(["sox", wav, "-n", "stats"], capture_output=True, text=True).stderr
        got = {}
        for line in stats.splitlines():
            parts = line.split()
            if line.startswith("Pk lev dB"):
                got["peak"] = float(parts[3])
            elif line.startswith("RMS lev dB"):
                got["rms"] = float(parts[3])
        rows.append((name[:-4], got.get("peak"), got.get("rms"), loudest_window(wav)))
    return rows


def record(binary, datadir, seconds, rawpath, level_steps):
    env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": rawpath}
    game = Game(binary, datadir, extra_env=env)
    try:
        game.wait_for_log("predrawing map... done!\n")
        game.wait_for_window()
        game.key("space")
        game.wait_for_log("ready, steady, go!")
        time.sleep(0.4)
        game.key("Down", *["Right"] * 6)                 # four players, all computers
        game.key("Down", *["Right"] * level_steps)       # the level
        game.key("Down", *["Right"] * 4)                 # no limit
        game.key("Up", "Up", "Up", "Return")
        time.sleep(seconds)
        game.close_window()
        game.wait_exit()
    finally:
        game.stop()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--level-steps", type=int, default=1, help="levels after the first")
    ap.add_argument("--rate", type=int, default=44100, help="mixer rate, for the seconds column")
    args = ap.parse_args()
    binary, data = os.path.abspath(args.binary), os.path.abspath(args.data)

    with tempfile.TemporaryDirectory(prefix="bopfray-mix-") as work:
        print("| effect | peak dBFS | RMS dBFS | loudest 100 ms, RMS dBFS |\n|---|---|---|---|")
        for name, peak, rms, loud in effect_levels(data, work):
            print(f"| {name} | {peak:.1f} | {rms:.1f} | {loud:.1f} |")
        raw = os.path.join(work, "mix.raw")
        record(binary, data, args.seconds, raw, args.level_steps)
        samples = array.array("h")
        with open(raw, "rb") as f:
            samples.frombytes(f.read())
        if sys.byteorder == "big":
            samples.byteswap()
    if not samples:
        print("mixcheck: nothing was recorded")
        return 1
    clipped = samples.count(FULL_SCALE) + samples.count(-FULL_SCALE - 1)
    peak = max(max(samples), -min(samples))
    second = args.rate * 2
    seconds_clipping = sum(
        1 for s in range(0, len(samples), second)
        if max(samples[s:s + second]) >= FULL_SCALE or min(samples[s:s + second]) <= -FULL_SCALE - 1)
    total = len(samples)
    print(f"recorded {total / second:.1f} s: {clipped} clipped samples "
          f"({100.0 * clipped / total:.3f}%), {seconds_clipping} seconds with clipping, "
          f"peak {db(peak / FULL_SCALE):.2f} dBFS")
    ok = clipped == 0 and db(peak / FULL_SCALE) <= PEAK_LIMIT_DB
    print("mix:", "PASS" if ok else "MISS")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
