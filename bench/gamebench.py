"""Prints every benchmark figure of Bopfray with its target and PASS or MISS.

Frame figures come from the Google Benchmark JSON of bopfray_bench (medians of its
repetitions, wall-clock time). The whole-game figures drive the real binary in a
private X server (tests/game/harness.py). With a baseline build (an older commit,
see tools/bench.sh) the old-vs-new figures run both, alternating, in one X server:

- start-up: wall-clock time from spawning the process to the moment the log line
  "predrawing map... done!" (the last line before the loading screen's key wait)
  arrives on a pipe; the median of several starts. Process creation and dynamic
  linking are included, the key wait is not. Beside it, the start-up floor:
  bench/startfloor, linked like the game, opening the window and the sound device the
  game's way and loading nothing; what lies above it is the loading itself.
- idle menu CPU: CPU time of every thread of the game (/proc schedstat) over a few
  seconds while the menu is shown and no key is pressed; the X server's beside it.
- menu key-to-screen latency: from an XTEST key press to the moment the X server's
  copy of the window shows the menu's new picture.
- audio thread CPU: the SDL audio thread's CPU time during a four-computer match.
- match frame pacing: the sleeping wait against the spinning one (--busy-wait), runs
  alternating; the preloaded flipstamp library time-stamps every frame shown (SDL_Flip,
  or the window-surface update the game shows its frames with), and the
  flip-to-flip intervals of each wait are compared (median, 1st and 99th percentile,
  maximum), together with each wait's CPU and the X server's. The sleeping wait
  passes where it is within 0.5 ms of the spinning wait or steadier (a higher 1st
  percentile, a lower 99th percentile or maximum). Also the CPU of the sleeping wait
  with the frames shown by SDL_Flip (BOPFRAY_PRESENT=sdl), as before the game showed
  them straight in the window's surface.
- peak resident memory: VmHWM from /proc/<pid>/status after a four-player match
  (all four slots computer-driven) has run for a few seconds.
- timedemo (the headline figure): frames per second of the golden demos in tests/demos
  played with --timedemo (match logic and drawing, the flip under the dummy driver, no
  pacing, no sound); each must also reach its expected checksum.
- sound check: bench/soundcheck's verdict for every game sound played through the
  disk audio driver.

The game inherits the environment, so SDL hints set for tools/bench.sh apply to it.
The machine's load shows in every time figure: run it on a quiet machine.

Exit status 1 when any target is missed or a measurement could not be made.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "game"))
import harness  # noqa: E402
from Xlib import X, XK, display  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

LASTLOGLINE = b"predrawing map... done!"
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

def runtime_ns(pid):
    """CPU time (nanoseconds) of every thread of pid, by thread name."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
        except OSError:
            continue  # the thread ended meanwhile
        out[f"{name}/{tid}"] = out.get(f"{name}/{tid}", 0) + ns
    return out


class CpuMeter:
    """Shares of a core of a process (all threads, and its audio thread) and of other
    processes over one stretch of time; schedstat counts nanoseconds."""

    def __init__(self, pid, others=()):
        self.pid, self.others = pid, list(others)
        self.t0 = time.monotonic()
        self.threads0 = runtime_ns(pid)
        self.others0 = [sum(runtime_ns(o).values()) for o in self.others]

    def stop(self):
        dt = time.monotonic() - self.t0
        threads1 = runtime_ns(self.pid)
        used = {k: v - self.threads0.get(k, 0) for k, v in threads1.items()}
        game = sum(used.values()) / 1e9 / dt
        audio = sum(v for k, v in used.items() if "audio" in k.lower()) / 1e9 / dt
        others = [(sum(runtime_ns(o).values()) - c0) / 1e9 / dt
                  for o, c0 in zip(self.others, self.others0)]
        return game, audio, others


def flipstamps(path, t0, t1):
    """Monotonic times (ms) of the frames shown (SDL_Flip or a window-surface update)
    logged by flipstamp between t0 and t1 (seconds, time.monotonic)."""
    with open(path, "rb") as f:
        data = f.read()
    out = []
    for i in range(0, len(data) - 8, 9):
        ns = int.from_bytes(data[i:i + 8], "little")
        if data[i + 8:i + 9] in (b"F", b"W") and t0 * 1e9 <= ns <= t1 * 1e9:
            out.append(ns / 1e6)
    return out


