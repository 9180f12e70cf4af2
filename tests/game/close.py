"""Closing the window ends the game, status 0, within a second, on every screen a player
can close it from: close.py BINARY DATADIR [SCREEN...]. Each screen is closed five times
in a row, each time in a fresh game; several games run at once, each in its own X
server. The close is the WM_DELETE_WINDOW message a window manager's close button sends."""

import concurrent.futures
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, GameError, Xserver, expect  # noqa: E402
from online import JOINER_X, free_udp_port, press, start, window_pixels  # noqa: E402

from Xlib import X, display, protocol  # noqa: E402

CLOSES = 5        # closes in a row on each screen, each in a fresh game
CLOSE_LIMIT = 1.0  # seconds from the close request to the end of the process
DEMO = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "demos",
                    "frag.bfd")


def close_request(game):
    """Sends WM_DELETE_WINDOW to this game's window only, as a window manager's close
    button does; returns when the X server has taken it."""
    d = display.Display(game.x.name)
    try:
        win = d.create_resource_object("window", game.window)
        event = protocol.event.ClientMessage(
            window=win, client_type=d.intern_atom("WM_PROTOCOLS"),
            data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        win.send_event(event, event_mask=X.NoEventMask)
        d.sync()
    finally:
        d.close()


def picture(game):
    """The whole screen's pixels as bytes."""
    return subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=game.env,
                          capture_output=True, check=True).stdout


