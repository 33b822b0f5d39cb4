#!/usr/bin/env python3
"""Measures how quickly Lumera opens the feed and how much it weighs, beside a bare WebKitGTK
window and Chromium in app mode, all loading the same fixture feed.

    sudo python3 bench/startup/startup_bench.py --build build

Contenders (`--contenders`, comma-separated; default `lumera,bare,chromium`):

- `lumera`: the end-to-end test host (the same program as `lumera`, with its folders in a
  sandbox and its network through the fixture server);
- `bare`: a WebKitGTK window of a few lines (bare_webkit.c, built here with the system's C
  compiler) with the same proxy, certificate exception, user agent and window size, running
  the same composed page script;
- `chromium`: Debian's Chromium with `--app`, the same proxy, user agent and window size, and the
  fixture certificate accepted by its key (`--ignore-certificate-errors-spki-list`).

A contender followed by `+NAME=VALUE` (repeatable) runs with that variable set, e.g.
`bare+WEBKIT_DISABLE_DMABUF_RENDERER=1`, to measure a switch of the engine; `+--flag=value`
passes one of the bare window's knobs (see bare_webkit.c), e.g. `bare+--cache-model=document-viewer`.

Every launch gets its own Xvfb and its own D-Bus session bus, a fresh home folder and profile
(cold), and is then started once more on the profile it left (warm). Contenders run as an
unprivileged user (`--user`, default `lumera-bench`, created here when missing), so that
Chromium keeps its sandbox and every contender runs as a desktop user would. Rounds are
interleaved: each round launches every contender once cold and once warm, in an order that
rotates from round to round, so that the machine's changing load spreads over all of them.

The feed: 60 posts of the mobile site's markup at https://m.facebook.com/, served by the
end-to-end fixture server. At its `load` event the page draws a magenta bar over the top of its
view and reports the time. With `--pages N` the program goes through N copies of the feed, one
after the other, and the last one reports: load and frame then time the whole walk, and the
memory shows what the engine keeps of the pages it left (its back/forward and memory caches). Figures per launch:

- load: from exec to the page's `load` event (the page's own clock, the same wall clock);
- frame: from exec to the first time the bar shows on the X server's screen (one column of
  the screen is read every 4 ms);
- PSS, RSS and USS summed over every process the contender started (its session: the program,
  its helpers and sandboxes; not the private D-Bus daemon), 3 s after load, and the anonymous
  memory among them (heaps and stacks, not file pages: unlike PSS and USS it does not change
  when other programs on the machine map the same libraries);
- idle CPU: the run time of those processes' threads during the following 10 s, as the scheduler
  counts it in nanoseconds (each process's own share is in the raw figures).

Medians with the spread (lowest to highest) and the ratios between contenders are printed;
`--raw FILE` keeps every figure as JSON. The load average at each launch is recorded: the
figures are only as quiet as the machine was.
"""

import argparse
import base64
import ctypes
import ctypes.util
import json
import os
import pwd
import secrets
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BENCH_FOLDER = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(BENCH_FOLDER))
sys.path.insert(0, os.path.join(REPOSITORY, "tests", "e2e"))

from fixture_server import FIXTURE_HOSTS, FixtureServer  # noqa: E402
from harness import MOBILE_USER_AGENT  # noqa: E402
from process_table import process_table  # noqa: E402

START_ADDRESS = "https://m.facebook.com/"
WINDOW = (450, 1080)
SCREEN = "1280x1400x24"
POSTS = 60
MARKER = (255, 0, 255)
SETTLE_SECONDS = 3.0
IDLE_SECONDS = 10.0
LAUNCH_TIMEOUT = 60.0
PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")


class BenchError(Exception):
    pass


# The feed --------------------------------------------------------------------------------------

