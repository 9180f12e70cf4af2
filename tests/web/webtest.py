"""The browser build in headless chromium: webtest.py BUILDDIR DATADIR DEMODIR CASE.

  demos  every golden demo replays in the page with --timedemo to its expected
         checksum and ends the page's game with status 0;
  keys   the page played at the keys: the browser decodes every sound, a key passes
         the loading wait and lets the sound start, Return in the menu starts a match
         (its start sounds), a held arrow runs slot 1 that way and it stops when let go,
         a jump sounds, ESC twice ends the game with status 0;
  mouse  with four players the mouse's left button runs slot 4 left, its right button
         right;
  pad    a pad of the browser's Gamepad API (a stand-in the page is given before the
         game starts, in the browser's standard layout): button 0 starts the match from
         the menu, the stick runs slot 1 right and the pad's cross left;
  picture  the page draws what the native game draws: the loading screen at its key
         wait and the menu, pixel for pixel at the screen's 16 bits (the native game in
         a private Xvfb, WEB_NATIVE names its binary);
  remember  --remember keeps the settings in the browser's storage: a page changes the
         players line and ends, and the next page (of the same browser) reads them back.

Screenshots go to WEB_SHOTS (default BUILDDIR/web-shots). Every wait is bounded and
waits on the page's title, its console or its picture."""

import os
import re
import sys
import time

import devtools

TIMEDEMO = re.compile(r"^timedemo (\S+): (\d+) frames, ([\d.]+) seconds, ([\d.]+) fps, "
                      r"checksum ([0-9a-f]{16})$")


def expect(condition, message):
    if not condition:
        raise AssertionError(message)


def expected(demodir):
    """The golden demos' checksums, read as the native demo check reads them."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demos"))
    import check
    return check.expected(demodir)


def exit_status(page, timeout):
    title = page.wait_for_title("exit ", timeout)
    return title[len("exit "):]


def demos(server, browser, builddir, datadir, demodir, shots):
    failed = []
    for name, checksum in sorted(expected(demodir).items()):
        page = browser.new_page()
        try:
            page.navigate(server.url(f"bopfray.html?--timedemo&demos/{name}"))
            status = exit_status(page, 120)
            results = [m for m in map(TIMEDEMO.match, page.console) if m]
            if not results:
                print(f"{name}: FAILED, no timedemo result (exit {status}): "
                      f"{page.console[-1] if page.console else ''}")
                failed.append(name)
                continue
            _, frames, seconds, fps, got = results[-1].groups()
            if got != checksum or status != "0":
                replay = [line for line in page.console if line.startswith("demo ")]
                print(f"{name}: FAILED, checksum {got}, expected {checksum}, exit {status}; "
                      f"{replay[-1] if replay else ''}")
                failed.append(name)
            else:
                print(f"{name}: ok, {frames} frames, {float(seconds):.2f} s, {fps} fps, {got}")
        finally:
            page.close()
    expect(not failed, f"demos that did not replay in the browser: {', '.join(failed)}")


def bmp_colours(path):
    """The pixels of one of our 24-bit BMPs as (r, g, b) tuples."""
    with open(path, "rb") as f:
        data = f.read()
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = abs(int.from_bytes(data[22:26], "little", signed=True))
    rowbytes = (width * 3 + 3) & ~3
    for y in range(height):
        row = data[offset + y * rowbytes:offset + y * rowbytes + width * 3]
        for x in range(width):
            b, g, r = row[3 * x:3 * x + 3]
            yield r, g, b


def most_common(colours):
    """The most common colour but the colour key's."""
    counts = {}
    for c in colours:
        if c != (255, 0, 255):
            counts[c] = counts.get(c, 0) + 1
    return max(counts, key=counts.get)


def slot_colour(datadir, slot):
    """The most common visible colour of a slot's standing image."""
    return most_common(bmp_colours(os.path.join(datadir, f"gfx/m{slot}/p_standing_r.bmp")))


# The centre (median) of the canvas's pixels within 10 of a colour in each channel (the
# 16-bit screen rounds) from row top down to row bottom; null when fewer than least match.
FIND_COLOUR = """((r, g, b, top, bottom, least) => {
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const xs = [], ys = [];
    for (let y = top; y < Math.min(bottom, c.height); y++)
        for (let x = 0; x < c.width; x++) {
            const i = 4 * (y * c.width + x);
            if (Math.abs(d[i] - r) <= 10 && Math.abs(d[i + 1] - g) <= 10 &&
                Math.abs(d[i + 2] - b) <= 10) { xs.push(x); ys.push(y); }
        }
    if (xs.length < least) return null;
    xs.sort((p, q) => p - q);
    ys.sort((p, q) => p - q);
    return [xs[xs.length >> 1], ys[ys.length >> 1]];
})"""


