"""The game without a sound device, and with one that goes away in a match: it plays on
silently, says so in the log, and tries the device again when the next match starts.
sound.py CASE BINARY DATADIR"""

import os
import select
import shutil
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, GameError, expect, runcase  # noqa: E402
from run import BANNER, in_order, start_to_menu  # noqa: E402

CASES = {}


def case(fn):
    CASES[fn.__name__] = fn
    return fn


class SoundServer:
    """Reads what SDL's disk driver writes to a named pipe, as a sound server would;
    stop() hangs up as a server that dies does."""

    def __init__(self, fifo):
        self.fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.bytes = 0
        self.stopping = False
        self.thread = threading.Thread(target=self.read)
        self.thread.start()

    def read(self):
        while not self.stopping:
            ready, _, _ = select.select([self.fd], [], [], 0.05)
            if ready:
                self.bytes += len(os.read(self.fd, 65536))

    def wait_for_sound(self, timeout=10):
        """Waits until the game writes another second of audio (44100 Hz, 16-bit stereo)."""
        start, deadline = self.bytes, time.time() + timeout
        while self.bytes - start < 44100 * 4 and time.time() < deadline:
            time.sleep(0.02)
        expect(self.bytes - start >= 44100 * 4, "the game writes no sound to the device")

    def stop(self):
        if not self.stopping:
            self.stopping = True
            self.thread.join()
            os.close(self.fd)


def sound_lines(game):
    return [line for line in game.log().splitlines() if line.startswith("sound:")]


@case
def no_sound_device_is_said_once(binary, datadir):
    """A driver that cannot start: one line in the start-up log with SDL's reason, the
    game plays on, and the same failure at the next match start is not said again."""
    game = Game(binary, datadir, extra_env={"SDL_AUDIODRIVER": "no-such-driver"})
    said = "sound: no device (Audio target 'no-such-driver' not available), playing silent\n"
    try:
        start_to_menu(game)
        in_order(game.log(), [BANNER.replace("\n---------------- loading", said + "\n"
                                             "---------------- loading")])
        game.key("Return")  # a match
        game.key("Escape")
        game.key("Return")  # and the next
        game.key("Escape")
        expect(sound_lines(game) == [said.strip()], f"sound lines: {sound_lines(game)}")
        game.close_window()
        expect(game.wait_exit() == 0, "exit status is not 0")
    finally:
        game.stop()


@case
def a_sound_device_lost_in_a_match_comes_back_at_the_next(binary, datadir):
    """The sound server dies in a match: the match goes on silently; at the next match
    start the game says the device stopped and opens it again, and sound flows."""
    work = tempfile.mkdtemp(prefix="bopfray-sound-")
    fifo = os.path.join(work, "device")
    os.mkfifo(fifo)
    server = SoundServer(fifo)
    game = Game(binary, datadir, extra_env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": fifo})
    try:
        start_to_menu(game)
        expect(game.log().startswith(BANNER), "a working device changed the start-up log")
        server.wait_for_sound()
        game.key("Return")  # the first match
        server.stop()       # the server dies
        expect(game.running(), "the game ended with the sound device")
        # The next match start finds the device stopped; SDL notices at its next buffer
        # (a few milliseconds), so a start that came before that is tried once more.
        for _ in range(3):
            game.key("Escape")
            game.key("Return")
            try:
                game.wait_for_log("sound: the device stopped, opening it again\n", timeout=3)
                break
            except GameError:
                continue
        # The reopened device waits for its reader: the server is back.
        server = SoundServer(fifo)
        game.wait_for_log("sound: device open\n")
        server.wait_for_sound()
        expect(sound_lines(game) == ["sound: the device stopped, opening it again",
                                     "sound: device open"], f"sound lines: {sound_lines(game)}")
        game.close_window()
        expect(game.wait_exit() == 0, "exit status is not 0")
    finally:
        game.stop()
        server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(runcase(CASES))