def percentile(sorted_values, p):
    k = (len(sorted_values) - 1) * p / 100.0
    lo = int(k)
    hi = min(lo + 1, len(sorted_values) - 1)
    return sorted_values[lo] + (sorted_values[hi] - sorted_values[lo]) * (k - lo)


def distribution(intervals):
    v = sorted(intervals)
    return {"median": statistics.median(v), "p1": percentile(v, 1), "p99": percentile(v, 99),
            "max": v[-1]}


def startmatch(game):
    """From a fresh start to a running four-computer match."""
    game.wait_for_log("predrawing map... done!")
    game.wait_for_window()
    game.key("Return")  # past the loading screen's key wait
    game.wait_for_log("ready, steady, go!")
    time.sleep(0.5)
    # Down to the players line, six steps right to 4 players with 4 computers,
    # Return there starts the match.
    game.key("Down", *["Right"] * 6, "Return")
    time.sleep(1.0)


FLIPPED = "sleeping, frames shown by SDL_Flip"  # the pacing run with BOPFRAY_PRESENT=sdl


def pacing(binary, datadir, flipstamp, seconds, segments, shotdir):
    """The match's frame pacing, sleeping wait against the spinning one, and the
    sleeping wait showing its frames by SDL_Flip: runs of seconds / segments each,
    alternating, in one X server."""
    x = harness.Xserver()
    xpid = x.proc.pid
    waits = {"spinning (--busy-wait)": (["--busy-wait"], {}),
             "sleeping (default)": ([], {}),
             FLIPPED: ([], {"BOPFRAY_PRESENT": "sdl"})}
    found = {name: {"intervals": [], "cpu": [], "x": [], "audio": []} for name in waits}
    workdir = tempfile.mkdtemp(prefix="bopfray-pacing-")
    shot = None
    try:
        for segment in range(segments):
            order = list(waits) if segment % 2 == 0 else list(waits)[::-1]
            for name in order:
                log = os.path.join(workdir, "flips.bin")
                env = {"LD_PRELOAD": flipstamp, "BOPFRAY_FLIPLOG": log, **waits[name][1]}
                game = harness.Game(binary, datadir, extra_env=env, xserver=x,
                                    args=waits[name][0])
                try:
                    startmatch(game)
                    game.key("F1")  # the fps line
                    time.sleep(0.5)
                    t0 = time.monotonic()
                    meter = CpuMeter(game.proc.pid, [xpid])
                    time.sleep(seconds / segments)
                    cpu, audio, (xcpu,) = meter.stop()
                    t1 = time.monotonic()
                    if name == "sleeping (default)" and shot is None:
                        shot = game.screenshot("sleeping-wait-match.png")
                        if shotdir:
                            os.makedirs(shotdir, exist_ok=True)
                            shutil.copy(shot, os.path.join(shotdir, "sleeping-wait-match.png"))
                            shot = os.path.join(shotdir, "sleeping-wait-match.png")
                    stamps = flipstamps(log, t0, t1)
                    f = found[name]
                    f["intervals"] += [b - a for a, b in zip(stamps, stamps[1:])]
                    f["cpu"].append(cpu)
                    f["x"].append(xcpu)
                    f["audio"].append(audio)
                finally:
                    game.stop()
    finally:
        x.stop()
        shutil.rmtree(workdir, ignore_errors=True)
    return found, shot


