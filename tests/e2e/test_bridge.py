"""The command bridge seen from pages in the real program: what the admitted calls do to the
settings file, the downloads folder, the opener, the clipboard and the window, what the
shell refuses before any command runs, and that pages outside the site's https origins, a
foreign frame and a page that merely started a navigation to the site reach nothing."""

import base64
import json
import os
import re
import shutil
import struct
import unittest
import zlib

from harness import Session, wait_until

FIXTURES = "sites/bridge"
HOME = "https://m.facebook.com/"
PHONE_WINDOW = (450, 1080)
SAVED_NAME = re.compile(r"lumera_\d+(_\d+)?\.png")


def tiny_png():
    """A valid 2x1 PNG, small enough to travel as a data URL in a test script."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", 2, 1, 8, 2, 0, 0, 0)
    pixels = zlib.compress(b"\x00\xff\x00\x00\x00\x00\xff")
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b"")


PNG = tiny_png()
PNG_DATA_URL = "data:image/png;base64," + base64.b64encode(PNG).decode("ascii")


def invoke_script(command, args=None):
    """A page script that calls one command through the bridge and returns its answer."""
    if args is None:
        return f"return await window.__LUMERA_SHELL__.invoke({json.dumps(command)});"
    return f"return await window.__LUMERA_SHELL__.invoke({json.dumps(command)}, {json.dumps(args)});"


# Calls that each change something visible from outside when they are admitted.
EFFECTFUL_CALLS = [
    ("get_settings", None),
    ("save_settings", {"settings": '{"hide_reels":true}'}),
    ("download_base64", {"base64Data": PNG_DATA_URL, "mimeType": "image/png"}),
    ("open_url", {"url": "https://example.org/refused"}),
    ("copy_to_clipboard", {"text": "refused clipboard text"}),
    ("set_resizable", {"resizable": True}),
]


class BridgeSession:
    """One running host shared by the cases of a test class, with the driven page in the
    window at hand."""

    def __init__(self, test_class):
        self.session = Session(fixtures=FIXTURES, name=f"{test_class.__module__}.{test_class.__name__}")

    def __enter__(self):
        self.session.__enter__()
        try:
            self.session.start_host()
            self.window = self.session.wait_window()
            self.page = self.session.wait_page(host="m.facebook.com").body["page"]
            self.known = {self.page}
        except BaseException:
            self.session.close()
            raise
        return self

    def close(self):
        self.session.close()

    def run(self, script, page=None):
        return self.session.run_in_page(page or self.page, script)

    def wait_new_page(self, address, top=True):
        """Waits for a page at `address` that has not announced itself before, and gives its report."""
        report = self.session.wait_page(lambda r: r.body["href"] == address and r.body["top"] == top
                                        and r.body["page"] not in self.known)
        self.known.add(report.body["page"])
        return report

    def open(self, address):
        """Moves the window's page to `address` and waits until the new page is driven."""
        self.run(f"setTimeout(() => {{ location.href = {json.dumps(address)}; }}, 50);")
        self.page = self.wait_new_page(address).body["page"]
        return self.page


