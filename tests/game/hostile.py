"""The real game on a hostile machine: the X server dies, signals arrive in every state,
there is no display, special files sit in the data folder, the standard descriptors are
closed, nobody reads the log pipe, an image header claims gigabytes, and no video mode
can be had. Whatever happens the game ends promptly, with a true exit status, and never
hangs or spins.   hostile.py CASE BINARY DATADIR VIDEOFAIL_SHIM"""

import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, GameError, Xserver, expect, runcase  # noqa: E402
from run import BANNER, copy_data, logo_shown  # noqa: E402
from sweep import LOADING_ERROR, READY, SHUTDOWN, check_clean  # noqa: E402

CASES = {}


def case(fn):
    CASES[fn.__name__] = fn
    return fn


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_gone(game, seconds):
    """The exit status within seconds; else fails, naming the CPU the process burns."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        status = game.proc.poll()
        if status is not None:
            return status
        time.sleep(0.02)
    before = cpu_seconds(game.proc.pid)
    time.sleep(0.5)
    share = (cpu_seconds(game.proc.pid) - before) / 0.5
    raise GameError(f"still running {seconds} s later, using {share:.0%} of a core; "
                    f"log:\n{game.log()[-2000:]}")


def to_splash(game):
    game.wait_for_log("predrawing map... done!\n")
    game.wait_for_window()


def to_menu(game):
    """Through the splash; the key is pressed again should it come before the focus."""
    to_splash(game)
    for _ in range(5):
        game.type_keys(["space"])
        try:
            game.wait_for_log(READY, timeout=2)
            return
        except GameError:
            if not game.running():
                raise
    raise GameError(f"the menu did not come; log:\n{game.log()}")


def to_match(game):
    to_menu(game)
    menu = game.wait_for_still_screen("the menu")
    game.type_keys(["Return"])
    game.wait_for_screen("the match", lambda rows: not logo_shown(rows, menu))


def ended(game, what, status, seconds=2):
    got = wait_gone(game, seconds)
    check_clean(game, what)
    expect(got == status, f"{what}: exit status {got}, not {status}; log:\n{game.log()}")


# --- the X server goes away -----------------------------------------------------------

X_LOST = "\n ERROR: the connection to the X server was lost\n"


def x_server_lost(binary, datadir, reach, tries=10):
    """Each try kills the game's X server; the game must be gone within 2 s with status
    1, neither spinning in SDL's teardown on the dead connection nor crashing in it."""
    for attempt in range(tries):
        x = Xserver()
        game = Game(binary, datadir, xserver=x)
        try:
            reach(game)
            x.proc.kill()
            x.proc.wait()
            ended(game, f"try {attempt}", 1)
            expect(game.log().endswith(X_LOST), f"try {attempt}: the loss is not logged")
        finally:
            game.stop()


@case
def x_server_lost_in_the_menu(binary, datadir, shim):
    x_server_lost(binary, datadir, to_menu)


@case
def x_server_lost_in_a_match(binary, datadir, shim):
    x_server_lost(binary, datadir, to_match)


# --- quit signals ----------------------------------------------------------------------

def in_loading(game):
    game.wait_for_log("init SDL\n", timeout=10)


def in_failed_loading(game):
    game.wait_for_window()
    game.wait_for_caption("error loading the fonts")


STATES = [  # name, how to get there, the log's last header
    ("loading", in_loading, SHUTDOWN),
    ("the wait after a failed file", in_failed_loading, LOADING_ERROR),
    ("the splash", to_splash, SHUTDOWN),
    ("the menu", to_menu, SHUTDOWN),
    ("a match", to_match, SHUTDOWN),
]


