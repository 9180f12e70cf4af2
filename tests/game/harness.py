"""Runs the real game in a private X server: types with xdotool, closes the window
the way its close button does, reads the log and takes screenshots."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol


class GameError(AssertionError):
    pass


SKIP = 77  # ctest's skip code for a case that cannot run on this machine


class Skip(Exception):
    """A case that cannot run here; its message says why."""


def expect(condition, message):
    if not condition:
        raise GameError(message)


def runcase(cases):
    """Runs the case named by the first argument with the other arguments as absolute
    paths; returns the exit status ctest reads: 0 passed, 1 failed, SKIP skipped."""
    name, *paths = sys.argv[1:]
    try:
        cases[name](*(os.path.abspath(p) for p in paths))
    except Skip as e:
        print(f"skip {name}: {e}")
        return SKIP
    except GameError as e:
        print(f"FAIL {name}: {e}")
        return 1
    print(f"ok {name}")
    return 0


class Xserver:
    """A private Xvfb; it picks its own free display number and tells it on a pipe."""

    def __init__(self, size="640x480"):
        read, write = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", size + "x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write,))
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise GameError("Xvfb did not start")
                number += chunk
        self.name = ":" + number.decode().strip()

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class Game:
    """One run of the game binary in a data directory (its working directory), with
    optional command-line arguments."""

    def __init__(self, binary, datadir, extra_env=None, xserver=None, args=()):
        self.own_x = xserver is None
        self.x = xserver or Xserver()
        self.workdir = tempfile.mkdtemp(prefix="bopfray-game-")
        self.logpath = os.path.join(self.workdir, "stdout.txt")
        self.errpath = os.path.join(self.workdir, "stderr.txt")
        env = dict(os.environ, DISPLAY=self.x.name, SDL_AUDIODRIVER="dummy")
        env["SDL_VIDEODRIVER"] = "x11"  # never a silent fall-back to a windowless driver
        # A folder of its own for remembered settings: a player's file is never read or written.
        env["XDG_CONFIG_HOME"] = os.path.join(self.workdir, "config")
        env.update(extra_env or {})
        self.env = env
        # The online page looks for hosts at the loopback's discard port unless a test
        # says where: a test never broadcasts on the machine's network.
        if "--find-hosts-at" not in args:
            args = ["--find-hosts-at", "127.0.0.1:9", *args]
        self.command = ([binary, *args], datadir)
        self.restarts = 0
        self.launch()
        self.window = None

    def launch(self):
        binary, datadir = self.command
        self.proc = subprocess.Popen(binary, cwd=datadir, env=self.env,
                                     stdout=open(self.logpath, "wb"),
                                     stderr=open(self.errpath, "wb"))

    def relaunch_if_x_failed(self):
        """On a loaded machine the X connection now and then fails at start-up; the game
        then ends through its loading-error path, as it should. That says nothing about
        the case under test, so the game is started again (a few times at most)."""
        if (self.proc.poll() is not None and self.restarts < 3
                and "Couldn't initialize SDL" in self.log()):
            self.restarts += 1
            self.launch()
            return True
        return False

    # --- reading -----------------------------------------------------------
    def log(self):
        with open(self.logpath, "rb") as f:
            return f.read().decode("latin-1")

    def wait_for_log(self, text, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in self.log():
                return
            if self.proc.poll() is not None and text not in self.log():
                if self.relaunch_if_x_failed():
                    continue
                raise GameError(f"game ended before logging {text!r}; log:\n{self.log()}")
            time.sleep(0.05)
        raise GameError(f"{text!r} not logged within {timeout} s; log:\n{self.log()}")

    def wait_for_window(self, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            out = subprocess.run(["xdotool", "search", "--class", "bopfray"], env=self.env,
                                 capture_output=True, text=True).stdout.split()
            if out:
                self.window = int(out[-1])
                subprocess.run(["xdotool", "windowfocus", "--sync", str(self.window)],
                               env=self.env, capture_output=True)
                return self.window
            if self.proc.poll() is not None:
                if self.relaunch_if_x_failed():
                    continue
                raise GameError(f"game ended before its window appeared; log:\n{self.log()}")
            time.sleep(0.05)
        raise GameError("no game window")

    def caption(self):
        return subprocess.run(["xdotool", "getwindowname", str(self.window)], env=self.env,
                              capture_output=True, text=True).stdout.strip()

    def wait_for_caption(self, text, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in self.caption():
                return
            time.sleep(0.05)
        raise GameError(f"caption {self.caption()!r} does not show {text!r}")

    def screenshot(self, name):
        path = os.path.join(self.workdir, name)
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True,
                       capture_output=True)
        keep = os.environ.get("BOPFRAY_SHOTS")
        if keep:
            os.makedirs(keep, exist_ok=True)
            shutil.copy(path, os.path.join(keep, name))
        return path

    def pixels(self, path):
        """The screenshot as rows of (r, g, b), read through ImageMagick's text dump."""
        out = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"],
                             capture_output=True, check=True).stdout
        w, h = 640, 480
        return [[tuple(out[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)]
                for y in range(h)]

    def wait_for_screen(self, what, test, timeout=10, name="wait.png"):
        """Takes screenshots until test(pixels) holds and returns those pixels; fails
        naming what after timeout seconds, or as soon as the game has ended."""
        deadline = time.time() + timeout
        while True:
            rows = self.pixels(self.screenshot(name))
            if test(rows):
                return rows
            if not self.running():
                raise GameError(f"the game ended before {what}; log:\n{self.log()[-1000:]}")
            if time.time() > deadline:
                raise GameError(f"{what} did not show within {timeout} s")
            time.sleep(0.05)

    def wait_for_still_screen(self, what, timeout=10, name="still.png"):
        """The picture once two screenshots in a row are the same: a menu page drawn
        in full, or a match paused."""
        last = [None]

        def still(rows):
            same = rows == last[0]
            last[0] = rows
            return same
        return self.wait_for_screen(what, still, timeout, name)

    # --- typing ------------------------------------------------------------
    def key(self, *names, delay=0.15):
        for name in names:
            subprocess.run(["xdotool", "key", "--delay", "60", name], env=self.env, check=True)
            time.sleep(delay)

    def type_keys(self, names, delay_ms=25):
        """Presses and releases each key in turn, in one go."""
        if names:
            subprocess.run(["xdotool", "key", "--delay", str(delay_ms), *names], env=self.env,
                           check=True)

    def keydown(self, name):
        subprocess.run(["xdotool", "keydown", name], env=self.env, check=True)

    def keyup(self, name):
        subprocess.run(["xdotool", "keyup", name], env=self.env, check=True)

    def mouse(self, action, button):
        subprocess.run(["xdotool", "mouse" + action, str(button)], env=self.env, check=True)

    def game_windows(self):
        return [int(w) for w in subprocess.run(
            ["xdotool", "search", "--class", "bopfray"], env=self.env,
            capture_output=True, text=True).stdout.split()]

    def close_window(self):
        """Asks the window to close as a window manager's close button does."""
        d = display.Display(self.x.name)
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        for wid in self.game_windows():
            win = d.create_resource_object("window", wid)
            event = protocol.event.ClientMessage(window=win, client_type=protocols,
                                                 data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            win.send_event(event, event_mask=X.NoEventMask)
        d.sync()  # a round trip: the server has taken the event before we hang up
        d.close()

    # --- ending ------------------------------------------------------------
    def wait_exit(self, timeout=20):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise GameError(f"game still running after {timeout} s; log:\n{self.log()}")

    def running(self):
        return self.proc.poll() is None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.own_x:
            self.x.stop()
        shutil.rmtree(self.workdir, ignore_errors=True)

    def stderr(self):
        with open(self.errpath, "rb") as f:
            return f.read().decode("latin-1")
