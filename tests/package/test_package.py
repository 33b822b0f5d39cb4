"""Builds the Debian package, installs it on this machine, starts the installed program as a
user would and removes the package again.

The test changes the machine's installed packages, so it runs only as root (CI runs as root),
holds a machine-wide lock while it works (two test runs on one machine would install and remove
the same package under each other), refuses to run where the package is already installed, and
removes what it installed also when a step fails.

The installed program is the real one, whose start address is the real site: it runs in a
network namespace of its own with no network, so it never reaches the internet. Its window still
comes up (with the webview's error page for an unreachable site), which is all this test looks at.
"""

import configparser
import fcntl
import glob
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))
from harness import png_size, wait_until  # noqa: E402
from x11_close import request_close  # noqa: E402

PACKAGE = "lumera"
APP_ID = "com.tavrik.lumera.desktop"
DESKTOP_ENTRY = f"/usr/share/applications/{APP_ID}.desktop"
METAINFO = f"/usr/share/metainfo/{APP_ID}.metainfo.xml"
ICON_SIZES = (16, 32, 48, 64, 128, 256)
MACHINE_LOCK = "/run/lock/lumera-package-test.lock"
SKIPPED = 77

# Everything the package may hold. Developer tools, test hosts, benchmarks, headers or static
# libraries would land elsewhere (or under another name in /usr/bin) and fail the test.
ALLOWED_PREFIXES = (
    "/usr/bin/lumera",
    "/usr/lib/lumera/",
    "/usr/share/applications/",
    "/usr/share/metainfo/",
    "/usr/share/icons/hicolor/",
    "/usr/share/man/man1/lumera.1.gz",
    "/usr/share/doc/lumera/",
)
REQUIRED_FILES = [
    "/usr/bin/lumera",
    DESKTOP_ENTRY,
    METAINFO,
    f"/usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    "/usr/share/man/man1/lumera.1.gz",
    "/usr/share/doc/lumera/copyright",
    "/usr/share/doc/lumera/changelog.gz",
] + [f"/usr/share/icons/hicolor/{s}x{s}/apps/{APP_ID}.png" for s in ICON_SIZES]


def run(*command, timeout=600, **options):
    """Runs a command, failing with its output when it does not succeed."""
    result = subprocess.run(command, capture_output=True, text=True, timeout=timeout, **options)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed ({result.returncode}):\n"
                             f"{result.stdout}\n{result.stderr}")
    return result.stdout


def is_installed():
    status = subprocess.run(["dpkg-query", "-W", "-f=${Status}", PACKAGE],
                            capture_output=True, text=True).stdout
    return status.split()[-1:] not in ([], ["not-installed"], ["config-files"])


def apt_get(*arguments):
    environment = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    # Another install on the machine holds the package lock for a while: wait for it.
    return run("apt-get", "-o", "DPkg::Lock::Timeout=600", "-y", "-q", *arguments,
               env=environment, timeout=900)


