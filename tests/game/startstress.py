"""Many starts of the real game at once on two cores, to shake out races between the
start-up threads (the mixer loading, the sound decoders) and SDL's own start and end.
Every start must end with the status its case expects and without a sanitizer report.

startstress.py BINARY DATADIR DEMO [--starts N] [--parallel P] [--cpus LIST]
               [--seconds S] [--envrace LIB] [--reports DIR]

The starts take turns over these cases, half with the dummy drivers and half in a
private X server with a real window:
  refused demos  --timedemo of a broken copy of DEMO (cut short, another version, a
                 changed level): the whole start-up and shutdown, then status 1;
  early quit     no demo, SIGTERM as soon as the game has said "init SDL", or a little
                 later: the end of the game while the loading threads still run;
  env race       with --envrace LIB (tests/game/envrace.c) preloaded, the cut-short
                 demo: a change of the environment while another thread reads it is
                 made to overlap, and said.
Prints a table of the statuses seen per case and every sanitizer report."""

import argparse
import glob
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demos"))
from harness import Xserver  # noqa: E402
import broken  # noqa: E402

SANITIZER_MARKS = ("Sanitizer", "runtime error:", "envrace:")
TSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tsan.supp")
START_SECONDS = 60  # one start that takes longer has hung
EARLY_QUIT_STATUSES = {128 + signal.SIGTERM}  # the game ends on the signal, saying so


def demo_cases(demo, work, datadir):
    """(name, demo path, data directory) of the refused demos, made once per run."""
    with open(demo, "rb") as f:
        good = f.read()
    wanted = {"truncated": "cut", "other version": "version",
              "other level contents": "level-changed"}
    return [(wanted[what], path, data)
            for what, path, data, _ in broken.variants(good, work, datadir) if what in wanted]


class Start:
    """One start of the game: which case, its command, environment and the status wanted."""

    def __init__(self, name, args, cwd, env, statuses, quit_after=None):
        self.name, self.args, self.cwd, self.env = name, args, cwd, env
        self.statuses, self.quit_after = statuses, quit_after


def plan(args, work, xservers):
    """The starts in order: the cases taken in turn, each with and without a window."""
    cases = [(name, ["--timedemo", path], data, {1})
             for name, path, data in demo_cases(args.demo, work, args.datadir)]
    cases += [("early-quit", [], args.datadir, EARLY_QUIT_STATUSES)]
    if args.envrace:
        cut = next(c for c in cases if c[0] == "cut")
        cases += [("env-race", cut[1], cut[2], cut[3])]
    rng = random.Random(1)  # the same delays every run
    starts = []
    for i in range(args.starts):
        name, extra, cwd, statuses = cases[(i // 2) % len(cases)]
        env = dict(os.environ, SDL_AUDIODRIVER="dummy",
                   XDG_CONFIG_HOME=os.path.join(work, "config"))
        if i % 2:
            env.update(SDL_VIDEODRIVER="x11", DISPLAY=xservers[i % len(xservers)].name)
            label = name + " (window)"
        else:
            env.update(SDL_VIDEODRIVER="dummy")
            env.pop("DISPLAY", None)
            label = name + " (dummy)"
        if name == "env-race":
            env["LD_PRELOAD"] = args.envrace
            # The address sanitizer's runtime must come first, but this one only
            # wraps the environment calls and allocates nothing.
            env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS", ""),
                                                         "verify_asan_link_order=0"]))
        quit_after = rng.choice([0.0, 0.0, 0.01, 0.05, 0.2]) if name == "early-quit" else None
        starts.append(Start(label, extra, cwd, env, statuses, quit_after))
    return starts


def is_child_thread_leak(report):
    """A thread leak reported by a child the game forked without exec'ing yet (SDL's
    D-Bus start-up runs dbus-launch so): the child knows its parent's threads but
    never had them to join."""
    return "ThreadSanitizer: thread leak" in report and report.count("WARNING:") == 1


