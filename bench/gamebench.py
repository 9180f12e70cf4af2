"""Prints every benchmark figure of Bopfray with its target and PASS or MISS.

Frame figures come from the Google Benchmark JSON of bopfray_bench (medians of its
repetitions, wall-clock time). The whole-game figures drive the real binary in a
private X server (tests/game/harness.py):

- start-up: wall-clock time from spawning the process to the moment the log line
  "predrawing map... done!" (the last line before the loading screen's key wait)
  arrives on a pipe; the median of several starts. Process creation and dynamic
  linking are included, the key wait is not.
- idle menu CPU: user + system time of the game from /proc/<pid>/stat over a few
  seconds while the menu is shown and no key is pressed.
- peak resident memory: VmHWM from /proc/<pid>/status after a four-player match
  (all four slots computer-driven) has run for a few seconds.
- timedemo (the headline figure): frames per second of the golden demos in tests/demos
  played with --timedemo (match logic and drawing, the flip under the dummy driver, no
  pacing, no sound); each must also reach its expected checksum.

The game inherits the environment, so SDL hints set for tools/bench.sh apply to it.

Exit status 1 when any target is missed or a measurement could not be made.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "game"))
import harness  # noqa: E402

LASTLOGLINE = b"predrawing map... done!"
CLOCKTICKS = os.sysconf("SC_CLK_TCK")
MODES = ["frag", "time", "lives", "chicken", "no limit"]

results = []  # (figure, value text, target text, passed) in print order


def record(figure, value, target, passed):
    results.append((figure, value, target, passed))


def medians(path):
    """Median wall-clock time (microseconds) per benchmark name."""
    with open(path) as f:
        data = json.load(f)
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    out = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median" and not b.get("error_occurred"):
            out[b["run_name"]] = b["real_time"] * scale[b["time_unit"]]
    return out


def frames(path):
    t = medians(path)
    floor = t.get("BM_floor")
    if not floor:
        record("floor: background blit + flip", "missing", "", False)
        return
    record("floor: background blit + flip", f"{floor:8.1f} us", "(reference)", True)
    for i, mode in enumerate(MODES):
        v = t.get(f"BM_matchframe/{i}")
        figure = f"match frame, {mode} mode, 4 cpus, 40 effects"
        if v is None:
            record(figure, "missing", "<= 1.5 x floor", False)
            continue
        r = v / floor
        record(figure, f"{v:8.1f} us = {r:4.2f} x floor", "<= 1.5 x floor", r <= 1.5)
    v = t.get("BM_menuframe")
    if v is None:
        record("menu frame: drawmenu + flip", "missing", "<= 1.3 x floor", False)
    else:
        r = v / floor
        record("menu frame: drawmenu + flip", f"{v:8.1f} us = {r:4.2f} x floor",
               "<= 1.3 x floor", r <= 1.3)


def checksumcost(path):
    t = medians(path)
    v, frame = t.get("BM_matchchecksum"), t.get("BM_matchframe/3")
    if v is None or frame is None:
        record("state checksum, 4 players, 40 effects", "missing", "<= 5 % of a frame", False)
        return
    share = v / frame
    record("state checksum, 4 players, 40 effects",
           f"{v:8.2f} us = {share * 100:4.1f} % of a frame", "<= 5 % of a frame", share <= 0.05)


def snapshotcost(path):
    """A rollback of 8 frames restores once and saves 8 times within one 16 ms frame."""
    t = medians(path)
    save, restore = t.get("BM_snapshotsave"), t.get("BM_snapshotrestore")
    figure = "snapshot save + restore, 4 players, 40 effects"
    if save is None or restore is None:
        record(figure, "missing", "<= 160 us", False)
        return
    v = save + restore
    record(figure, f"{save:6.2f} + {restore:6.2f} us", "<= 160 us", v <= 160.0)


TIMEDEMO = re.compile(r"^timedemo .*: (\d+) frames, ([\d.]+) seconds, ([\d.]+) fps, "
                      r"checksum ([0-9a-f]{16})$", re.M)


def timedemos(binary, datadir, demodir):
    """--timedemo of every golden demo; the headline is the frames per second of all."""
    wanted = {}
    with open(os.path.join(demodir, "expected.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, checksum = line.split()
                wanted[name] = checksum
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    frames, seconds = 0, 0.0
    for name in sorted(wanted):
        out = subprocess.run([binary, "--timedemo", os.path.join(demodir, name)], cwd=datadir,
                             env=env, capture_output=True, text=True).stdout
        m = TIMEDEMO.search(out)
        if not m or m.group(4) != wanted[name]:
            record(f"timedemo {name}", "did not replay to its checksum", ">= 625 fps", False)
            continue
        n, s, fps = int(m.group(1)), float(m.group(2)), float(m.group(3))
        frames += n
        seconds += s
        record(f"timedemo {name}", f"{fps:8.1f} fps ({n} frames in {s:.2f} s)", ">= 625 fps",
               fps >= 625.0)
    if seconds > 0:
        fps = frames / seconds
        # Ten times the match's own 62.5 frames a second: 1.6 ms of work per frame.
        results.insert(0, ("TIMEDEMO, all golden demos (headline)", f"{fps:8.1f} fps",
                           ">= 625 fps", fps >= 625.0))


def gameenv(xserver):
    env = dict(os.environ, DISPLAY=xserver.name, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    return env


def startup(binary, datadir, runs):
    x = harness.Xserver()
    times = []
    try:
        for _ in range(runs):
            t0 = time.perf_counter()
            p = subprocess.Popen([binary], cwd=datadir, env=gameenv(x), stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL)
            reached = None
            for line in p.stdout:
                if LASTLOGLINE in line:
                    reached = time.perf_counter()
                    break
            p.kill()
            p.wait()
            p.stdout.close()
            if reached is None:
                record("start-up to the key wait", "never logged the last loading line",
                       "<= 150 ms", False)
                return
            times.append((reached - t0) * 1000.0)
    finally:
        x.stop()
    m = statistics.median(times)
    record(f"start-up to the key wait (median of {runs})",
           f"{m:8.1f} ms (min {min(times):.1f}, max {max(times):.1f})", "<= 150 ms", m <= 150.0)


def cputicks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def cpushare(pid, seconds):
    """Share of one core the process used over the next seconds."""
    c0, t0 = cputicks(pid), time.monotonic()
    time.sleep(seconds)
    c1, t1 = cputicks(pid), time.monotonic()
    return (c1 - c0) / CLOCKTICKS / (t1 - t0)


def peakmemory(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024.0  # kB -> MiB
    raise harness.GameError("no VmHWM")


def closewindow(game):
    """Closes the window as its close button does; the harness's request is sometimes
    lost on the way (its connection is closed right after a flush), so it is repeated."""
    for _ in range(5):
        game.close_window()
        deadline = time.time() + 2.0
        while time.time() < deadline:
            if not game.running():
                return
            time.sleep(0.05)
    raise harness.GameError("the game did not end on a window close request")


def wholegame(binary, datadir, idleseconds, matchseconds):
    game = harness.Game(binary, datadir)
    try:
        game.wait_for_log("predrawing map... done!")
        game.wait_for_window()
        game.key("Return")  # past the loading screen's key wait
        game.wait_for_log("ready, steady, go!")
        time.sleep(1.0)
        share = cpushare(game.proc.pid, idleseconds)
        record(f"idle menu CPU over {idleseconds:g} s", f"{share * 100:8.1f} % of a core",
               "< 10 %", share < 0.10)

        # Down to the players line, six steps right to 4 players with 4 computers,
        # Return there starts the match.
        game.key("Down", *["Right"] * 6, "Return")
        time.sleep(matchseconds)
        # The match busy-waits on the clock: a running match keeps its core busy.
        busy = cpushare(game.proc.pid, 1.0)
        hwm = peakmemory(game.proc.pid)
        if busy < 0.5:
            record("peak resident memory, 4-player match", "the match did not seem to run "
                   f"({busy * 100:.0f} % CPU)", "<= 48 MB", False)
        else:
            record(f"peak resident memory, 4-player match after {matchseconds:g} s",
                   f"{hwm:8.1f} MiB", "<= 48 MB", hwm <= 48.0)
        closewindow(game)
    finally:
        game.stop()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--frames", required=True, help="bopfray_bench JSON output")
    ap.add_argument("--binary", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--demos", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                    "..", "tests", "demos"))
    ap.add_argument("--startups", type=int, default=7)
    ap.add_argument("--idle", type=float, default=5.0)
    ap.add_argument("--match", type=float, default=5.0)
    args = ap.parse_args()

    frames(args.frames)
    checksumcost(args.frames)
    snapshotcost(args.frames)
    timedemos(args.binary, args.data, args.demos)
    try:
        startup(args.binary, args.data, args.startups)
        wholegame(args.binary, args.data, args.idle, args.match)
    except harness.GameError as e:
        record("whole-game measurements", f"failed: {str(e).splitlines()[0]}", "", False)

    width = max(len(r[0]) for r in results)
    for figure, value, target, passed in results:
        print(f"{figure:<{width}}  {value:<40} {target:<16} {'PASS' if passed else 'MISS'}")
    return 0 if all(r[3] for r in results) else 1


if __name__ == "__main__":
    sys.exit(main())