def find_colour(page, colour, top, bottom, least):
    r, g, b = colour
    return page.evaluate(f"{FIND_COLOUR}({r}, {g}, {b}, {top}, {bottom}, {least})")


def menu_shown(page, logo):
    """The menu's logo is on the canvas (its colour, many times, where it stands)."""
    return find_colour(page, logo, 0, 140, 500) is not None


def slot_at(page, colour, what, test, timeout=10):
    """The slot's centre once test(centre) holds, looked at picture by picture."""
    found = [None]

    def holds():
        found[0] = find_colour(page, colour, 40, 480, 20)
        return found[0] is not None and test(tuple(found[0]))
    page.wait_until(what, holds, timeout)
    return tuple(found[0])


def slot_at_rest(page, colour, what):
    """The slot's centre once it is the same in two looks in a row: it stands."""
    last = [None]

    def still(point):
        same = point == last[0]
        last[0] = point
        return same
    return slot_at(page, colour, what, still)


def run_until_step(page, colour, key, direction, start, hold=None, slot=1):
    """Holds key (or what hold(True) presses and hold(False) lets go) until the slot
    shows a step that way between two looks (the screen wraps at 640 pixels); the step,
    or a failure."""
    if hold is None:
        def hold(down):
            page.key(key, "keyDown" if down else "keyUp")
    seen = [start[0], None]

    def steps(point):
        before, seen[0] = seen[0], point[0]
        if 0 < (direction * (point[0] - before)) % 640 < 320:
            seen[1] = (before, point[0])
        return seen[1] is not None
    hold(True)
    try:
        slot_at(page, colour, f"slot {slot} running {key}", steps, timeout=10)
    finally:
        hold(False)
    return seen[1]


def frames_shown(page):
    return page.evaluate("Module.bopfrayFrames")


def wait_frames(page, count, what):
    """Waits until the page has shown count more frames."""
    start = frames_shown(page)
    page.wait_until(what, lambda: frames_shown(page) >= start + count, 10)


def hidden_tab_pauses(page, red):
    """A hidden tab pauses the match: slot 1 stays put with Right held while frames go
    on showing; P goes on with the match, and Right runs it again."""
    x0, y0 = slot_at_rest(page, red, "slot 1 at rest before the tab is hidden")
    page.evaluate("Object.defineProperty(document, 'hidden', {value: true, configurable: true});"
                  "document.dispatchEvent(new Event('visibilitychange'))")
    wait_frames(page, 5, "frames after the tab was hidden")
    page.key("Right", "keyDown")
    try:
        wait_frames(page, 40, "frames with Right held in the hidden tab")
        still = find_colour(page, red, 40, 480, 20)
    finally:
        page.key("Right", "keyUp")
    expect(tuple(still) == (x0, y0), f"slot 1 moved in a hidden tab ({x0} -> {still[0]})")
    page.evaluate("Object.defineProperty(document, 'hidden', {value: false, configurable: true});"
                  "document.dispatchEvent(new Event('visibilitychange'))")
    page.press("p")
    step = run_until_step(page, red, "Right", 1, (x0, y0))
    print(f"hidden tab: slot 1 stayed at x {x0} with Right held for 40 frames; "
          f"after P it ran right ({step[0]} -> {step[1]})")


