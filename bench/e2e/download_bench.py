#!/usr/bin/env python3
"""Measures the whole road of saving a large download: a page of the site hands a data URL to
`download_base64`, the program decodes it and writes the file into the Downloads folder.

    python3 bench/e2e/download_bench.py --host build/tests/e2e/lumera-test-host

Each run starts the test host on a fresh private desktop (see tests/e2e/harness.py) with the
benchmark page at https://m.facebook.com/. The page builds a random payload, reads it into a
data URL and reports "ready"; the runner then lets the page make two calls, one at a time:

- save: the data URL as it is. The page times the call from `invoke` to its answer; the runner
  checks that exactly one file of the payload's size and SHA-256 appeared in the Downloads
  folder and that the folder was handed to the opener once.
- transport: the same text with its first payload character made invalid, so the call crosses
  the whole bridge but the decoder refuses it at once and nothing is written or opened. Its
  time is what the bridge costs on its own.

The host runs with its main-loop probe (a 5 ms timer; see tests/e2e/test_host.cpp), and for each
call the runner reports the longest time the main loop could not run a timer while the call was
under way: the longest the window was frozen.

Around each call the runner reads, from /proc, the resident memory and the CPU time of the
program's UI process (the test host itself, where the commands run) and of its web process
(where the page and the bridge's scripts run). Before each call the peak resident size
(VmHWM) is reset, so the peak after the call is the peak of that call alone; growth is the
peak minus the resident size just before the call.

Figures are printed per run and as medians. Nothing here passes or fails on a time: the runner
stops with an error only when a save did not produce the right file.
"""

import argparse
import hashlib
import json
import os
import shutil
import statistics
import sys
import tempfile
import time

BENCH_FOLDER = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(BENCH_FOLDER))
sys.path.insert(0, os.path.join(REPOSITORY, "tests", "e2e"))

from harness import Session  # noqa: E402

SITE = os.path.join(BENCH_FOLDER, "site")
PAGE_HOST = "m.facebook.com"
MIME_TYPE = "video/mp4"
MB = 1000 * 1000
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class BenchError(Exception):
    pass


# The processes, seen through /proc -----------------------------------------------------------

def read_status(pid):
    """The kB figures of /proc/<pid>/status as bytes, by name (VmRSS, VmHWM, ...)."""
    figures = {}
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            name, _, value = line.partition(":")
            parts = value.split()
            if len(parts) == 2 and parts[1] == "kB":
                figures[name] = int(parts[0]) * 1024
    return figures


def cpu_seconds(pid):
    """User plus system CPU time of every thread of the process so far."""
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        # The command name may hold spaces; the fields after it are fixed.
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def reset_peak(pid):
    """Sets the process's VmHWM back to its current resident size."""
    with open(f"/proc/{pid}/clear_refs", "w", encoding="ascii") as clear_refs:
        clear_refs.write("5")


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm", encoding="utf-8") as comm:
            return comm.read().strip()
    except OSError:
        return ""


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        if parent == pid:
            found.append(int(entry))
    return found


def web_process(ui_pid):
    """The web process that WebKit started for the program's window."""
    candidates = [pid for pid in children(ui_pid) if process_name(pid).startswith("WebKitWebProces")]
    if len(candidates) != 1:
        raise BenchError(f"expected one web process under {ui_pid}, found {candidates}")
    return candidates[0]


class Probe:
    """Memory and CPU time of one process across one call."""

    def __init__(self, pid):
        self.pid = pid
        reset_peak(pid)
        self.baseline = read_status(pid)["VmRSS"]
        self.cpu_before = cpu_seconds(pid)

    def finish(self):
        status = read_status(self.pid)
        return {
            "baseline": self.baseline,
            "peak": status["VmHWM"],
            "growth": status["VmHWM"] - self.baseline,
            "after": status["VmRSS"],
            "cpu": cpu_seconds(self.pid) - self.cpu_before,
        }


# One run ---------------------------------------------------------------------------------------

