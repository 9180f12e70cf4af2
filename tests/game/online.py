"""Whole-game tests of online play: two real game windows side by side in one X server,
one hosting and one joining over 127.0.0.1: online.py CASE BINARY DATADIR."""

import contextlib
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, GameError, Xserver, expect, runcase  # noqa: E402
from run import find_colour, near, slot_colour  # noqa: E402

CASES = {}
WIDTH, HEIGHT = 640, 480
JOINER_X = 650  # the joiner's window sits right of the host's, with a gap


def case(fn):
    CASES[fn.__name__] = fn
    return fn


def login_name():
    """The name a game starts with: the login's, less what the font cannot draw, at most
    12 characters, or "player" when nothing is left."""
    try:
        login = pwd.getpwuid(os.getuid()).pw_name
    except KeyError:
        login = os.environ.get("USER", "")
    name = "".join(c for c in login if " " <= c <= "~").strip()[:12].rstrip()
    return name or "player"


def listed_name(n):
    """The name the host lists the n-th machine (from 1) of this login by: every test
    machine starts with the same name, and the host tells the later ones apart with
    " 2", " 3"..., the name shortened to leave room within 12 characters."""
    name = login_name()
    if n == 1:
        return name
    suffix = f" {n}"
    return name[:12 - len(suffix)].rstrip() + suffix


def free_udp_port():
    """A UDP port nobody uses on 127.0.0.1 now; the system picks it."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def window_of(game, timeout=20):
    """The window of this game's process among the others in the X server."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        out = subprocess.run(["xdotool", "search", "--pid", str(game.proc.pid), "--class",
                              "bopfray"], env=game.env, capture_output=True, text=True).stdout
        if out.split():
            game.window = int(out.split()[-1])
            return game.window
        if game.proc.poll() is not None:
            raise GameError(f"game ended before its window appeared; log:\n{game.log()}")
        time.sleep(0.05)
    raise GameError("no game window")


def focus(game):
    subprocess.run(["xdotool", "windowfocus", "--sync", str(game.window)], env=game.env,
                   capture_output=True)


def press(game, *keys):
    focus(game)
    game.key(*keys)


def to_menu(game, x):
    """Through the loading screen to the menu, with the window placed at (x, 0)."""
    game.wait_for_log("predrawing map... done!\n")
    window_of(game)
    subprocess.run(["xdotool", "windowmove", "--sync", str(game.window), str(x), "0"],
                   env=game.env, capture_output=True)
    press(game, "space")
    game.wait_for_log("ready, steady, go!")


def start(binary, datadir, xserver, x, args):
    game = Game(binary, datadir, xserver=xserver, args=args,
                extra_env={"SDL_VIDEO_WINDOW_POS": f"{x},0"})
    to_menu(game, x)
    return game