class AdmittedCallsTest(unittest.TestCase):
    """Calls from the site's mobile start page over https."""

    @classmethod
    def setUpClass(cls):
        cls.bridge = BridgeSession(cls).__enter__()
        cls.s = cls.bridge.session

    @classmethod
    def tearDownClass(cls):
        cls.bridge.close()

    def call(self, command, args=None):
        return self.bridge.run(invoke_script(command, args))

    def saved_files(self):
        return sorted(os.listdir(self.s.downloads))

    def test_settings_are_read_and_saved_as_text(self):
        self.assertEqual(self.call("get_settings"), {"ok": True, "value": "{}"})
        self.assertFalse(os.path.exists(self.s.settings_path), "reading never creates the file")

        text = '{"hide_reels":true,\n "note":"caf\u00e9 \u2713"}'
        self.assertEqual(self.call("save_settings", {"settings": text}), {"ok": True, "value": None})
        with open(self.s.settings_path, "rb") as file:
            self.assertEqual(file.read(), text.encode("utf-8"), "the file holds exactly the text sent")
        self.assertEqual(self.call("get_settings"), {"ok": True, "value": text})

    def test_media_is_saved_without_overwriting_and_folder_opened_per_save(self):
        opened_before = self.s.opened()
        # Both saves start right after a second begins, so that they share one time stamp
        # and the second save has to find a free name.
        outcome = self.bridge.run(f"""
            await new Promise((resolve) => setTimeout(resolve, 1000 - Date.now() % 1000 + 20));
            const first = Math.floor(Date.now() / 1000);
            const args = {{ base64Data: {json.dumps(PNG_DATA_URL)}, mimeType: "image/png" }};
            const answers = [await window.__LUMERA_SHELL__.invoke("download_base64", args),
                             await window.__LUMERA_SHELL__.invoke("download_base64", args)];
            return {{ answers, sameSecond: first === Math.floor(Date.now() / 1000) }};""")
        self.assertTrue(outcome["ok"], outcome)
        self.assertEqual(outcome["value"]["answers"], [None, None])
        self.assertTrue(outcome["value"]["sameSecond"], "both saves ran within one second")

        files = self.saved_files()
        self.assertEqual(len(files), 2, files)
        for name in files:
            self.assertRegex(name, SAVED_NAME)
            with open(os.path.join(self.s.downloads, name), "rb") as saved:
                self.assertEqual(saved.read(), PNG, name)
        self.assertEqual(self.s.opened()[len(opened_before):], [self.s.downloads] * 2,
                         "the downloads folder opens once per save")

        undecodable = [
            PNG_DATA_URL[:-1],                                         # padding cut off
            PNG_DATA_URL[:40] + "\n" + PNG_DATA_URL[40:],              # a line break
            "data:image/png;base64," + base64.urlsafe_b64encode(b"\xfb\xff\xfe").decode(),
            "data:image/png;base64,not base64!",
        ]
        for data in undecodable:
            with self.subTest(data=data[:50]):
                answer = self.call("download_base64", {"base64Data": data, "mimeType": "image/png"})
                self.assertEqual(answer, {"ok": True, "value": None}, "a failed save still answers null")
        self.assertEqual(self.saved_files(), files, "undecodable data writes nothing")
        self.assertEqual(self.s.opened()[len(opened_before):], [self.s.downloads] * 2,
                         "undecodable data opens nothing")

    def test_open_url_hands_only_cleaned_web_and_mail_links_to_the_opener(self):
        cases = [
            ("https://m.facebook.com/l.php?u=https%3A%2F%2Fexample.org%2Fpage%3Fid%3D1%26fbclid%3Dabc&h=x",
             ["https://example.org/page?id=1"]),
            ("https://example.org/read?FBCLID=1&flag&__tn__=x", ["https://example.org/read?flag="]),
            ("mailto:someone@example.org", ["mailto:someone@example.org"]),
            ("file:///etc/passwd", []),
            ("javascript:alert(1)", []),
            ("https://m.facebook.com/l.php?u=javascript%3Aalert(1)", []),
            ("no address at all", []),
        ]
        for url, expected in cases:
            with self.subTest(url=url):
                before = len(self.s.opened())
                self.assertEqual(self.call("open_url", {"url": url}), {"ok": True, "value": None})
                # The command answers after the opener has been called, so the log is complete.
                self.assertEqual(self.s.opened()[before:], expected)

    @unittest.skipUnless(shutil.which("xclip"), "xclip reads the X clipboard back")
    def test_copy_to_clipboard_puts_text_on_the_x_clipboard(self):
        text = "Lumera copied \u2713 line one\nline two"
        self.assertEqual(self.call("copy_to_clipboard", {"text": text}), {"ok": True, "value": None})
        wait_until(lambda: self.s.clipboard_text() == text, 10,
                   f"the clipboard to hold {text!r} (now {self.s.clipboard_text()!r})")

    def test_set_resizable_switches_the_size_limits_and_takes_only_booleans(self):
        window = self.bridge.window

        def fixed():
            hints = self.s.size_hints(window)
            return hints["min"] == hints["max"] == self.s.size(window)

        self.assertTrue(fixed(), self.s.size_hints(window))
        refused = self.call("set_resizable", {"resizable": "true"})
        self.assertFalse(refused["ok"])
        self.assertEqual(refused["errorType"], "string")
        self.assertIn("resizable", refused["error"])
        self.assertTrue(fixed(), "a refused call leaves the window fixed")

        self.assertEqual(self.call("set_resizable", {"resizable": True}), {"ok": True, "value": None})
        wait_until(lambda: not fixed(), 10, f"a resizable window (hints {self.s.size_hints(window)})")
        self.assertEqual(self.s.size(window), PHONE_WINDOW, "making it resizable keeps its size")

        self.assertEqual(self.call("set_resizable", {"resizable": False}), {"ok": True, "value": None})
        wait_until(fixed, 10, f"a fixed window again (hints {self.s.size_hints(window)})")

    def test_shell_refuses_unknown_names_and_bad_arguments_before_any_command_runs(self):
        settings_before = self.call("get_settings")["value"]
        files_before = self.saved_files()
        opened_before = self.s.opened()
        cases = [
            ("unknown name", "launch_rockets", {}, "launch_rockets"),
            ("name in another case", "Get_settings", None, "Get_settings"),
            ("name in capitals", "SAVE_SETTINGS", {"settings": "{}"}, "SAVE_SETTINGS"),
            ("missing argument", "save_settings", {}, "settings"),
            ("string argument given a number", "open_url", {"url": 5}, "url"),
            ("string argument given an object", "save_settings", {"settings": {"x": True}}, "settings"),
            ("string argument given null", "copy_to_clipboard", {"text": None}, "text"),
            ("second argument missing", "download_base64", {"base64Data": PNG_DATA_URL}, "mimeType"),
            ("boolean argument given a string", "show_context_menu", {"text": "x", "isInput": "false"},
             "isInput"),
            ("text of the wrong type", "show_context_menu", {"text": 1, "isInput": False}, "text"),
            ("arguments that are no object", "save_settings", ["{}"], "save_settings"),
        ]
        for label, command, args, named in cases:
            with self.subTest(label):
                answer = self.call(command, args)
                self.assertFalse(answer["ok"], answer)
                self.assertEqual(answer["errorType"], "string", "a refusal carries the shell's text")
                self.assertIn(named, answer["error"])
        self.assertEqual(self.call("get_settings")["value"], settings_before)
        self.assertEqual(self.saved_files(), files_before)
        self.assertEqual(self.s.opened(), opened_before)

    def test_show_context_menu_answers_null_with_or_without_text(self):
        for args in ({"isInput": False}, {"text": None, "isInput": True}, {"text": "picked", "isInput": False}):
            with self.subTest(args=args):
                self.assertEqual(self.call("show_context_menu", args), {"ok": True, "value": None})


