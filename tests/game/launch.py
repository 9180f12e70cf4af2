"""Starting the game as a player does: the command line, the data folder search, the
window options, the installed tree and the Debian package.

    launch.py CASE BINARY DATADIR BUILDDIR

A case that cannot run on this machine exits with SKIP (77) and says why."""

import glob
import gzip
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, Skip, Xserver, expect, runcase  # noqa: E402
from Xlib import Xatom, display  # noqa: E402

READY = "\n---------------- ready, steady, go! ----------------\n"
SHUTDOWN = "\n---------------- shutdown ----------------\n"
LOADING_ERROR = "\n---------------- ERROR DURING LOADING - SHUTDOWN ----------------\n\n"
APP_ID = "io.github.bopfray.Bopfray"
LICENSE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "LICENSE")
FONT2_LINE = 26               # menu rows are this far apart
FULLSCREEN_ROW = (255, 200 + 2 * FONT2_LINE, 640, 200 + 3 * FONT2_LINE)  # on the options page

CASES = {}


def case(fn):
    CASES[fn.__name__] = fn
    return fn


def run(command, **kw):
    return subprocess.run(command, capture_output=True, text=True, **kw)


def to_menu(game):
    """Through the loading screen's key wait into the menu."""
    game.wait_for_window(timeout=30)
    deadline = time.time() + 30
    while time.time() < deadline and game.running() and READY not in game.log():
        game.type_keys(["space"])
        step = time.time() + 2
        while time.time() < step and game.running() and READY not in game.log():
            time.sleep(0.05)
    expect(READY in game.log(), f"the menu did not come; log:\n{game.log()}")
    game.wait_for_still_screen("the menu's first frame")


def close_cleanly(game, what):
    """Closes the window and checks the end: status 0, every load done, nothing on
    standard error."""
    game.close_window()
    status = game.wait_exit()
    log, err = game.log(), game.stderr()
    expect(status == 0, f"{what}: exit status {status}")
    expect("ERROR" not in log, f"{what}: an error in the log:\n{log}")
    expect("loading map maps/arena.map ... done\n" in log,
           f"{what}: the first level of the ring was not loaded:\n{log}")
    expect(log.endswith(SHUTDOWN), f"{what}: the log does not end with shutdown:\n{log}")
    expect(err == "", f"{what}: standard error is not empty:\n{err}")


def play_to_menu(binary, cwd, what, **kw):
    game = Game(binary, cwd, **kw)
    try:
        to_menu(game)
        close_cleanly(game, what)
    finally:
        game.stop()


def rgb_rows(path, w, h):
    out = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return [[tuple(out[(y * w + x) * 3:(y * w + x) * 3 + 3]) for x in range(w)]
            for y in range(h)]


# --- the command line without a window -------------------------------------------