def wait_for_change(game, before, timeout=10):
    """Waits until the screen no longer shows the picture before: the keys sent took the
    game to another page."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if picture(game) != before:
            return
        expect(game.running(), f"the game ended; log:\n{game.log()}")
        time.sleep(0.05)
    raise GameError("the screen did not change")


def keys_to(game, *keys):
    """Presses the keys and waits until the screen changes. The game takes its events
    in order, so a close sent after this comes after every one of the keys."""
    before = picture(game)
    game.key(*keys, delay=0.05)
    wait_for_change(game, before)


def single(binary, datadir, args=(), env=None, ready="predrawing map... done!\n"):
    game = Game(binary, datadir, args=args, extra_env=env)
    game.wait_for_log(ready)
    game.wait_for_window()
    return game


def menu(binary, datadir, args=(), env=None):
    game = single(binary, datadir, args, env)
    game.key("space", delay=0)
    game.wait_for_log("ready, steady, go!")
    return game


# --- the screens: each returns the games it started, the one to close first ---------

def splash(binary, datadir, tmp):
    # The splash picture is on the window from this line on, while the rest loads (a few
    # milliseconds here, so the close mostly lands at the key wait below it).
    return [single(binary, datadir, ready="loading sprite gfx/splash.bmp ... done\n")]


def loading_key_wait(binary, datadir, tmp):
    return [single(binary, datadir)]


def idle_menu(seconds):
    def screen(binary, datadir, tmp):
        game = menu(binary, datadir)
        time.sleep(seconds)  # how long the menu stands idle is what this case is about
        return [game]
    return screen


def options(binary, datadir, tmp):
    game = menu(binary, datadir)
    keys_to(game, "Down", "Down", "Down", "Down", "Return")
    return [game]


def keys_page(binary, datadir, tmp):
    game = options(binary, datadir, tmp)[0]
    keys_to(game, *["Down"] * 8, "Return")  # the keys line, counted from back
    return [game]


def keys_waiting(binary, datadir, tmp):
    game = keys_page(binary, datadir, tmp)[0]
    keys_to(game, "Down", "Return")  # slot 1's line waits for its new key
    return [game]


def online_page(binary, datadir, tmp):
    game = options(binary, datadir, tmp)[0]
    keys_to(game, *["Down"] * 11, "Return")  # the online line, the last of the options
    return [game]


def join_line(binary, datadir, tmp):
    game = online_page(binary, datadir, tmp)[0]
    keys_to(game, "Down", "Down", "Return", "1", "2", "7")  # typing an address
    return [game]


def match(binary, datadir, tmp):
    game = menu(binary, datadir)
    keys_to(game, "Return")
    return [game]


def paused_match(binary, datadir, tmp):
    game = match(binary, datadir, tmp)[0]
    game.key("p", delay=0)
    # Paused, the picture stands still: two pictures a few frames apart are the same.
    deadline = time.time() + 10
    last = picture(game)
    while True:
        time.sleep(0.1)
        now = picture(game)
        if now == last:
            return [game]
        expect(time.time() < deadline, "the match did not pause")
        last = now


def game_over(binary, datadir, tmp):
    # A time match of 30 s, the shortest the menu offers, from a remembered settings file.
    config = os.path.join(tmp, "config")
    os.makedirs(os.path.join(config, "bopfray"))
    with open(os.path.join(config, "bopfray", "bopfray.conf"), "w") as f:
        f.write("mode = time\nlimit = 30\n")
    game = menu(binary, datadir, env={"XDG_CONFIG_HOME": config})
    keys_to(game, "Return")
    # The result list, in the menu font's orange, covers the middle of the screen from
    # the frame the match ends; sky, clouds and platforms there have no such colour.
    deadline = time.time() + 60
    while True:
        rows = game.pixels(game.screenshot("over.png"))
        orange = sum(r > 180 and b < 90 for y in range(176, 245) for (r, g, b) in rows[y][230:330])
        if orange > 200:
            return [game]
        expect(time.time() < deadline, "the 30 s match did not end")
        time.sleep(0.5)


def demo_playback(binary, datadir, tmp):
    game = single(binary, datadir, args=["--play", DEMO])
    game.key("space", delay=0)
    game.wait_for_log("ready, steady, go!")
    wait_for_change(game, picture(game))  # the replay draws its frames
    return [game]


def online_pair(binary, datadir, tmp, joiner_args=()):
    port = free_udp_port()
    x = Xserver(size="1300x500")
    games = []
    try:
        games.append(start(binary, datadir, x, 0, ["--host", str(port)]))
        games.append(start(binary, datadir, x, JOINER_X, ["--join", f"127.0.0.1:{port}"]))
        games[0].wait_for_log("online: 2 machines in the game\n")
    except BaseException:
        stop(games)
        x.stop()
        raise
    games[0].own_x = True  # stopping the host closes the server
    return games


def online_host(binary, datadir, tmp):
    host, joiner = online_pair(binary, datadir, tmp)
    press(host, "Return")
    joiner.wait_for_log("online: the match begins")
    host.wait_for_log("online: the match begins")
    return [host, joiner]


def online_joiner(binary, datadir, tmp):
    host, joiner = online_host(binary, datadir, tmp)
    return [joiner, host]


def online_start_wait(binary, datadir, tmp):
    host, joiner = online_pair(binary, datadir, tmp)
    # A joiner that does not answer keeps the host's start waiting for it (5 s). The
    # menu ends at Return and leaves what follows queued, so the close sent after it is
    # the start wait's to see.
    os.kill(joiner.proc.pid, signal.SIGSTOP)
    press(host, "Return")
    return [host, joiner]


def online_end_line(binary, datadir, tmp):
    host, joiner = online_host(binary, datadir, tmp)
    press(host, "Escape")
    joiner.wait_for_log("online: the host left the match\n")  # its line is over the last frame
    return [joiner, host]


def online_menu_after_host_left(binary, datadir, tmp):
    joiner, host = online_end_line(binary, datadir, tmp)
    # The end line gives way to the joiner's menu: its logo band then is the host's.
    band = slice(30 * 640 * 3, 120 * 640 * 3)
    deadline = time.time() + 10
    while True:
        shot = host.screenshot("pair.png")
        if window_pixels(host, shot, 0)[band] == window_pixels(host, shot, JOINER_X)[band]:
            return [joiner, host]
        expect(time.time() < deadline, "the joiner did not go back to its menu")
        time.sleep(0.2)


SCREENS = {
    "splash": splash,
    "loading key wait": loading_key_wait,
    "menu idle 0.3 s": idle_menu(0.3),
    "menu idle 2 s": idle_menu(2.0),
    "options": options,
    "keys": keys_page,
    "keys waiting for a key": keys_waiting,
    "online page": online_page,
    "join line": join_line,
    "match": match,
    "paused match": paused_match,
    "game over": game_over,
    "demo playback": demo_playback,
    "online match, host": online_host,
    "online match, joiner": online_joiner,
    "online start wait": online_start_wait,
    "online end line": online_end_line,
    "online menu after the host left": online_menu_after_host_left,
}


def stop(games):
    for g in games:
        if g.running():
            os.kill(g.proc.pid, signal.SIGCONT)
    for g in reversed(games):  # the host last: it owns the X server of a pair
        g.stop()


def close_once(binary, datadir, name):
    """One fresh game taken to the screen and closed there: whether it ended in time
    with status 0, and how long it took or what went wrong."""
    tmp = tempfile.mkdtemp(prefix="bopfray-close-")
    games = []
    try:
        games = SCREENS[name](binary, datadir, tmp)
        game = games[0]
        expect(game.running(), f"the game ended before the close; log:\n{game.log()}")
        sent = time.monotonic()
        close_request(game)
        try:
            status = game.proc.wait(timeout=CLOSE_LIMIT)
        except subprocess.TimeoutExpired:
            return False, "still running 1 s after the close"
        took = time.monotonic() - sent
        if status != 0:
            return False, f"status {status}"
        if "\n---------------- shutdown ----------------\n" not in game.log():
            return False, "no shutdown in the log"
        return True, f"{took:.2f} s"
    except GameError as e:
        return False, f"could not reach the screen: {str(e)[:300]}"
    finally:
        stop(games)
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    binary, datadir = (os.path.abspath(p) for p in sys.argv[1:3])
    names = sys.argv[3:] or list(SCREENS)
    # The games mostly wait (the menu and the match pacer sleep), so more run at once
    # than there are cores; the 30 s matches of game over start first, beside the rest.
    workers = max(2, min(8, 3 * len(os.sched_getaffinity(0))))
    runs = sorted(((name, i) for i in range(CLOSES) for name in names),
                  key=lambda run: run[0] != "game over")
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        results = dict(zip(runs, pool.map(lambda r: close_once(binary, datadir, r[0]), runs)))
    failed = 0
    for name in names:
        outcomes = [results[(name, i)] for i in range(CLOSES)]
        bad = sum(not ok for ok, _ in outcomes)
        failed += bad
        print(f"{'FAIL' if bad else 'ok  '} {name}: " + "; ".join(text for _, text in outcomes))
    print(f"{len(runs) - failed} of {len(runs)} closes ended the game with status 0 within "
          f"{CLOSE_LIMIT:.0f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
