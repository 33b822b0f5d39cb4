"""The rendering path the program chooses before the engine starts: logged once, handed to the
engine's processes through their environment, and overridden by the user's own setting. Both
paths paint the page."""

import os
import unittest

from harness import Session, wait_until
from process_table import descendants, process_table

FIXTURES = "sites/foundation"
PHONE_WINDOW = (450, 1080)
PAGE_COLOUR = (20, 160, 90)
VARIABLE = "WEBKIT_DISABLE_DMABUF_RENDERER"


class UserEnvironmentSession(Session):
    """A session whose program starts with extra variables in its environment."""

    def __init__(self, extra_environment, **options):
        super().__init__(**options)
        self.extra_environment = extra_environment

    def environment(self):
        return {**super().environment(), **self.extra_environment}


def environment_of(pid):
    with open(f"/proc/{pid}/environ", "rb") as environ:
        pairs = environ.read().split(b"\0")
    return dict(pair.decode(errors="replace").split("=", 1) for pair in pairs if b"=" in pair)


def web_process_environment(host_pid):
    table = process_table()
    for pid in descendants(host_pid, table):
        if table[pid].name == "WebKitWebProces":
            try:
                return environment_of(pid)
            except OSError:
                continue
    return None


class RenderingPathTest(unittest.TestCase):
    def test_path_is_logged_once_reaches_the_engine_and_paints(self):
        cases = [
            # The harness asks GL for software rendering, as a machine without a GPU has it.
            ("chosen by the program", {}, "1",
             "rendering: shared memory (software GL is requested)"),
            ("kept by the user", {VARIABLE: "0"}, "0",
             f"rendering: GPU buffers ({VARIABLE}=0 is set)"),
        ]
        for name, extra, engine_value, log_line in cases:
            with self.subTest(name):
                with UserEnvironmentSession(extra, fixtures=FIXTURES,
                                            name=f"{self.id()}.{name.replace(' ', '_')}") as s:
                    host = s.start_host()
                    window = s.wait_window()
                    s.wait_report(kind="loaded", host="m.facebook.com")
                    middle = (PHONE_WINDOW[0] // 2, PHONE_WINDOW[1] // 2)

                    def painted():
                        shot = s.screenshot("painted", window)
                        return s.pixel(shot, *middle) == PAGE_COLOUR
                    wait_until(painted, 30, f"the page colour {PAGE_COLOUR}", interval=0.5)

                    web = wait_until(lambda: web_process_environment(host.pid), 10, "the web process")
                    self.assertEqual(web.get(VARIABLE), engine_value)

                    s.stop_host()
                    with open(os.path.join(s.artifacts, "host-1.log"), encoding="utf-8",
                              errors="replace") as log:
                        lines = [line for line in log if "rendering:" in line]
                    self.assertEqual(len(lines), 1, lines)
                    self.assertIn(log_line, lines[0])


if __name__ == "__main__":
    unittest.main()
