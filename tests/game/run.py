"""Whole-game test cases, one per thing a player does: run.py CASE BINARY DATADIR."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, GameError, Skip, expect, runcase  # noqa: E402
from Xlib import X, display  # noqa: E402

BANNER = ("-" * 79 + "\n Bopfray 1.10\n" + "-" * 79 + "\n"
          "\n---------------- startup ----------------\n"
          "init SDL\n running @ 640x480 16bpp (done)\n"
          "\n---------------- loading ----------------\n")
LOADING_ERROR = "\n---------------- ERROR DURING LOADING - SHUTDOWN ----------------\n\n"

CASES = {}


def case(fn):
    CASES[fn.__name__] = fn
    return fn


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
    """Started where there is no data: the font errors, a wait that a close request
    ends, then the loading-error banner and exit status 1: loading failed."""
    workdir = tempfile.mkdtemp(prefix="bopfray-empty-")
    game = Game(binary, workdir)
    try:
        game.wait_for_log("font2.bmp")
        game.wait_for_window()
        game.wait_for_caption("error loading the fonts")
        game.close_window()
        expect(game.wait_exit(timeout=5) == 1, "exit status is not 1")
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
    """With every file present the splash waits for a key, then the menu shows. (A
    close request there ends the game: close.py.)"""
    game = Game(binary, datadir)
    try:
        game.wait_for_log("predrawing map... done!\n")
        game.wait_for_window()
        splash = game.wait_for_still_screen("the splash", name="splash.png")
        expect(game.running() and "ready, steady" not in game.log(), "did not wait for a key")
        game.key("space")
        game.wait_for_log("ready, steady, go!")
        game.wait_for_screen("the menu", lambda rows: rows != splash, name="menu.png")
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
    """One sound missing: the loading screen stops, a key ends the game with status 1."""
    data = copy_data(datadir, drop=["sfx/mip.mp3"])
    game = Game(binary, data)
    try:
        game.wait_for_log("loading sprite gfx/chicken.bmp ... done\n")
        game.wait_for_window()
        game.wait_for_still_screen("the loading screen's wait")
        expect(game.running(), "did not wait for a key")
        game.key("space")
        expect(game.wait_exit() == 1, "exit status is not 1")
        log = game.log()
        expect(log.endswith(LOADING_ERROR), f"no loading-error banner at the end:\n{log}")
        expect("ready, steady" not in log and "bg.bmp" not in log, "loading went on")
    finally:
        game.stop()
        shutil.rmtree(data, ignore_errors=True)



# --- playing: the menu, a match, the options, the mouse -------------------------

FONT2_LINE = 26  # font2's line height in the shipped fonts: menu rows are this far apart


def start_to_menu(game):
    game.wait_for_log("predrawing map... done!\n")
    game.wait_for_window()
    game.key("space")
    game.wait_for_log("ready, steady, go!")
    game.wait_for_still_screen("the menu's first frame")


def region(rows, x0, y0, x1, y1):
    return [row[x0:x1] for row in rows[y0:y1]]


def slot_colour(datadir, slot):
    """The most common visible colour of a slot's standing image."""
    out = subprocess.run(["/usr/bin/convert", os.path.join(datadir, f"gfx/m{slot}/p_standing_r.bmp"),
                          "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    counts = {}
    for i in range(0, len(out), 3):
        c = tuple(out[i:i + 3])
        if c != (255, 0, 255):
            counts[c] = counts.get(c, 0) + 1
    return max(counts, key=counts.get)


def near(a, b, tolerance=10):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def find_colour(rows, colour, y0=0):
    """Pixels of the colour (within the 16-bit screen's rounding) below row y0."""
    return [(x, y) for y in range(y0, len(rows)) for x, c in enumerate(rows[y]) if near(c, colour)]


@case
def menu_choices_carry_into_the_match_and_back(binary, datadir):
    """4 players with 2 computers, the next level and the time mode; the match shows
    all four; ESC shows the menu with the same choices."""
    game = Game(binary, datadir)
    try:
        start_to_menu(game)
        on_start = game.pixels(game.screenshot("menu-start.png"))
        game.key("Down")
        on_players = game.pixels(game.screenshot("menu-players.png"))
        cursor = (230, 200, 254, 200 + FONT2_LINE)
        expect(region(on_start, *cursor) != region(on_players, *cursor), "the cursor is not on start")
        game.key("Right", "Right", "Right", "Right")        # 3, 4, 4 with 1 and 2 computers
        game.key("Down", "Right")                           # the next level
        game.wait_for_log("loading map maps/bridges.map ... done\n")
        game.key("Down", "Right")                           # time mode
        game.key("Up", "Up", "Up")
        before = game.pixels(game.screenshot("menu-before.png"))
        game.key("Return")
        # A player may be above the screen for a moment after a jump or a stomp:
        # each slot must show in one of the pictures taken until all have shown.
        missing = {1, 2, 3, 4}
        colours = {slot: slot_colour(datadir, slot) for slot in missing}

        def seen(match):
            missing.difference_update({slot for slot in missing
                                       if len(find_colour(match, colours[slot])) > 20})
            return not logo_shown(match, before) and not missing
        try:
            game.wait_for_screen("all four slots", seen, timeout=15, name="match.png")
        except GameError:
            raise GameError(f"slots {sorted(missing)} are not on screen")
        game.key("Escape")
        try:
            after = game.wait_for_screen("the menu as it was", lambda rows: rows == before,
                                         timeout=5, name="menu-after.png")
        except GameError:
            after = game.pixels(game.screenshot("menu-after.png"))
        differing = sum(1 for y in range(480) for x in range(640) if before[y][x] != after[y][x])
        expect(differing == 0, f"the menu changed across the match ({differing} pixels)")
        game.close_window()
        expect(game.wait_exit() == 0, "exit status is not 0")
    finally:
        game.stop()


@case
def f1_shows_the_frame_rate_and_the_option_follows(binary, datadir):
    game = Game(binary, datadir)
    fps_row = (0, 480 - 12, 400, 480)
    show_fps_row = (255, 200 + 4 * FONT2_LINE, 640, 200 + 5 * FONT2_LINE)
    try:
        start_to_menu(game)
        game.key("Down", "Down", "Down", "Down", "Return", "Down", "Down", "Down")
        options_before = game.pixels(game.screenshot("options-before.png"))
        game.key("Escape")
        menu = game.wait_for_still_screen("the main ring")
        game.key("Return")
        plain = game.wait_for_screen("the match", lambda rows: not logo_shown(rows, menu),
                                     name="match-plain.png")
        game.key("F1")

        def fps_shown(rows):
            return (region(plain, *fps_row) != region(rows, *fps_row)
                    and len([c for row in region(rows, *fps_row) for c in row if min(c) > 230]) > 50)
        try:
            withfps = game.wait_for_screen("the frame-rate line", fps_shown, timeout=5,
                                           name="match-fps.png")
        except GameError:
            withfps = game.pixels(game.screenshot("match-fps.png"))
        expect(region(plain, *fps_row) != region(withfps, *fps_row), "no frame-rate line")
        white = [c for row in region(withfps, *fps_row) for c in row if min(c) > 230]
        expect(len(white) > 50, "the frame-rate line has no text")
        game.key("Escape", "Down", "Down", "Down", "Down", "Return", "Down", "Down", "Down")
        options_after = game.pixels(game.screenshot("options-after.png"))
        expect(region(options_before, *show_fps_row) != region(options_after, *show_fps_row),
               "the show fps line did not change")
        other = (255, 200, 640, 200 + 3 * FONT2_LINE)
        expect(region(options_before, *other) == region(options_after, *other),
               "other option lines changed")
        game.close_window()
        expect(game.wait_exit() == 0, "exit status is not 0")
    finally:
        game.stop()


@case
def closing_the_window_in_a_match_quits(binary, datadir):
    game = Game(binary, datadir)
    try:
        start_to_menu(game)
        menu = game.pixels(game.screenshot("close-menu.png"))
        game.key("Return")
        game.wait_for_screen("the match", lambda rows: not logo_shown(rows, menu))
        game.close_window()
        expect(game.wait_exit(timeout=5) == 0, "exit status is not 0")
        log = game.log()
        tail = log[log.index("ready, steady, go!"):]
        expect(tail.endswith("\n---------------- shutdown ----------------\n"),
               f"the game did not go straight to shutdown:\n{tail}")
    finally:
        game.stop()


@case
def closing_the_window_in_the_menu_quits(binary, datadir):
    game = Game(binary, datadir)
    try:
        start_to_menu(game)
        game.close_window()
        expect(game.wait_exit(timeout=5) == 0, "exit status is not 0")
        expect(game.log().endswith("\n---------------- shutdown ----------------\n"), "no shutdown")
    finally:
        game.stop()


def centre(points):
    xs = sorted(p[0] for p in points)
    ys = sorted(p[1] for p in points)
    return xs[len(xs) // 2], ys[len(ys) // 2]


def slot_at(game, colour, what, test, y0=40, timeout=10, name="slot.png"):
    """The centre of a slot's colour once test(centre) holds, screenshot by screenshot."""
    found = [None]

    def holds(rows):
        points = find_colour(rows, colour, y0=y0)
        found[0] = centre(points) if len(points) > 20 else None
        return found[0] is not None and test(found[0])
    game.wait_for_screen(what, holds, timeout=timeout, name=name)
    return found[0]


def slot_at_rest(game, colour, what, name="rest.png"):
    """The centre of a slot's colour once it is the same in two screenshots in a row:
    the player has landed and stands."""
    last = [None]

    def still(point):
        same = point == last[0]
        last[0] = point
        return same
    return slot_at(game, colour, what, still, name=name)


@case
def the_mouse_drives_slot_four(binary, datadir):
    """With 4 human players the mouse's left button runs slot 4 left, both jump."""
    game = Game(binary, datadir)
    green = slot_colour(datadir, 4)
    try:
        start_to_menu(game)
        game.key("Down", "Right", "Right", "Up", "Return")
        subprocess.run(["xdotool", "mousemove", "320", "240"], env=game.env, check=True)
        x0, y0 = slot_at_rest(game, green, "slot 4 landed", name="mouse-0.png")
        # Held until slot 4 has run a little way left (across the screen's edge, too).
        game.mouse("down", 1)
        try:
            x1, _ = slot_at(game, green, "slot 4 running left",
                            lambda p: 320 < (p[0] - x0) % 640 < 630, timeout=5,
                            name="mouse-1.png")
        finally:
            game.mouse("up", 1)
        expect((x1 - x0) % 640 > 320, f"slot 4 did not run left ({x0} -> {x1})")
        x2, y2 = slot_at_rest(game, green, "slot 4 at rest again", name="mouse-2.png")
        game.mouse("down", 1)
        game.mouse("down", 3)
        try:
            _, y3 = slot_at(game, green, "slot 4 jumping", lambda p: p[1] < y2 - 20, y0=0,
                            timeout=5, name="mouse-3.png")
        finally:
            game.mouse("up", 3)
            game.mouse("up", 1)
        expect(y3 < y2 - 20, f"slot 4 did not jump ({y2} -> {y3})")
        game.close_window()
        expect(game.wait_exit() == 0, "exit status is not 0")
    finally:
        game.stop()

# --- a gamepad and the pause -------------------------------------------------------



def vpad_library():
    """Builds the virtual gamepad (an LD_PRELOAD library kept beside the repository in
    shared/tools/vpad, or where BOPFRAY_VPAD points) into a temporary folder."""
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    source = os.path.join(os.environ.get("BOPFRAY_VPAD",
                                         os.path.join(repo, "..", "shared", "tools", "vpad")),
                          "vpad.c")
    if not os.path.exists(source):
        raise Skip(f"no virtual gamepad at {source}")
    out = os.path.join(tempfile.mkdtemp(prefix="bopfray-vpad-"), "vpad.so")
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", out, source, "-ldl", "-lpthread"],
                   check=True)
    return out


class Pad:
    """The virtual pad's control FIFO; each command waits until the game applied it."""

    def __init__(self, game, fifo):
        self.game = game
        deadline = time.time() + 20
        while True:
            try:
                self.ctl = open(os.open(fifo, os.O_WRONLY | os.O_NONBLOCK), "w", buffering=1)
                return
            except OSError:
                if time.time() > deadline or not game.running():
                    raise GameError("the game never opened the joystick")
                time.sleep(0.05)

    def applied(self):
        return game_stderr_count(self.game, " applied ")

    def send(self, line, changes=1, timeout=5):
        before = self.applied()
        self.ctl.write(line + "\n")
        deadline = time.time() + timeout
        while self.applied() < before + changes:
            if time.time() > deadline:
                raise GameError(f"pad command {line!r} not applied; stderr:\n{self.game.stderr()}")
            time.sleep(0.02)
        time.sleep(0.1)  # a few frames to act on it


def game_stderr_count(game, text):
    return game.stderr().count(text)


def pad_game(binary, datadir):
    vpad = vpad_library()
    fifo = os.path.join(tempfile.mkdtemp(prefix="bopfray-pad-"), "ctl")
    os.mkfifo(fifo)
    game = Game(binary, datadir, extra_env={"LD_PRELOAD": vpad, "VPAD_CTL": fifo})
    return game, Pad(game, fifo)


def logo_shown(rows, menu_rows):
    """Whether the logo band of the menu picture shows in rows."""
    band = region(menu_rows, 0, 30, 640, 120)
    return region(rows, 0, 30, 640, 120) == band


@case
def a_gamepad_runs_the_menu_and_slot_one(binary, datadir):
    """The first pad moves the menu's cursor, changes the players line, leaves the
    options with button 1 and starts with button 0; in the match it runs slot 1 left
    and right with the stick and the hat and jumps with a button."""
    game, pad = pad_game(binary, datadir)
    red = slot_colour(datadir, 1)
    try:
        start_to_menu(game)
        on_start = game.pixels(game.screenshot("pad-menu-start.png"))
        pad.send("hat 0 d")
        pad.send("hat 0 c")
        on_players = game.pixels(game.screenshot("pad-menu-players.png"))
        cursor = (230, 200, 254, 200 + FONT2_LINE)
        expect(region(on_start, *cursor) != region(on_players, *cursor), "hat down did not move")
        slot3 = (255 + 110 + 64, 200 + 2 * FONT2_LINE - 5, 255 + 110 + 96, 200 + 3 * FONT2_LINE)
        pad.send("axis 0 32767")                  # stick right: 3 players
        pad.send("axis 0 0")
        three = game.pixels(game.screenshot("pad-menu-three.png"))
        expect(region(three, *slot3) != region(on_players, *slot3), "stick right did not add a slot")
        pad.send("hat 0 l")                       # hat left: back to 2 players
        pad.send("hat 0 c")
        two = game.pixels(game.screenshot("pad-menu-two.png"))
        expect(region(two, *slot3) == region(on_players, *slot3), "hat left did not remove it")
        pad.send("axis 1 32767")                  # stick down thrice: the options line
        pad.send("axis 1 0")
        pad.send("axis 1 32767")
        pad.send("axis 1 0")
        pad.send("axis 1 32767")
        pad.send("axis 1 0")
        pad.send("press 0 100", changes=2)        # into the options
        options = game.pixels(game.screenshot("pad-options.png"))
        expect(options != two, "button 0 did not open the options")
        pad.send("press 1 100", changes=2)        # back to the main ring, cursor on start
        back = game.pixels(game.screenshot("pad-back.png"))
        expect(back == on_start, "button 1 did not go back to the main ring")
        pad.send("press 0 100", changes=2)        # start
        game.wait_for_screen("the match", lambda rows: not logo_shown(rows, on_start),
                             name="pad-match-0.png")
        x0, y0 = slot_at_rest(game, red, "slot 1 landed", name="pad-match-0.png")
        # Each direction is held until slot 1 has run a little way.
        pad.send("axis 0 -32767")
        try:
            x1, _ = slot_at(game, red, "slot 1 running left",
                            lambda p: 320 < (p[0] - x0) % 640 < 630, timeout=5,
                            name="pad-match-1.png")
        finally:
            pad.send("axis 0 0")
        expect((x1 - x0) % 640 > 320, f"the stick did not run slot 1 left ({x0} -> {x1})")
        pad.send("hat 0 r")
        # Running right shows as a step to the right between two pictures in a row: a
        # fixed distance from x1 could be run past between two pictures on a busy machine.
        seen = [x1, None]

        def steps_right(p):
            before, seen[0] = seen[0], p[0]
            if 0 < (p[0] - before) % 640 < 320:
                seen[1] = (before, p[0])
            return seen[1] is not None
        try:
            slot_at(game, red, "slot 1 running right", steps_right, timeout=5,
                    name="pad-match-2.png")
        finally:
            pad.send("hat 0 c")
        expect(seen[1] is not None, f"the hat did not run slot 1 right (from {x1})")
        _, y3 = slot_at_rest(game, red, "slot 1 at rest again", name="pad-match-3.png")
        pad.send("button 2 1")
        jumped = find_colour(game.pixels(game.screenshot("pad-match-4.png")), red, y0=0)
        pad.send("button 2 0")
        _, y4 = centre(jumped)
        expect(y4 < y3 - 20, f"button 2 did not jump ({y3} -> {y4})")
        game.close_window()
        expect(game.wait_exit() == 0, "exit status is not 0")
    finally:
        game.stop()


@case
def a_gamepad_alone_passes_the_loading_wait_and_back_leaves_the_pages(binary, datadir):
    """With only a pad: any button passes the loading screen's wait, and Back (button 6)
    leaves the options, the key page (and a key wait), the online page and the address
    entry as ESC does; on the main ring it does nothing."""
    game, pad = pad_game(binary, datadir)
    try:
        game.wait_for_log("predrawing map... done!\n")
        game.wait_for_window()
        pad.send("press 5 100", changes=2)
        game.wait_for_log("ready, steady, go!")
        time.sleep(0.3)
        main = game.pixels(game.screenshot("back-main.png"))

        def down(times):
            for _ in range(times):
                pad.send("hat 0 d")
                pad.send("hat 0 c")

        def shows(name):
            return game.pixels(game.screenshot(f"back-{name}.png"))

        pad.send("press 6 100", changes=2)
        expect(game.running() and shows("main-after-back") == main,
               "Back changed the main ring or ended the game")
        down(4)
        pad.send("press 0 100", changes=2)
        options = shows("options")
        expect(options != main, "button 0 did not open the options")
        pad.send("press 6 100", changes=2)
        expect(shows("options-left") == main, "Back did not leave the options")

        # Each page opens with its cursor on its first line, as ESC leaves it.
        down(4)
        pad.send("press 0 100", changes=2)  # the options again
        down(8)
        pad.send("press 0 100", changes=2)  # the key page
        keys = shows("keys")
        expect(keys != options, "button 0 did not open the key page")
        pad.send("press 6 100", changes=2)
        expect(shows("keys-left") == options, "Back did not leave the key page for the options")
        down(8)
        pad.send("press 0 100", changes=2)
        down(1)
        on_slot = shows("keys-slot1")
        pad.send("press 0 100", changes=2)  # slot 1's line waits for a key
        expect(shows("keys-waiting") != on_slot, "the slot line does not wait for a key")
        pad.send("press 6 100", changes=2)
        expect(shows("keys-wait-cancelled") == on_slot, "Back did not cancel the key wait")
        pad.send("press 6 100", changes=2)
        expect(shows("keys-left-again") == options, "Back did not leave the key page")
        down(11)  # past the music and name lines
        pad.send("press 0 100", changes=2)  # the online page
        online = shows("online")
        expect(online != options, "button 0 did not open the online page")
        down(2)
        on_join = shows("online-join")
        pad.send("press 0 100", changes=2)  # the address entry opens
        expect(shows("online-typing") != on_join, "the join line did not open the entry")
        pad.send("press 6 100", changes=2)
        expect(shows("online-typing-closed") == on_join, "Back did not close the entry")
        pad.send("press 6 100", changes=2)
        expect(shows("online-left") == options, "Back did not leave the online page")
        pad.send("press 6 100", changes=2)
        expect(shows("main-again") == main, "Back did not come back to the main ring")
        expect(game.running(), "the game ended")
        game.close_window()
        expect(game.wait_exit() == 0, "exit status is not 0")
    finally:
        game.stop()


def menu_pages(game, prefix):
    """Screenshots of the main ring, the options ring and the key page, from the menu's
    first frame; the cursor ends on start again."""
    main = game.pixels(game.screenshot(f"{prefix}-main.png"))
    game.key("Down", "Down", "Down", "Down", "Return")
    options = game.pixels(game.screenshot(f"{prefix}-options.png"))
    game.key(*["Down"] * 8, "Return")  # the keys line, counted from back
    keys = game.pixels(game.screenshot(f"{prefix}-keys.png"))
    game.key("Escape", "Escape")
    return main, options, keys


@case
def remembered_settings_come_back_after_a_restart(binary, datadir):
    """Started once with --remember, the menu's changes (players, level, mode and limit,
    sound, volume, music, markers, a key, the computer's steering) are in the next start's menu; without the flag and
    without a file nothing is written."""
    config = tempfile.mkdtemp(prefix="bopfray-config-")
    conf = os.path.join(config, "bopfray", "bopfray.conf")
    env = {"XDG_CONFIG_HOME": config}
    try:
        game = Game(binary, datadir, extra_env=env)
        try:
            start_to_menu(game)
            game.key("Down", "Right", "Right")
            game.close_window()
            expect(game.wait_exit() == 0, "exit status is not 0")
        finally:
            game.stop()
        expect(not os.path.exists(os.path.join(config, "bopfray")), "a file was written unasked")

        game = Game(binary, datadir, extra_env=env, args=["--remember"])
        try:
            start_to_menu(game)
            expect(os.path.exists(conf), "--remember did not create the file")
            game.key("Down", "Right", "Right", "Right")         # 4 players, 1 computer
            game.key("Down", "Right")                           # the next level
            game.wait_for_log("loading map maps/bridges.map ... done\n")
            game.key("Down", "Right", "Return")                 # time mode, 60 seconds
            game.key("Down", "Return")                          # options
            game.key("Down", "Down", "Return")                  # sound off
            game.key("Down", "Down", "Down", "Left", "Left")    # volume 80%
            game.key("Down", "Return")                          # music on
            game.key("Down", "Return")                          # markers on
            game.key("Down", "Return", "Down", "Down", "Left", "Return", "z")  # slot 2 jumps on z
            game.key("Escape", *["Down"] * 9, "Return")         # smart computer players
            game.key("Escape")
            game.wait_for_still_screen("the main ring")
            before = menu_pages(game, "first")
            game.close_window()
            expect(game.wait_exit() == 0, "exit status is not 0")
        finally:
            game.stop()
        with open(conf) as f:
            text = f.read()
        for line in ["players = 4\n", "computers = 1\n", "mode = time\n", "limit = 60\n",
                     "level = bridges.map\n", "sound = off\n", "volume = 80\n", "music = on\n",
                     "markers = on\n",
                     "slot2.jump = z\n", "computer = smart\n"]:
            expect(line in text, f"{line!r} not in the file:\n{text}")

        game = Game(binary, datadir, extra_env=env)
        try:
            start_to_menu(game)
            expect("loading map maps/bridges.map ... done\n" in game.log(),
                   "the remembered level was not loaded")
            after = menu_pages(game, "second")
            for name, a, b in zip(["main ring", "options ring", "key page"], before, after):
                differing = sum(1 for y in range(480) for x in range(640) if a[y][x] != b[y][x])
                expect(differing == 0, f"the {name} differs after the restart ({differing} pixels)")
            game.close_window()
            expect(game.wait_exit() == 0, "exit status is not 0")
            expect(game.stderr() == "", f"warnings on a file the game wrote:\n{game.stderr()}")
        finally:
            game.stop()

        # A hostile file: the good line counts, the rest is ignored with one warning.
        hostile = (b"\xff\xfe garbage\nplayers = 3\nvolume = 1000\nslot1.left = a\n"
                   + b"x" * (1 << 20) + b"\n\x00\n")
        with open(conf, "wb") as f:
            f.write(hostile)
        game = Game(binary, datadir, extra_env=env)
        try:
            start_to_menu(game)
            game.close_window()
            expect(game.wait_exit() == 0, "exit status is not 0")
            warnings = [line for line in game.stderr().splitlines() if line.startswith("bopfray")]
            expect(len(warnings) == 1 and "ignored 5 settings" in warnings[0],
                   f"not one warning:\n{game.stderr()}")
        finally:
            game.stop()
        with open(conf, "rb") as f:
            expect(f.read() == hostile, "the file changed without a change in the menu")
    finally:
        shutil.rmtree(config, ignore_errors=True)


@case
def remember_keeps_a_linked_file_a_link_and_says_when_it_has_nowhere(binary, datadir):
    """--remember with the settings file a link to a file kept elsewhere writes the menu's
    change into that file and leaves the link; with neither HOME nor XDG_CONFIG_HOME it
    says in one log line that nothing is remembered, and plays as ever."""
    config = tempfile.mkdtemp(prefix="bopfray-config-")
    kept = os.path.join(config, "kept", "mine.conf")
    conf = os.path.join(config, "bopfray", "bopfray.conf")
    nowhere = "settings: nowhere to keep them (no HOME or XDG_CONFIG_HOME), not remembered\n"
    try:
        os.makedirs(os.path.dirname(kept))
        os.makedirs(os.path.dirname(conf))
        with open(kept, "w") as f:
            f.write("# kept with my other files\nplayers = 3\n")
        os.symlink("../kept/mine.conf", conf)
        game = Game(binary, datadir, extra_env={"XDG_CONFIG_HOME": config}, args=["--remember"])
        try:
            start_to_menu(game)
            game.key("Down", "Right")  # 4 players
            game.close_window()
            expect(game.wait_exit() == 0, "exit status is not 0")
            expect(nowhere not in game.log(), "said nowhere with a file to keep")
        finally:
            game.stop()
        expect(os.path.islink(conf), "the link was replaced by a file")
        with open(kept) as f:
            text = f.read()
        expect("players = 4\n" in text, f"the change is not in the linked file:\n{text}")
        expect(sorted(os.listdir(os.path.dirname(kept))) == ["mine.conf"],
               f"left beside the file: {os.listdir(os.path.dirname(kept))}")

        game = Game(binary, datadir, extra_env={"XDG_CONFIG_HOME": "", "HOME": ""},
                    args=["--remember"])
        try:
            start_to_menu(game)
            game.close_window()
            expect(game.wait_exit() == 0, "exit status is not 0")
            expect(game.log().count(nowhere) == 1, f"not said once:\n{game.log()}")
            expect(game.stderr() == "", f"warnings:\n{game.stderr()}")
        finally:
            game.stop()
    finally:
        shutil.rmtree(config, ignore_errors=True)


def take_focus_away(game):
    """Maps a window of our own and gives it the keyboard focus, as clicking another
    program's window would."""
    d = display.Display(game.x.name)
    screen = d.screen()
    other = screen.root.create_window(0, 0, 50, 50, 0, screen.root_depth)
    other.map()
    d.sync()
    deadline = time.time() + 5  # a window takes the focus only once it is viewable
    while other.get_attributes().map_state != X.IsViewable and time.time() < deadline:
        time.sleep(0.02)
    other.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    return d


@case
def p_and_focus_loss_pause_the_match(binary, datadir):
    """P freezes the match with "paused" over it and P resumes; a window taking the
    focus away pauses it too, and ESC still leaves a paused match."""
    game = Game(binary, datadir)
    try:
        start_to_menu(game)
        menu = game.pixels(game.screenshot("pause-menu.png"))
        game.key("Return")
        running = game.wait_for_screen("the match", lambda rows: not logo_shown(rows, menu),
                                       name="pause-running.png")
        game.key("p")
        # A calm match can look still for a moment, and a cloud can pass where the word
        # goes: paused is the word shown on a picture that stays.
        last = [None]

        def still_and(shows):
            def test(rows):
                same = rows == last[0]
                last[0] = rows
                return same and shows(rows)
            return test

        def paused(rows):
            word = region(rows, 270, 220, 370, 260)
            return (word != region(running, 270, 220, 370, 260)
                    and any(min(c) > 200 for row in word for c in row))
        try:
            first = game.wait_for_screen("the paused match", still_and(paused), timeout=5,
                                         name="pause-1.png")
        except GameError:
            first = game.pixels(game.screenshot("pause-1.png"))
        time.sleep(1.0)  # not a wait: the picture must stay the same over a second
        second = game.pixels(game.screenshot("pause-2.png"))
        expect(first == second, "the picture moved while paused")
        word = region(first, 270, 220, 370, 260)
        expect(word != region(running, 270, 220, 370, 260)
               and any(min(c) > 200 for row in word for c in row), "no \"paused\" text")
        game.key("p")
        try:
            resumed = game.wait_for_screen("the match going on", lambda rows: rows != second,
                                           timeout=5, name="pause-resumed.png")
        except GameError:
            resumed = second
        expect(resumed != second, "P did not resume the match")
        d = take_focus_away(game)
        try:
            lost = game.wait_for_screen(
                "the match paused by the focus loss",
                still_and(paused), timeout=5,
                name="pause-focus-1.png")
        except GameError:
            lost = game.pixels(game.screenshot("pause-focus-1.png"))
        time.sleep(1.0)  # not a wait: the picture must stay the same over a second
        still = game.pixels(game.screenshot("pause-focus-2.png"))
        d.close()
        # The frame under the word is another one than at the first pause: only the word
        # itself, bright over whatever lies there, is the same.
        expect(lost == still and paused(lost), "losing the focus did not pause the match")
        subprocess.run(["xdotool", "windowfocus", "--sync", str(game.window)], env=game.env,
                       capture_output=True)
        game.key("Escape")
        try:
            game.wait_for_screen("the menu", lambda rows: logo_shown(rows, menu), timeout=5,
                                 name="pause-left.png")
        except GameError:
            raise GameError("ESC did not leave the paused match")
        game.close_window()
        expect(game.wait_exit() == 0, "exit status is not 0")
    finally:
        game.stop()


# --- music ---------------------------------------------------------------------

DEVICE_BYTES_PER_SECOND = 44100 * 4  # the mixer's stereo 16-bit output


def recorded_rms_db(path, start, end):
    """RMS in dBFS of the left channel of SDL's disk output between two byte offsets;
    None for silence."""
    import array
    import math
    with open(path, "rb") as f:
        f.seek(start)
        data = array.array("h", f.read(end - start))
    if sys.byteorder == "big":
        data.byteswap()
    left = data[::2]
    energy = sum(v * v for v in left)
    return 10 * math.log10(energy / len(left) / 32768.0 ** 2) if energy else None


def wait_for_output(game, path, start, seconds, timeout=10):
    """The size of the disk output once it has grown by seconds of sound past start."""
    deadline = time.time() + timeout
    while os.path.getsize(path) < start + seconds * DEVICE_BYTES_PER_SECOND:
        expect(game.running(), f"the game ended; log:\n{game.log()[-1000:]}")
        expect(time.time() < deadline, "the sound device wrote nothing for a while")
        time.sleep(0.05)
    return os.path.getsize(path)


@case
def music_sounds_in_the_menu_only_when_switched_on(binary, datadir):
    """With the music line on (from the settings file) the menu sends music to the
    device, a match plays its own track and the pause lowers it (the menu after it plays
    at its own level again), and the sound line switches it off; with it off the menu is silent. Either way the log is the same,
    line for line."""
    logs = {}
    for music in ["on", "off"]:
        config = tempfile.mkdtemp(prefix="bopfray-config-")
        os.makedirs(os.path.join(config, "bopfray"))
        with open(os.path.join(config, "bopfray", "bopfray.conf"), "w") as f:
            f.write(f"music = {music}\n")
        raw = os.path.join(config, "device.raw")
        env = {"XDG_CONFIG_HOME": config, "SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw}

        def measure(after, seconds):
            """RMS of the next seconds of output, after skipping after seconds."""
            start = wait_for_output(game, raw, os.path.getsize(raw), after)
            return recorded_rms_db(raw, start, wait_for_output(game, raw, start, seconds))
        game = Game(binary, datadir, extra_env=env)
        try:
            start_to_menu(game)
            menu = game.wait_for_still_screen("the menu")
            level = measure(0.1, 1.5)
            if music == "on":
                expect(level is not None and -45 < level < -20,
                       f"the menu's music plays at {level} dBFS")
                game.key("Return")  # a match of two players who stand still
                game.wait_for_screen("the match", lambda rows: not logo_shown(rows, menu),
                                     name="music-match.png")
                playing = measure(2.5, 1.5)  # after "prepare to fight"
                game.key("p")
                lowered = measure(0.2, 1.5)
                expect(playing is not None and -45 < playing < -20,
                       f"the match's music plays at {playing} dBFS")
                expect(lowered is not None and lowered < playing - 8,
                       f"the pause left the music at {lowered} dBFS against {playing}")
                game.key("Escape")
                game.wait_for_screen("the menu", lambda rows: logo_shown(rows, menu),
                                     name="music-menu-again.png")
                back = measure(0.2, 1.5)
                expect(back is not None and back > lowered + 8,
                       f"the menu after a paused match plays at {back} dBFS, lowered {lowered}")
                game.key("Down", "Down", "Down", "Down", "Return")  # the options
                game.key("Down", "Down", "Return")                  # sound off
                off = measure(0.3, 1.0)
                expect(off is None, f"the music goes on with the sound off ({off} dBFS)")
            else:
                expect(level is None, f"the menu sounds without music ({level} dBFS)")
            game.close_window()
            expect(game.wait_exit() == 0, "exit status is not 0")
            logs[music] = game.log()
        finally:
            game.stop()
            shutil.rmtree(config, ignore_errors=True)
    expect(logs["on"] == logs["off"], f"the logs differ:\n{logs['on']}\n---\n{logs['off']}")

if __name__ == "__main__":
    sys.exit(runcase(CASES))
