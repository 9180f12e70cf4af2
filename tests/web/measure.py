"""Measures the browser build beside the native game (not a test; its figures go in a
report): measure.py WEBBUILD NATIVEBINARY NATIVEDATA [SECONDS].

Prints the sizes of the page's files, --timedemo's frames per second in headless
chromium for every golden demo, and for a 2-player match left to run: the page's frames
per second (frames it put on its canvas over a timed window) and the CPU of every
chromium process over that window, beside the CPU of the native game (and of its X
server) in a private Xvfb over a window of the same length. CPU is user plus system
time from /proc, in percent of one core."""

import os
import sys
import time

import devtools

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "game"))

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return total


def timed_cpu(pids_now, seconds, between=None):
    """Percent of one core the processes used over seconds of wall time."""
    pids = pids_now()
    t0, c0 = time.monotonic(), cpu_ticks(pids)
    extra0 = between() if between else None
    time.sleep(seconds)
    t1, c1 = time.monotonic(), cpu_ticks(pids)
    extra1 = between() if between else None
    return 100.0 * (c1 - c0) / TICKS / (t1 - t0), t1 - t0, extra0, extra1


def sizes(build):
    for name in ("bopfray.wasm", "bopfray.js", "bopfray.data", "bopfray.html"):
        size = os.path.getsize(os.path.join(build, name))
        print(f"size {name}: {size} bytes ({size / 1024:.0f} KiB)")


def page_figures(build, seconds):
    server = devtools.Server(build)
    browser = devtools.Browser()
    try:
        for name in ("chicken.bfd", "frag.bfd", "lives.bfd", "nolimit.bfd", "time.bfd"):
            page = browser.new_page()
            page.navigate(server.url(f"bopfray.html?--timedemo&demos/{name}"))
            page.wait_for_title("exit ", 120)
            print("browser", [line for line in page.console if line.startswith("timedemo")][-1])
            page.close()
        page = browser.new_page()
        page.navigate(server.url("bopfray.html"))
        page.wait_for_console("predrawing map... done!", 60)
        page.press("space")
        page.wait_for_console("ready, steady, go!", 30)
        page.pump(1.0)
        page.press("Return")
        page.pump(2.0)  # the match is under way

        def frames():
            return page.evaluate("Module.bopfrayFrames"), time.monotonic()
        cpu, wall, (f0, t0), (f1, t1) = timed_cpu(browser.pids, seconds, frames)
        print(f"browser match: {(f1 - f0) / (t1 - t0):.1f} frames per second over {wall:.1f} s, "
              f"chromium's processes {cpu:.1f}% of one core ({len(browser.pids())} processes)")
        page.press("Escape")
        page.close()
    finally:
        browser.stop()
        server.stop()


def native_figures(binary, datadir, seconds):
    from harness import Game  # the whole-game tests' driver: Xvfb and xdotool
    game = Game(binary, datadir)
    try:
        game.wait_for_log("predrawing map... done!\n")
        game.wait_for_window()
        game.key("space")
        game.wait_for_log("ready, steady, go!")
        time.sleep(1.0)
        game.key("Return")
        time.sleep(2.0)
        cpu, wall, _, _ = timed_cpu(lambda: [game.proc.pid], seconds)
        xcpu, _, _, _ = timed_cpu(lambda: [game.x.proc.pid], seconds)
        print(f"native match: the game {cpu:.1f}% of one core over {wall:.1f} s; "
              f"its X server (Xvfb) {xcpu:.1f}% over the next {seconds:.0f} s")
    finally:
        game.stop()


def main():
    build, binary, datadir = (os.path.abspath(p) for p in sys.argv[1:4])
    seconds = float(sys.argv[4]) if len(sys.argv) > 4 else 10.0
    sizes(build)
    page_figures(build, seconds)
    native_figures(binary, datadir, seconds)


if __name__ == "__main__":
    main()