@case
def command_line(binary, datadir, build):
    """Every form that ends before the game starts: what it prints, where, and the
    status. An empty standard output shows that no window was opened: the banner
    comes before the video mode."""
    usage = run([binary, "--help"]).stdout
    expect(usage.startswith("usage: bopfray [options]\n") and "--scale N" in usage,
           f"--help shows no usage:\n{usage}")
    missing = os.path.join(tempfile.gettempdir(), "bopfray-no-such-folder")
    afile = os.path.join(datadir, "maps", "tileset.tls")
    rows = [
        # what, arguments, extra environment, status, stdout, stderr (None: anything)
        ("help", ["--help"], {}, 0, usage, ""),
        ("short help", ["-h"], {}, 0, usage, ""),
        ("version", ["--version"], {}, 0, "bopfray 1.10\n", ""),
        ("short version", ["-v"], {}, 0, "bopfray 1.10\n", ""),
        ("unknown option", ["--nosuch"], {}, 2, "", "bopfray: unknown option '--nosuch'\n" + usage),
        ("scale too big", ["--scale", "5"], {}, 2, "",
         "bopfray: --scale takes a whole number from 1 to 4, not '5'\n" + usage),
        ("scale not a number", ["--scale=two"], {}, 2, "", None),
        ("scale without a value", ["--scale"], {}, 2, "", None),
        ("stray argument", ["maps"], {}, 2, "", None),
        ("missing --datadir folder", ["--datadir", missing], {}, 2, "",
         f"bopfray: --datadir '{missing}': No such file or directory\n"),
        ("--datadir names a file", ["--datadir", afile], {}, 2, "",
         f"bopfray: --datadir '{afile}' is not a folder\n"),
        ("missing BOPFRAY_DATA folder", [], {"BOPFRAY_DATA": missing}, 2, "",
         f"bopfray: BOPFRAY_DATA '{missing}': No such file or directory\n"),
        ("IPv6 join address", ["--join", "[::1]:24680"], {}, 2, "",
         "bopfray: --join '[::1]:24680': IPv6 addresses are refused, as the game's network "
         "speaks IPv4 only; give an IPv4 address or a host name\n" + usage),
        ("bare IPv6 join address", ["--join", "::1"], {}, 2, "",
         "bopfray: --join '::1': IPv6 addresses are refused, as the game's network "
         "speaks IPv4 only; give an IPv4 address or a host name\n" + usage),
    ]
    # A display that does not exist: a game that got as far as opening a window would
    # log its banner and the video failure.
    env = dict(os.environ, DISPLAY=":999", SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    env.pop("BOPFRAY_DATA", None)
    failures = []
    for what, args, extra, status, out, err in rows:
        got = run([binary, *args], cwd="/", env=dict(env, **extra), timeout=20)
        line = f"{what}: {' '.join(args) or '(none)'} -> {got.returncode}"
        if (got.returncode != status or got.stdout != out
                or (err is not None and got.stderr != err)):
            failures.append(f"{line}, expected {status}\n  stdout {got.stdout!r}\n"
                            f"  stderr {got.stderr!r}")
        print(line)
    # --help and --version on a full disk: the write error is told and the status says it.
    for option, what in (("--help", "help"), ("--version", "version")):
        with open("/dev/full", "w") as full:
            got = subprocess.run([binary, option], cwd="/", env=env, stdout=full,
                                 stderr=subprocess.PIPE, text=True, timeout=20)
        err = f"bopfray: cannot write the {what}: No space left on device\n"
        line = f"{option} > /dev/full -> {got.returncode}"
        if got.returncode != 1 or got.stderr != err:
            failures.append(f"{line}, expected 1\n  stderr {got.stderr!r}")
        print(line)
    expect(not failures, "\n".join(failures))


# --- the window options and the data search ----------------------------------------

@case
def scale_two_opens_a_sharp_double_window_with_its_icon(binary, datadir, build):
    x = Xserver("1280x1024")
    game = Game(binary, datadir, xserver=x, args=["--scale", "2"])
    try:
        to_menu(game)
        geometry = dict(line.split("=") for line in run(
            ["xdotool", "getwindowgeometry", "--shell", str(game.window)],
            env=game.env).stdout.split())
        w, h = int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        left, top = int(geometry["X"]), int(geometry["Y"])
        expect((w, h) == (1280, 960), f"the window is {w}x{h}, not 1280x960")
        shot = game.screenshot("scale2-menu.png")
        rows = rgb_rows(shot, 1280, 1024)
        frame = [row[left:left + w] for row in rows[top:top + h]]
        colours = {c for row in frame for c in row}
        expect(len(colours) > 8, "the scaled window shows no menu")
        # Sharp pixels: each game pixel is a uniform 2x2 block. Blurred scaling mixes
        # the colours at every edge.
        blurred = sum(1 for y in range(0, h, 2) for x in range(0, w, 2)
                      if not (frame[y][x] == frame[y][x + 1] == frame[y + 1][x]
                              == frame[y + 1][x + 1]))
        expect(blurred == 0, f"{blurred} game pixels are not uniform 2x2 blocks")

        # The window icon: the slot-1 critter, magenta turned transparent.
        d = display.Display(x.name)
        icon = d.create_resource_object("window", game.window).get_full_property(
            d.intern_atom("_NET_WM_ICON"), Xatom.CARDINAL)
        d.close()
        expect(icon is not None, "the window has no icon")
        values = list(icon.value)
        iw, ih = values[0], values[1]
        argb = values[2:2 + iw * ih]
        expect((iw, ih) == (32, 32), f"the icon is {iw}x{ih}")
        transparent = sum(1 for p in argb if (p >> 24) == 0)
        expect(0 < transparent < iw * ih, f"{transparent} of the icon's pixels are transparent")
        expect((argb[0] >> 24) == 0, "the icon's corner is not transparent")
        expect((argb[16 * iw + 16] >> 24) == 255, "the icon's middle is not opaque")
        close_cleanly(game, "--scale 2")
    finally:
        game.stop()
        x.stop()


def window_size(game):
    geometry = dict(line.split("=") for line in run(
        ["xdotool", "getwindowgeometry", "--shell", str(game.window)],
        env=game.env).stdout.split())
    return int(geometry["WIDTH"]), int(geometry["HEIGHT"])


@case
def scale_beyond_the_desktop_is_lowered_to_fit(binary, datadir, build):
    """--scale 3 and 4 on a 1280x1024 desktop would open windows of 1920x1440 and
    2560x1920, off the screen: the largest factor that fits (2) is used, with one log
    line before the window opens. The usual size keeps the log as it was."""
    x = Xserver("1280x1024")
    try:
        for scale in (3, 4):
            game = Game(binary, datadir, xserver=x, args=["--scale", str(scale)])
            try:
                to_menu(game)
                size = window_size(game)
                expect(size == (1280, 960), f"--scale {scale}: the window is {size}")
                line = f"video: --scale {scale} does not fit the 1280x1024 desktop, using 2\n"
                log = game.log()
                expect(log.count("video: ") == 1 and line + " running @ 640x480" in log,
                       f"--scale {scale}: no single line before the window:\n{log[:600]}")
                close_cleanly(game, f"--scale {scale}")
            finally:
                game.stop()
            print(f"ok   --scale {scale} opens 1280x960")
        game = Game(binary, datadir, xserver=x, args=["--scale", "2"])
        try:
            to_menu(game)
            expect(window_size(game) == (1280, 960), f"--scale 2: {window_size(game)}")
            expect("video: " not in game.log(), f"--scale 2 was lowered:\n{game.log()[:600]}")
            close_cleanly(game, "--scale 2")
        finally:
            game.stop()
    finally:
        x.stop()


@case
def fullscreen_option_is_the_options_line_switched_on(binary, datadir, build):
    """-f starts with the options page's fullscreen line on; Return on it switches it
    back to what a plain start shows."""
    shots = {}
    for name, args in (("plain", []), ("fullscreen", ["-f"])):
        game = Game(binary, datadir, args=args)
        try:
            to_menu(game)
            game.key("Down", "Down", "Down", "Down", "Return")  # to the options page
            shots[name] = game.pixels(game.screenshot(f"options-{name}.png"))
            if name == "fullscreen":
                game.key("Down", "Return", "Up")  # switch the fullscreen line, cursor back
                shots["switched"] = game.pixels(game.screenshot("options-switched.png"))
            close_cleanly(game, " ".join(args) or "no arguments")
        finally:
            game.stop()

    def row(name):
        x0, y0, x1, y1 = FULLSCREEN_ROW
        return [r[x0:x1] for r in shots[name][y0:y1]]
    expect(row("plain") != row("fullscreen"), "-f does not show the fullscreen line on")
    expect(row("plain") == row("switched"), "switching the line off does not match a plain start")


@case
def data_folder_named_by_option_or_environment(binary, datadir, build):
    """Started from / (no data there), the game plays with the folder it was given."""
    play_to_menu(binary, "/", "--datadir", args=["--datadir", datadir])
    play_to_menu(binary, "/", "BOPFRAY_DATA", extra_env={"BOPFRAY_DATA": datadir})


@case
def no_data_found_says_so_and_runs_as_designed(binary, datadir, build):
    """Neither the working directory nor the installed place holds data: the design's
    loading-failure path, plus one line on standard error naming where it looked."""
    workdir = tempfile.mkdtemp(prefix="bopfray-nodata-")
    installed = os.path.normpath(os.path.join(os.path.dirname(binary), "..", "share", "games",
                                              "bopfray"))
    expect(not os.path.exists(installed), f"{installed} exists: this case needs it absent")
    game = Game(binary, workdir)
    try:
        game.wait_for_log("font2.bmp")
        game.wait_for_window()
        game.wait_for_caption("error loading the fonts")
        game.key("space")
        game.wait_exit()
        expect(game.log().endswith(LOADING_ERROR), f"no loading-error banner:\n{game.log()}")
        expect("ERROR: couldn't load file gfx/fonts/font0.bmp" in game.log(),
               "the log does not name the first missing file")
        line = (f"bopfray: no game data found (looked in: {workdir}, {installed}); "
                "use --datadir\n")
        expect(game.stderr() == line, f"standard error is {game.stderr()!r}, not {line!r}")
    finally:
        game.stop()
        shutil.rmtree(workdir, ignore_errors=True)


# --- the installed tree ----------------------------------------------------------

def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    expect(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def check_tree(root, datadir, prefix, binary):
    """Every file an installed game needs, under root (a staging folder or /)."""
    def at(rel):
        return os.path.join(root, prefix.lstrip("/"), rel)
    want = [binary, "share/applications/" + APP_ID + ".desktop",
            "share/metainfo/" + APP_ID + ".metainfo.xml", "share/man/man6/bopfray.6.gz",
            "share/doc/bopfray/copyright", "share/doc/bopfray/changelog.gz"]
    for size in (16, 24, 32, 48, 64, 128, 256):
        icon = f"share/icons/hicolor/{size}x{size}/apps/bopfray.png"
        want.append(icon)
        if os.path.exists(at(icon)):
            expect(png_size(at(icon)) == (size, size), f"{icon} is not {size}x{size}")
    for base, _, files in os.walk(datadir):
        for f in files:
            want.append(os.path.join("share/games/bopfray", os.path.relpath(
                os.path.join(base, f), datadir)))
    missing = [w for w in want if not os.path.isfile(at(w))]
    expect(not missing, f"not installed: {missing}")
    expect(os.access(at(binary), os.X_OK), "the binary is not executable")

    desktop = run(["desktop-file-validate", at(want[1])])
    expect(desktop.returncode == 0 and desktop.stdout + desktop.stderr == "",
           f"desktop-file-validate: {desktop.returncode}\n{desktop.stdout}{desktop.stderr}")
    meta = run(["appstreamcli", "validate", "--no-net", at(want[2])])
    problems = [line for line in meta.stdout.splitlines() if line[:2] in ("E:", "W:")]
    expect(meta.returncode == 0 and not problems,
           f"appstreamcli: {meta.returncode}\n{meta.stdout}{meta.stderr}")
    page = run(["man", "-l", at(want[3])], env=dict(os.environ, MANPAGER="cat", MANWIDTH="80"))
    expect(page.returncode == 0 and page.stderr == "", f"man -l: {page.returncode} {page.stderr}")
    for heading in ("OPTIONS", "--scale", "--datadir", "CONTROLS", "FILES", "maps/*.map"):
        expect(heading in page.stdout, f"the manual page lacks {heading!r}")

    # The changelog parses as Debian's and its newest entry is this version.
    with tempfile.NamedTemporaryFile("wb", suffix=".changelog") as plain:
        with gzip.open(at(want[5])) as packed:
            plain.write(packed.read())
        plain.flush()
        version = run(["dpkg-parsechangelog", "-l", plain.name, "-S", "Version"])
    expect(version.returncode == 0 and version.stdout.strip() == "1.10",
           f"dpkg-parsechangelog: {version.returncode} {version.stdout!r} {version.stderr}")
    # The copyright file is machine-readable and carries LICENSE's terms word for word.
    with open(at(want[4])) as f:
        paragraphs = f.read().split("\n\n")
    expect(paragraphs[0].startswith(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"),
        f"the copyright file is not machine-readable:\n{paragraphs[0]}")
    terms = [p for p in paragraphs if p.startswith("License: Expat\n")]
    expect(len(terms) == 1, f"{len(terms)} stand-alone Expat licence paragraphs")
    lines = ["" if line == " ." else line[1:] for line in terms[0].rstrip("\n").split("\n")[1:]]
    with open(LICENSE) as f:
        licence = f.read()
    expect("\n".join(lines) == licence[licence.index("Permission"):].rstrip("\n"),
           "the copyright file's terms differ from LICENSE")
    return len(want)


@case
def installed_tree_plays_from_root_and_home(binary, datadir, build):
    """cmake --install into a staging prefix gives the whole tree; the staged game finds
    its data beside itself when started from / and from the home folder."""
    stage = tempfile.mkdtemp(prefix="bopfray-stage-")
    try:
        out = run([os.environ.get("CMAKE", "cmake"), "--install", build, "--prefix", stage])
        expect(out.returncode == 0, f"cmake --install failed:\n{out.stdout}{out.stderr}")
        count = check_tree(stage, datadir, "/", "games/bopfray")
        print(f"{count} files installed and checked; desktop, AppStream and manual page clean")
        game = os.path.join(stage, "games", "bopfray")
        play_to_menu(game, "/", "started from /")
        home = os.path.expanduser("~")
        expect(not os.path.isdir(os.path.join(home, "gfx")), f"{home} holds game data")
        play_to_menu(game, home, "started from " + home)
    finally:
        shutil.rmtree(stage, ignore_errors=True)


# --- the Debian package ----------------------------------------------------------

@case
def debian_package_installs_plays_and_removes(binary, datadir, build):
    out_dir = tempfile.mkdtemp(prefix="bopfray-deb-")
    try:
        made = run([os.environ.get("CPACK", "cpack"), "-G", "DEB", "--config",
                    os.path.join(build, "CPackConfig.cmake"), "-B", out_dir])
        expect(made.returncode == 0, f"cpack failed:\n{made.stdout}{made.stderr}")
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        debs = glob.glob(os.path.join(out_dir, "*.deb"))
        expect([os.path.basename(d) for d in debs] == [f"bopfray_1.10_{arch}.deb"],
               f"packages made: {debs}")
        deb = debs[0]
        fields = dict(line.split(": ", 1) for line in run(
            ["dpkg-deb", "-f", deb, "Package", "Version", "Section", "Architecture",
             "Depends"]).stdout.splitlines())
        print(fields)
        expect(fields.get("Section") == "games" and fields.get("Version") == "1.10",
               f"package fields: {fields}")
        depends = fields.get("Depends", "")
        for lib in ("libc6", "libmpg123", "libsdl1.2", "libsdl-mixer1.2 (>= 1.2.12)"):
            expect(lib in depends, f"Depends lacks {lib}: {depends}")
        contents = run(["dpkg-deb", "-c", deb]).stdout
        for path in ("./usr/games/bopfray", "./usr/share/games/bopfray/maps/arena.map",
                     f"./usr/share/applications/{APP_ID}.desktop",
                     "./usr/share/icons/hicolor/256x256/apps/bopfray.png",
                     "./usr/share/man/man6/bopfray.6.gz", "./usr/share/doc/bopfray/changelog.gz"):
            expect(path in contents, f"the package lacks {path}")

        if os.geteuid() != 0 or not shutil.which("apt-get"):
            raise Skip("installing the package needs root and apt-get; the package was "
                       "built and inspected only")
        apt = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=300"]
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        installed = run(apt + ["install", "./" + os.path.basename(deb)], env=env, cwd=out_dir)
        try:
            expect(installed.returncode == 0,
                   f"apt-get install failed:\n{installed.stdout}{installed.stderr}")
            check_tree("/", datadir, "/usr", "games/bopfray")
            play_to_menu("/usr/games/bopfray", "/", "the packaged game from /")
        finally:
            removed = run(apt + ["purge", "bopfray"], env=env)
        expect(removed.returncode == 0, f"apt-get purge failed:\n{removed.stdout}{removed.stderr}")
        expect(not os.path.exists("/usr/games/bopfray")
               and not os.path.exists("/usr/share/games/bopfray"), "the package left files")
        print("built, installed, played into the menu and removed")
    finally:
        shutil.rmtree(out_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(runcase(CASES))