class BenchSession(Session):
    """A test-host session whose host notes every late firing of its main-loop timer."""

    @property
    def main_loop_log(self):
        return os.path.join(self.sandbox, "main-loop.log")

    def host_arguments(self):
        return super().host_arguments() + ["--main-loop-log", self.main_loop_log]

    def longest_main_loop_block(self, start_ms, end_ms):
        """The largest lateness noted from `start_ms` to shortly after `end_ms` (Unix ms)."""
        longest = 0.0
        try:
            with open(self.main_loop_log, encoding="ascii") as log:
                for line in log:
                    at, late = line.split()
                    if start_ms <= int(at) <= end_ms + 200:
                        longest = max(longest, float(late))
        except FileNotFoundError:
            pass
        return longest


def files_in(folder):
    return sorted(os.listdir(folder))


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def order(site, step, action):
    """Writes the page's next order; the rename makes it appear whole."""
    folder = os.path.join(site, PAGE_HOST, "__bench")
    partial = os.path.join(folder, f".step-{step}.json")
    with open(partial, "w", encoding="utf-8") as file:
        json.dump({"action": action}, file)
    os.rename(partial, os.path.join(folder, f"step-{step}.json"))


def call(session, site, step, action, timeout):
    """Lets the page make one call and measures both processes around it."""
    ui_pid = session.host.pid
    web_pid = web_process(ui_pid)
    ui, web = Probe(ui_pid), Probe(web_pid)
    order(site, step, action)
    result = session.wait_report(kind="result", step=step, host=PAGE_HOST, timeout=timeout).body
    # The answer reaches the page after the program's work is done; the memory it freed on
    # the way is already counted in the peak.
    figures = {"ms": result["ms"], "startedAt": result["startedAt"], "ui": ui.finish(), "web": web.finish(),
               "mainLoopBlockMs": session.longest_main_loop_block(
                   result["startedAt"], result["startedAt"] + result["ms"])}
    if "error" in result:
        raise BenchError(f"the {action} call was refused: {result['error']}")
    if result.get("answer") is not None:
        raise BenchError(f"the {action} call answered {result.get('answer')!r}, not null")
    return figures


def check_saved_file(session, ready):
    """The save left exactly one file with the page's bytes, and opened the folder once."""
    saved = files_in(session.downloads)
    if len(saved) != 1 or not saved[0].startswith("lumera_") or not saved[0].endswith(".mp4"):
        raise BenchError(f"expected one lumera_<seconds>.mp4 in Downloads, found {saved}")
    path = os.path.join(session.downloads, saved[0])
    size = os.path.getsize(path)
    if size != ready["bytes"]:
        raise BenchError(f"{saved[0]} holds {size} bytes; the page sent {ready['bytes']}")
    if sha256_of(path) != ready["sha256"]:
        raise BenchError(f"{saved[0]} does not hold the bytes the page sent (SHA-256 differs)")
    if session.opened() != [session.downloads]:
        raise BenchError(f"expected the Downloads folder opened once, got {session.opened()}")


def one_run(number, payload_bytes, measure_json_work, timeout):
    work = tempfile.mkdtemp(prefix="lumera-download-bench-")
    site = os.path.join(work, "site")
    try:
        shutil.copytree(SITE, site)
        os.makedirs(os.path.join(site, PAGE_HOST, "__bench"))
        with open(os.path.join(site, PAGE_HOST, "__bench", "config.json"), "w", encoding="utf-8") as file:
            json.dump({"bytes": payload_bytes, "mimeType": MIME_TYPE, "measureJsonWork": measure_json_work}, file)

        with BenchSession(fixtures=site, name=f"download_bench.run-{number}") as session:
            session.start_host()
            failed = lambda report: report.body.get("kind") == "failed"  # noqa: E731
            ready_or_failed = session.wait_report(
                match=lambda report: report.body.get("kind") in ("ready", "failed"),
                host=PAGE_HOST, timeout=timeout)
            if failed(ready_or_failed):
                raise BenchError("the page failed: " + ready_or_failed.body["error"])
            ready = ready_or_failed.body

            save = call(session, site, 1, "save", timeout)
            check_saved_file(session, ready)
            transport = call(session, site, 2, "transport", timeout)
            if len(files_in(session.downloads)) != 1 or len(session.opened()) != 1:
                raise BenchError("the undecodable payload wrote or opened something")
            order(site, 3, "done")
            return {"ready": ready, "save": save, "transport": transport}
    finally:
        shutil.rmtree(work, ignore_errors=True)


# Printing ----------------------------------------------------------------------------------------

