"""A small client of the browser's DevTools protocol for the browser tests: serves a
folder on 127.0.0.1, starts headless chromium with a private profile, opens pages and
drives them (console lines, the title, keys, screenshots). Every wait is bounded and
waits on a condition."""

import base64
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def log_message(self, *args):
        pass


class Server:
    """The build folder over HTTP on a free port of 127.0.0.1."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}/{path}"

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Browser:
    """Headless chromium with its DevTools on 127.0.0.1 and a profile of its own."""

    def __init__(self, binary="chromium", timeout=30):
        self.profile = tempfile.mkdtemp(prefix="bopfray-web-")
        self.port = free_port()
        args = [binary, "--headless", "--no-sandbox", "--disable-gpu",
                f"--user-data-dir={self.profile}", "--remote-debugging-address=127.0.0.1",
                f"--remote-debugging-port={self.port}", "--no-first-run",
                "--no-default-browser-check",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows", "--mute-audio",
                "--window-size=640,480", "about:blank"]
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + timeout
        while True:
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/version",
                                            timeout=2) as r:
                    json.load(r)
                break
            except OSError:
                if self.process.poll() is not None or time.monotonic() > deadline:
                    self.stop()
                    raise RuntimeError("chromium did not open its DevTools port")
                time.sleep(0.1)

    def new_page(self):
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}/json/new?about:blank",
                                     method="PUT")
        with urllib.request.urlopen(req, timeout=10) as r:
            target = json.load(r)
        return Page(target["webSocketDebuggerUrl"])

    def pids(self):
        """The browser's processes: every one of its process group."""
        found = []
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                with open(f"/proc/{pid}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            if int(fields[2]) == self.process.pid:  # the group chromium leads
                found.append(int(pid))
        return sorted(found)

    def stop(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, 15)
            except ProcessLookupError:
                pass
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, 9)
                self.process.wait(timeout=10)
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    """One tab: commands in order, console lines and the title collected as they come."""

    def __init__(self, wsurl):
        self.ws = websocket.create_connection(wsurl, timeout=30, suppress_origin=True)
        self.next_id = 0
        self.console = []
        self.send("Runtime.enable")
        self.send("Page.enable")
        # The game's own size: its picture fills the page one to one.
        self.send("Emulation.setDeviceMetricsOverride", width=640, height=480,
                  deviceScaleFactor=1, mobile=False)

    def _handle(self, message):
        if message.get("method") == "Runtime.consoleAPICalled":
            args = message["params"]["args"]
            self.console.append(" ".join(str(a.get("value", a.get("description", "")))
                                         for a in args))
        elif message.get("method") == "Runtime.exceptionThrown":
            d = message["params"]["exceptionDetails"]
            self.console.append("exception: " + d.get("exception", {}).get(
                "description", d.get("text", "")))

    def send(self, method, timeout=30, **params):
        self.next_id += 1
        mine = self.next_id
        self.ws.send(json.dumps({"id": mine, "method": method, "params": params}))
        deadline = time.monotonic() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.monotonic()))
            try:
                message = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                raise TimeoutError(f"no answer to {method} in {timeout} s")
            if message.get("id") == mine:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._handle(message)

    def pump(self, seconds):
        """Takes the messages that come within seconds (at most)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.ws.settimeout(max(0.05, deadline - time.monotonic()))
            try:
                self._handle(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                return

    def evaluate(self, expression, timeout=30):
        r = self.send("Runtime.evaluate", timeout=timeout, expression=expression,
                      returnByValue=True)
        return r.get("result", {}).get("value")

    def navigate(self, url):
        self.send("Page.navigate", url=url)

    def wait_until(self, what, test, timeout):
        """Polls test() while taking messages until it gives a true value, or fails."""
        deadline = time.monotonic() + timeout
        while True:
            value = test()
            if value:
                return value
            if time.monotonic() > deadline:
                tail = "\n".join(self.console[-15:])
                raise TimeoutError(f"{what}: not within {timeout} s; the console's last lines:\n{tail}")
            self.pump(0.1)

    def title(self):
        return self.evaluate("document.title", timeout=10)

    def wait_for_title(self, prefix, timeout):
        return self.wait_until(f"a title starting '{prefix}'",
                               lambda: (t := self.title()) and t.startswith(prefix) and t, timeout)

    def wait_for_console(self, text, timeout, start=0):
        def found():
            return any(text in line for line in self.console[start:])
        return self.wait_until(f"console line '{text}'", found, timeout)

    KEYS = {  # DevTools key descriptions: key, code, Windows key code
        "Return": ("Enter", "Enter", 13), "Escape": ("Escape", "Escape", 27),
        "Right": ("ArrowRight", "ArrowRight", 39), "Left": ("ArrowLeft", "ArrowLeft", 37),
        "Up": ("ArrowUp", "ArrowUp", 38), "Down": ("ArrowDown", "ArrowDown", 40),
        "space": (" ", "Space", 32), "F1": ("F1", "F1", 112), "p": ("p", "KeyP", 80),
    }

    def key(self, name, kind):
        key, code, vk = self.KEYS[name]
        params = dict(type=kind, key=key, code=code, windowsVirtualKeyCode=vk,
                      nativeVirtualKeyCode=vk)
        if kind == "keyDown" and len(key) == 1:
            params["text"] = key
        self.send("Input.dispatchKeyEvent", **params)

    def press(self, name):
        self.key(name, "keyDown")
        self.key(name, "keyUp")

    def canvas_pixels(self):
        """The canvas as (width, height, RGBA bytes), read from the page itself."""
        data = self.evaluate("""(() => {
            const c = document.getElementById('canvas');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            let s = '';
            for (let i = 0; i < d.length; i += 32768)
                s += String.fromCharCode.apply(null, d.subarray(i, i + 32768));
            return [c.width, c.height, btoa(s)];
        })()""")
        return data[0], data[1], base64.b64decode(data[2])

    def screenshot(self, path):
        r = self.send("Page.captureScreenshot", format="png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(r["data"]))

    def close(self):
        self.ws.close()