def gameenv(xserver):
    env = dict(os.environ, DISPLAY=xserver.name, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    return env


FLOORLINE = b"window and sound open"  # bench/startfloor's line once its window is open


STARTGAP = 0.3  # seconds between starts: the X server is done with the last window


def startuptime(binary, datadir, env, lastline=LASTLOGLINE):
    """Milliseconds from spawning the game to its last loading line, or None. Each start
    finds the X server idle, as a player's does: started right after another client was
    killed, the server is still tearing that one's window down and the start is slower."""
    time.sleep(STARTGAP)
    t0 = time.perf_counter()
    p = subprocess.Popen([binary], cwd=datadir, env=env, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
    reached = None
    for line in p.stdout:
        if lastline in line:
            reached = time.perf_counter()
            break
    p.kill()
    p.wait()
    p.stdout.close()
    return None if reached is None else (reached - t0) * 1000.0


def startup(builds, runs, floor=None):
    """Start-up of each build, the builds' starts alternating in one X server; with
    floor (bench/startfloor), also the time to a window and sound device opened the
    game's way with nothing loaded, which no loading work can go below."""
    x = harness.Xserver()
    times = {name: [] for name in builds}
    floortimes = []
    try:
        env = gameenv(x)
        for _ in range(runs):
            for name, (binary, datadir) in builds.items():
                t = startuptime(binary, datadir, env)
                if t is None:
                    record(f"start-up to the key wait, {name}",
                           "never logged the last loading line", "<= 100 ms", False)
                    return
                times[name].append(t)
            if floor:
                t = startuptime(floor, builds["new"][1], env, FLOORLINE)
                if t is not None:
                    floortimes.append(t)
    finally:
        x.stop()
    for name, t in times.items():
        m = statistics.median(t)
        figure = f"start-up to the key wait, {name} (median of {runs})"
        value = f"{m:8.1f} ms (min {min(t):.1f}, max {max(t):.1f})"
        if name == "new":
            record(figure, value, "<= 100 ms", m <= 100.0)
        else:
            info(figure, value)
    if floortimes:
        m = statistics.median(floortimes)
        info(f"start-up floor: window and sound opened, nothing loaded (median of "
             f"{len(floortimes)})", f"{m:8.1f} ms (min {min(floortimes):.1f}, "
             f"max {max(floortimes):.1f})")
        for name, t in times.items():
            info(f"start-up above the floor (loading), {name}",
                 f"{statistics.median(t) - m:8.1f} ms")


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


def menuimage(d, window):
    """The menu's lines as bytes, straight from the X server."""
    return window.get_image(200, 190, 300, 200, X.ZPixmap, 0xFFFFFFFF).data


def keylatency(x, window, presses):
    """Milliseconds from an XTEST key press to the menu's new picture on the X server,
    for presses alternating Down and Up."""
    d = display.Display(x.name)
    win = d.create_resource_object("window", window)
    out = []
    try:
        for i in range(presses):
            key = d.keysym_to_keycode(XK.string_to_keysym("Down" if i % 2 == 0 else "Up"))
            before = menuimage(d, win)
            t0 = time.perf_counter()
            xtest.fake_input(d, X.KeyPress, key)
            xtest.fake_input(d, X.KeyRelease, key)
            d.sync()
            while menuimage(d, win) == before:
                if time.perf_counter() - t0 > 1.0:
                    raise harness.GameError("the menu did not answer a key within 1 s")
            out.append((time.perf_counter() - t0) * 1000.0)
            time.sleep(0.15)
    finally:
        d.close()
    return out


def menu(builds, idleseconds, rounds, presses):
    """Idle menu CPU (game and X server) and key-to-screen latency of each build,
    alternating in one X server."""
    x = harness.Xserver()
    found = {name: {"cpu": [], "x": [], "keys": []} for name in builds}
    try:
        for _ in range(rounds):
            for name, (binary, datadir) in builds.items():
                game = harness.Game(binary, datadir, xserver=x)
                try:
                    game.wait_for_log("predrawing map... done!")
                    game.wait_for_window()
                    game.key("Return")  # past the loading screen's key wait
                    game.wait_for_log("ready, steady, go!")
                    time.sleep(1.0)
                    meter = CpuMeter(game.proc.pid, [x.proc.pid])
                    time.sleep(idleseconds)
                    cpu, _, (xcpu,) = meter.stop()
                    found[name]["cpu"].append(cpu)
                    found[name]["x"].append(xcpu)
                    found[name]["keys"] += keylatency(x, game.window, presses)
                    closewindow(game)
                finally:
                    game.stop()
    finally:
        x.stop()
    return found


def matchmemory(binary, datadir, flipstamp, seconds):
    """Peak resident memory after a four-computer match ran for a while."""
    workdir = tempfile.mkdtemp(prefix="bopfray-memory-")
    log = os.path.join(workdir, "flips.bin")
    game = harness.Game(binary, datadir, extra_env={"LD_PRELOAD": flipstamp,
                                                    "BOPFRAY_FLIPLOG": log})
    try:
        startmatch(game)
        time.sleep(max(0.0, seconds - 1.0))
        t0 = time.monotonic()
        time.sleep(1.0)
        flips = len(flipstamps(log, t0, time.monotonic()))
        hwm = peakmemory(game.proc.pid)
        if flips < 40:
            record("peak resident memory, 4-player match",
                   f"the match did not seem to run ({flips} flips in 1 s)", "<= 48 MB", False)
        else:
            record(f"peak resident memory, 4-player match after {seconds:g} s",
                   f"{hwm:8.1f} MiB", "<= 48 MB", hwm <= 48.0)
        closewindow(game)
    finally:
        game.stop()
        shutil.rmtree(workdir, ignore_errors=True)


def mean(values):
    return sum(values) / len(values)


def reportpacing(found, shot, seconds):
    spin, sleep = found["spinning (--busy-wait)"], found["sleeping (default)"]
    if len(spin["intervals"]) < 100 or len(sleep["intervals"]) < 100:
        record("match frame pacing", "too few frames were flipped", "", False)
        return
    a, b = distribution(spin["intervals"]), distribution(sleep["intervals"])
    # The sleeping wait must pace as the spinning one: the same median, and no more
    # short or long intervals. Steadier is no fault: a higher 1st percentile or a lower
    # 99th percentile or maximum than the spinning wait's passes however large.
    for key, target, passed in (
            ("median", "within 0.5 ms", lambda d: abs(d) <= 0.5),
            ("p1", "within 0.5 ms or higher", lambda d: d >= -0.5),
            ("p99", "within 0.5 ms or lower", lambda d: d <= 0.5),
            ("max", "within 0.5 ms or lower", lambda d: d <= 0.5)):
        diff = b[key] - a[key]
        verdict = passed(diff)
        note = " steadier" if verdict and abs(diff) > 0.5 else ""
        record(f"flip-to-flip interval {key:>6}: spinning | sleeping wait",
               f"{a[key]:7.3f} | {b[key]:7.3f} ms ({diff:+.3f}){note}", target, verdict)
    info("frames measured: spinning | sleeping wait",
         f"{len(spin['intervals'])} | {len(sleep['intervals'])} over {seconds:g} s each")
    record("match CPU, sleeping wait (game process)", f"{mean(sleep['cpu']) * 100:8.1f} % of a core "
           f"(runs {', '.join(f'{c * 100:.1f}' for c in sleep['cpu'])})", "<= 12 %",
           mean(sleep["cpu"]) <= 0.12)
    info("match CPU, spinning wait (game process)", f"{mean(spin['cpu']) * 100:8.1f} % of a core")
    d = found[FLIPPED]
    info("match CPU, sleeping wait, frames shown by SDL_Flip (game process)",
         f"{mean(d['cpu']) * 100:8.1f} % of a core")
    info("match CPU of the X server, frames shown by SDL_Flip", f"{mean(d['x']) * 100:.1f} % of a core")
    info("match CPU of the X server: spinning | sleeping wait",
         f"{mean(spin['x']) * 100:.1f} | {mean(sleep['x']) * 100:.1f} % of a core")
    info("screenshot of a sleeping-wait match (fps line on)", shot or "none taken")


def reportmenu(found):
    for name, f in found.items():
        cpu, xcpu = mean(f["cpu"]), mean(f["x"])
        figure = f"idle menu CPU, {name} (game process)"
        value = f"{cpu * 100:8.1f} % of a core (X server {xcpu * 100:.1f} %)"
        if name == "new":
            record(figure, value, "<= 5 %", cpu <= 0.05)
        else:
            info(figure, value)
    keys = {name: f["keys"] for name, f in found.items()}
    for name, k in keys.items():
        info(f"menu key-to-screen latency, {name}",
             f"median {statistics.median(k):.1f} ms, max {max(k):.1f} ms ({len(k)} keys)")
    if "old" in keys:
        old, new = statistics.median(keys["old"]), statistics.median(keys["new"])
        record("menu key-to-screen latency: new median - old median", f"{new - old:+8.1f} ms",
               "<= +1 ms", new - old <= 1.0)


def audiothread(builds, seconds, flipstamp):
    """Audio thread CPU during a four-computer match of each build."""
    x = harness.Xserver()
    found = {name: [] for name in builds}
    try:
        for _ in range(2):
            for name, (binary, datadir) in builds.items():
                game = harness.Game(binary, datadir, xserver=x)
                try:
                    startmatch(game)
                    meter = CpuMeter(game.proc.pid)
                    time.sleep(seconds)
                    found[name].append(meter.stop()[1])
                finally:
                    game.stop()
    finally:
        x.stop()
    for name, v in found.items():
        figure = f"audio thread CPU in a match, {name}"
        value = f"{mean(v) * 100:8.2f} % of a core"
        if name == "new" and "old" in found:
            record(figure, value, "< old", mean(v) < mean(found["old"]))
        else:
            info(figure, value)


def soundcheck(path):
    """The results of bench/soundcheck: every game sound played through the disk driver."""
    try:
        with open(path) as f:
            rows = [json.loads(line) for line in f if line.strip()]
    except OSError:
        rows = []
    if not rows:
        record("every sound at the right pitch and length", "no sound check results", "", False)
        return
    for r in rows:
        record(f"recorded {r['sound']}: length, drift over the sound",
               f"{r['lengthratio']:.4f} x, {r['drift']:+d} frames (match {r['match']:.3f})",
               "1 +- 0.005, |drift| <= 2", r["ok"])


def info(figure, value):
    results.append((figure, value, "", None))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--frames", required=True, help="bopfray_bench JSON output")
    ap.add_argument("--binary", required=True)
    ap.add_argument("--data", required=True)
    ap.add_argument("--demos", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                    "..", "tests", "demos"))
    ap.add_argument("--flipstamp", required=True, help="the flipstamp preload library")
    ap.add_argument("--baseline-binary", help="an older build to measure against")
    ap.add_argument("--baseline-data")
    ap.add_argument("--startfloor", help="bench/startfloor, the start-up floor")
    ap.add_argument("--soundcheck", help="bench/soundcheck's results, one JSON line a sound")
    ap.add_argument("--shots", help="folder for the screenshots")
    ap.add_argument("--startups", type=int, default=11)
    ap.add_argument("--idle", type=float, default=5.0)
    ap.add_argument("--match", type=float, default=60.0, help="seconds of each wait")
    ap.add_argument("--segments", type=int, default=6)
    args = ap.parse_args()

    builds = {"new": (args.binary, args.data)}
    if args.baseline_binary:
        builds = {"old": (args.baseline_binary, args.baseline_data or args.data), **builds}

    frames(args.frames)
    checksumcost(args.frames)
    snapshotcost(args.frames)
    timedemos(args.binary, args.data, args.demos)
    if args.soundcheck:
        soundcheck(args.soundcheck)
    try:
        startup(builds, args.startups, args.startfloor)
        reportmenu(menu(builds, args.idle, 2, 40))
        audiothread(builds, 5.0, args.flipstamp)
        found, shot = pacing(args.binary, args.data, args.flipstamp, args.match, args.segments,
                             args.shots)
        reportpacing(found, shot, args.match)
        matchmemory(args.binary, args.data, args.flipstamp, 5.0)
    except harness.GameError as e:
        record("whole-game measurements", f"failed: {str(e).splitlines()[0]}", "", False)

    if len(builds) == 1:
        info("old-vs-new figures", "no baseline build given (BOPFRAY_BENCH_BASELINE)")
    width = max(len(r[0]) for r in results)
    for figure, value, target, passed in results:
        verdict = "" if passed is None else "PASS" if passed else "MISS"
        print(f"{figure:<{width}}  {value:<44} {target:<24} {verdict}")
    return 0 if all(r[3] is not False for r in results) else 1


if __name__ == "__main__":
    sys.exit(main())