def post_markup(n):
    """Post number n: mostly ordinary posts, with sponsored ones, reels and stories mixed in."""
    if n % 10 == 3:
        head = '<div class="native-text"><span>Acme Shoes</span> <span>Sponsored \U000F078B</span></div>'
    else:
        head = f'<div class="native-text"><span>Friend {n}</span> <span>{n % 5}h</span></div>'
    body = ""
    if n % 12 == 5:
        body = '<div class="vertically-snappable"><video></video><span>Reel by a creator</span></div>'
    elif n % 15 == 2:
        body = '<div class="x193iq5w xgmub6v x1ceravr"><span>Stories</span></div>'
    return (
        f'<div data-mcomponent="MContainer" data-tracking-duration-id="{n}" class="card">'
        f'<div style="padding: 8px">{head}</div>'
        f'<div dir="auto" class="t"><span>Post text number {n}, with a few words to read and a '
        'link to <a href="/x">something</a>.</span></div>'
        f'{body}<div class="picture" style="background: hsl({n * 37 % 360}, 40%, 60%)"></div>'
        '<div class="chip"><div role="button" aria-label="Like"><span>Like</span></div>'
        '<div role="button" aria-label="Comment"><span>Comment</span></div>'
        '<div role="button" aria-label="Share"><span>Share</span></div></div></div>'
    )


def feed_page(pages):
    """The feed; with `pages` above 1, the page at "/" and those at "/p1/" ... go on to the next
    one 300 ms after their load, and only the last reports and shows the marker."""
    posts = "".join(post_markup(n) for n in range(POSTS))
    red, green, blue = MARKER
    return f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Facebook</title>
