"""The media road in the real program: the floating download button on a story saves the
video with exactly its bytes, a blob the page turns into an object URL is saved, a click on a
blob link does nothing, and a click on a foreign or redirect link hands the cleaned address to
the system's browser."""

import hashlib
import json
import os
import re
import unittest

from harness import Session, wait_until

FIXTURES = "sites/media_road"
STORY = "https://m.facebook.com/stories/1/"
VIDEO_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), FIXTURES,
                          "scontent.xx.fbcdn.net", "v", "story.mp4")
SAVED_NAME = re.compile(r"lumera_\d+(_\d+)?\.(mp4|jpg)")
MB = 1000 * 1000


def sha256(data):
    return hashlib.sha256(data).hexdigest()


class MediaRoadTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = Session(fixtures=FIXTURES, name=f"{cls.__module__}.{cls.__name__}").__enter__()
        try:
            cls.s.start_host()
            cls.window = cls.s.wait_window()
            cls.page = cls.s.wait_page(host="m.facebook.com").body["page"]
            outcome = cls.s.run_in_page(cls.page, f"""
                setTimeout(() => {{ location.href = {json.dumps(STORY)}; }}, 50);""")
            assert outcome["ok"], outcome
            cls.page = cls.s.wait_page(lambda r: r.body["href"] == STORY).body["page"]
        except BaseException:
            cls.s.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.s.close()

    def setUp(self):
        for name in os.listdir(self.s.downloads):
            os.remove(os.path.join(self.s.downloads, name))
        self.opened_before = len(self.s.opened())

    def run_page(self, script):
        outcome = self.s.run_in_page(self.page, script, timeout=60)
        self.assertTrue(outcome["ok"], outcome)
        return outcome["value"]

    def saved(self):
        files = {}
        for name in sorted(os.listdir(self.s.downloads)):
            with open(os.path.join(self.s.downloads, name), "rb") as file:
                files[name] = file.read()
        return files

    def wait_saved(self, count):
        wait_until(lambda: len(os.listdir(self.s.downloads)) >= count and
                   len(self.s.opened()) >= self.opened_before + count, 60,
                   f"{count} saved file(s) and the folder opened")
        return self.saved()

    def click_element(self, selector):
        """A real mouse click in the middle of the element, through the X server. The page's
        viewport fills the window below its menu bar."""
        box = self.run_page(f"""
            const box = document.querySelector({json.dumps(selector)}).getBoundingClientRect();
            return {{ x: box.left + box.width / 2, y: box.top + box.height / 2,
                      innerHeight: window.innerHeight }};""")
        height = self.s.size(self.window)[1]
        self.s.click(self.window, int(box["x"]), int(box["y"] + height - box["innerHeight"]))

    def test_the_download_button_saves_the_story_video_exactly(self):
        wait_until(lambda: self.run_page("""
            const button = document.getElementById("lumera-global-downloader");
            return Boolean(button) && getComputedStyle(button).display === "flex";"""), 20,
                   "the download button to show on the story")
        self.click_element("#lumera-global-downloader")
        files = self.wait_saved(1)
        self.assertEqual(len(files), 1, list(files))
        name, content = next(iter(files.items()))
        self.assertRegex(name, SAVED_NAME)
        self.assertTrue(name.endswith(".mp4"), name)
        with open(VIDEO_FILE, "rb") as video:
            self.assertEqual(sha256(content), sha256(video.read()))
        self.assertEqual(self.s.opened()[self.opened_before:], [self.s.downloads],
                         "the Downloads folder opens once")

    def test_a_blob_made_into_an_object_url_is_saved(self):
        size = 5 * MB
        digest = self.run_page(f"""
            const bytes = new Uint8Array({size});
            for (let i = 0; i < bytes.length; i += 65536) crypto.getRandomValues(bytes.subarray(i, i + 65536));
            const url = URL.createObjectURL(new Blob([bytes], {{ type: "video/webm" }}));
            const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
            return {{ url, digest: hex(await crypto.subtle.digest("SHA-256", bytes)) }};""")
        self.assertTrue(digest["url"].startswith("blob:https://m.facebook.com/"), digest)
        files = self.wait_saved(1)
        name, content = next(iter(files.items()))
        self.assertTrue(name.endswith(".webm"), name)
        self.assertEqual(len(content), size)
        self.assertEqual(sha256(content), digest["digest"])

    def put_link(self, href):
        self.run_page(f"""
            const links = document.getElementById("links");
            links.innerHTML = "";
            const link = document.createElement("a");
            link.id = "probe";
            link.href = {json.dumps(href)};
            link.target = "_blank";
            link.textContent = "a link to click";
            link.style.cssText = "display:block;padding:10px;font-size:20px";
            links.append(link);""")

    def test_a_blob_link_click_does_nothing(self):
        self.put_link("blob:https://m.facebook.com/00000000-0000-4000-8000-000000000000")
        self.click_element("#probe")
        # A following harmless call proves the click has been handled by now.
        self.assertEqual(self.run_page("return location.href;"), STORY)
        self.assertEqual(self.s.opened()[self.opened_before:], [])
        self.assertEqual(self.saved(), {})

    def test_foreign_and_redirect_link_clicks_go_to_the_browser_cleaned(self):
        cases = [
            ("https://example.org/page?fbclid=abc&x=1", "https://example.org/page?x=1"),
            ("https://l.facebook.com/l.php?u=https%3A%2F%2Fexample.org%2Fread%3Fid%3D2%26__tn__%3Dq&h=AT",
             "https://example.org/read?id=2"),
        ]
        for href, opened in cases:
            with self.subTest(href=href):
                before = len(self.s.opened())
                self.put_link(href)
                self.click_element("#probe")
                wait_until(lambda: len(self.s.opened()) > before, 20, "the opener to be called")
                self.assertEqual(self.s.opened()[before:], [opened])
                self.assertEqual(self.run_page("return location.href;"), STORY, "the window stays")


if __name__ == "__main__":
    unittest.main()
