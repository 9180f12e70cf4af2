"""Whole-game test cases, one per thing a player does: run.py CASE BINARY DATADIR."""

import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, GameError  # noqa: E402

BANNER = ("-" * 79 + "\n Bopfray 1.10\n" + "-" * 79 + "\n"
          "\n---------------- startup ----------------\n"
          "init SDL\n running @ 640x480 16bpp (done)\n"
          "\n---------------- loading ----------------\n")
LOADING_ERROR = "\n---------------- ERROR DURING LOADING - SHUTDOWN ----------------\n\n"

CASES = {}


def case(fn):
    CASES[fn.__name__] = fn
    return fn


def expect(condition, message):
    if not condition:
        raise GameError(message)


def copy_data(datadir, drop=()):
    """A private copy of the data directory without the files named in drop."""
    target = tempfile.mkdtemp(prefix="bopfray-data-")
    shutil.copytree(datadir, target, dirs_exist_ok=True)
    for rel in drop:
        os.remove(os.path.join(target, rel))
    return target


def in_order(log, lines):
    """True when every line appears in the log after the one before it."""
    pos = 0
    for line in lines:
        found = log.find(line, pos)
        if found < 0:
            raise GameError(f"{line!r} missing or out of order; log:\n{log}")
        pos = found + len(line)


@case
def empty_directory(binary, datadir):
    """Started where there is no data: the font errors, a wait for a key that a close
    request does not end, then the loading-error banner and exit status 0."""
    workdir = tempfile.mkdtemp(prefix="bopfray-empty-")
    game = Game(binary, workdir)
    try:
        game.wait_for_log("font2.bmp")
        game.wait_for_window()
        game.wait_for_caption("error loading the fonts")
        game.close_window()
        time.sleep(1.0)
        expect(game.running(), "a close request ended the key wait")
        game.key("space")
        expect(game.wait_exit() == 0, "exit status is not 0")
        fonterror = "\n ERROR: couldn't load file gfx/fonts/font{0}.bmp: Couldn't open gfx/fonts/font{0}.bmp\n"
        expected = BANNER + "".join(
            f"loading font gfx/fonts/font{n}.bmp ... " + fonterror.format(n) for n in range(3)
        ) + LOADING_ERROR
        log = game.log()
        expect(log == expected, f"log differs:\n--- expected\n{expected}--- got\n{log}")
    finally:
        game.stop()
        shutil.rmtree(workdir, ignore_errors=True)


@case
def complete_start_waits_on_splash(binary, datadir):
    """With every file present the splash waits for a key, then the menu shows."""
    game = Game(binary, datadir)
    try:
        game.wait_for_log("predrawing map... done!\n")
        game.wait_for_window()
        time.sleep(0.5)
        game.screenshot("splash.png")
        expect(game.running() and "ready, steady" not in game.log(), "did not wait for a key")
        game.key("space")
        game.wait_for_log("ready, steady, go!")
        time.sleep(0.5)
        game.screenshot("menu.png")
        game.close_window()
        expect(game.wait_exit() == 0, "exit status is not 0")
        log = game.log()
        in_order(log, [BANNER, "loading font gfx/fonts/font0.bmp ... done\n",
                       "loading font gfx/fonts/font2.bmp ... done\n",
                       "loading sprite gfx/menu_bfy.bmp ... done\n",
                       "loading sprite gfx/splash.bmp ... done\n",
                       "loading sprite gfx/m1/p_standing_r.bmp ... done\n",
                       "loading sprite gfx/m4/p_dead.bmp ... done\n",
                       "loading sprite gfx/chicken.bmp ... done\n",
                       "loading sprite gfx/bg.bmp ... done\n",
                       "loading sprite gfx/menu_cpu.bmp ... done\n",
                       "loading tile set from maps/tileset.tls ... done\n",
                       "loading tile set suface from gfx/tileset.bmp ... done\n",
                       "loading map maps/", "predrawing map... done!\n",
                       "\n---------------- ready, steady, go! ----------------\n",
                       "\n---------------- shutdown ----------------\n"])
        expect(".mp3" not in log, "sounds are logged")
    finally:
        game.stop()


@case
def missing_sound_ends_after_key(binary, datadir):
    """One sound missing: the loading screen stops, a key ends the game with status 0."""
    data = copy_data(datadir, drop=["sfx/mip.mp3"])
    game = Game(binary, data)
    try:
        game.wait_for_log("loading sprite gfx/chicken.bmp ... done\n")
        game.wait_for_window()
        time.sleep(0.5)
        expect(game.running(), "did not wait for a key")
        game.key("space")
        expect(game.wait_exit() == 0, "exit status is not 0")
        log = game.log()
        expect(log.endswith(LOADING_ERROR), f"no loading-error banner at the end:\n{log}")
        expect("ready, steady" not in log and "bg.bmp" not in log, "loading went on")
    finally:
        game.stop()
        shutil.rmtree(data, ignore_errors=True)


def main():
    name, binary, datadir = sys.argv[1:4]
    try:
        CASES[name](os.path.abspath(binary), os.path.abspath(datadir))
    except GameError as e:
        print(f"FAIL {name}: {e}")
        return 1
    print(f"ok {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