<style>
body {{ margin: 0; font: 15px sans-serif; background: #f0f2f5; }}
.card {{ background: #fff; margin: 8px 0; padding-bottom: 4px; }}
.t {{ padding: 0 8px 8px; }}
.picture {{ height: 180px; }}
.chip {{ display: flex; justify-content: space-around; padding: 6px; }}
#frame-marker {{ position: fixed; top: 0; left: 0; width: 100vw; height: 24px; z-index: 2147483647; }}
</style></head><body>
<div id="screen-root">
<div data-mcomponent="MContainer"><div role="button" aria-label="Facebook"><span>Facebook</span></div></div>
<div id="feed">{posts}</div></div>
<script>
addEventListener("load", () => {{
  const step = Number((location.pathname.match(/\d+/) || ["0"])[0]);
  if (step < {pages} - 1) {{
    setTimeout(() => {{ location.href = "/p" + (step + 1) + "/"; }}, 300);
    return;
  }}
  const at = performance.timeOrigin + performance.now();
  // A canvas keeps its colour whatever the page's styles and scripts do to the document.
  const marker = document.createElement("canvas");
  marker.id = "frame-marker";
  marker.width = 16;
  marker.height = 4;
  const context = marker.getContext("2d");
  context.fillStyle = "rgb({red}, {green}, {blue})";
  context.fillRect(0, 0, 16, 4);
  document.body.append(marker);
  fetch("/__lumera/report", {{method: "POST", headers: {{"Content-Type": "application/json"}},
    body: JSON.stringify({{kind: "loaded", at}})}});
}});
</script>
</body></html>
"""


# The screen ------------------------------------------------------------------------------------

class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """Reads one column of an X server's screen, to see when the page's marker shows."""

    ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)
    Z_PIXMAP = 2

    def __init__(self, display, xauthority):
        self._x = ctypes.CDLL(ctypes.util.find_library("X11"))
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XDefaultRootWindow.restype = ctypes.c_ulong
        self._x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._x.XGetImage.restype = ctypes.POINTER(XImage)
        self._x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self._x.XFree.argtypes = [ctypes.c_void_p]
        self._x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        os.environ["XAUTHORITY"] = xauthority
        self._display = self._x.XOpenDisplay(display.encode())
        if not self._display:
            raise BenchError(f"cannot open the X display {display}")
        self._root = self._x.XDefaultRootWindow(self._display)
        self._height = int(SCREEN.split("x")[1])

    def shows_marker(self, column=100):
        image = self._x.XGetImage(self._display, self._root, column, 0, 1, self._height,
                                  self.ALL_PLANES, self.Z_PIXMAP)
        if not image:
            return False
        try:
            picture = image.contents
            if picture.bits_per_pixel != 32:
                raise BenchError("the benchmark reads 32-bit screens only")
            run = 0
            for row in range(picture.height):
                at = row * picture.bytes_per_line
                blue, green, red = picture.data[at], picture.data[at + 1], picture.data[at + 2]
                run = run + 1 if (red, green, blue) == MARKER else 0
                if run >= 8:
                    return True
            return False
        finally:
            self._x.XFree(picture.data)
            self._x.XFree(image)

    def close(self):
        if self._display:
            self._x.XCloseDisplay(self._display)
            self._display = None


# Processes -------------------------------------------------------------------------------------

def contender_processes(session):
    """The contender's processes: its session, without the private bus, should one be there."""
    return {pid: process.name for pid, process in process_table().items()
            if process.session == session and not process.name.startswith("dbus-")}


def memory(processes):
    """PSS, RSS and USS in bytes, summed over the processes, and each process's own figures."""
    total = {"pss": 0, "rss": 0, "uss": 0, "anon": 0, "each": []}
    for pid, name in processes.items():
        try:
            with open(f"/proc/{pid}/smaps_rollup", encoding="ascii") as rollup:
                figures = {}
                for line in rollup:
                    parts = line.split()
                    if len(parts) >= 3 and parts[-1] == "kB":
                        figures[parts[0].rstrip(":")] = int(parts[1]) * 1024
        except OSError:
            continue
        own = {"pid": pid, "name": name, "pss": figures.get("Pss", 0), "rss": figures.get("Rss", 0),
               "uss": figures.get("Private_Clean", 0) + figures.get("Private_Dirty", 0),
               "anon": figures.get("Anonymous", 0)}
        total["each"].append(own)
        for key in ("pss", "rss", "uss", "anon"):
            total[key] += own[key]
    return total


def thread_cpu(processes):
    """Run time so far of every thread of the processes, by (pid, thread), in seconds, as the
    scheduler counts it in nanoseconds: clock ticks of 10 ms are too coarse for an idle window."""
    times = {}
    for pid in processes:
        try:
            threads = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for thread in threads:
            try:
                with open(f"/proc/{pid}/task/{thread}/schedstat", encoding="ascii") as schedstat:
                    times[(pid, thread)] = int(schedstat.read().split()[0]) / 1e9
            except (OSError, ValueError, IndexError):
                continue
    return times


def cpu_used(before, after):
    """CPU time each process used between two thread_cpu readings: threads that started in
    between count whole, threads that ended in between count nothing of their last moments."""
    used = {}
    for (pid, thread), seconds in after.items():
        used[pid] = used.get(pid, 0.0) + seconds - before.get((pid, thread), 0.0)
    return used


def load_average():
    with open("/proc/loadavg", encoding="ascii") as loadavg:
        return float(loadavg.read().split()[0])


# The desktop of one launch ---------------------------------------------------------------------

class Desktop:
    """A private Xvfb with its own cookie and a private D-Bus session bus, both usable by the
    benchmark user."""

    def __init__(self, work, user):
        self.work = work
        self.user = user
        self.display = None
        self.xauthority = os.path.join(work, "xauthority")
        self._xvfb = None
        self._dbus_pid = None
        self.bus = None

    def __enter__(self):
        try:
            self._start_xvfb()
            self._start_dbus()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _start_xvfb(self):
        cookie = secrets.token_hex(16)
        for number in range(140, 240):
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            subprocess.run(["xauth", "-q", "-f", self.xauthority, "add", f":{number}", ".", cookie],
                           check=True, stderr=subprocess.DEVNULL)
            os.chown(self.xauthority, self.user.pw_uid, self.user.pw_gid)
            self._xvfb = subprocess.Popen(
                ["Xvfb", f":{number}", "-auth", self.xauthority, "-screen", "0", SCREEN,
                 "-nolisten", "tcp", "-noreset"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and self._xvfb.poll() is None:
                if os.path.exists(f"/tmp/.X11-unix/X{number}"):
                    self.display = f":{number}"
                    return
                time.sleep(0.02)
            self._stop_xvfb()
        raise BenchError("no Xvfb could be started")

    def _start_dbus(self):
        result = subprocess.run(
            ["dbus-daemon", "--session", "--fork", "--nopidfile", "--print-address=1",
             "--print-pid=1"],
            capture_output=True, text=True, timeout=20, check=True, user=self.user.pw_uid,
            group=self.user.pw_gid, extra_groups=[], cwd=self.work)
        address, pid = result.stdout.split()[:2]
        self.bus, self._dbus_pid = address, int(pid)

    def _stop_xvfb(self):
        if self._xvfb is not None:
            xvfb, self._xvfb = self._xvfb, None
            xvfb.terminate()
            try:
                xvfb.wait(5)
            except subprocess.TimeoutExpired:
                xvfb.kill()
                xvfb.wait()

    def close(self):
        if self._dbus_pid is not None:
            try:
                os.kill(self._dbus_pid, 15)
            except ProcessLookupError:
                pass
            self._dbus_pid = None
        self._stop_xvfb()


# Contenders ------------------------------------------------------------------------------------

def spki_hash(certificate):
    """Base64 of the SHA-256 of the certificate's public key, as Chromium's exception list wants."""
    key = subprocess.run(["openssl", "x509", "-pubkey", "-noout", "-in", certificate],
                         capture_output=True, check=True).stdout
    der = subprocess.run(["openssl", "pkey", "-pubin", "-outform", "der"], input=key,
                         capture_output=True, check=True).stdout
    digest = subprocess.run(["openssl", "dgst", "-sha256", "-binary"], input=der,
                            capture_output=True, check=True).stdout
    return base64.b64encode(digest).decode()


class Contenders:
    """How to start each contender on a given profile folder."""

    def __init__(self, build, work, server, settings_text):
        self.test_host = os.path.join(build, "tests", "e2e", "lumera-test-host")
        compose = os.path.join(build, "tools", "lumera-compose-script")
        for tool in (self.test_host, compose):
            if not os.access(tool, os.X_OK):
                raise BenchError(f"{tool} is missing: build first (bash tools/build.sh)")
        self.settings_text = settings_text
        self.script = os.path.join(work, "composed.js")
        with open(self.script, "w", encoding="utf-8") as script:
            script.write(subprocess.run([compose], input=settings_text, capture_output=True,
                                        text=True, check=True).stdout)
        self.bare = os.path.join(work, "bare_webkit")
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "webkit2gtk-4.1"],
                               capture_output=True, text=True, check=True).stdout.split()
        subprocess.run(["cc", "-O2", "-o", self.bare, os.path.join(BENCH_FOLDER, "bare_webkit.c")]
                       + flags, check=True)
        self.server = server
        self.spki = spki_hash(server.certificate)

    def command(self, kind, profile):
        trust = []
        for host in FIXTURE_HOSTS:
            trust += ["--trust-host", host]
        if kind == "lumera":
            settings = os.path.join(profile, "config", "com.tavrik.lumera.desktop",
                                    ".lumera_settings.json")
            if not os.path.exists(settings):
                os.makedirs(os.path.dirname(settings), exist_ok=True)
                with open(settings, "w", encoding="utf-8") as file:
                    file.write(self.settings_text)
            return [self.test_host, "--sandbox", profile, "--proxy", self.server.proxy_url,
                    "--certificate", self.server.certificate] + trust
        if kind == "bare":
            return [self.bare, "--data", os.path.join(profile, "data"),
                    "--cache", os.path.join(profile, "cache"), "--proxy", self.server.proxy_url,
                    "--certificate", self.server.certificate] + trust + [
                    "--user-agent", MOBILE_USER_AGENT, "--size", f"{WINDOW[0]}x{WINDOW[1]}",
                    "--script", self.script, START_ADDRESS]
        if kind == "chromium":
            return ["/usr/bin/chromium", f"--app={START_ADDRESS}",
                    f"--user-data-dir={os.path.join(profile, 'chromium')}",
                    f"--proxy-server={self.server.proxy_url}",
                    f"--ignore-certificate-errors-spki-list={self.spki}",
                    f"--user-agent={MOBILE_USER_AGENT}",
                    f"--window-size={WINDOW[0]},{WINDOW[1]}", "--window-position=0,0",
                    "--no-first-run", "--no-default-browser-check", "--password-store=basic"]
        raise BenchError(f"unknown contender {kind}")


def parse_contender(contender_name):
    """`kind+NAME=VALUE+--flag=value...`: the contender, its extra environment, and extra
    arguments (the bare window's knobs)."""
    kind, *parts = contender_name.split("+")
    environment, arguments = {}, []
    for part in parts:
        name, _, value = part.partition("=")
        if name.startswith("--"):
            arguments += [name, value]
        else:
            environment[name] = value
    return kind, environment, arguments


def chown_tree(path, user):
    for folder, folders, files in os.walk(path):
        os.lchown(folder, user.pw_uid, user.pw_gid)
        for name in files:
            os.lchown(os.path.join(folder, name), user.pw_uid, user.pw_gid)


def launch(contenders, contender_name, profile, user, work, log_path):
    """One launch of one contender on `profile`; gives its figures."""
    kind, extra, arguments = parse_contender(contender_name)
    command = contenders.command(kind, profile)
    command = command[:-1] + arguments + command[-1:] if arguments else command
    chown_tree(profile, user)
    with Desktop(work, user) as desktop:
        home = os.path.join(profile, "home")
        runtime = os.path.join(work, "runtime")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        chown_tree(profile, user)
        chown_tree(runtime, user)
        environment = {
            "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "DISPLAY": desktop.display,
            "XAUTHORITY": desktop.xauthority, "DBUS_SESSION_BUS_ADDRESS": desktop.bus,
            "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_RUNTIME_DIR": runtime,
            "GDK_BACKEND": "x11", "NO_AT_BRIDGE": "1",
        }
        environment.update(extra)
        screen = Screen(desktop.display, desktop.xauthority)
        contenders.server.clear()
        load = load_average()
        with open(log_path, "wb") as log:
            started = time.time()
            process = subprocess.Popen(command, env=environment, cwd=home, stdin=subprocess.DEVNULL,
                                       stdout=log, stderr=subprocess.STDOUT, user=user.pw_uid,
                                       group=user.pw_gid, extra_groups=[], start_new_session=True)
        try:
            frame_at = None
            deadline = time.monotonic() + LAUNCH_TIMEOUT
            while frame_at is None:
                if time.monotonic() > deadline or process.poll() is not None:
                    raise BenchError(f"{contender_name} showed no page (see {log_path})")
                if screen.shows_marker():
                    frame_at = time.time()
                else:
                    time.sleep(0.004)
            screen.close()
            report = contenders.server.wait_report(kind="loaded", timeout=LAUNCH_TIMEOUT)
            loaded_at = report.body["at"] / 1000.0
            time.sleep(max(0.0, loaded_at + SETTLE_SECONDS - time.time()))
            processes = contender_processes(process.pid)
            weight = memory(processes)
            before = thread_cpu(processes)
            time.sleep(IDLE_SECONDS)
            idle_each = cpu_used(before, thread_cpu(contender_processes(process.pid)))
            idle = sum(idle_each.values())
            for own in weight["each"]:
                own["idle_cpu"] = idle_each.get(own["pid"], 0.0)
            return {"contender": contender_name, "load": loaded_at - started, "frame": frame_at - started,
                    "pss": weight["pss"], "rss": weight["rss"], "uss": weight["uss"],
                    "anon": weight["anon"],
                    "idle_cpu": idle, "processes": len(processes), "each": weight["each"],
                    "loadavg": load}
        finally:
            screen.close()
            stop(process)


def stop(process):
    try:
        os.killpg(process.pid, 15)
    except ProcessLookupError:
        return
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, 9)
        process.wait()


def benchmark_user(name):
    try:
        return pwd.getpwnam(name)
    except KeyError:
        pass
    if os.geteuid() != 0:
        raise BenchError(f"there is no user {name}; run as root once to create it")
    subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                    "--shell", "/usr/sbin/nologin", name], check=True)
    return pwd.getpwnam(name)


# Figures ---------------------------------------------------------------------------------------

FIGURES = (("load", "exec to page loaded", "s"), ("frame", "exec to first frame after load", "s"),
           ("pss", "PSS, 3 s after load", "MB"), ("rss", "RSS, 3 s after load", "MB"),
           ("uss", "USS, 3 s after load", "MB"), ("anon", "anonymous memory, 3 s after load", "MB"),
           ("idle_cpu", "CPU in 10 s idle", "s"))


def shown(value, unit):
    return f"{value / 1e6:.0f} MB" if unit == "MB" else f"{value:.2f} s"


def report(results, contender_names):
    for profile in ("cold", "warm"):
        rows = [r for r in results if r["profile"] == profile]
        if not rows:
            continue
        print(f"\n{profile} profile (median, lowest-highest over {len(rows) // len(contender_names)} rounds)")
        medians = {}
        for contender_name in contender_names:
            mine = [r for r in rows if r["contender"] == contender_name]
            medians[contender_name] = {key: statistics.median(r[key] for r in mine) for key, _, _ in FIGURES}
            print(f"  {contender_name}  (load average {min(r['loadavg'] for r in mine):.1f}-"
                  f"{max(r['loadavg'] for r in mine):.1f}, {mine[0]['processes']} processes)")
            for key, label, unit in FIGURES:
                values = [r[key] for r in mine]
                print(f"    {label:32} {shown(statistics.median(values), unit):>9}"
                      f"  ({shown(min(values), unit)} - {shown(max(values), unit)})")
        base = contender_names[0]
        for other in contender_names[1:]:
            ratios = ", ".join(
                f"{key} {medians[base][key] / medians[other][key]:.2f}"
                if medians[other][key] else f"{key} -" for key, _, _ in FIGURES)
            print(f"  {base} / {other}: {ratios}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(REPOSITORY, "build"))
    parser.add_argument("--contenders", default="lumera,bare,chromium")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--user", default="lumera-bench")
    parser.add_argument("--settings", default="{}", help="Lumera's settings text (and the "
                        "composed script's for the bare window)")
    parser.add_argument("--no-warm", action="store_true", help="cold launches only")
    parser.add_argument("--pages", type=int, default=1, help="visit this many copies of the feed "
                        "one after the other, to see what the engine keeps of pages left behind")
    parser.add_argument("--raw", help="write every figure as JSON to this file")
    options = parser.parse_args()

    user = benchmark_user(options.user)
    contender_names = options.contenders.split(",")
    work = tempfile.mkdtemp(prefix="lumera-startup-bench-")
    os.chmod(work, 0o755)
    site = os.path.join(work, "site", "m.facebook.com")
    for step in range(options.pages):
        folder = os.path.join(site, f"p{step}" if step else "")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as page:
            page.write(feed_page(options.pages))
    results = []
    server = FixtureServer(os.path.join(work, "site"), work).start()
    try:
        os.chmod(server.certificate, 0o644)
        contenders = Contenders(os.path.abspath(options.build), work, server, options.settings)
        for number in range(options.rounds):
            order = contender_names[number % len(contender_names):] + contender_names[:number % len(contender_names)]
            for contender_name in order:
                profile = tempfile.mkdtemp(prefix="profile-", dir=work)
                launches = ("cold",) if options.no_warm else ("cold", "warm")
                for kind in launches:
                    log = os.path.join(work, f"{number}-{contender_name.split('+')[0]}-{kind}.log")
                    launch_folder = tempfile.mkdtemp(prefix="launch-", dir=work)
                    os.chmod(launch_folder, 0o755)
                    figures = launch(contenders, contender_name, profile, user, launch_folder, log)
                    figures.update(profile=kind, round=number)
                    results.append(figures)
                    print(f"round {number + 1} {kind:4} {contender_name}: load {figures['load']:.2f} s, "
                          f"frame {figures['frame']:.2f} s, PSS {figures['pss'] / 1e6:.0f} MB, "
                          f"USS {figures['uss'] / 1e6:.0f} MB, idle CPU {figures['idle_cpu']:.2f} s "
                          f"(load average {figures['loadavg']:.1f})", flush=True)
                shutil.rmtree(profile, ignore_errors=True)
    finally:
        server.stop()
        if options.raw:
            with open(options.raw, "w", encoding="utf-8") as raw:
                json.dump(results, raw, indent=1)
        shutil.rmtree(work, ignore_errors=True)
    report(results, contender_names)


if __name__ == "__main__":
    try:
        main()
    except BenchError as error:
        sys.exit(f"startup_bench: {error}")
