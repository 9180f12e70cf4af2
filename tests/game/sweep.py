"""Broken data: the real game started on a data directory in which one file is
missing, empty, garbage or cut in half, and on odd level folders. Whatever the file,
the game ends loading the way it should, exits with status 1 when loading failed and
0 otherwise, never hangs and never trips a sanitizer.   sweep.py GROUP BINARY DATADIR"""

import os
import random
import shutil
import struct
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, GameError, Xserver  # noqa: E402
from run import logo_shown  # noqa: E402

LOADING_ERROR = "\n---------------- ERROR DURING LOADING - SHUTDOWN ----------------\n\n"
READY = "\n---------------- ready, steady, go! ----------------\n"
SHUTDOWN = "\n---------------- shutdown ----------------\n"
SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer")

POSES = ["p_standing_r", "p_standing_l", "p_running_r", "p_running_l", "p_jumping_r",
         "p_jumping_l", "p_stopping_r", "p_stopping_l", "p_deadflying", "p_dead"]
FONTS = [f"gfx/fonts/font{n}.bmp" for n in range(3)]
PLAYERS = [f"gfx/m{s}/{p}.bmp" for s in range(1, 5) for p in POSES]
PICTURES = ["gfx/menu_bfy.bmp", "gfx/splash.bmp", "gfx/cloud1.bmp", "gfx/cloud2.bmp",
            "gfx/chicken.bmp", "gfx/bg.bmp", "gfx/menu_bopfray.bmp", "gfx/menu_cpu.bmp"]
SOUNDS = [f"sfx/{n}.mp3" for n in ["doublekill", "multikill", "killingspree", "ultrakill",
                                   "rampage", "monsterkill", "dominating", "godlike",
                                   "unstoppable", "perfect", "mip", "jump", "excellent",
                                   "prepare"]]


