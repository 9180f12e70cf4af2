"""Whole-game test of demos: a match played at the keys (xdotool) and recorded with
--record, then played back with --play, shows the same final scores on screen and
replays exactly: demoplay.py BINARY DATADIR."""

import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, GameError  # noqa: E402
from run import (expect, logo_shown, region, slot_at_rest, slot_colour,  # noqa: E402
                 start_to_menu)

SCORES = (0, 0, 160, 40)  # the two score lines at the top left


def text_pixels(rows):
    """The dark pixels of the score lines: the clouds drifting behind them are light, and
    they drift on in the moment between the last picture and ESC."""
    return [[max(c) < 100 for c in row] for row in region(rows, *SCORES)]


def settled_scores(game, name):
    """The picture once the score lines are the same in two screenshots in a row."""
    last = [None]

    def still(rows):
        same = text_pixels(rows) == last[0]
        last[0] = text_pixels(rows)
        return same
    return game.wait_for_screen("the scores settled", still, name=name)


def play_at_the_keys(game):
    """Both players run, turn and jump across each other for a few seconds. The sleeps
    are how long keys are held, the rhythm of the play, not waits."""
    pattern = [("Right", "a"), ("Left", "d"), ("Right", "d"), ("Left", "a")]
    for step in range(12):
        one, two = pattern[step % len(pattern)]
        game.keydown(one)
        game.keydown(two)
        for _ in range(3):
            game.keydown("Up")
            game.keydown("w")
            time.sleep(0.12)
            game.keyup("Up")
            time.sleep(0.05)
            game.keyup("w")
            time.sleep(0.1)
        game.keyup(one)
        game.keyup(two)


def main():
    binary, datadir = (os.path.abspath(a) for a in sys.argv[1:3])
    work = tempfile.mkdtemp(prefix="bopfray-demo-")
    demo = os.path.join(work, "match.bfd")
    try:
        game = Game(binary, datadir, args=["--record", demo])
        try:
            start_to_menu(game)
            menu = game.pixels(game.screenshot("menu.png"))
            game.key("Return")  # two players at the keys, the frag mode
            game.wait_for_screen("the match", lambda rows: not logo_shown(rows, menu))
            play_at_the_keys(game)
            # Nothing held: both come to rest, and the scores stay.
            for slot in (1, 2):
                slot_at_rest(game, slot_colour(datadir, slot), f"slot {slot} at rest")
            original = settled_scores(game, "recorded-end.png")
            game.key("Escape")
            game.wait_for_log("demo " + demo + ": recorded")
            game.close_window()
            expect(game.wait_exit() == 0, "exit status is not 0")
            m = re.search(r"recorded (\d+) frames, final checksum ([0-9a-f]{16})", game.log())
            expect(m is not None, "no recording line")
            frames, checksum = m.groups()
        finally:
            game.stop()
        expect(int(frames) > 62 * 10, f"only {frames} frames recorded")

        game = Game(binary, datadir, args=["--play", demo])
        try:
            game.wait_for_log("predrawing map... done!\n")
            game.wait_for_window()
            game.key("space")
            game.wait_for_log(f"demo {demo}: played {frames} frames", timeout=60)
            replayed = settled_scores(game, "replayed-end.png")
            game.key("Escape")
            expect(game.wait_exit() == 0, "exit status of an exact replay is not 0")
            log = game.log()
            expect(f"replayed exactly, final checksum {checksum}" in log,
                   f"the replay differs:\n{log[-600:]}")
        finally:
            game.stop()
        expect(any(any(row) for row in text_pixels(original)), "no score lines on screen")
        expect(text_pixels(original) == text_pixels(replayed),
               "the replay ends with other scores on screen")
        scores = re.search(r"final scores:.*", log).group(0)
        size = os.path.getsize(demo)
        perminute = size / (int(frames) / 62.5 / 60.0)
        print(f"{frames} frames, {size} bytes ({perminute:.0f} bytes a minute); {scores}")
    except GameError as e:
        print(f"FAIL demo playback: {e}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok a recorded match plays back the same")
    return 0


if __name__ == "__main__":
    sys.exit(main())