def keys(server, browser, builddir, datadir, demodir, shots):
    red = slot_colour(datadir, 1)
    logo = most_common(bmp_colours(os.path.join(datadir, "gfx/menu_bfy.bmp")))
    page = browser.new_page()
    try:
        page.navigate(server.url("bopfray.html"))
        page.wait_for_console("predrawing map... done!", 60)  # the key wait follows
        expect(page.title().startswith("Bopfray"), f"the page's title is '{page.title()}'")
        sounds = len(os.listdir(os.path.join(datadir, "sfx")))
        decoded = page.evaluate("Module.bopfraySounds.filter(Boolean).length")
        expect(decoded == sounds, f"the browser decoded {decoded} of the {sounds} sounds")
        before = page.evaluate("Module.bopfrayAudio.state")
        mark = len(page.console)
        page.press("space")
        page.wait_for_console("ready, steady, go!", 30, start=mark)
        page.wait_until("the sound running after the first key",
                        lambda: page.evaluate("Module.bopfrayAudio.state") == "running", 5)
        print(f"sound: {decoded} sounds decoded by the browser, {before} before the first key, "
              "running after it")
        page.wait_until("the menu's picture", lambda: menu_shown(page, logo), 10)
        page.screenshot(os.path.join(shots, "menu.png"))
        page.press("Return")
        page.wait_until("the match's picture", lambda: not menu_shown(page, logo), 10)
        played = page.evaluate("Module.bopfraySoundsPlayed || 0")
        expect(played >= 1, "the match started without a sound")
        x0, y0 = slot_at_rest(page, red, "slot 1 landed")
        right = run_until_step(page, red, "Right", 1, (x0, y0))
        page.screenshot(os.path.join(shots, "match.png"))
        x1, _ = slot_at_rest(page, red, "slot 1 stopped after Right was let go")
        left = run_until_step(page, red, "Left", -1, (x1, y0))
        slot_at_rest(page, red, "slot 1 stopped after Left was let go")
        played = page.evaluate("Module.bopfraySoundsPlayed")
        page.key("Up", "keyDown")
        try:
            page.wait_until("a jump's sound", lambda: page.evaluate(
                "Module.bopfraySoundsPlayed") > played, 5)
        finally:
            page.key("Up", "keyUp")
        print(f"slot 1 at rest at x {x0}, ran right ({right[0]} -> {right[1]}), "
              f"rested at {x1}, ran left ({left[0]} -> {left[1]})")
        hidden_tab_pauses(page, red)
        page.press("Escape")  # the match ends, then the menu's ESC ends the game
        page.wait_until("the menu's picture again", lambda: menu_shown(page, logo), 10)
        page.press("Escape")
        status = exit_status(page, 20)
        expect(status == "0", f"the game ended with status {status}")
        print(f"keys: ok, the page's game ended with 'exit {status}'")
    finally:
        page.close()



def to_menu(page):
    """Waits for the loading screen's key wait, presses a key there and waits for the menu."""
    page.wait_for_console("predrawing map... done!", 60)
    mark = len(page.console)
    page.press("space")
    page.wait_for_console("ready, steady, go!", 30, start=mark)

def mouse(server, browser, builddir, datadir, demodir, shots):
    green = slot_colour(datadir, 4)
    page = browser.new_page()
    try:
        page.navigate(server.url("bopfray.html"))
        to_menu(page)
        for key in ("Down", "Right", "Right", "Up", "Return"):  # 4 players, start
            page.press(key)
        page.send("Input.dispatchMouseEvent", type="mouseMoved", x=320, y=240)

        def button(name):
            def hold(down):
                page.send("Input.dispatchMouseEvent", type="mousePressed" if down else
                          "mouseReleased", x=320, y=240, button=name, clickCount=1)
            return hold
        x0, y0 = slot_at_rest(page, green, "slot 4 landed")
        left = run_until_step(page, green, "left button", -1, (x0, y0), button("left"), 4)
        x1, _ = slot_at_rest(page, green, "slot 4 stopped after the left button")
        right = run_until_step(page, green, "right button", 1, (x1, y0), button("right"), 4)
        print(f"mouse: ok, slot 4 ran left ({left[0]} -> {left[1]}) and right "
              f"({right[0]} -> {right[1]})")
    finally:
        page.close()


# A pad in the browser's standard layout that the test moves: 4 axes, 17 buttons.
FAKE_PAD = """
window.testPad = {id: 'test pad', index: 0, connected: true, mapping: 'standard',
                  axes: [0, 0, 0, 0], timestamp: 0,
                  buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
navigator.getGamepads = () => [window.testPad, null, null, null];
"""


def pad(server, browser, builddir, datadir, demodir, shots):
    red = slot_colour(datadir, 1)
    logo = most_common(bmp_colours(os.path.join(datadir, "gfx/menu_bfy.bmp")))
    page = browser.new_page()

    def button(index, down):
        page.evaluate(f"window.testPad.buttons[{index}] = "
                      f"{{pressed: {'true' if down else 'false'}, value: {1 if down else 0}}}")

    def axis(value):
        def hold(down):
            page.evaluate(f"window.testPad.axes[0] = {value if down else 0}")
        return hold
    try:
        page.send("Page.addScriptToEvaluateOnNewDocument", source=FAKE_PAD)
        page.navigate(server.url("bopfray.html"))
        to_menu(page)
        page.wait_until("the menu's picture", lambda: menu_shown(page, logo), 10)
        button(0, True)
        wait_frames(page, 2, "frames with button 0 held")
        button(0, False)
        page.wait_until("the match started by button 0", lambda: not menu_shown(page, logo), 10)
        x0, y0 = slot_at_rest(page, red, "slot 1 landed")
        right = run_until_step(page, red, "the stick right", 1, (x0, y0), axis(1), 1)
        x1, _ = slot_at_rest(page, red, "slot 1 stopped after the stick was let go")
        left = run_until_step(page, red, "the cross left", -1, (x1, y0),
                              lambda down: button(14, down), 1)
        print(f"pad: ok, button 0 started the match, the stick ran slot 1 right "
              f"({right[0]} -> {right[1]}), the cross left ({left[0]} -> {left[1]})")
    finally:
        page.close()