@case
def quit_signals_in_every_state(binary, datadir, shim):
    """SIGTERM, SIGINT and SIGHUP end the game within 2 s in every state, through the
    shutdown the state allows, with status 128 + the signal."""
    empty = tempfile.mkdtemp(prefix="bopfray-empty-")
    x = Xserver()
    try:
        for name, reach, header in STATES:
            for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                what = f"{sig.name} in {name}"
                game = Game(binary, empty if reach is in_failed_loading else datadir, xserver=x)
                try:
                    reach(game)
                    game.proc.send_signal(sig)
                    ended(game, what, 128 + sig)
                    log = game.log()
                    expect(log.endswith(header), f"{what}: the log does not end with {header!r}:\n{log}")
                    if reach in (in_loading, to_splash):
                        expect(READY not in log, f"{what}: the menu came after the signal")
                finally:
                    game.stop()
                print(f"ok   {what}")
    finally:
        x.stop()
        shutil.rmtree(empty, ignore_errors=True)


# --- no display ------------------------------------------------------------------------

@case
def no_display_without_a_driver_asked_for(binary, datadir, shim):
    """No X display and SDL_VIDEODRIVER unset: video start fails and the game ends
    through the loading failure at once, instead of running invisibly on SDL's
    offscreen driver and waiting for a key nobody can press."""
    runtime = tempfile.mkdtemp(prefix="bopfray-runtime-")  # no Wayland socket either
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env.update(SDL_AUDIODRIVER="dummy", XDG_RUNTIME_DIR=runtime)
    try:
        done = subprocess.run([binary], cwd=datadir, env=env, capture_output=True, timeout=10)
    except subprocess.TimeoutExpired:
        raise GameError("the game did not end without a display")
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
    log = done.stdout.decode("latin-1")
    expected = BANNER.replace(" running @ 640x480 16bpp (done)\n",
                              "Couldn't initialize SDL: no display to open a window on\n")
    expected += LOADING_ERROR
    expect(log == expected, f"log differs:\n--- expected\n{expected}--- got\n{log}")
    # A player who started the game from a menu never reads the log: the reason goes to
    # standard error too.
    err = done.stderr.decode("latin-1")
    line = "bopfray: Couldn't initialize SDL: no display to open a window on\n"
    expect(err == line, f"standard error is {err!r}, not {line!r}")
    expect(done.returncode == 1, f"exit status {done.returncode}, not 1")


# --- special files ---------------------------------------------------------------------

def refused(kind, rel):
    if kind == "font":
        return (f"loading font {rel} ... \n ERROR: couldn't load file {rel}: "
                f"Couldn't open {rel}: not a regular file\n")
    return (f"loading sprite {rel} ... \n ERROR: Couldn't load {rel}: "
            f"Couldn't open {rel}: not a regular file\n")


# A FIFO in place of the file; what the log then shows; whether loading fails.
SPECIAL_FILES = [
    ("gfx/fonts/font1.bmp", refused("font", "gfx/fonts/font1.bmp"), True),
    ("gfx/m2/p_running_l.bmp", refused("sprite", "gfx/m2/p_running_l.bmp"), True),
    # Sound loading logs nothing: loading stops after the last picture before the sounds.
    ("sfx/jump.mp3", "loading sprite gfx/chicken.bmp ... done\n", True),
    ("maps/tileset.tls", "loading tile set from maps/tileset.tls ... \n ERROR: couldn't open "
     "tileset file.\n maps/tileset.tls: not a regular file\n", False),
]


