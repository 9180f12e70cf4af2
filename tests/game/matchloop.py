"""Whole-game tests of leaving a match the same way however it is played: a pad's Back
button in a running and a paused match, and a demo's held last frame ended by a close
request or a quit signal: matchloop.py CASE BINARY DATADIR."""

import os
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, GameError, expect, runcase  # noqa: E402
from run import logo_shown, pad_game, region, start_to_menu  # noqa: E402

CASES = {}
WORD = (270, 220, 370, 260)  # where "paused" shows


def case(fn):
    CASES[fn.__name__] = fn
    return fn


def wait_for_picture(game, test, what, timeout=5):
    """Screenshots until one passes test; the rows of that one."""
    deadline = time.time() + timeout
    shot = 0
    while True:
        rows = game.pixels(game.screenshot(f"wait-{shot}.png"))
        if test(rows):
            return rows
        if time.time() > deadline or not game.running():
            raise GameError(f"{what} within {timeout} s; log:\n{game.log()[-800:]}")
        shot += 1


def bright(rows):
    return any(min(c) > 200 for row in region(rows, *WORD) for c in row)


@case
def a_pads_back_leaves_the_match_running_or_paused(binary, datadir):
    """Button 6 (Back) returns from a match to the menu as ESC does, also after the
    pad's Start has paused it; the game then closes normally."""
    game, pad = pad_game(binary, datadir)
    try:
        start_to_menu(game)
        menu = game.pixels(game.screenshot("menu.png"))
        for pause in (False, True):
            pad.send("press 0 100", changes=2)  # start
            running = wait_for_picture(game, lambda rows: not logo_shown(rows, menu),
                                       "button 0 did not start the match")
            if pause:
                pad.send("press 7 100", changes=2)
                # The clouds drift in every frame that runs: two equal pictures are paused.
                first = wait_for_picture(
                    game, lambda rows: bright(rows) and region(rows, *WORD) != region(running, *WORD),
                    "Start did not show \"paused\"")
                time.sleep(0.3)
                expect(game.pixels(game.screenshot("paused.png")) == first,
                       "the match moved after Start")
            pad.send("press 6 100", changes=2)
            wait_for_picture(game, lambda rows: logo_shown(rows, menu),
                             f"Back did not return to the menu from a {'paused' if pause else 'running'} match")
        game.close_window()
        expect(game.wait_exit(timeout=5) == 0, "exit status is not 0")
    finally:
        game.stop()


@case
def a_demos_held_last_frame_ends_on_a_close_or_a_quit_signal(binary, datadir):
    """A short match is recorded; played back, its last frame stands until the window's
    close request (status 0) or SIGTERM (status 143) ends the game within a second."""
    work = tempfile.mkdtemp(prefix="bopfray-held-")
    demo = os.path.join(work, "short.bfd")
    try:
        game = Game(binary, datadir, args=["--record", demo])
        try:
            start_to_menu(game)
            menu = game.pixels(game.screenshot("menu.png"))
            game.key("Return")
            wait_for_picture(game, lambda rows: not logo_shown(rows, menu), "no match")
            game.key("Escape")
            game.wait_for_log(f"demo {demo}: recorded")
            game.close_window()
            expect(game.wait_exit() == 0, "the recording game did not end")
        finally:
            game.stop()
        for how, status in (("close", 0), ("SIGTERM", 128 + signal.SIGTERM)):
            game = Game(binary, datadir, args=["--play", demo])
            try:
                game.wait_for_log("predrawing map... done!\n")
                game.wait_for_window()
                game.key("space")
                game.wait_for_log("frames; ESC to leave\n", timeout=30)
                asked = time.time()
                if how == "close":
                    game.close_window()
                else:
                    game.proc.send_signal(signal.SIGTERM)
                got = game.wait_exit(timeout=5)
                took = time.time() - asked
                expect(got == status, f"{how}: exit status {got}, not {status}")
                expect(took < 1.0, f"{how}: the game took {took:.2f} s to end")
                expect("replayed exactly" in game.log(), f"{how}: {game.log()[-400:]}")
            finally:
                game.stop()
            print(f"ok   {how} at the held last frame")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(runcase(CASES))