def window_pixels(game, shot, left):
    """The rows of one window's 640x480 picture in a screenshot of the whole screen."""
    out = subprocess.run(["/usr/bin/convert", shot, "-crop", f"{WIDTH}x{HEIGHT}+{left}+0",
                          "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    expect(len(out) == WIDTH * HEIGHT * 3, f"the crop at {left} is not a whole window")
    return out


def wait_for_window(game, left, what, test, timeout=10, name="online-wait.png"):
    """Screenshots until test(picture) holds for the window at left; the picture then."""
    deadline = time.time() + timeout
    while True:
        picture = window_pixels(game, game.screenshot(name), left)
        if test(picture):
            return picture
        if time.time() > deadline:
            raise GameError(f"{what} did not show within {timeout} s")
        time.sleep(0.05)


def wait_for_still_window(game, left, what, timeout=10, name="online-still.png"):
    """The window's picture once two screenshots in a row show it the same."""
    last = [None]

    def still(picture):
        same = picture == last[0]
        last[0] = picture
        return same
    return wait_for_window(game, left, what, still, timeout, name)


def rows_of(picture):
    return [[tuple(picture[(y * WIDTH + x) * 3:(y * WIDTH + x) * 3 + 3]) for x in range(WIDTH)]
            for y in range(HEIGHT)]


def share_same(a, b, y0, y1):
    """The share of equal pixels in rows y0..y1 of two pictures."""
    same = total = 0
    for y in range(y0, y1):
        row = y * WIDTH * 3
        for x in range(0, WIDTH * 3, 3):
            total += 1
            same += a[row + x:row + x + 3] == b[row + x:row + x + 3]
    return same / total


def stop_all(*games):
    for g in games:
        if g is not None:
            g.stop()


@contextlib.contextmanager
def joined(binary, hostdata, joinerdata):
    """A host and a machine joined to it, side by side in an X server of their own, both
    in their menus; both are stopped and the server closed afterwards."""
    port = free_udp_port()
    x = Xserver(size="1300x500")
    host = joiner = None
    try:
        host = start(binary, hostdata, x, 0, ["--host", str(port)])
        joiner = start(binary, joinerdata, x, JOINER_X, ["--join", f"127.0.0.1:{port}"])
        host.wait_for_log("online: 2 machines in the game\n")
        yield host, joiner
    finally:
        stop_all(host, joiner)
        x.stop()


@case
def two_windows_play_one_online_match(binary, datadir):
    """The host's start plays the match in both windows; ESC leaves it on the joiner
    while the host plays on, without the joiner's player (--dropped leave)."""
    port = free_udp_port()
    x = Xserver(size="1300x500")
    host = joiner = None
    try:
        host = start(binary, datadir, x, 0, ["--host", str(port), "--dropped", "leave"])
        host.wait_for_log(f"online: hosting on port {port}\n")
        joiner = start(binary, datadir, x, JOINER_X, ["--join", f"127.0.0.1:{port}"])
        joiner.wait_for_log(f"online: joining 127.0.0.1 port {port}\n")
        host.wait_for_log("online: 2 machines in the game\n")
        joiner.wait_for_log(f"online: the host lists this machine as {listed_name(2)}\n")
        # The joiner waiting, the host with one joined.
        wait_for_still_window(host, 0, "the host's menu", name="online-menus.png")

        press(host, "Return")  # the cursor is on "start"
        host.wait_for_log("online: the match begins, 2 machines, this one plays slots 1\n")
        joiner.wait_for_log("online: the match begins, 2 machines, this one plays slots 2\n")
        # The joiner's arrow keys play slot 2, seen in both windows.
        focus(joiner)
        joiner.keydown("Right")
        time.sleep(1.5)  # not a wait: how long the key is held
        joiner.keyup("Right")
        # The level fills the lower part of the screen, where neither clouds nor texts
        # go; a frame or two apart, once the players stand still both windows agree there.
        blue = slot_colour(datadir, 2)
        pictures = {}

        def agree(shot):
            pictures["left"] = window_pixels(host, shot, 0)
            pictures["right"] = window_pixels(host, shot, JOINER_X)
            return share_same(pictures["left"], pictures["right"], 200, HEIGHT) > 0.97
        deadline = time.time() + 10
        while not agree(host.screenshot("online-two-windows.png")) and time.time() < deadline:
            time.sleep(0.05)
        left, right = pictures["left"], pictures["right"]
        level = share_same(left, right, 200, HEIGHT)
        expect(level > 0.97, f"the two windows show different levels: {level:.3f} alike")
        for picture, where in ((left, "host"), (right, "joiner")):
            expect(find_colour(rows_of(picture), blue, 24), f"slot 2 is not on the {where}'s screen")
        expect(host.running() and joiner.running(), "a game ended during the match")

        press(joiner, "Escape")
        joiner.wait_for_log("online: left the match\n")
        host.wait_for_log(f"online: {listed_name(2)} left (frame ")
        dropped = time.time()
        # The host was started with --dropped leave: the joiner's player leaves the match
        # at the frame it was dropped (its corpse falls off the screen).
        host.screenshot("online-joiner-left-at-once.png")  # the host's line over its match
        try:
            wait_for_window(host, 0, "slot 2 gone",
                            lambda picture: not find_colour(rows_of(picture), blue, 24),
                            timeout=5, name="online-joiner-left-later.png")
        except GameError:
            raise GameError("slot 2's player is still on the host's screen after the drop")
        # Not a wait: the host plays on past the 10 s after which a silent machine is dropped.
        time.sleep(max(0.0, dropped + 10.5 - time.time()))
        expect(host.running(), f"the host ended when the joiner left; log:\n{host.log()}")
        expect("online: the match ends" not in host.log(),
               f"the host's match ended with the joiner's; log:\n{host.log()[-800:]}")
        host.screenshot("online-joiner-left.png")
        joiner.close_window()
        expect(joiner.wait_exit() == 0, "the joiner's exit status is not 0")
        press(host, "Escape")
        host.wait_for_log("online: left the match\n")
        host.close_window()
        expect(host.wait_exit() == 0, "the host's exit status is not 0")
        print("host log:\n" + "".join(l + "\n" for l in host.log().splitlines()
                                        if l.startswith("online:")))
        print("joiner log:\n" + "".join(l + "\n" for l in joiner.log().splitlines()
                                          if l.startswith("online:")))
    finally:
        stop_all(host, joiner)
        x.stop()


def log_count(game, text):
    return game.log().count(text)


def wait_for_log_count(game, text, count, timeout=10):
    """Until text is in the log count times."""
    deadline = time.time() + timeout
    while log_count(game, text) < count:
        if time.time() > deadline:
            raise GameError(f"{text!r} not logged {count} times within {timeout} s; log:\n"
                            f"{game.log()[-800:]}")
        if not game.running():
            raise GameError(f"game ended before logging {text!r}; log:\n{game.log()[-800:]}")
        time.sleep(0.05)


# The rows of the line naming the machine waited for: it ends a line's height above the
# middle of the screen; the game's font is no taller than 40 pixels.
WAIT_ROWS = (HEIGHT // 2 - 2 * 40, HEIGHT // 2)


def outside_wait_rows(picture):
    top, bottom = WAIT_ROWS
    return picture[:top * WIDTH * 3] + picture[bottom * WIDTH * 3:]


def inside_wait_rows(picture):
    top, bottom = WAIT_ROWS
    return picture[top * WIDTH * 3:bottom * WIDTH * 3]


@case
def a_silent_joiner_is_waited_for_and_the_match_goes_on(binary, datadir):
    """The joiner's process stops (its machine as good as gone) for a few seconds: the
    host's match stands still under "waiting for NAME - N s", the seconds counting,
    and goes on by itself once the joiner runs again, nobody dropped. Stopped again, ESC
    on the waiting host still leaves the match, and the joiner is told."""
    with joined(binary, datadir, datadir) as (host, joiner):
        menu = window_pixels(host, host.screenshot("online-outage-menu.png"), 0)
        press(host, "Return")
        joiner.wait_for_log("online: the match begins")
        wait_for_window(host, 0, "the host's match", lambda picture: picture != menu)
        os.kill(joiner.proc.pid, signal.SIGSTOP)
        try:
            host.wait_for_log(f"online: waiting for {listed_name(2)}\n", timeout=5)
            first = window_pixels(host, host.screenshot("online-outage-waiting.png"), 0)
            # The count goes on while the match stands still: only the line's rows change.
            later = wait_for_window(host, 0, "the next second of the wait",
                                    lambda picture: inside_wait_rows(picture)
                                    != inside_wait_rows(first),
                                    timeout=3, name="online-outage-waiting-later.png")
            expect(outside_wait_rows(later) == outside_wait_rows(first),
                   "the host's match moved while it waited for the joiner")
        finally:
            os.kill(joiner.proc.pid, signal.SIGCONT)
        host.wait_for_log("online: waited ", timeout=5)
        moving = wait_for_window(host, 0, "the match going on",
                                 lambda picture: outside_wait_rows(picture)
                                 != outside_wait_rows(later),
                                 timeout=5, name="online-outage-resumed.png")
        expect(inside_wait_rows(moving) != inside_wait_rows(later),
               "the waiting line stayed once the match went on")
        for game, what in ((host, "host"), (joiner, "joiner")):
            log = game.log()
            expect("connection was lost" not in log and "left the match" not in log
                   and "the match ends" not in log,
                   f"the {what}'s match ended or dropped someone:\n{log[-800:]}")
        waited = [l for l in host.log().splitlines() if l.startswith("online: wait")]
        # Once more; ESC while the host waits leaves, and the joiner hears the goodbye.
        os.kill(joiner.proc.pid, signal.SIGSTOP)
        try:
            wait_for_log_count(host, f"online: waiting for {listed_name(2)}\n", 2, timeout=5)
            press(host, "Escape")
            host.wait_for_log("online: left the match\n", timeout=5)
        finally:
            os.kill(joiner.proc.pid, signal.SIGCONT)
        joiner.wait_for_log("online: the host left the match\n", timeout=10)
        host.screenshot("online-outage-left.png")
        expect(host.running() and joiner.running(), "a game ended with the match")
        host.close_window()
        joiner.close_window()
        expect(host.wait_exit() == 0 and joiner.wait_exit() == 0, "an exit status is not 0")
        print("host: " + " / ".join(waited))


@case
def a_joiner_with_another_level_is_refused_on_both_sides(binary, datadir):
    """Every level file of the joiner's data differs from the host's by one byte: the
    host's start is refused with the reason in both logs, and both stay in the menu."""
    other = tempfile.mkdtemp(prefix="bopfray-otherlevels-")
    shutil.copytree(datadir, other, dirs_exist_ok=True)
    maps = os.path.join(other, "maps")
    for name in os.listdir(maps):
        if name.endswith(".map"):
            path = os.path.join(maps, name)
            with open(path, "r+b") as f:
                first = f.read(1)
                f.seek(0)
                f.write(bytes([first[0] ^ 1]))
    try:
        with joined(binary, datadir, other) as (host, joiner):
            press(host, "Return")
            joiner.wait_for_log("differs from the host's\n")
            refusal = [l for l in joiner.log().splitlines() if "differs from the host's" in l][0]
            host.wait_for_log("differs", timeout=10)
            wait_for_still_window(host, 0, "the host's menu with the refusal",
                                  name="online-refused.png")
            expect(host.running() and joiner.running(), "a refusal ended a game")
            expect("online: the match begins" not in joiner.log(), "the joiner played anyway")
            print("joiner: " + refusal)
            print("host: " + [l for l in host.log().splitlines() if "differs" in l][0])
            host.close_window()
            joiner.close_window()
            expect(host.wait_exit() == 0 and joiner.wait_exit() == 0, "an exit status is not 0")
    finally:
        shutil.rmtree(other, ignore_errors=True)


@case
def the_host_leaving_ends_the_match_for_the_joiner(binary, datadir):
    """ESC on the host ends the online match on the joiner too, which shows why and goes
    back to its menu; a window close on the joiner then ends it as in the menu."""
    with joined(binary, datadir, datadir) as (host, joiner):
        menu = window_pixels(host, host.screenshot("online-host-menu.png"), 0)
        press(host, "Return")
        joiner.wait_for_log("online: the match begins")
        wait_for_window(host, 0, "the host's match", lambda picture: picture != menu)
        press(host, "Escape")
        host.wait_for_log("online: left the match\n")
        joiner.wait_for_log("online: the host left the match\n")
        host.screenshot("online-host-left.png")
        time.sleep(3.0)  # not a wait: the joiner must keep running after the host left
        expect(joiner.running(), "the joiner ended with the host's match")
        host.screenshot("online-host-left-menus.png")
        joiner.close_window()
        expect(joiner.wait_exit() == 0, "the joiner's exit status is not 0")
        host.close_window()
        expect(host.wait_exit() == 0, "the host's exit status is not 0")


@case
def a_joiner_is_welcomed_while_the_host_plays_alone(binary, datadir):
    """A host that plays a match on its own keyboard while nobody has joined still
    answers a joiner, which then waits in its menu; back in the host's menu it counts."""
    port = free_udp_port()
    x = Xserver(size="1300x500")
    host = joiner = None
    try:
        host = start(binary, datadir, x, 0, ["--host", str(port)])
        menu = wait_for_still_window(host, 0, "the host's menu")
        press(host, "Return")  # nobody has joined: the usual match (a menu would log the join)
        wait_for_window(host, 0, "the host's match", lambda picture: picture != menu)
        joiner = start(binary, datadir, x, JOINER_X, ["--join", f"127.0.0.1:{port}"])
        time.sleep(8.0)  # not a wait: longer than a joiner waits for an answer
        expect("online: 2 machines in the game" not in host.log(),
               "the host counted the joiner during its match")
        press(host, "Escape")
        host.wait_for_log("online: 2 machines in the game\n", timeout=5)
        expect("answer" not in joiner.log(), f"the joiner gave up:\n{joiner.log()}")
        expect(joiner.running(), "the joiner ended")
    finally:
        stop_all(host, joiner)
        x.stop()


def font_colour(datadir, name="font0"):
    """The most common ink colour of a font's glyphs (below its marker row)."""
    out = subprocess.run(["/usr/bin/convert", os.path.join(datadir, f"gfx/fonts/{name}.bmp"),
                          "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    size = subprocess.run(["/usr/bin/identify", "-format", "%w", os.path.join(
        datadir, f"gfx/fonts/{name}.bmp")], capture_output=True, text=True, check=True).stdout
    width = int(size)
    background = tuple(out[len(out) - 3:])  # the bottom-right pixel: transparent
    counts = {}
    for i in range(width * 3, len(out), 3):
        c = tuple(out[i:i + 3])
        if c != background and c != (255, 0, 255):
            counts[c] = counts.get(c, 0) + 1
    return max(counts, key=counts.get)


def ink_in(picture, colour, x0, y0, x1, y1):
    """Pixels of the colour in the rectangle of a window's picture."""
    rows = rows_of(picture)
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if near(rows[y][x], colour))


@case
def a_name_typed_in_place_is_remembered_and_listed_everywhere(binary, datadir):
    """The joiner types its name on the options page (kept by --remember), joins from the
    online page and waits on the waiting screen; the host lists it by that name. In the
    match, Tab held shows every machine's name and round trip at the top right."""
    port = free_udp_port()
    x = Xserver(size="1300x500")
    host = joiner = None
    try:
        host = start(binary, datadir, x, 0, ["--host", str(port)])
        host.wait_for_log(f"online: hosting on port {port}\n")
        joiner = start(binary, datadir, x, JOINER_X, ["--remember"])
        conf = os.path.join(joiner.workdir, "config", "bopfray", "bopfray.conf")
        # Options, then up from "back" past the online line to the name line.
        press(joiner, "Down", "Down", "Down", "Down", "Return", "Up", "Up", "Return")
        focus(joiner)
        joiner.type_keys(["BackSpace"] * 12 + ["shift+b", "o", "Return"])
        deadline = time.time() + 10
        while "name = Bo\n" not in open(conf).read() and time.time() < deadline:
            time.sleep(0.05)
        expect("name = Bo\n" in open(conf).read(), f"the name is not remembered:\n"
               f"{open(conf).read()}")
        # Down to the online line, its page, and the join line.
        press(joiner, "Down", "Return", "Down", "Down", "Return")
        focus(joiner)
        joiner.type_keys([c if c not in ".:" else {".": "period", ":": "colon"}[c]
                          for c in f"127.0.0.1:{port}"] + ["Return"])
        host.wait_for_log(f"online: in the game: {login_name()} (host), Bo\n")
        # The joiner waits on a screen of its own: the roster, large, where its main ring
        # would show its own lines.
        waiting = wait_for_still_window(host, JOINER_X, "the joiner's waiting screen",
                                        name="online-waiting.png")
        ink = font_colour(datadir, "font2")
        expect(ink_in(waiting, ink, 40, 250, 600, 390) > 200,
               "the waiting screen lists no machines")
        press(host, "Return")  # the host's cursor is on "start"
        joiner.wait_for_log("online: the match begins, 2 machines, this one plays slots 2\n")
        focus(joiner)
        small = font_colour(datadir, "font0")
        right = (WIDTH // 2, 10, WIDTH, 60)  # below the mode's own top line, right half

        def view(picture):
            return ink_in(picture, small, *right)
        bare = window_pixels(host, host.screenshot("online-no-view.png"), JOINER_X)
        joiner.keydown("Tab")
        try:
            held = wait_for_window(host, JOINER_X, "the machines view",
                                   lambda picture: view(picture) > view(bare) + 40,
                                   name="online-tab-view.png")
        finally:
            joiner.keyup("Tab")
        gone = wait_for_window(host, JOINER_X, "the view gone again",
                               lambda picture: view(picture) < view(held) - 40,
                               name="online-tab-released.png")
        print(f"font0 ink at the top right: {view(bare)} bare, {view(held)} with Tab held, "
              f"{view(gone)} released")
        expect(host.running() and joiner.running(), "a game ended during the match")
    finally:
        stop_all(host, joiner)
        x.stop()


def widen_clouds(datadir):
    """A copy of the data whose clouds are 16 pixels wider (transparent magenta at their
    right): the level is the same, but a cloud's width is part of the match state, so the
    two machines' checksums part at once."""
    other = tempfile.mkdtemp(prefix="bopfray-wideclouds-")
    shutil.copytree(datadir, other, dirs_exist_ok=True)
    for name in ("cloud1.bmp", "cloud2.bmp"):
        path = os.path.join(other, "gfx", name)
        size = subprocess.run(["/usr/bin/identify", "-format", "%w %h", path],
                              capture_output=True, text=True, check=True).stdout.split()
        w, h = int(size[0]), int(size[1])
        subprocess.run(["/usr/bin/convert", path, "-background", "#ff00ff", "-gravity", "west",
                        "-extent", f"{w + 16}x{h}", "BMP3:" + path], check=True)
    return other


def demo_line(game):
    lines = [l for l in game.log().splitlines() if "the match out of step is in" in l]
    expect(lines, f"no demo written; log:\n{game.log()[-800:]}")
    return lines[0].split(" is in ")[1].split(" (")[0]


@case
def a_match_out_of_step_stops_everywhere_and_leaves_a_demo(binary, datadir):
    """The joiner's clouds differ from the host's: the first checksum compared stops the
    match on both machines with the frame named, and each writes a demo of what it
    played, next to its settings file, that replays exactly."""
    other = widen_clouds(datadir)
    try:
        with joined(binary, datadir, other) as (host, joiner):
            press(host, "Return")
            host.wait_for_log("online: the match went out of step (frame ")
            joiner.wait_for_log("online: the match went out of step (frame ")
            host.screenshot("online-out-of-step.png")
            demos = []
            for game, data in ((host, datadir), (joiner, other)):
                game.wait_for_log("online: the match out of step is in ")
                path = demo_line(game)
                expect(path.startswith(os.path.join(game.workdir, "config", "bopfray", "desync-")),
                       f"the demo is not next to the settings file: {path}")
                expect(os.path.exists(path), f"{path} was not written")
                demos.append((path, data))
            # Each machine's demo replays its own side of the match exactly, through the
            # same replay --play uses.
            for path, data in demos:
                replay = subprocess.run([binary, "--timedemo", path], cwd=data, capture_output=True,
                                        text=True, timeout=60)
                expect(replay.returncode == 0 and "replayed exactly" in replay.stdout,
                       f"{path} does not replay: {replay.returncode}\n{replay.stdout[-600:]}")
            # The line stays over the held last frame, then the menu shows it; the
            # picture is for a person to look at, taken once the window stops changing.
            wait_for_still_window(host, 0, "the host's window after the match",
                                  name="online-out-of-step-menus.png")
            expect(host.running() and joiner.running(), "a game ended with the match")
            print("host: " + [l for l in host.log().splitlines() if "out of step" in l][0])
            print("joiner: " + [l for l in joiner.log().splitlines() if "out of step" in l][0])
            host.close_window()
            joiner.close_window()
            expect(host.wait_exit() == 0 and joiner.wait_exit() == 0, "an exit status is not 0")
    finally:
        shutil.rmtree(other, ignore_errors=True)


@case
def the_online_page_lists_a_host_found_and_return_joins_it(binary, datadir):
    """A machine on the online page looks for hosts (at 127.0.0.1 alone, standing in for
    the local network's broadcast); a host that starts hosting is listed below the join
    line, and Up (to the ring's last line) then Return joins it."""
    port = free_udp_port()
    x = Xserver(size="1300x500")
    host = joiner = None
    try:
        joiner = start(binary, datadir, x, JOINER_X, ["--find-hosts-at", f"127.0.0.1:{port}"])
        # Options, then the online line at the end of its ring.
        press(joiner, "Down", "Down", "Down", "Down", "Return", "Up", "Return")
        page = wait_for_still_window(joiner, JOINER_X, "the online page",
                                     name="discovery-page.png")
        expect("online: found" not in joiner.log(), "a host was found before any hosted")
        host = start(binary, datadir, x, 0, ["--host", str(port)])
        joiner.wait_for_log(" at 127.0.0.1 port %d\n" % port, timeout=10)
        found = [l for l in joiner.log().splitlines() if l.startswith("online: found ")]
        expect(len(found) == 1, f"one host found, not: {found}")
        listed = wait_for_window(joiner, JOINER_X, "the found host's line",
                                 lambda picture: picture != page, name="discovery-found.png")
        # Only the line below the join line changed.
        rows = [y for y in range(HEIGHT) if share_same(page, listed, y, y + 1) < 1.0]
        expect(rows and rows[-1] - rows[0] < 40 and rows[0] > HEIGHT // 3,
               f"the rows changed are not one line below the others: {rows[:3]}..{rows[-3:]}")
        press(joiner, "Up", "Return")
        joiner.wait_for_log(f"online: joining 127.0.0.1 port {port}\n")
        host.wait_for_log("online: 2 machines in the game\n")
        joined = wait_for_still_window(joiner, JOINER_X, "the joined page",
                                       name="discovery-joined.png")
        expect(share_same(joined, listed, rows[0], rows[-1] + 1) < 1.0,
               "the found host's line did not go once joined")
        print(found[0])
    finally:
        stop_all(host, joiner)
        x.stop()


@case
def a_machine_joining_a_match_under_way_watches_it(binary, datadir):
    """A third machine that joins once the match has begun is told it watches and shows
    the match the two players play, a little behind them, with "watching" at its foot;
    its ESC leaves without touching the players' match."""
    port = free_udp_port()
    x = Xserver(size="1960x500")
    host = joiner = watcher = None
    try:
        host = start(binary, datadir, x, 0, ["--host", str(port)])
        joiner = start(binary, datadir, x, JOINER_X, ["--join", f"127.0.0.1:{port}"])
        host.wait_for_log("online: 2 machines in the game\n")
        press(host, "Return")
        host.wait_for_log("online: the match begins, 2 machines, this one plays slots 1\n")
        watcher = start(binary, datadir, x, 2 * JOINER_X, ["--join", f"127.0.0.1:{port}"])
        watcher.wait_for_log("online: watching: the match has begun\n")
        watcher.wait_for_log("online: the match begins, 2 machines, this one watches: "
                             "the match has begun\n")
        host.wait_for_log(" watches: the match has begun\n")
        # Nobody presses a key: once the watcher has caught up, its players, platforms and
        # ground are the host's (the sky's clouds drift from one frame to the next), and
        # a line is at its foot.
        foot = HEIGHT - 40

        def caught_up(picture):
            return share_same(picture, window_pixels(host, host.screenshot("watch-host.png"), 0),
                              200, 400) > 0.99
        seen = wait_for_window(watcher, 2 * JOINER_X, "the watcher's match", caught_up,
                               timeout=20, name="online-watching.png")
        hostpicture = window_pixels(host, host.screenshot("watch-host.png"), 0)
        expect(share_same(seen, hostpicture, foot, HEIGHT) < 1.0,
               "the watcher's foot shows no line")
        press(watcher, "Escape")
        watcher.wait_for_log("online: left the match\n")
        time.sleep(0.5)  # not a wait: a moment for a drop to show, were there one
        expect("left the match" not in host.log() and "left the match" not in joiner.log(),
               f"a player's match noticed the watcher leave:\n{host.log()[-400:]}")
        expect(host.running() and joiner.running(), "a player's game ended")
    finally:
        stop_all(host, joiner, watcher)
        x.stop()


RESULTS_GROUND = (0x14, 0x16, 0x28)  # the results screen's ground
HINT_OUTLINE = (0x2C, 0x1C, 0x08)  # the highlight font's outline, as the hint is drawn


def hint_shown(rows):
    """The hint line in the highlight font across the bottom middle of the screen."""
    band = [c for row in rows[430:472] for c in row[170:470]]
    return sum(1 for c in band if near(c, HINT_OUTLINE, 6)) > 300


def results_shown(picture):
    """Most of the window is the results screen's ground."""
    rows = rows_of(picture)
    return sum(1 for row in rows for c in row if near(c, RESULTS_GROUND, 4)) / (WIDTH * HEIGHT) > 0.5


@case
def the_hosts_results_open_everywhere_and_its_return_plays_again(binary, datadir):
    """A 30 s time match of the two machines' players: once it is decided the host's
    Return opens the results on both, the joiner's saying it waits for the host, whose
    Return then plays the same match again on both; the host's ESC there ends it."""
    tmp = tempfile.mkdtemp(prefix="bopfray-onlineresults-")
    config = os.path.join(tmp, "config")
    os.makedirs(os.path.join(config, "bopfray"))
    with open(os.path.join(config, "bopfray", "bopfray.conf"), "w") as f:
        f.write("players = 2\ncomputers = 0\nmode = time\nlimit = 30\n")
    port = free_udp_port()
    x = Xserver(size="1300x500")
    host = joiner = None
    try:
        host = Game(binary, datadir, xserver=x, args=["--host", str(port)],
                    extra_env={"SDL_VIDEO_WINDOW_POS": "0,0", "XDG_CONFIG_HOME": config})
        to_menu(host, 0)
        joiner = start(binary, datadir, x, JOINER_X, ["--join", f"127.0.0.1:{port}"])
        host.wait_for_log("online: 2 machines in the game\n")
        press(host, "Return")  # the cursor is on "start"
        host.wait_for_log("online: the match begins, 2 machines")
        joiner.wait_for_log("online: the match begins, 2 machines")
        expect("results open" not in joiner.log(), "the joiner's results opened by themselves")
        # Once the match is decided both windows show the hint; the joiner's Return does
        # nothing there: the host decides.
        for game, left in ((host, 0), (joiner, JOINER_X)):
            wait_for_window(game, left, "the hint under the decided match",
                            lambda picture: hint_shown(rows_of(picture)), timeout=60,
                            name="online-decided.png")
        press(joiner, "Return")
        time.sleep(0.5)  # not a wait: a moment for a wrong opening to show, were there one
        expect("results open" not in joiner.log() and "results open" not in host.log(),
               "the joiner's Return opened results")
        press(host, "Return")
        host.wait_for_log("online: the results open\n")
        joiner.wait_for_log("online: the results open\n")
        seen = wait_for_window(joiner, JOINER_X, "the joiner's results", results_shown,
                               timeout=10, name="online-joiner-results.png")
        hostpicture = window_pixels(host, host.screenshot("online-host-results.png"), 0)
        expect(results_shown(hostpicture), "the host does not show its results")
        # The joiner's foot says whom it waits for, unlike the host's choice line.
        expect(share_same(seen, hostpicture, HEIGHT - 30, HEIGHT) < 0.99,
               "the joiner's results end in the host's line")
        expect(share_same(seen, hostpicture, 40, HEIGHT - 60) > 0.95,
               "the two machines show different results")
        press(joiner, "Return")
        time.sleep(0.5)  # not a wait: the joiner's Return must not play again
        expect("plays again" not in joiner.log(), "the joiner's Return played again")
        press(host, "Return")
        host.wait_for_log("online: the host plays again\n")
        joiner.wait_for_log("online: the host plays again\n")
        wait_for_log_count(host, "online: the match begins, 2 machines", 2)
        wait_for_log_count(joiner, "online: the match begins, 2 machines", 2)
        wait_for_window(joiner, JOINER_X, "the joiner's match again",
                        lambda picture: not results_shown(picture), name="online-rematch.png")
        press(host, "Escape")
        host.wait_for_log("online: left the match\n")
        joiner.wait_for_log("online: the host left the match\n")
        expect(host.running() and joiner.running(), "a game ended")
        joiner.close_window()
        expect(joiner.wait_exit() == 0, "the joiner's exit status is not 0")
        host.close_window()
        expect(host.wait_exit() == 0, "the host's exit status is not 0")
    finally:
        stop_all(host, joiner)
        x.stop()


if __name__ == "__main__":
    sys.exit(runcase(CASES))