def damage(path, how):
    """Breaks one file in place: missing, empty, garbage (same size) or half."""
    if how == "missing":
        os.remove(path)
        return
    data = open(path, "rb").read()
    if how == "empty":
        data = b""
    elif how == "garbage":
        data = random.Random(len(data)).randbytes(max(len(data), 64))
    elif how == "half":
        data = data[:len(data) // 2]
    with open(path, "wb") as f:
        f.write(data)


def check_clean(game, what):
    err = game.stderr()
    for mark in SANITIZER_MARKS:
        if mark in err:
            raise GameError(f"{what}: sanitizer report:\n{err[-4000:]}")


def run_once(x, binary, data, what, menu_keys=(), play=False):
    """Starts the game, presses a key for the loading screen and, when the menu comes,
    optionally types menu_keys, plays a short match, then closes the window.
    Returns the log."""
    game = Game(binary, data, xserver=x)
    try:
        game.wait_for_window(timeout=60)
        # The key that ends the loading screen's wait; pressed again while the game
        # neither exits nor reaches the menu, in case it came before the window had focus.
        deadline = time.time() + 60
        while time.time() < deadline and game.running() and READY not in game.log():
            game.type_keys(["space"])
            step = time.time() + 2
            while time.time() < step and game.running() and READY not in game.log():
                time.sleep(0.05)
        if READY in game.log():
            game.type_keys(list(menu_keys))
            if play:
                menu = game.wait_for_still_screen("the menu", timeout=20)
                game.type_keys(["Return"])
                time.sleep(1.5)  # not a wait: how long the match is played
                game.type_keys(["Escape"])
                try:
                    game.wait_for_screen("the menu again", lambda rows: logo_shown(rows, menu),
                                         timeout=10)
                except GameError:
                    if game.running():
                        raise
                    # An ended game is told by its exit status, checked below.
            game.close_window()
        status = game.wait_exit(timeout=60)
        check_clean(game, what)
        expected = 1 if game.log().endswith(LOADING_ERROR) else 0
        if status != expected:
            raise GameError(f"{what}: exit status {status}, not {expected}; log:\n{game.log()}")
        return game.log()
    finally:
        game.stop()


def expect_stop_at(log, rel, what):
    """Loading stopped at rel: its error is the last thing before the error banner."""
    if not log.endswith(LOADING_ERROR):
        raise GameError(f"{what}: no loading-error banner:\n{log}")
    body = log[:-len(LOADING_ERROR)]
    if rel.endswith(".mp3"):
        tail = "loading sprite gfx/chicken.bmp ... done\n"
        if not body.endswith(tail):
            raise GameError(f"{what}: loading did not stop in the sounds:\n{log}")
        return
    kind = "font" if "/fonts/" in rel else "sprite"
    start = body.rfind(f"loading {kind} {rel} ... ")
    if start < 0 or "ERROR" not in body[start:]:
        raise GameError(f"{what}: {rel} not reported as failed:\n{log}")
    later = body[start + 1:]
    if kind == "sprite" and "loading sprite" in later:
        raise GameError(f"{what}: loading went on after {rel}:\n{log}")


def expect_complete(log, what, lines=()):
    for line in (READY, SHUTDOWN) + tuple(lines):
        if line not in log:
            raise GameError(f"{what}: {line!r} missing:\n{log}")


def record(failures, what, check):
    """Runs one case of the table, printing its verdict and keeping its failure."""
    try:
        check()
        print(f"ok   {what}")
    except GameError as e:
        failures.append(str(e))
        print(f"FAIL {what}")


def sweep_files(x, binary, datadir, files):
    failures = []
    data = tempfile.mkdtemp(prefix="bopfray-sweep-")
    shutil.copytree(datadir, data, dirs_exist_ok=True)
    try:
        for rel in files:
            original = open(os.path.join(data, rel), "rb").read()
            for how in ("missing", "empty", "garbage", "half"):
                what = f"{rel} {how}"

                def check(rel=rel, how=how, what=what):
                    damage(os.path.join(data, rel), how)
                    log = run_once(x, binary, data, what)
                    if how == "half" and READY in log:
                        expect_complete(log, what)   # half a file may still be a whole one
                    else:
                        expect_stop_at(log, rel, what)

                try:
                    record(failures, what, check)
                finally:
                    with open(os.path.join(data, rel), "wb") as f:
                        f.write(original)
    finally:
        shutil.rmtree(data, ignore_errors=True)
    return failures


def int32s(values):
    return b"".join(struct.pack("<i", v) for v in values)


EXTREMES = [-2**31, -1, 3, 97, 2**31 - 1]


def sweep_levels(x, binary, datadir):
    """The tileset, the tile types and the levels: any damage still starts the game."""
    failures = []
    data = tempfile.mkdtemp(prefix="bopfray-sweep-")
    shutil.copytree(datadir, data, dirs_exist_ok=True)
    maps = sorted(n for n in os.listdir(os.path.join(data, "maps")) if n.endswith(".map"))
    step_all = ["Down", "Down"] + ["Right"] * (len(maps) + 1) + ["Up", "Up"]

    def attempt(what, prepare, expected=(), play=False):
        work = tempfile.mkdtemp(prefix="bopfray-sweep-case-")

        def check():
            shutil.copytree(data, work, dirs_exist_ok=True)
            prepare(work)
            log = run_once(x, binary, work, what, menu_keys=step_all, play=play)
            expect_complete(log, what, expected)

        try:
            record(failures, what, check)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    for rel, missing_line in [("gfx/tileset.bmp", "\n ERROR: Couldn't load gfx/tileset.bmp"),
                              ("maps/tileset.tls", "\n ERROR: couldn't open tileset file.\n")]:
        for how in ("missing", "empty", "garbage", "half"):
            expected = [missing_line] if how == "missing" else []
            attempt(f"{rel} {how}", lambda w, rel=rel, how=how: damage(os.path.join(w, rel), how),
                    expected, play=(how == "garbage"))
    for name in maps:
        rel = f"maps/{name}"
        for how in ("empty", "garbage", "half"):
            attempt(f"{rel} {how}", lambda w, rel=rel, how=how: damage(os.path.join(w, rel), how),
                    play=(how == "garbage" and name == maps[0]))
        attempt(f"{rel} missing after the scan",
                lambda w, rel=rel: os.rename(os.path.join(w, rel), os.path.join(w, rel + ".gone")),
                play=False)

    def extreme_level(w):
        with open(os.path.join(w, "maps", maps[0]), "wb") as f:
            f.write(int32s((EXTREMES * 60)[:300]))

    def extreme_types(w):
        with open(os.path.join(w, "maps/tileset.tls"), "wb") as f:
            f.write(int32s((EXTREMES * 20)[:96]))

    attempt("a level of extreme values", extreme_level, play=True)
    attempt("tile types of extreme values", extreme_types, play=True)

    def many_levels(w):
        for n in range(500):
            shutil.copy(os.path.join(w, "maps", maps[n % len(maps)]),
                        os.path.join(w, "maps", f"level{n:03d}.map"))

    def odd_names(w):
        src = os.path.join(w, "maps", maps[0])
        for name in ["a" * 196 + ".map", "%s%n%d.map", "%s%s%s%s%s%s%s%s.map", "100%.map"]:
            shutil.copy(src, os.path.join(w, "maps", name))

    def no_maps(w):
        shutil.rmtree(os.path.join(w, "maps"))

    attempt("500 level files", many_levels)
    attempt("long names and names with %", odd_names, play=True)
    attempt("no maps folder", no_maps, ["loading map maps/directory is empty ... \n ERROR: couldn't open map\n"],
            play=True)
    shutil.rmtree(data, ignore_errors=True)
    return failures


GROUPS = {
    "fonts": lambda x, b, d: sweep_files(x, b, d, FONTS),
    "players": lambda x, b, d: sweep_files(x, b, d, PLAYERS),
    "pictures": lambda x, b, d: sweep_files(x, b, d, PICTURES),
    "sounds": lambda x, b, d: sweep_files(x, b, d, SOUNDS),
    "levels": sweep_levels,
}


def main():
    group, binary, datadir = sys.argv[1:4]
    x = Xserver()
    try:
        failures = GROUPS[group](x, os.path.abspath(binary), os.path.abspath(datadir))
    finally:
        x.stop()
    for f in failures:
        print(f"\n{f}")
    print(f"sweep {group}: {'ok' if not failures else f'{len(failures)} failed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