class RefusedContextsTest(unittest.TestCase):
    """Pages the window may show but that the bridge does not admit, and a foreign frame in
    a site page. None of these may change anything; the class's session never makes an
    admitted call that would, so at the end of each case the program's files are as new."""

    @classmethod
    def setUpClass(cls):
        cls.bridge = BridgeSession(cls).__enter__()
        cls.s = cls.bridge.session

    @classmethod
    def tearDownClass(cls):
        cls.bridge.close()

    def setUp(self):
        self.opened_before = self.s.opened()

    def assert_nothing_changed(self):
        self.assertFalse(os.path.exists(self.s.settings_path), "no settings file")
        self.assertEqual(os.listdir(self.s.downloads), [], "no download")
        self.assertEqual(self.s.opened(), self.opened_before, "nothing opened")
        hints = self.s.size_hints(self.bridge.window)
        self.assertEqual(hints["min"], hints["max"], "the window stays fixed")
        if shutil.which("xclip"):
            self.assertNotEqual(self.s.clipboard_text(), "refused clipboard text")

    def assert_every_call_refused(self, page=None):
        for command, args in EFFECTFUL_CALLS:
            with self.subTest(command=command):
                answer = self.bridge.run(invoke_script(command, args), page)
                self.assertFalse(answer["ok"], answer)
                self.assertEqual(answer["errorType"], "string")
                self.assertIn("not allowed", answer["error"])
        self.assert_nothing_changed()

    def test_site_pages_over_plain_http_are_refused(self):
        self.bridge.open("http://m.facebook.com/")
        self.assert_every_call_refused()

    def test_messaging_site_page_is_shown_but_refused(self):
        # The messaging site may stay in the window, but the bridge admits only the
        # site's own domain.
        self.bridge.open("https://www.messenger.com/")
        self.assert_every_call_refused()

    def test_site_hosts_over_https_are_admitted(self):
        # The counterpart of the refusals: the bare domain and another subdomain may read
        # the settings (a call that changes nothing).
        for address in ("https://facebook.com/", "https://web.facebook.com/", HOME):
            with self.subTest(address=address):
                self.bridge.open(address)
                self.assertEqual(self.bridge.run(invoke_script("get_settings")), {"ok": True, "value": "{}"})

    def test_calls_while_navigating_to_the_site_are_judged_by_the_calling_page(self):
        # A plain-http page starts a navigation to an https site page that answers late, and
        # calls the bridge while the window already loads that address.
        self.bridge.open("http://m.facebook.com/")
        calls = json.dumps(EFFECTFUL_CALLS)
        outcome = self.bridge.run(f"""
            location.href = "https://m.facebook.com/slow.html";
            await new Promise((resolve) => setTimeout(resolve, 1000));
            const answers = [];
            for (const [command, args] of {calls}) {{
              try {{
                answers.push({{ ok: true, value: await window.__LUMERA_SHELL__.invoke(command, args ?? undefined) }});
              }} catch (error) {{
                answers.push({{ ok: false, error: String(error) }});
              }}
            }}
            return {{ answers, still: location.href }};""")
        self.assertTrue(outcome["ok"], outcome)
        self.assertEqual(outcome["value"]["still"], "http://m.facebook.com/")
        for (command, _), answer in zip(EFFECTFUL_CALLS, outcome["value"]["answers"]):
            with self.subTest(command=command):
                self.assertFalse(answer["ok"], answer)
                self.assertIn("not allowed", answer["error"])
        self.bridge.page = self.bridge.wait_new_page("https://m.facebook.com/slow.html").body["page"]
        self.assert_nothing_changed()

    def test_foreign_frame_neither_sees_nor_reaches_the_bridge(self):
        self.bridge.open(HOME)
        # The site page notes forged bridge messages as they arrive, so that it can call the
        # bridge itself only after a forgery would already have been passed on.
        self.bridge.run(f"const FORGERIES = {len(EFFECTFUL_CALLS)};" + """
            window.forgeriesArrived = new Promise((resolve) => {
              let count = 0;
              window.addEventListener("message", (event) => {
                if (event.source !== window && typeof event.data === "string" &&
                    event.data.startsWith("__lumeraBridge:") && ++count === FORGERIES) resolve();
              });
            });
            const frame = document.createElement("iframe");
            frame.src = "https://example.org/frame.html";
            document.body.append(frame);""")
        frame = self.bridge.wait_new_page("https://example.org/frame.html", top=False)
        self.assertFalse(frame.body["top"])
        self.assertEqual(frame.body["shell"], "undefined")

        seen = self.bridge.run("""
            let topShell;
            try { topShell = typeof window.top.__LUMERA_SHELL__; } catch (error) { topShell = error.name; }
            return { shell: typeof window.__LUMERA_SHELL__, webkit: typeof window.webkit, topShell };""",
                               page=frame.body["page"])
        self.assertEqual(seen, {"ok": True, "value": {"shell": "undefined", "webkit": "undefined",
                                                      "topShell": "SecurityError"}})

        forged = [{"kind": "call", "id": 900 + number, "command": command, "args": json.dumps(args or {})}
                  for number, (command, args) in enumerate(EFFECTFUL_CALLS)]
        self.bridge.run(f"""
            for (const call of {json.dumps(forged)}) {{
              window.parent.postMessage("__lumeraBridge:" + JSON.stringify(call), "*");
            }}""", page=frame.body["page"])
        after = self.bridge.run("""
            await window.forgeriesArrived;
            return await window.__LUMERA_SHELL__.invoke("get_settings");""")
        self.assertEqual(after, {"ok": True, "value": "{}"})
        self.assert_nothing_changed()


if __name__ == "__main__":
    unittest.main()