class PackageTest(unittest.TestCase):
    """One test, in the order a user meets the package: build, install, start, remove."""

    def setUp(self):
        self.build = os.environ.get("LUMERA_BUILD_DIR", "")
        if not os.path.isfile(os.path.join(self.build, "CPackConfig.cmake")):
            self.fail(f"set LUMERA_BUILD_DIR to a configured and built tree (got {self.build!r})")
        self.work = tempfile.mkdtemp(prefix="lumera-package-")
        # apt reads the package file as its own unprivileged user.
        os.chmod(self.work, 0o755)
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)
        self.lock = open(MACHINE_LOCK, "w")
        self.addCleanup(self.lock.close)
        fcntl.flock(self.lock, fcntl.LOCK_EX)
        if is_installed():
            self.fail(f"the {PACKAGE} package is already installed on this machine; this test "
                      "installs and removes it, so remove it first (apt remove lumera)")

    def test_package_installs_starts_and_removes_cleanly(self):
        deb = self.build_package()
        files = self.check_contents(deb)
        self.run_lintian(deb)
        try:
            apt_get("install", "--no-install-recommends", deb)
            self.check_installed_files()
            self.start_from_desktop_entry()
        finally:
            if is_installed():
                apt_get("remove", PACKAGE)
        self.assertFalse(is_installed(), "the package is still installed after apt remove")
        left = [path for path in files if os.path.lexists(path)]
        self.assertEqual(left, [], "files of the package remain after its removal")

    # Steps -------------------------------------------------------------------------------

    def build_package(self):
        run("cpack", "--config", os.path.join(self.build, "CPackConfig.cmake"), "-B", self.work,
            cwd=self.work, timeout=900)
        debs = glob.glob(os.path.join(self.work, f"{PACKAGE}_*.deb"))
        self.assertEqual(len(debs), 1, f"cpack made {debs}")
        print("package:", os.path.basename(debs[0]))
        return debs[0]

    def check_contents(self, deb):
        """Checks the package's fields and file list; gives the paths of its regular files."""
        fields = {name: run("dpkg-deb", "-f", deb, name).strip()
                  for name in ("Package", "Version", "Depends", "Installed-Size", "Maintainer",
                               "Description")}
        for name, value in fields.items():
            print(f"{name}: {value}")
        self.assertEqual(fields["Package"], PACKAGE)
        # dpkg-shlibdeps read these off the binary; a hand-kept list would not need the check.
        for library in ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libc6"):
            self.assertIn(library, fields["Depends"])

        entries = run("dpkg-deb", "-c", deb).splitlines()
        files = [line.split()[-1].removeprefix(".") for line in entries
                 if line.startswith("-")]
        outside = [path for path in files if not path.startswith(ALLOWED_PREFIXES)]
        self.assertEqual(outside, [], "the package holds files the program does not run with")
        missing = [path for path in REQUIRED_FILES if path not in files]
        self.assertEqual(missing, [], "the package lacks files")
        return files

    def run_lintian(self, deb):
        result = subprocess.run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", deb],
                                capture_output=True, text=True, timeout=900)
        print("lintian:\n" + (result.stdout + result.stderr).strip())
        self.assertEqual(result.returncode, 0, "lintian reports errors")

    def check_installed_files(self):
        for path in REQUIRED_FILES:
            self.assertTrue(os.path.isfile(path), f"{path} is not installed")
        self.assertTrue(os.access("/usr/bin/lumera", os.X_OK))
        run("desktop-file-validate", DESKTOP_ENTRY)
        run("appstreamcli", "validate", "--no-net", METAINFO)
        for size in ICON_SIZES:
            path = f"/usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"
            self.assertEqual(png_size(path), (size, size), path)
        # The entry's icon is found in the theme the way a desktop looks it up: by name.
        icon = self.desktop_entry()["Icon"]
        self.assertTrue(glob.glob(f"/usr/share/icons/hicolor/*/apps/{icon}.png"),
                        f"no hicolor icon named {icon}")

    def desktop_entry(self):
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(DESKTOP_ENTRY, encoding="utf-8")
        return parser["Desktop Entry"]

    def start_from_desktop_entry(self):
        # The Exec line as a launcher runs it: field codes dropped, the command looked up on the
        # ordinary PATH.
        arguments = [a for a in shlex.split(self.desktop_entry()["Exec"])
                     if not (len(a) == 2 and a.startswith("%"))]
        program = shutil.which(arguments[0], path="/usr/local/bin:/usr/bin:/bin")
        self.assertEqual(program, "/usr/bin/lumera", f"the Exec line runs {program}")
        owner = run("dpkg-query", "-S", program).split(":")[0]
        self.assertEqual(owner, PACKAGE)

        desktop = PrivateDesktop(self.work)
        self.addCleanup(desktop.close)
        log_path = os.path.join(self.work, "lumera.log")
        with open(log_path, "wb") as log:
            program_process = subprocess.Popen(
                ["unshare", "--net", "--", program, *arguments[1:]], env=desktop.environment(),
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True)
        self.addCleanup(stop_process_group, program_process)

        def shown():
            if program_process.poll() is not None:
                with open(log_path, errors="replace") as log:
                    raise AssertionError(f"lumera ended with {program_process.returncode} before "
                                         f"showing its window:\n{log.read()}")
            return desktop.shown_window("Lumera")
        window = wait_until(shown, 90, "the installed program's window", interval=0.2)

        request_close(desktop.display, window)
        try:
            code = program_process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.fail("the installed program did not end within 30 s of its window closing")
        with open(log_path, errors="replace") as log:
            self.assertEqual(code, 0, f"the installed program ended with {code}:\n{log.read()}")
        # The user's own files are not the package's: they outlive it.
        self.assertTrue(os.path.isdir(os.path.join(desktop.home, ".local", "share", APP_ID)))


class PrivateDesktop:
    """A private X server and D-Bus session bus, reached through file-system sockets so that a
    program in another network namespace (which has its own abstract sockets) reaches them."""

    def __init__(self, work):
        self.root = os.path.join(work, "desktop")
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "runtime")
        os.makedirs(self.home)
        os.makedirs(self.runtime, mode=0o700)
        self.xvfb = None
        self.bus = None
        self.display = None
        self.bus_address = "unix:path=" + os.path.join(self.runtime, "bus")
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _start(self):
        read_end, write_end = os.pipe()
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x900x24",
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                start_new_session=True)
            os.close(write_end)
            write_end = None
            number = b""
            deadline = time.monotonic() + 30
            while not number.endswith(b"\n"):
                if time.monotonic() > deadline:
                    raise AssertionError("Xvfb did not start")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise AssertionError("Xvfb closed its display pipe")
                number += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.display = ":" + number.decode().strip()
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + self.bus_address],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        wait_until(lambda: os.path.exists(os.path.join(self.runtime, "bus")), 20,
                   "the D-Bus session bus")

    def environment(self):
        return {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "LANG": "C.UTF-8",
            "DISPLAY": self.display,
            "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "GDK_BACKEND": "x11",
            "NO_AT_BRIDGE": "1",
            "LIBGL_ALWAYS_SOFTWARE": "1",
        }

    def shown_window(self, title):
        x_environment = {"PATH": "/usr/bin:/bin", "DISPLAY": self.display}
        found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=x_environment,
                               capture_output=True, text=True, timeout=20).stdout.split()
        for window in found:
            state = subprocess.run(["xwininfo", "-id", window], env=x_environment,
                                   capture_output=True, text=True, timeout=20).stdout
            if "Map State: IsViewable" in state:
                return int(window)
        return None

    def close(self):
        for process in (self.bus, self.xvfb):
            if process is not None:
                stop_process_group(process)


def stop_process_group(process):
    """Ends a process started in its own session, and every helper process it left behind."""
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            pass
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    if process.returncode is None:
        process.wait(timeout=10)


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("skipped: installing a package needs root (CI runs as root)")
        sys.exit(SKIPPED)
    unittest.main(verbosity=2)
