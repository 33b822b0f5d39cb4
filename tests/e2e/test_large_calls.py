"""Calls with a large argument, which travel to the program over its own address scheme: a
large save is written with exactly the page's bytes, also on a page whose Content Security
Policy allows no connection but to its own origin; invalid Base64 anywhere in the data leaves
no file; two saves at once both complete under their own names; a large text of any characters
arrives exactly; and requests to the address
scheme that do not come from the bridge (from the page's own scripts, from a frame, with a
guessed secret) write nothing."""

import hashlib
import json
import os
import re
import unittest

from harness import Session

FIXTURES = "sites/large_calls"
HOME = "https://m.facebook.com/"
STRICT = "https://m.facebook.com/strict.html"
SAVED_NAME = re.compile(r"lumera_\d+(_\d+)?\.mp4")
MB = 1000 * 1000

# Page helpers: deterministic bytes (so the test knows them), their data URL made the way the
# page scripts make it (a Blob read by FileReader), and a call of `download_base64`.
HELPERS = """
window.bytesFor = (size, seed) => {
  const bytes = new Uint8Array(size);
  let state = seed >>> 0;
  for (let i = 0; i < size; i += 1) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
};
window.dataUrlOf = (bytes) => new Promise((resolve, reject) => {
  const reader = new FileReader();
  reader.onload = () => resolve(reader.result);
  reader.onerror = () => reject(reader.error);
  reader.readAsDataURL(new Blob([bytes], { type: "video/mp4" }));
});
window.save = async (base64Data) => {
  try {
    return { ok: true, value: await window.__LUMERA_SHELL__.invoke("download_base64", { base64Data, mimeType: "video/mp4" }) };
  } catch (error) {
    return { ok: false, error: String(error) };
  }
};
"""


def bytes_for(size, seed):
    """The same bytes as the page's bytesFor."""
    out = bytearray(size)
    state = seed & 0xFFFFFFFF
    for i in range(size):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        out[i] = state >> 24
    return bytes(out)


def sha256(data):
    return hashlib.sha256(data).hexdigest()


class LargeCallsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = Session(fixtures=FIXTURES, name=f"{cls.__module__}.{cls.__name__}").__enter__()
        try:
            cls.s.start_host()
            cls.s.wait_window()
            cls.page = cls.s.wait_page(host="m.facebook.com").body["page"]
            cls.known = {cls.page}
        except BaseException:
            cls.s.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.s.close()

    def run_page(self, script, page=None, timeout=120):
        outcome = self.s.run_in_page(page or self.page, script, timeout=timeout)
        self.assertTrue(outcome["ok"], outcome)
        return outcome["value"]

    def wait_new_page(self, address, top=True):
        report = self.s.wait_page(lambda r: r.body["href"] == address and r.body["top"] == top
                                  and r.body["page"] not in self.known)
        self.known.add(report.body["page"])
        return report.body["page"]

    def open(self, address):
        self.run_page(f"setTimeout(() => {{ location.href = {json.dumps(address)}; }}, 50);")
        # The page outlives this test: the next one starts from it.
        type(self).page = self.wait_new_page(address)
        self.run_page(HELPERS)

    def saved(self):
        """Every saved file's content, by name."""
        files = {}
        for name in sorted(os.listdir(self.s.downloads)):
            with open(os.path.join(self.s.downloads, name), "rb") as file:
                files[name] = file.read()
        return files

    def clear_downloads(self):
        for name in os.listdir(self.s.downloads):
            os.remove(os.path.join(self.s.downloads, name))

    def setUp(self):
        self.clear_downloads()
        self.opened_before = len(self.s.opened())

    def opened_since(self):
        return self.s.opened()[self.opened_before:]

    def test_a_large_save_on_a_page_with_a_strict_policy_writes_exactly_the_bytes(self):
        self.open(STRICT)
        size = int(6.5 * MB)  # 8.7 MB as a data URL: more than two pieces on the road
        value = self.run_page(f"""
            let blocked;
            try {{ await fetch("https://example.org/"); blocked = false; }} catch (error) {{ blocked = true; }}
            const answer = await save(await dataUrlOf(bytesFor({size}, 7)));
            return {{ blocked, answer }};""")
        self.assertTrue(value["blocked"], "the page's policy really blocks other origins")
        self.assertEqual(value["answer"], {"ok": True, "value": None})
        files = self.saved()
        self.assertEqual(len(files), 1, list(files))
        name, content = next(iter(files.items()))
        self.assertRegex(name, SAVED_NAME)
        self.assertEqual(len(content), size)
        self.assertEqual(sha256(content), sha256(bytes_for(size, 7)))
        self.assertEqual(self.opened_since(), [self.s.downloads], "the folder opens once")

    def test_invalid_base64_anywhere_leaves_no_file(self):
        self.open(HOME)
        size = 6 * MB
        # Positions in the data URL's text: the first payload character, both sides of a piece's
        # end (4 MiB, where the fourth piece of 1 MiB ends), deep in a later piece, and the last
        # character.
        value = self.run_page(f"""
            const text = await dataUrlOf(bytesFor({size}, 3));
            const start = text.indexOf(",") + 1;
            const positions = [start, (4 << 20) - 1, 4 << 20, text.length - 100, text.length - 1];
            const answers = [];
            for (const at of positions) {{
              answers.push(await save(text.slice(0, at) + "*" + text.slice(at + 1)));
            }}
            answers.push(await save(text.slice(0, -1)));
            answers.push(await save(text.slice(0, 4 << 20) + "\\n" + text.slice(4 << 20)));
            return answers;""")
        self.assertEqual(value, [{"ok": True, "value": None}] * 7, "a failed save still answers null")
        self.assertEqual(self.saved(), {})
        self.assertEqual(self.opened_since(), [])

    def test_two_saves_at_once_both_complete_under_their_own_names(self):
        self.open(HOME)
        size = 3 * MB
        value = self.run_page(f"""
            const [first, second] = await Promise.all([dataUrlOf(bytesFor({size}, 1)), dataUrlOf(bytesFor({size}, 2))]);
            return await Promise.all([save(first), save(second)]);""")
        self.assertEqual(value, [{"ok": True, "value": None}] * 2)
        files = self.saved()
        self.assertEqual(len(files), 2, list(files))
        for name in files:
            self.assertRegex(name, SAVED_NAME)
        self.assertEqual(sorted(sha256(content) for content in files.values()),
                         sorted(sha256(bytes_for(size, seed)) for seed in (1, 2)))
        self.assertEqual(self.opened_since(), [self.s.downloads] * 2)

    def test_a_large_text_arrives_exactly_whatever_its_characters(self):
        # A text of several pieces for a command that collects it (the settings are written as
        # given): a surrogate pair straddles the 4 Mi-th character, where a piece of 1 Mi
        # characters ends when all before it take one byte, and characters of two, three and four
        # bytes after it make later pieces end early.
        self.open(HOME)
        self.assertFalse(os.path.exists(self.s.settings_path), "the session starts without settings")
        try:
            value = self.run_page("""
                const piece = 4 * 1024 * 1024;
                const head = '{"note":"';
                const text = head + 'a'.repeat(piece - head.length - 1) + '\\u{1F600}' + 'é中\\u{1F600}'.repeat(600000) + '"}';
                window.sentText = text;
                return await window.__LUMERA_SHELL__.invoke("save_settings", { settings: text });""")
            self.assertIsNone(value)
            text = self.run_page("return window.sentText;")
            self.assertEqual(text[4 * 1024 * 1024 - 1], "\U0001F600")
            with open(self.s.settings_path, "rb") as file:
                self.assertEqual(file.read(), text.encode("utf-8"))
        finally:
            if os.path.exists(self.s.settings_path):
                os.remove(self.s.settings_path)

    def forge(self, page):
        """Requests to the address scheme as anyone but the bridge could make them: no secret,
        guessed secrets, and guessed call numbers; gives what each one got back."""
        return self.run_page("""
            const payload = "data:video/mp4;base64,Zm9vYmFy";
            const header = { command: "download_base64", args: { mimeType: "video/mp4" }, streamed: "base64Data" };
            const bodies = [
              ["open", JSON.stringify(header)],
              ["open", "\\n" + JSON.stringify(header) + "\\n"],
              ["open", "0".repeat(32) + "\\n" + JSON.stringify(header) + "\\n"],
              ["open", "secret\\n" + JSON.stringify(header) + "\\n"],
            ];
            for (let transfer = 0; transfer < 4; transfer += 1) {
              bodies.push(["piece", "\\n" + JSON.stringify({ transfer }) + "\\n" + payload]);
              bodies.push(["close", "\\n" + JSON.stringify({ transfer }) + "\\n"]);
            }
            const outcomes = [];
            for (const [step, body] of bodies) {
              try {
                const response = await fetch("lumera-bridge://call/" + step, { method: "POST", body });
                outcomes.push(await response.text());
              } catch (error) {
                outcomes.push(error.name);
              }
            }
            return outcomes;""", page=page)

    def assert_forgeries_refused(self, outcomes):
        self.assertEqual(len(outcomes), 12)
        for outcome in outcomes:
            if outcome.startswith("{"):
                self.assertEqual(json.loads(outcome), {"ok": False, "error": "refused"})
            else:
                self.assertEqual(outcome, "TypeError", "a blocked request fails as a network error")

    def test_requests_that_do_not_come_from_the_bridge_write_nothing(self):
        self.open(HOME)
        # A real large call is under way on this page while the forgeries arrive, so that
        # there are calls whose numbers could be guessed.
        self.run_page(f"""
            window.pending = dataUrlOf(bytesFor({3 * MB}, 9)).then(save);""")
        self.assert_forgeries_refused(self.forge(self.page))

        for frame_address in ("https://m.facebook.com/frame.html", "https://example.org/frame.html"):
            with self.subTest(frame=frame_address):
                self.run_page(f"""
                    const frame = document.createElement("iframe");
                    frame.src = {json.dumps(frame_address)};
                    document.body.append(frame);""")
                frame = self.wait_new_page(frame_address, top=False)
                self.assertEqual(self.run_page("return typeof window.__LUMERA_SHELL__;", page=frame), "undefined")
                self.assert_forgeries_refused(self.forge(frame))

        self.assertEqual(self.run_page("return await window.pending;"), {"ok": True, "value": None})
        files = self.saved()
        self.assertEqual(len(files), 1, "only the bridge's own call wrote a file")
        self.assertEqual(sha256(next(iter(files.values()))), sha256(bytes_for(3 * MB, 9)))
        self.assertEqual(self.opened_since(), [self.s.downloads])


if __name__ == "__main__":
    unittest.main()