def as_16_bits(rgb):
    """A shown colour back at the 5, 6 and 5 bits the screen holds (both the window and
    the page widen each channel's value keeping its top bits)."""
    return rgb[0] >> 3, rgb[1] >> 2, rgb[2] >> 3


def still_canvas(page, what):
    last = [None]

    def still():
        now = page.canvas_pixels()
        same = now == last[0]
        last[0] = now
        return same
    page.wait_until(what, still, 10)
    w, h, data = last[0]
    return [[tuple(data[4 * (y * w + x):4 * (y * w + x) + 3]) for x in range(w)]
            for y in range(h)]


def differences(native, page_rows):
    return [(x, y) for y, (a, b) in enumerate(zip(native, page_rows)) for x, (p, q) in
            enumerate(zip(a, b)) if as_16_bits(p) != as_16_bits(q)]


def picture(server, browser, builddir, datadir, demodir, shots):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "game"))
    from harness import Game  # the whole-game tests' driver: Xvfb, xdotool, screenshots
    game = Game(os.environ["WEB_NATIVE"], datadir)
    try:
        game.wait_for_log("predrawing map... done!\n")
        native_loading = game.wait_for_still_screen("the native loading screen")
        game.key("space")
        game.wait_for_log("ready, steady, go!")
        native_menu = game.wait_for_still_screen("the native menu")
    finally:
        game.stop()
    page = browser.new_page()
    try:
        page.navigate(server.url("bopfray.html"))
        page.wait_for_console("predrawing map... done!", 60)
        page_loading = still_canvas(page, "the page's loading screen")
        mark = len(page.console)
        page.press("space")
        page.wait_for_console("ready, steady, go!", 30, start=mark)
        page_menu = still_canvas(page, "the page's menu")
    finally:
        page.close()
    for what, native, shown in (("loading screen", native_loading, page_loading),
                                ("menu", native_menu, page_menu)):
        diff = differences(native, shown)
        expect(not diff, f"the page's {what} differs from the native one in {len(diff)} pixels, "
               f"first at {diff[:1]}: native {native[diff[0][1]][diff[0][0]] if diff else ''}, "
               f"page {shown[diff[0][1]][diff[0][0]] if diff else ''}")
        print(f"picture: the page's {what} is the native one, pixel for pixel at 16 bits")


SETTINGS = "/home/web_user/.config/bopfray/bopfray.conf"


def settings_text(page):
    return page.evaluate(f"FS.analyzePath('{SETTINGS}').exists ? "
                         f"FS.readFile('{SETTINGS}', {{encoding: 'utf8'}}) : null")


def remember(server, browser, builddir, datadir, demodir, shots):
    page = browser.new_page()
    try:
        page.navigate(server.url("bopfray.html?--remember"))
        to_menu(page)
        page.press("Down")   # the players line
        page.press("Right")  # 3 players
        page.press("Escape")
        status = exit_status(page, 20)
        expect(status == "0", f"the game ended with status {status}")
        written = settings_text(page)
        expect(written and "players = 3" in written.splitlines(),
               f"the settings file does not hold the 3 players: {written!r}")
    finally:
        page.close()
    # Another page of the same browser starts from its storage, not from the first's memory.
    page = browser.new_page()
    try:
        page.navigate(server.url("bopfray.html"))
        page.wait_for_console("predrawing map... done!", 60)
        kept = settings_text(page)
        expect(kept == written, f"the next page read {kept!r}, not what was kept")
        print("remember: ok, the next page read the kept settings (players = 3)")
    finally:
        page.close()


def main():
    builddir, datadir, demodir, case = sys.argv[1:5]
    shots = os.environ.get("WEB_SHOTS", os.path.join(builddir, "web-shots"))
    os.makedirs(shots, exist_ok=True)
    server = devtools.Server(builddir)
    browser = devtools.Browser()
    started = time.monotonic()
    try:
        {"demos": demos, "keys": keys, "mouse": mouse, "pad": pad, "picture": picture,
         "remember": remember}[case](server, browser, builddir, datadir, demodir, shots)
    except (AssertionError, TimeoutError, RuntimeError) as e:
        print(f"{case}: FAILED: {e}")
        return 1
    finally:
        browser.stop()
        server.stop()
    print(f"{case}: {time.monotonic() - started:.1f} s in the browser")
    return 0


if __name__ == "__main__":
    sys.exit(main())
