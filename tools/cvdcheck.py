#!/usr/bin/env python3
"""How far apart the four player colours stay for colour-blind players.

    tools/cvdcheck.py DATADIR SCREENSHOT [OUTDIR]
    tools/cvdcheck.py DATADIR


Finds each slot's body colour (the most common colour of gfx/mN/p_standing_r.bmp)
in a screenshot of a four-player match, runs the screenshot through the colour
matrices that simulate deuteranopia, protanopia and tritanopia (in linear RGB,
full severity), and prints the CIELAB Delta E (1976) between every two slots in
each simulated picture. The simulated pictures are written to OUTDIR when given.
Without a screenshot the body colours themselves go through the same matrices, as the
16-bit screen shows them. Exits 1 when two slots are closer than 20 in any of them."""

import os
import subprocess
import sys

CONVERT = "/usr/bin/convert"
LIMIT = 20.0

# Full-severity simulation matrices for linear RGB, rows giving R', G', B'.
MATRICES = {
    "normal": [[1, 0, 0], [0, 1, 0], [0, 0, 1]],
    "deuteranopia": [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413],
                     [-0.011820, 0.042940, 0.968881]],
    "protanopia": [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216],
                   [-0.003882, -0.048116, 1.051998]],
    "tritanopia": [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602],
                   [0.004733, 0.691367, 0.303900]],
}


def rgb_bytes(path):
    out = subprocess.run([CONVERT, path, "-depth", "8", "rgb:-"], capture_output=True,
                         check=True).stdout
    return out


def size(path):
    out = subprocess.run(["/usr/bin/identify", "-format", "%w %h", path], capture_output=True,
                         check=True, text=True).stdout.split()
    return int(out[0]), int(out[1])


def body_colour(datadir, slot):
    data = rgb_bytes(os.path.join(datadir, f"gfx/m{slot}/p_standing_r.bmp"))
    counts = {}
    for i in range(0, len(data), 3):
        c = tuple(data[i:i + 3])
        if c != (255, 0, 255):
            counts[c] = counts.get(c, 0) + 1
    return max(counts, key=counts.get)


def simulate(shot, name, outdir):
    """The screenshot through one matrix, as raw bytes (and a PNG in outdir)."""
    m = MATRICES[name]
    flat = " ".join(f"{v:.6f}" for row in m for v in row)
    target = os.path.join(outdir, f"cvd-{name}.png")
    subprocess.run([CONVERT, shot, "-colorspace", "RGB", "-color-matrix", flat,
                    "-colorspace", "sRGB", target], check=True)
    return rgb_bytes(target)


def lab(c):
    r, g, b = (linear(v) for v in c)
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    return 116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))


def delta_e(a, b):
    return sum((p - q) ** 2 for p, q in zip(lab(a), lab(b))) ** 0.5


def linear(v):
    v /= 255.0
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def encoded(v):
    v = min(max(v, 0.0), 1.0)
    v = v * 12.92 if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055
    return round(v * 255)


def on_screen(c):
    """The colour as the 16-bit (5-6-5) screen shows it."""
    r, g, b = c
    return ((r >> 3) << 3 | r >> 5, (g >> 2) << 2 | g >> 6, (b >> 3) << 3 | b >> 5)


def simulate_colour(c, name):
    m = MATRICES[name]
    lin = [linear(v) for v in on_screen(c)]
    return tuple(encoded(sum(m[i][k] * lin[k] for k in range(3))) for i in range(3))


def table(seen_by_vision):
    """Prints the Delta E table; returns the closest pair under a simulation."""
    print(f"{'vision':<13}" + "".join(f"{a}-{b:<6}" for a in range(1, 5) for b in range(a + 1, 5))
          + "closest")
    worst = None
    for name, seen in seen_by_vision.items():
        row = [delta_e(seen[a], seen[b]) for a in range(1, 5) for b in range(a + 1, 5)]
        print(f"{name:<13}" + "".join(f"{d:<8.1f}" for d in row) + f"{min(row):.1f}")
        if name != "normal":
            worst = min(row) if worst is None else min(worst, min(row))
    return worst


def near(a, b, tolerance=10):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    datadir = sys.argv[1]
    bodies = {s: body_colour(datadir, s) for s in range(1, 5)}
    print("slot colours: " + ", ".join(f"{s} #{''.join(f'{v:02X}' for v in c)}"
                                       for s, c in bodies.items()))
    if len(sys.argv) == 2:
        seen = {name: {s: simulate_colour(c, name) for s, c in bodies.items()}
                for name in MATRICES}
        return 0 if table(seen) >= LIMIT else 1
    shot = sys.argv[2]
    outdir = sys.argv[3] if len(sys.argv) > 3 else os.path.dirname(os.path.abspath(shot))
    w, h = size(shot)
    original = rgb_bytes(shot)
    # Where each slot's body shows in the picture (within the 16-bit screen's rounding).
    where = {s: [i for i in range(0, w * h * 3, 3) if near(original[i:i + 3], c)]
             for s, c in bodies.items()}
    for s, px in where.items():
        if len(px) < 20:
            print(f"slot {s} not found in the screenshot")
            return 2
    seen = {}
    for name in MATRICES:
        sim = original if name == "normal" else simulate(shot, name, outdir)
        seen[name] = {}
        for s, px in where.items():
            # The middle value of each channel over the slot's body pixels.
            chans = [sorted(sim[i + k] for i in px) for k in range(3)]
            seen[name][s] = tuple(ch[len(ch) // 2] for ch in chans)
    return 0 if table(seen) >= LIMIT else 1


if __name__ == "__main__":
    sys.exit(main())
