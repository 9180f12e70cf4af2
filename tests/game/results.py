"""Whole-game test of the end of a match: the hint under a decided match, the results
screen and the match played again: results.py CASE BINARY DATADIR."""

import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, GameError, expect, runcase  # noqa: E402
from run import find_colour, near, slot_colour, start_to_menu  # noqa: E402

CASES = {}

HINT_OUTLINE = (0x2C, 0x1C, 0x08)  # the highlight font's outline
GROUND = (0x14, 0x16, 0x28)  # the results screen's ground
RECORDED = re.compile(r"^demo (.*): recorded (\d+) frames", re.M)


def case(fn):
    CASES[fn.__name__] = fn
    return fn


def hint_shown(rows):
    """The hint line in the highlight font across the bottom middle of the screen."""
    band = [c for row in rows[430:472] for c in row[170:470]]
    return sum(1 for c in band if near(c, HINT_OUTLINE, 6)) > 300


def result_list_shown(rows):
    """The game-over list in the menu font's orange, as the match display draws it."""
    return sum(r > 180 and b < 90 for y in range(176, 245) for (r, g, b) in rows[y][230:330]) > 200


def ground_share(rows):
    return sum(1 for row in rows for c in row if near(c, GROUND, 4)) / (640 * 480)


def demo_terms(path):
    """The parts of a demo's settings a rematch keeps (players, computers, mode, steering,
    limit, level and its hashes) and its frame count; the seed and the winner countdown
    are the new match's own."""
    data = open(path, "rb").read()
    head = 8 + 2 + 16  # magic, format, game version
    kept = data[head:head + 8]
    namelength = data[head + 16]
    level_and_hashes = data[head + 17:head + 17 + namelength + 16]
    frames = int.from_bytes(data[head + 17 + namelength + 16:head + 17 + namelength + 20], "little")
    return kept + level_and_hashes, frames


@case
def a_decided_match_shows_its_results_and_plays_again(binary, datadir):
    """A 30 s time match of four computer players: once it is decided the hint line shows
    under the result list; Return opens the results screen, which stands still with a
    line in every slot's colour; Return there starts the same match afresh (the second
    recorded demo has the first one's settings and level) and ESC leaves it."""
    tmp = tempfile.mkdtemp(prefix="bopfray-results-")
    config = os.path.join(tmp, "config")
    os.makedirs(os.path.join(config, "bopfray"))
    with open(os.path.join(config, "bopfray", "bopfray.conf"), "w") as f:
        f.write("players = 4\ncomputers = 4\nmode = time\nlimit = 30\n")
    record = os.path.join(tmp, "match.bfd")
    game = Game(binary, datadir, extra_env={"XDG_CONFIG_HOME": config}, args=["--record", record])
    try:
        start_to_menu(game)
        game.key("Return")
        game.wait_for_screen("the game-over list with the hint under it",
                             lambda rows: result_list_shown(rows) and hint_shown(rows),
                             timeout=60, name="over.png")
        expect("results after" not in game.log(), "the results opened by themselves")

        game.key("Return")
        game.wait_for_log("results after")
        shown = game.wait_for_still_screen("the results screen", name="results.png")
        expect(ground_share(shown) > 0.5, "the results screen does not cover the match")
        for slot in range(1, 5):
            # Each slot's score line runs through the picture in the lower half.
            expect(len(find_colour(shown, slot_colour(datadir, slot), y0=200)) > 40,
                   f"slot {slot}'s line is not in the picture")
        time.sleep(0.5)
        again = game.pixels(game.screenshot("results-later.png"))
        expect(again == shown, "the results screen moves")
        log = game.log()
        expect(log.count("results after") == 1, "the results were logged more than once")
        for slot in ("cursor", "awd", "huk", "mouse/NUM"):
            expect(f"{slot} (cpu): score" in log, f"{slot} is not in the results as a computer")

        game.key("Return")
        game.wait_for_screen("the match again", lambda rows: ground_share(rows) < 0.1,
                             name="rematch.png")
        # The match runs: the clouds drift and the players move.
        first = game.pixels(game.screenshot("rematch-a.png"))
        game.wait_for_screen("the rematch moving", lambda rows: rows != first, name="rematch-b.png")
        expect(not hint_shown(first), "the fresh match starts decided")
        game.key("Escape")
        game.wait_for_log("recorded", timeout=10)
        deadline = time.time() + 10
        while len(RECORDED.findall(game.log())) < 2:
            expect(time.time() < deadline, "the rematch was not recorded as a match of its own")
            time.sleep(0.1)
        (path1, frames1), (path2, frames2) = RECORDED.findall(game.log())[:2]
        terms1, count1 = demo_terms(path1)
        terms2, count2 = demo_terms(path2)
        expect(terms1 == terms2, "the rematch has other settings or another level")
        expect(count1 == int(frames1) and count2 == int(frames2), "the demos are not as logged")
        # The decided match ran past 30 s; the rematch was left within a few seconds.
        expect(count1 > 30 * 62 and 0 < count2 < count1, f"frame counts {count1}, {count2}")
        game.close_window()
        expect(game.wait_exit() == 0, "exit status is not 0")
    finally:
        game.stop()


if __name__ == "__main__":
    sys.exit(runcase(CASES))
