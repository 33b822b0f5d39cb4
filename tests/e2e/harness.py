"""Runs the test host in a private desktop and lets a test look at it from the outside.

A `Session` owns everything one test needs and removes it again, also when the test fails:
a private X server (Xvfb), a private D-Bus session bus, the fixture server (the site's
stand-in, see fixture_server.py), a sandbox folder for the program's files, and the test
host processes. Typical use:

    with Session(fixtures="sites/foundation", settings={"unlock_resize": True}, name=self.id()) as s:
        s.start_host()
        window = s.wait_window()
        s.wait_report(kind="loaded")

Every wait takes a timeout and raises `TimeoutError` saying what it waited for.
"""

import json
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time

from fixture_server import FIXTURE_HOSTS, FixtureServer
from x11_close import request_close

E2E_FOLDER = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(E2E_FOLDER))
APP_ID = "com.tavrik.lumera.desktop"
WINDOW_TITLE = "Lumera"

MOBILE_USER_AGENT = ("Mozilla/5.0 (iPhone; CPU iPhone OS 16_6 like Mac OS X) AppleWebKit/605.1.15 "
                     "(KHTML, like Gecko) Version/16.6 Mobile/15E148 Safari/604.1")
DESKTOP_USER_AGENT = ("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                      "(KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36")


def test_host_path():
    """The test host executable, which CTest passes in LUMERA_TEST_HOST."""
    path = os.environ.get("LUMERA_TEST_HOST", "")
    if not path or not os.access(path, os.X_OK):
        raise RuntimeError("Set LUMERA_TEST_HOST to the built lumera-test-host "
                           f"(got {path!r}); ctest sets it.")
    return path


def artifacts_root():
    return os.environ.get("LUMERA_E2E_ARTIFACTS") or os.path.join(REPOSITORY, "tests", "artifacts", "e2e")


def wait_until(condition, timeout, what, interval=0.05):
    """Polls `condition` until it gives a true value, which it returns.

    Used for state that only the X server or the file system can tell (nothing notifies
    the test), so it polls briefly instead of sleeping a fixed time.
    """
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def png_size(path):
    """The width and height stored in a PNG file's header."""
    with open(path, "rb") as image:
        header = image.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        raise ValueError(f"{path} is not a PNG file")
    return struct.unpack(">II", header[16:24])


def _stop_process_group(process, timeout):
    """Ends a process started in its own session: SIGTERM, then SIGKILL for the whole
    group when it does not end in time. Gives the exit code (None when it had to be killed)."""
    if process.poll() is None:
        try:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            pass
    code = process.poll()
    # Helper processes (the webview's) share the group; none may outlive the test.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    if code is None:
        process.wait(timeout=10)
    return code


class Session:
    """One private desktop with the fixture site and the test host. See the module text."""

    def __init__(self, fixtures, settings=None, name="session", hosts=FIXTURE_HOSTS,
                 trusted_hosts=None, screen="1280x1400x24"):
        self.fixtures = fixtures if os.path.isabs(fixtures) else os.path.join(E2E_FOLDER, fixtures)
        if not os.path.isdir(self.fixtures):
            raise FileNotFoundError(f"no fixture folder {self.fixtures}")
        self.initial_settings = settings
        self.hosts = tuple(hosts)
        # The hosts for which the program accepts the fixture certificate; all by default.
        self.trusted_hosts = tuple(hosts if trusted_hosts is None else trusted_hosts)
        self.screen = screen
        self.artifacts = os.path.join(artifacts_root(), re.sub(r"[^\w.-]+", "_", name))
        self.sandbox = None
        self.server = None
        self.display = None
        self.host = None
        self._xvfb = None
        self._dbus_pid = None
        self._dbus_address = None
        self._work = None
        self._launches = 0
        self._helpers = []

    # Set-up and clean-up ---------------------------------------------------------------

    def __enter__(self):
        try:
            self._open()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _open(self):
        shutil.rmtree(self.artifacts, ignore_errors=True)
        os.makedirs(self.artifacts)
        self._work = tempfile.mkdtemp(prefix="lumera-e2e-")
        self.sandbox = os.path.join(self._work, "sandbox")
        for folder in ("config", "data", "cache", "downloads", "autostart", "home", "runtime"):
            os.makedirs(os.path.join(self.sandbox, folder))
        os.chmod(os.path.join(self.sandbox, "runtime"), 0o700)
        if self.initial_settings is not None:
            self.write_settings(self.initial_settings)
        self._start_xvfb()
        self._start_dbus()
        self.server = FixtureServer(self.fixtures, self._work, self.hosts).start()

    def close(self):
        """Stops everything this session started and removes its temporary files.

        Every step runs even when an earlier one fails; the first failure is raised at the end.
        """
        failures = []
        for step in (self._close_host, self._close_helpers, self._close_server, self._close_dbus,
                     self._close_xvfb, self._close_work):
            try:
                step()
            except Exception as error:
                failures.append(error)
        if failures:
            raise failures[0]

    def _close_host(self):
        if self.host is not None:
            self.stop_host()

    def _close_helpers(self):
        helpers, self._helpers = self._helpers, []
        for helper in helpers:
            _stop_process_group(helper, timeout=5)
            if helper.stdout is not None:
                helper.stdout.close()

    def _close_server(self):
        if self.server is not None:
            server, self.server = self.server, None
            try:
                self._save_request_log(server)
            finally:
                server.stop()

    def _close_dbus(self):
        if self._dbus_pid is not None:
            pid, self._dbus_pid = self._dbus_pid, None
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass

    def _close_xvfb(self):
        if self._xvfb is not None:
            xvfb, self._xvfb = self._xvfb, None
            _stop_process_group(xvfb, timeout=5)

    def _close_work(self):
        if self._work is not None:
            shutil.rmtree(self._work, ignore_errors=True)
            self._work = None

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        try:
            with open(os.path.join(self.artifacts, "xvfb.log"), "wb") as log:
                self._xvfb = subprocess.Popen(
                    ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                     "-nolisten", "tcp", "-noreset"],
                    pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log,
                    start_new_session=True)
            os.close(write_end)
            write_end = None
            # Xvfb writes the display number it chose once it accepts connections.
            number = b""
            deadline = time.monotonic() + 20
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline or self._xvfb.poll() is not None:
                    raise RuntimeError("Xvfb did not start; see xvfb.log in " + self.artifacts)
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise RuntimeError("Xvfb closed its display pipe; see xvfb.log in " + self.artifacts)
                number += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.display = ":" + number.decode().strip()

    def _start_dbus(self):
        result = subprocess.run(
            ["dbus-daemon", "--session", "--fork", "--nopidfile", "--print-address=1", "--print-pid=1"],
            capture_output=True, text=True, timeout=20, check=True)
        lines = result.stdout.split()
        self._dbus_address, self._dbus_pid = lines[0], int(lines[1])

    def _save_request_log(self, server):
        with open(os.path.join(self.artifacts, "requests.jsonl"), "w", encoding="utf-8") as log:
            for entry in server.requests():
                log.write(json.dumps(entry) + "\n")

    # The program's files ---------------------------------------------------------------

    @property
    def settings_path(self):
        return os.path.join(self.sandbox, "config", APP_ID, ".lumera_settings.json")

    @property
    def window_state_path(self):
        return os.path.join(self.sandbox, "config", APP_ID, ".window-state.json")

    @property
    def downloads(self):
        return os.path.join(self.sandbox, "downloads")

    def write_settings(self, settings):
        """Writes the settings file: a dict as compact JSON, a str or bytes as they are."""
        if isinstance(settings, dict):
            settings = json.dumps(settings, separators=(",", ":"))
        if isinstance(settings, str):
            settings = settings.encode("utf-8")
        os.makedirs(os.path.dirname(self.settings_path), exist_ok=True)
        with open(self.settings_path, "wb") as file:
            file.write(settings)

    def opened(self):
        """What the program's opener would have opened so far, one entry per call."""
        path = os.path.join(self.sandbox, "opened.log")
        if not os.path.exists(path):
            return []
        with open(path, encoding="utf-8") as log:
            return [line.rstrip("\n") for line in log]

    # The test host ---------------------------------------------------------------------

    def environment(self):
        home = os.path.join(self.sandbox, "home")
        return {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "DISPLAY": self.display,
            "DBUS_SESSION_BUS_ADDRESS": self._dbus_address,
            # The program's own folders come from --sandbox; these keep everything else
            # (caches of fonts, GLib, the webview) away from the real home folder.
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.sandbox, "runtime"),
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
            "LIBGL_ALWAYS_SOFTWARE": "1",
        }

    def host_arguments(self):
        arguments = [test_host_path(), "--sandbox", self.sandbox, "--proxy", self.server.proxy_url,
                     "--certificate", self.server.certificate]
        for host in self.trusted_hosts:
            arguments += ["--trust-host", host]
        return arguments

    def _launch(self):
        self._launches += 1
        log = open(os.path.join(self.artifacts, f"host-{self._launches}.log"), "wb")
        with log:
            return subprocess.Popen(self.host_arguments(), env=self.environment(), stdin=subprocess.DEVNULL,
                                    stdout=log, stderr=subprocess.STDOUT, start_new_session=True)

    def start_host(self):
        """Starts the test host in the sandbox. One runs at a time; see `launch_again`."""
        if self.host is not None:
            raise RuntimeError("the test host is already running; stop it first")
        self.host = self._launch()
        return self.host

    def stop_host(self, timeout=20):
        """Ends the test host with SIGTERM (it saves its window state on the way out).

        Gives its exit code, or None when it had to be killed after `timeout` seconds.
        """
        if self.host is None:
            return None
        code = _stop_process_group(self.host, timeout)
        self.host = None
        return code

    def host_exit_code(self):
        """The running host's exit code, or None while it runs."""
        return self.host.poll() if self.host is not None else None

    def wait_host_exit(self, timeout=20):
        """Waits for the running host to end by itself and gives its exit code."""
        try:
            code = self.host.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"the test host still ran after {timeout} s") from None
        self.stop_host()
        return code

    def launch_again(self, timeout=30):
        """Starts a second program in the same environment and waits for it to end.

        Gives its exit code; raises TimeoutError (after killing it) when it keeps running.
        """
        second = self._launch()
        try:
            return second.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"the second launch still ran after {timeout} s") from None
        finally:
            _stop_process_group(second, timeout=2)

    def spawn(self, arguments):
        """Starts a helper program (a stand-in for part of the desktop) in the session's
        environment, with its standard output readable line by line; it is stopped when the
        session ends."""
        helper = subprocess.Popen(arguments, env=self.environment(), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                  start_new_session=True)
        self._helpers.append(helper)
        return helper

    def gdbus_call(self, destination, path, method, *arguments, timeout=20):
        """Calls a method on the session bus, as a desktop component would, and gives the
        reply in GVariant text form; raises RuntimeError when the call fails."""
        result = subprocess.run(
            ["gdbus", "call", "--session", "--dest", destination, "--object-path", path,
             "--method", method, "--", *arguments],
            env=self.environment(), capture_output=True, text=True, timeout=timeout)
        if result.returncode != 0:
            raise RuntimeError(f"gdbus call {method} failed: {result.stderr.strip()}")
        return result.stdout.strip()

    # Reports from pages ----------------------------------------------------------------

    def wait_report(self, match=None, timeout=30.0, **fields):
        return self.server.wait_report(match, timeout, **fields)

    def wait_request(self, match, timeout=30.0):
        return self.server.wait_request(match, timeout)

    # Pages driven by the test -----------------------------------------------------------

    def wait_page(self, match=None, timeout=30.0, **fields):
        """Waits for a page that loads the page driver (/__lumera/driver.js) to announce
        itself and gives its report; `report.body["page"]` names it for `run_in_page`."""
        return self.wait_report(match, timeout, kind="page", **fields)

    def run_in_page(self, page, script, timeout=30.0):
        """Runs `script` as the body of an async function in the driven page `page` and gives
        the outcome: {"ok": True, "value": <what it returned>} or {"ok": False, "error": <text>,
        "errorType": <typeof what it threw>}."""
        number = self.server.send_command(page, script)
        result = self.wait_report(kind="result", page=page, command=number, timeout=timeout)
        return {name: value for name, value in result.body.items()
                if name not in ("kind", "page", "command")}

    # The window, seen from the X server ------------------------------------------------

    def _x(self, *command, check=True):
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display}
        result = subprocess.run(command, env=environment, capture_output=True, text=True, timeout=20)
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} failed ({result.returncode}): {result.stderr.strip()}")
        return result

    def windows(self, title=WINDOW_TITLE):
        """Every top-level X window with exactly this title, mapped or not."""
        found = self._x("xdotool", "search", "--name", f"^{re.escape(title)}$", check=False)
        return [int(line) for line in found.stdout.split()]

    def is_viewable(self, window):
        state = self._x("xwininfo", "-id", str(window), check=False).stdout
        return "Map State: IsViewable" in state

    def wait_window(self, timeout=60, title=WINDOW_TITLE):
        """Waits until a window with this title is shown and gives its id."""
        def shown():
            if self.host is not None and self.host.poll() is not None:
                raise RuntimeError(f"the test host ended with code {self.host.returncode} "
                                   f"before showing its window; see {self.artifacts}")
            return next((w for w in self.windows(title) if self.is_viewable(w)), None)
        return wait_until(shown, timeout, f"a shown window titled {title!r}", interval=0.1)

    def wait_viewable(self, window, viewable, timeout=10):
        what = "shown" if viewable else "hidden"
        wait_until(lambda: self.is_viewable(window) == viewable, timeout, f"window {window} to be {what}")

    def focused_window(self):
        """The window that has the keyboard focus, or None (no window, or the pointer root)."""
        found = self._x("xdotool", "getwindowfocus", check=False).stdout.strip()
        return int(found) if found.isdigit() else None

    def wait_focused(self, window, timeout=10):
        wait_until(lambda: self.focused_window() == window, timeout,
                   f"window {window} to have the keyboard focus (now {self.focused_window()})")

    def geometry(self, window):
        """The window's position and size in pixels: (x, y, width, height)."""
        values = dict(line.split("=", 1) for line in
                      self._x("xdotool", "getwindowgeometry", "--shell", str(window)).stdout.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def size(self, window):
        return self.geometry(window)[2:]

    def wait_size(self, window, width, height, timeout=10):
        wait_until(lambda: self.size(window) == (width, height), timeout,
                   f"window {window} to measure {width}x{height} (now {self.size(window)})")

    def size_hints(self, window):
        """The window's WM_NORMAL_HINTS minimum and maximum sizes, each (w, h) or None."""
        text = self._x("xprop", "-id", str(window), "WM_NORMAL_HINTS").stdout

        def find(label):
            found = re.search(rf"program specified {label} size: (\d+) by (\d+)", text)
            return (int(found.group(1)), int(found.group(2))) if found else None
        return {"min": find("minimum"), "max": find("maximum")}

    def key(self, *keys):
        """Presses and releases keys through the X server, as a keyboard would."""
        self._x("xdotool", "key", *keys)

    def type_text(self, text):
        """Types text through the X server into the window that has the keyboard focus."""
        self._x("xdotool", "type", "--delay", "20", text)

    def click(self, window, x, y, held=()):
        """Clicks the left mouse button at (x, y) inside the window, as a user would, with the
        keys `held` (such as "ctrl" or "shift") held down during the click."""
        downs = [part for key in held for part in ("keydown", key)]
        ups = [part for key in reversed(held) for part in ("keyup", key)]
        self._x("xdotool", "mousemove", "--window", str(window), str(x), str(y), *downs,
                "click", "1", *ups)

    def right_click_at(self, x, y):
        """Clicks the right mouse button at (x, y) on the screen, holding it down as long as a
        person's click does (a tenth of a second), so that a menu the press opens may well show
        before the button comes up again."""
        self._x("xdotool", "mousemove", str(x), str(y), "mousedown", "3", "sleep", "0.1",
                "mouseup", "3")

    def popups(self):
        """The shown override-redirect windows (pop-up menus) on the screen."""
        tree = self._x("xwininfo", "-root", "-children", check=False).stdout
        shown = []
        for window in re.findall(r"^\s+(0x[0-9a-f]+) ", tree, re.MULTILINE):
            info = self._x("xwininfo", "-id", window, check=False).stdout
            if "Override Redirect State: yes" in info and "Map State: IsViewable" in info:
                shown.append(int(window, 16))
        return shown

    def wait_popup(self, timeout=10):
        """Waits for a pop-up menu to show and gives its window id."""
        return wait_until(lambda: next(iter(self.popups()), None), timeout, "a pop-up menu",
                          interval=0.1)

    def wait_no_popup(self, timeout=10):
        wait_until(lambda: not self.popups(), timeout, "the pop-up menu to close", interval=0.1)

    def set_clipboard_text(self, text):
        """Puts text on the X clipboard; xclip offers it until something else takes it."""
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display}
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode("utf-8"),
                       env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=20, check=True)

    def clipboard_text(self):
        """The text on the X clipboard (CLIPBOARD selection), read with xclip; None when
        nothing offers text there."""
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": self.display}
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "UTF8_STRING"],
                                env=environment, capture_output=True, timeout=20)
        return result.stdout.decode("utf-8") if result.returncode == 0 else None

    def resize(self, window, width, height):
        self._x("xdotool", "windowsize", str(window), str(width), str(height))

    def close_window(self, window):
        """Asks the window to close, as a window manager's close button would."""
        request_close(self.display, window)

    def screenshot(self, name, window=None):
        """Saves the window (or the whole screen) as `<name>.png` among the artifacts."""
        path = os.path.join(self.artifacts, name + ".png")
        self._x("import", "-window", str(window) if window is not None else "root", path)
        return path

    def pixel(self, path, x, y):
        """The (r, g, b) colour of one pixel of a saved image."""
        channels = ",".join(f"%[fx:round(255*p{{{x},{y}}}.{c})]" for c in "rgb")
        text = self._x("convert", path, "-format", channels, "info:").stdout
        return tuple(int(part) for part in text.strip().split(","))