@case
def special_files_are_refused(binary, datadir, shim):
    """A FIFO for a font, a sprite, a sound, the tile types and a level: each is refused
    at once with the loader's failure, where before open() waited for a writer forever."""
    x = Xserver()
    data = copy_data(datadir)
    try:
        for rel, line, fails in SPECIAL_FILES:
            path = os.path.join(data, rel)
            original = open(path, "rb").read()
            os.remove(path)
            os.mkfifo(path)
            game = Game(binary, data, xserver=x)
            try:
                if fails:
                    game.wait_for_log(line, timeout=10)
                    game.wait_for_window()
                    game.wait_for_still_screen("the wait after the failed file")
                    game.close_window()  # ends the wait after a failed file
                    ended(game, rel, 1, seconds=5)
                    log = game.log()
                    expect(log.endswith(LOADING_ERROR) and READY not in log,
                           f"{rel}: loading did not fail:\n{log}")
                else:
                    to_menu(game)
                    expect(line in game.log(), f"{rel}: {line!r} not logged:\n{game.log()}")
                    game.close_window()
                    ended(game, rel, 0, seconds=5)
            finally:
                game.stop()
                os.remove(path)
                with open(path, "wb") as f:
                    f.write(original)
            print(f"ok   a FIFO for {rel}")

        # The level scan lists regular files only, so the level turns into a FIFO after it.
        game = Game(binary, data, xserver=x)
        try:
            to_menu(game)
            level = os.path.join(data, "maps/bridges.map")
            os.remove(level)
            os.mkfifo(level)
            game.type_keys(["Down", "Down", "Right"])
            game.wait_for_log("loading map maps/bridges.map ... \n ERROR: couldn't open map\n"
                              " maps/bridges.map: not a regular file\npredrawing map... done!\n",
                              timeout=5)
            game.close_window()
            ended(game, "a level", 0, seconds=5)
        finally:
            game.stop()
        print("ok   a FIFO for a level")
    finally:
        x.stop()
        shutil.rmtree(data, ignore_errors=True)


# --- closed standard descriptors -------------------------------------------------------

class ShellGame(Game):
    """The game started by a shell with some of its standard descriptors closed."""

    def __init__(self, binary, datadir, closing, **kwargs):
        self.closing = closing
        super().__init__(binary, datadir, **kwargs)

    def relaunch_if_x_failed(self):
        """With its stdout closed the game's log says nothing, so a start-up that ended
        through the loading-error path (status 1, as a failed X connection on a loaded
        machine does) is taken as that and started again, a few times at most."""
        if ">&-" not in self.closing:
            return super().relaunch_if_x_failed()
        if self.proc.poll() == 1 and self.restarts < 3:
            self.restarts += 1
            self.launch()
            return True
        return False

    def launch(self):
        binary, datadir = self.command
        self.proc = subprocess.Popen(["/bin/sh", "-c", f'exec "$0" {self.closing}', binary[0]],
                                     cwd=datadir, env=self.env,
                                     stdout=open(self.logpath, "wb"),
                                     stderr=open(self.errpath, "wb"))


@case
def closed_standard_descriptors(binary, datadir, shim):
    """Started with stdout closed (and with all three closed) the game still runs: the
    X socket no longer becomes descriptor 1 and the log no longer goes into it. Only the
    menu ends the game with status 0 on a close request, so that shows it got there."""
    x = Xserver()
    try:
        for closing in (">&-", "<&- >&- 2>&-"):
            game = ShellGame(binary, datadir, closing, xserver=x)
            try:
                game.wait_for_window(timeout=10)
                # Without a log the screen tells where the game is: the splash waits
                # still, the key brings the menu, and only the menu ends on a close.
                splash = game.wait_for_still_screen("the splash")
                for _ in range(4):  # a key typed before the focus came is typed again
                    game.type_keys(["space"])
                    try:
                        game.wait_for_screen("the menu", lambda rows: rows != splash, timeout=2)
                        break
                    except GameError:
                        if not game.running():
                            raise
                game.wait_for_still_screen("the menu drawn")
                game.close_window()
                ended(game, closing, 0, seconds=3)
            finally:
                game.stop()
            print(f"ok   started with {closing}")
    finally:
        x.stop()


# --- a log pipe nobody reads -----------------------------------------------------------

class PipedGame(Game):
    """The game with its stdout on a pipe that is read only while reading is on."""

    def launch(self):
        binary, datadir = self.command
        self.pipe, write = os.pipe()
        os.set_blocking(self.pipe, False)
        self.out = b""
        self.reading = True
        self.proc = subprocess.Popen(binary, cwd=datadir, env=self.env, stdout=write,
                                     stderr=open(self.errpath, "wb"))
        os.close(write)

    def drain(self):
        while True:
            try:
                chunk = os.read(self.pipe, 65536)
            except BlockingIOError:
                return
            if not chunk:
                return
            self.out += chunk

    def log(self):
        if self.reading:
            self.drain()
        return self.out.decode("latin-1")