def run_one(start, binary, cpus, reports, deadline):
    """(status, stderr, log) of one start; the status is None when it had to be killed
    (it hung, or the whole run's time is up)."""
    logdir = tempfile.mkdtemp(prefix="start-", dir=reports)
    env = dict(start.env)
    if "suppressions=" not in env.get("TSAN_OPTIONS", ""):
        env["TSAN_OPTIONS"] = ":".join(filter(None, [env.get("TSAN_OPTIONS", ""),
                                                     "suppressions=" + TSAN_SUPPRESSIONS]))
    for var in ("ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"):
        # Every report in a file of its own as well as on stderr.
        env[var] = ":".join(filter(None, [env.get(var, ""), "log_path=" + logdir + "/report"]))
    command = (["taskset", "-c", cpus] if cpus else []) + [binary, *start.args]
    with open(os.path.join(logdir, "stdout"), "wb") as out, \
            open(os.path.join(logdir, "stderr"), "wb") as err:
        proc = subprocess.Popen(command, cwd=start.cwd, env=env, stdout=out, stderr=err)
        deadline = min(deadline, time.time() + START_SECONDS)
        signalled = start.quit_after is None
        status = None
        while time.time() < deadline:
            status = proc.poll()
            if status is not None:
                break
            if not signalled:
                with open(out.name, "rb") as f:
                    said = b"init SDL" in f.read()
                if said:
                    time.sleep(start.quit_after)
                    proc.send_signal(signal.SIGTERM)
                    signalled = True
            time.sleep(0.005)
        if status is None:
            proc.kill()
            proc.wait()
    with open(os.path.join(logdir, "stderr"), "rb") as f:
        stderr = f.read().decode("latin-1")
    with open(os.path.join(logdir, "stdout"), "rb") as f:
        log = f.read().decode("latin-1")
    for path in sorted(glob.glob(os.path.join(logdir, "report*"))):
        with open(path, "rb") as f:
            text = f.read().decode("latin-1")
        if not path.endswith(f".{proc.pid}") and is_child_thread_leak(text):
            continue
        if text not in stderr:
            stderr += text
    shutil.rmtree(logdir, ignore_errors=True)
    return status, stderr, log


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("datadir")
    parser.add_argument("demo")
    parser.add_argument("--starts", type=int, default=120)
    parser.add_argument("--parallel", type=int, default=4)
    parser.add_argument("--cpus", help="taskset's list (the first two this process may use "
                        "unless given); empty for none")
    parser.add_argument("--seconds", type=float, default=240, help="for the whole run")
    parser.add_argument("--envrace", help="the preload library that shows environment races")
    parser.add_argument("--reports", help="keeps every sanitizer report in this folder")
    args = parser.parse_args()
    args.binary, args.datadir, args.demo = (os.path.abspath(p) for p in
                                            (args.binary, args.datadir, args.demo))
    if args.envrace:
        args.envrace = os.path.abspath(args.envrace)
    if args.cpus is None:
        args.cpus = ",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:2])
    work = tempfile.mkdtemp(prefix="bopfray-startstress-")
    xservers = [Xserver() for _ in range(args.parallel)]
    began = time.time()
    deadline = began + args.seconds
    table, failures, lock = {}, [], threading.Lock()
    try:
        starts = plan(args, work, xservers)
        queue = list(enumerate(starts))

        def worker():
            while True:
                with lock:
                    if not queue or time.time() > deadline:
                        return
                    i, start = queue.pop(0)
                status, stderr, log = run_one(start, args.binary, args.cpus, work, deadline)
                reported = any(mark in stderr for mark in SANITIZER_MARKS)
                ok = status in start.statuses and not reported
                with lock:
                    key = (start.name, status)
                    table[key] = table.get(key, 0) + 1
                    if not ok:
                        failures.append((i, start.name, status, stderr, log))

        threads = [threading.Thread(target=worker) for _ in range(args.parallel)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        for x in xservers:
            x.stop()
        shutil.rmtree(work, ignore_errors=True)

    done = sum(table.values())
    print(f"{done} of {args.starts} starts in {time.time() - began:.0f} s, "
          f"{args.parallel} at a time on cores {args.cpus or 'all'}")
    for (name, status), count in sorted(table.items(), key=lambda kv: (kv[0][0], str(kv[0][1]))):
        print(f"  {name:<28} status {'killed' if status is None else status}: {count}")
    summaries = {}
    for _, _, _, stderr, _ in failures:
        for line in stderr.splitlines():
            if line.startswith("SUMMARY:"):
                summaries[line] = summaries.get(line, 0) + 1
    for line, count in sorted(summaries.items()):
        print(f"  {count} x {line}")
    for i, name, status, stderr, log in failures:
        print(f"FAIL start {i} {name}: status {status}\n--- stderr\n{stderr[-6000:]}"
              f"\n--- log tail\n{log[-600:]}")
        if args.reports:
            os.makedirs(args.reports, exist_ok=True)
            with open(os.path.join(args.reports, f"start{i}.txt"), "w") as f:
                f.write(f"{name} status {status}\n{stderr}\n--- log\n{log}")
    if done < args.starts:
        print(f"FAIL only {done} of {args.starts} starts within {args.seconds:.0f} s")
    return 1 if failures or done < args.starts else 0


if __name__ == "__main__":
    sys.exit(main())