def mb(value):
    return f"{value / MB:.1f} MB"


def print_call(label, figures, decoded):
    ui, web = figures["ui"], figures["web"]
    print(f"  {label:9} {figures['ms']:8.0f} ms   main loop blocked at most {figures['mainLoopBlockMs']:.0f} ms   "
          f"UI process: baseline {mb(ui['baseline'])}, "
          f"peak {mb(ui['peak'])}, growth {mb(ui['growth'])} ({ui['growth'] / decoded:.2f}x decoded), "
          f"CPU {ui['cpu']:.2f} s   web process: growth {mb(web['growth'])}, CPU {web['cpu']:.2f} s")


def print_summary(runs):
    decoded = runs[0]["ready"]["bytes"]
    median = lambda values: statistics.median(values)  # noqa: E731

    def row(action, label):
        ms = median([run[action]["ms"] for run in runs])
        growth = median([run[action]["ui"]["growth"] for run in runs])
        ui_cpu = median([run[action]["ui"]["cpu"] for run in runs])
        web_growth = median([run[action]["web"]["growth"] for run in runs])
        web_cpu = median([run[action]["web"]["cpu"] for run in runs])
        blocked = max(run[action]["mainLoopBlockMs"] for run in runs)
        print(f"| {label} | {ms:.0f} ms | {blocked:.0f} ms | {mb(growth)} ({growth / decoded:.2f}x) "
              f"| {ui_cpu:.2f} s | {mb(web_growth)} | {web_cpu:.2f} s |")

    print(f"\nMedians of {len(runs)} runs; payload {mb(decoded)} decoded, "
          f"{mb(runs[0]['ready']['dataUrlLength'])} as a data URL:\n")
    print("| Call | Invoke to answer | Longest main-loop block (worst run) | UI process peak growth "
          "| UI process CPU | Web process peak growth | Web process CPU |")
    print("|---|---|---|---|---|---|---|")
    row("save", "save (`download_base64`)")
    row("transport", "bridge only (undecodable payload)")

    works = [run["ready"]["jsonWork"] for run in runs if run["ready"].get("jsonWork")]
    if works:
        print("\nThe page's JSON work for one call, repeated on a copy in the page (medians):")
        for name, label in (("stringifyArgs", "JSON.stringify of the arguments"),
                            ("stringifyRequest", "JSON.stringify of the request around them"),
                            ("windowMessage", "window message to the bridge's world"),
                            ("parseRequest", "JSON.parse of the request"),
                            ("stringifyMessage", "JSON.stringify of the native message")):
            print(f"  {label:45} {median([work[name] for work in works]):7.0f} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--host", required=True, help="the built lumera-test-host")
    parser.add_argument("--runs", type=int, default=3, help="runs, each on a fresh host (default 3)")
    parser.add_argument("--megabytes", type=float, default=50.0,
                        help="decoded payload size in MB of 10^6 bytes (default 50)")
    parser.add_argument("--no-json-work", action="store_true",
                        help="skip repeating the page's JSON work on a copy before the calls")
    parser.add_argument("--timeout", type=float, default=180.0, help="seconds to wait for each step")
    parser.add_argument("--raw", metavar="FILE",
                        help="also write every run's figures as JSON, e.g. to line calls up with the "
                             "program's own log (each call's startedAt is in ms since 1970)")
    options = parser.parse_args()

    os.environ["LUMERA_TEST_HOST"] = os.path.abspath(options.host)
    payload_bytes = int(options.megabytes * MB)
    runs = []
    for number in range(1, options.runs + 1):
        started = time.monotonic()
        try:
            figures = one_run(number, payload_bytes, not options.no_json_work, options.timeout)
        except BenchError as error:
            print(f"run {number}: {error}", file=sys.stderr)
            return 1
        decoded = figures["ready"]["bytes"]
        print(f"run {number} ({time.monotonic() - started:.0f} s, page prepared its data URL in "
              f"{figures['ready']['prepareMs']:.0f} ms):")
        print_call("save", figures["save"], decoded)
        print_call("transport", figures["transport"], decoded)
        runs.append(figures)
    print_summary(runs)
    if options.raw:
        with open(options.raw, "w", encoding="utf-8") as file:
            json.dump(runs, file, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