LEVEL_CHANGES = 2000
PIPE_LINES = re.compile(r"loading map maps/[a-z]+\.map \.\.\. done|predrawing map\.\.\. done!|"
                        r"|---------------- shutdown ----------------")
DROPPED = re.compile(r"\((\d+) log lines dropped: standard output was full\)")
BURST = 40  # keys, 80 events


def cpu_ns(pid):
    """The time the game's main thread has run, in nanoseconds."""
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def wait_until_idle(pid, seconds=10):
    """Waits until the game's main thread runs less than a tenth of a 30 ms window: the
    menu sleeps between frames once it has taken in every key typed."""
    end = time.time() + seconds
    while time.time() < end:
        before = cpu_ns(pid)
        time.sleep(0.03)
        if cpu_ns(pid) - before < 3_000_000:
            return
    raise GameError(f"the game stayed busy for {seconds} s")


@case
def a_stalled_log_pipe(binary, datadir, shim):
    """2,000 level changes, each logging two lines, into a pipe nobody reads: the menu
    keeps running once the pipe is full, lines are dropped whole and counted, and the
    count is logged once when the pipe drains."""
    game = PipedGame(binary, datadir)
    try:
        to_menu(game)
        game.reading = False
        game.type_keys(["Down", "Down"])
        # Alternating keys: a press right after the release of the same key would look
        # like X autorepeat to SDL and be dropped. Typed in bursts the game's event queue
        # holds (SDL 1.2's keeps 128 events), each taken in before the next is typed.
        for _ in range(LEVEL_CHANGES // BURST):
            game.type_keys(["Right", "Left"] * (BURST // 2), delay_ms=1)
            wait_until_idle(game.proc.pid)
        stalled = game.wait_for_still_screen("the menu after the level changes",
                                             name="stalled-before.png")
        game.type_keys(["Up"])  # the cursor moves only if the menu still runs
        try:
            game.wait_for_screen("the cursor moved", lambda rows: rows != stalled, timeout=5,
                                 name="stalled-after.png")
        except GameError:
            raise GameError("the menu froze on the full pipe")
        # Drained, the pipe takes the rest: wait for the last queued key's lines.
        game.drain()
        quiet = time.time()
        while time.time() - quiet < 0.5:
            size = len(game.out)
            time.sleep(0.1)
            game.drain()
            if len(game.out) != size:
                quiet = time.time()
        game.proc.send_signal(signal.SIGTERM)
        ended(game, "after the stall", 128 + signal.SIGTERM)
        game.reading = True
        log = game.log()
        os.close(game.pipe)
        lines = log[log.index(READY) + len(READY):].split("\n")
        notes = [int(m.group(1)) for m in map(DROPPED.fullmatch, lines) if m]
        expect(len(notes) == 1, f"{len(notes)} dropped-lines notes, not 1")
        broken = [line for line in lines if not PIPE_LINES.fullmatch(line)
                  and not DROPPED.fullmatch(line)]
        expect(not broken, f"lines split or unknown: {broken[:5]}")
        written = sum(1 for line in lines if line.startswith(("loading map", "predrawing")))
        # Every line of every level change is written or counted. On a loaded machine the
        # X server may lose a typed key now and then; a lost key is a change not made,
        # two lines fewer, while a line lost uncounted leaves an odd shortfall.
        short = 2 * LEVEL_CHANGES - written - notes[0]
        expect(short >= 0 and short % 2 == 0 and short <= LEVEL_CHANGES // 50,
               f"{written} level lines written and {notes[0]} dropped, not {2 * LEVEL_CHANGES}")
        if short:
            print(f"note: {short // 2} of {LEVEL_CHANGES} typed keys never reached the game")
        expect(log.endswith(SHUTDOWN), "no shutdown header after the pipe drained")
        print(f"{written} level lines written, {notes[0]} dropped")
    finally:
        game.stop()


# --- demo files --------------------------------------------------------------------

GOLDEN_DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demos", "frag.bfd")


def start_demo(binary, datadir, x, option, path, extra=()):
    """The game playing a demo: --timedemo runs unseen, --play shows it after the key."""
    game = Game(binary, datadir, xserver=x, args=[option, path, *extra])
    if option == "--play":
        to_menu(game)  # the loading screen's key, then the header the menu also has
    else:
        game.wait_for_log(READY, timeout=10)
    return game


@case
def demo_paths_that_are_no_files(binary, datadir, shim):
    """A FIFO or a folder given to --play or --timedemo is refused at once with the
    reason, where the open once waited for a writer forever."""
    work = tempfile.mkdtemp(prefix="bopfray-demos-")
    fifo = os.path.join(work, "f.bfd")
    os.mkfifo(fifo)
    x = Xserver()
    try:
        for option in ("--timedemo", "--play"):
            for path in (fifo, work):
                what = f"{option} {os.path.basename(path)}"
                game = start_demo(binary, datadir, x, option, path)
                try:
                    ended(game, what, 1, seconds=5)
                    line = f"\ndemo {path} cannot be opened: not a regular file\n{SHUTDOWN}"
                    expect(game.log().endswith(line), f"{what}: log ends:\n{game.log()[-300:]}")
                finally:
                    game.stop()
                print(f"ok   {what}")
    finally:
        x.stop()
        shutil.rmtree(work, ignore_errors=True)


@case
def quit_signals_during_demos(binary, datadir, shim):
    """SIGTERM, SIGINT and SIGHUP in the middle of --timedemo and --play end the game with
    128 plus the signal, not with the status of a demo left unfinished. A frame's checksum
    line tells that the replay runs; a replay that ended before the signal is tried again."""
    x = Xserver()
    try:
        for option in ("--timedemo", "--play"):
            for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                what = f"{sig.name} during {option}"
                for attempt in range(3):
                    game = start_demo(binary, datadir, x, option, GOLDEN_DEMO,
                                      ("--checksum-every", "100"))
                    try:
                        game.wait_for_log("frame 100 checksum ", timeout=10)
                        game.proc.send_signal(sig)
                        ended(game, what, 128 + sig, seconds=5)
                        log = game.log()
                        if "replayed exactly" in log:
                            continue  # the whole demo ran before the signal came
                        expect(re.search(r"demo \S+: left after \d+ of \d+ frames\n", log),
                               f"{what}: the replay was not left:\n{log[-500:]}")
                        expect(log.endswith(SHUTDOWN), f"{what}: no shutdown:\n{log[-300:]}")
                        break
                    finally:
                        game.stop()
                else:
                    raise GameError(f"{what}: the demo always ended before the signal")
                print(f"ok   {what}")
        # The last frame of a --play stays until ESC, or a quit signal.
        work = tempfile.mkdtemp(prefix="bopfray-held-")
        try:
            demo = record_one_match(binary, datadir, x, os.path.join(work, "short.bfd"))
            for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                what = f"{sig.name} on the last frame of --play"
                game = start_demo(binary, datadir, x, "--play", demo)
                try:
                    game.wait_for_log(" frames; ESC to leave\n", timeout=20)
                    game.proc.send_signal(sig)
                    ended(game, what, 128 + sig, seconds=5)
                    expect(game.log().endswith(SHUTDOWN), f"{what}: no shutdown")
                finally:
                    game.stop()
                print(f"ok   {what}")
        finally:
            shutil.rmtree(work, ignore_errors=True)
    finally:
        x.stop()


def record_one_match(binary, datadir, x, path):
    """A run with --record path that plays one short match; the path its demo went to."""
    game = Game(binary, datadir, xserver=x, args=["--record", path, "--checksum-every", "10"])
    try:
        to_menu(game)
        game.type_keys(["Return"])
        game.wait_for_log("\nframe 10 checksum ", timeout=10)  # the match runs
        game.type_keys(["Escape"])
        found = None
        deadline = time.time() + 10
        while found is None and time.time() < deadline:
            found = re.search(r"\ndemo (\S+): recorded (\d+) frames", game.log())
            time.sleep(0.05)
        expect(found, f"no demo was recorded:\n{game.log()[-500:]}")
        game.close_window()
        ended(game, "a recording run", 0, seconds=5)
        return found.group(1)
    finally:
        game.stop()


@case
def recorded_demos_are_never_replaced(binary, datadir, shim):
    """A second run with the same --record path keeps the first run's demo and writes the
    next free name; no temporary file is left, and a path that cannot be written says why
    and leaves no file."""
    work = tempfile.mkdtemp(prefix="bopfray-record-")
    path = os.path.join(work, "m.bfd")
    x = Xserver()
    try:
        expect(record_one_match(binary, datadir, x, path) == path, "the first run's demo")
        first = open(path, "rb").read()
        second = record_one_match(binary, datadir, x, path)
        expect(second == os.path.join(work, "m-2.bfd"), f"the second run wrote {second}")
        expect(open(path, "rb").read() == first, "the first run's demo was changed")
        expect(sorted(os.listdir(work)) == ["m-2.bfd", "m.bfd"], f"left: {os.listdir(work)}")

        gone = os.path.join(work, "gone", "m.bfd")
        game = Game(binary, datadir, xserver=x,
                    args=["--record", gone, "--checksum-every", "10"])
        try:
            to_menu(game)
            game.type_keys(["Return"])
            game.wait_for_log("\nframe 10 checksum ", timeout=10)
            game.type_keys(["Escape"])
            game.wait_for_log(f"\ndemo {gone} could not be written: No such file or directory\n",
                              timeout=10)
            game.close_window()
            ended(game, "an unwritable path", 0, seconds=5)
        finally:
            game.stop()
        expect(sorted(os.listdir(work)) == ["m-2.bfd", "m.bfd"], f"left: {os.listdir(work)}")
    finally:
        x.stop()
        shutil.rmtree(work, ignore_errors=True)


# --- a standard error pipe nobody reads ------------------------------------------------

class StderrPipedGame(Game):
    """The game with its stderr on a pipe filled to the brim beforehand and never read."""

    def launch(self):
        binary, datadir = self.command
        self.pipe, write = os.pipe()
        os.set_blocking(write, False)
        self.filled = 0
        try:
            while True:
                self.filled += os.write(write, b"x" * 4096)
        except BlockingIOError:
            pass
        os.set_blocking(write, True)  # as a shell would hand it over
        self.proc = subprocess.Popen(binary, cwd=datadir, env=self.env,
                                     stdout=open(self.logpath, "wb"), stderr=write)
        os.close(write)

    def stderr(self):
        return ""  # the pipe holds only the filling; nothing may wait on it

    def stop(self):
        super().stop()
        os.close(self.pipe)


@case
def a_full_stderr_pipe(binary, datadir, shim):
    """A settings file with a bad line makes a warning on stderr at start-up; with stderr
    a full pipe nobody reads, start-up goes on to the menu instead of sitting in the
    write, and the warning is dropped whole."""
    env_home = tempfile.mkdtemp(prefix="bopfray-config-")
    os.makedirs(os.path.join(env_home, "bopfray"))
    with open(os.path.join(env_home, "bopfray", "bopfray.conf"), "w") as f:
        f.write("no such setting\nplayers = 3\n")
    game = StderrPipedGame(binary, datadir, extra_env={"XDG_CONFIG_HOME": env_home})
    try:
        to_menu(game)
        game.close_window()
        ended(game, "a full stderr pipe", 0, seconds=5)
        os.set_blocking(game.pipe, False)
        held = b""
        try:
            while True:
                chunk = os.read(game.pipe, 65536)
                if not chunk:
                    break
                held += chunk
        except BlockingIOError:
            pass
        expect(held == b"x" * game.filled, f"the pipe holds {len(held) - game.filled} bytes "
               f"more than its filling: {held[game.filled:][:200]!r}")
    finally:
        game.stop()
        shutil.rmtree(env_home, ignore_errors=True)


# --- a giant image header --------------------------------------------------------------

def giant_bmp():
    """54 bytes: a BMP header claiming 30000 x 30000 pixels at 32 bits, no pixels."""
    return (b"BM" + struct.pack("<IHHI", 54, 0, 0, 54)
            + struct.pack("<IiiHHIIiiII", 40, 30000, 30000, 1, 32, 0, 0, 0, 0, 0, 0))


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise GameError("no VmHWM")


GIANT_LIMIT = "image of 30000x30000 pixels at 32 bits is over the limit of 4096x4096, 64 MiB"
GIANT_FILES = [
    ("gfx/splash.bmp", f"loading sprite gfx/splash.bmp ... \n ERROR: Couldn't load "
                       f"gfx/splash.bmp: {GIANT_LIMIT}\n"),
    ("gfx/fonts/font2.bmp", f"loading font gfx/fonts/font2.bmp ... \n ERROR: couldn't load file "
                            f"gfx/fonts/font2.bmp: {GIANT_LIMIT}\n"),
]
PEAK_RSS_LIMIT_KIB = 512 * 1024  # far above the game's own need, far below 3.98 GB


@case
def a_giant_image_header(binary, datadir, shim):
    """The 54-byte header claiming 30000 x 30000 x 32 is refused before SDL allocates
    its 3.6 GB: the loader's error line gives the reason and the peak RSS stays small."""
    x = Xserver()
    data = copy_data(datadir)
    try:
        for rel, line in GIANT_FILES:
            path = os.path.join(data, rel)
            original = open(path, "rb").read()
            with open(path, "wb") as f:
                f.write(giant_bmp())
            game = Game(binary, data, xserver=x)
            try:
                game.wait_for_log(line, timeout=10)
                game.wait_for_window()
                peak = peak_rss_kib(game.proc.pid)
                print(f"{rel}: peak RSS {peak} KiB")
                expect(peak < PEAK_RSS_LIMIT_KIB, f"{rel}: peak RSS {peak} KiB")
                game.close_window()
                ended(game, rel, 1, seconds=5)
                expect(game.log().endswith(line + LOADING_ERROR), f"{rel}: loading went on")
            finally:
                game.stop()
                with open(path, "wb") as f:
                    f.write(original)
    finally:
        x.stop()
        shutil.rmtree(data, ignore_errors=True)


# --- no video mode left ----------------------------------------------------------------

@case
def both_video_modes_fail(binary, datadir, shim):
    """The fullscreen item when neither the full-screen mode nor the window can be
    opened again (a preloaded SDL_SetVideoMode that fails after the first call): the
    game logs it and ends with status 1 instead of drawing on a null screen."""
    env = {"LD_PRELOAD": shim}
    # The sanitizer runtime must come first unless told that a preloaded helper is fine.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                 "verify_asan_link_order=0"]))
    game = Game(binary, datadir, extra_env=env)
    try:
        to_menu(game)
        game.key("Down", "Down", "Down", "Down", "Return", "Down", "Return")
        ended(game, "both modes failed", 1, seconds=5)
        log = game.log()
        expect(log.endswith("Couldn't set video mode 640x480: no video mode is left on this "
                            "display\n" + SHUTDOWN), f"log ends:\n{log[-500:]}")
    finally:
        game.stop()


# --- a missing sprite ------------------------------------------------------------------

@case
def a_missing_sprite_says_why(binary, datadir, shim):
    """A sprite that is missing, or a folder in its place, is logged with the open's
    own reason, not SDL's complaint about the null stream a failed open leaves."""
    rel = "gfx/m3/p_jumping_l.bmp"
    x = Xserver()
    data = copy_data(datadir)
    path = os.path.join(data, rel)
    try:
        for how, reason in (("missing", f"Couldn't open {rel}"),
                            ("a folder", f"Couldn't open {rel}: not a regular file")):
            if how == "missing":
                os.remove(path)
            else:
                os.mkdir(path)
            line = f"loading sprite {rel} ... \n ERROR: Couldn't load {rel}: {reason}\n"
            game = Game(binary, data, xserver=x)
            try:
                game.wait_for_log(line, timeout=10)
                game.wait_for_window()
                game.close_window()
                ended(game, how, 1, seconds=5)
            finally:
                game.stop()
            print(f"ok   {rel} {how}")
    finally:
        x.stop()
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(runcase(CASES))
