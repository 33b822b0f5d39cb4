"""The road of one right-click, in the real program: a right-click in the page opens the native
context menu at the pointer, and each of its items acts in the page or on the clipboard. Also
the seek-bar mapping's touch events, which WebKit builds another way than Chromium."""

import json
import unittest

from harness import Session, wait_until

FIXTURES = "sites/menus"
POST_TEXT = "A quiet morning by the lake"


class ContextMenuTest(unittest.TestCase):
    def setUp(self):
        self.session = Session(fixtures=FIXTURES, name=self.id()).__enter__()
        self.addCleanup(self.session.close)
        self.session.start_host()
        self.window = self.session.wait_window()
        self.page = self.session.wait_page(host="m.facebook.com").body["page"]

    def run_page(self, script):
        outcome = self.session.run_in_page(self.page, script)
        self.assertTrue(outcome["ok"], outcome)
        return outcome["value"]

    def screen_point(self, selector):
        """Where the middle of an element of the page lies on the screen."""
        box = self.run_page(f"""
            const box = document.querySelector({json.dumps(selector)}).getBoundingClientRect();
            return [box.left + box.width / 2, box.top + box.height / 2, window.innerHeight];""")
        x, y, width, height = self.session.geometry(self.window)
        # The page's viewport fills the window below the menu bar.
        return x + round(box[0]), y + height - box[2] + round(box[1])

    def choose(self, selector, downs, name):
        """Right-clicks the element, then picks the menu's item number `downs` by keyboard."""
        s = self.session
        s.right_click_at(*self.screen_point(selector))
        s.wait_popup()
        s.screenshot(name)
        s.key(*(["Down"] * downs), "Return")
        s.wait_no_popup()

    def test_copy_takes_the_post_text(self):
        # Copy, Select All, Reload: Copy is the first item.
        self.choose("#post-text", 1, "post-menu")
        wait_until(lambda: self.session.clipboard_text() == POST_TEXT, 10, "the post text on the clipboard")

    def test_paste_inserts_the_clipboard_text_exactly(self):
        s = self.session
        text = 'He said "hi" \\ then\ta tab\nand a new line'
        s.set_clipboard_text(text)
        s.click(self.window, *self.window_point("#comment"))
        # In an empty text field: Paste, Cut, Select All, Reload; Paste is the first item.
        self.choose("#comment", 1, "field-menu")
        wait_until(lambda: self.run_page("return document.getElementById('comment').value;") == text,
                   10, "the pasted text in the field")

    def test_cut_in_a_text_field(self):
        s = self.session
        s.click(self.window, *self.window_point("#comment"))
        s.key("c", "u", "t", "space", "m", "e", "ctrl+a")
        # Paste, Cut, Select All, Reload, with Copy first when the page reports the field's
        # selection as the document's.
        selected = self.run_page("return window.getSelection().toString();")
        self.choose("#comment", 3 if selected.strip() else 2, "cut-menu")
        wait_until(lambda: self.run_page("return document.getElementById('comment').value;") == "",
                   10, "the field to be empty after Cut")
        self.assertEqual(s.clipboard_text(), "cut me")

    def test_select_all_and_reload(self):
        self.choose("#post-text", 2, "select-all-menu")
        selected = self.run_page("return window.getSelection().toString();")
        self.assertIn(POST_TEXT, selected)
        self.assertIn("Lower text", selected)

        self.choose("#lower", 3, "reload-menu")
        reloaded = self.session.wait_page(match=lambda report: report.body["page"] != self.page,
                                          host="m.facebook.com")
        self.assertEqual(reloaded.body["href"], "https://m.facebook.com/")

    def test_no_menu_at_all_where_the_bridge_refuses_the_page(self):
        s = self.session
        # Plain http: the page is shown, but the shell refuses its calls. Neither the program's
        # menu nor WebKit's own shows.
        self.run_page("setTimeout(() => { location.href = 'http://m.facebook.com/'; }, 0);")
        self.page = s.wait_page(host="m.facebook.com", match=lambda r: r.scheme == "http").body["page"]
        s.right_click_at(*self.screen_point("#post-text"))
        with self.assertRaises(TimeoutError):
            s.wait_popup(timeout=3)

    def window_point(self, selector):
        x, y = self.screen_point(selector)
        left, top, _, _ = self.session.geometry(self.window)
        return x - left, y - top


class SeekBarTest(unittest.TestCase):
    def test_a_mouse_drag_on_a_seek_bar_arrives_as_touches(self):
        with Session(fixtures=FIXTURES, name=self.id()) as s:
            s.start_host()
            window = s.wait_window()
            page = s.wait_page(host="m.facebook.com").body["page"]
            # Scrolled a little, so that a touch's page and client coordinates differ.
            box = s.run_in_page(page, """
                window.scrollTo(0, 20);
                const box = document.getElementById('seekbar').getBoundingClientRect();
                return [box.left + box.width / 2, box.top + box.height / 2, window.innerHeight];""")["value"]
            x, y, _, height = s.geometry(window)
            start_x, start_y = x + round(box[0]) - 60, y + height - box[2] + round(box[1])
            s._x("xdotool", "mousemove", str(start_x), str(start_y), "mousedown", "1",
                 "mousemove", str(start_x + 40), str(start_y), "mousemove", str(start_x + 80), str(start_y),
                 "mouseup", "1", "mousemove", str(start_x + 100), str(start_y))
            touches = wait_until(
                lambda: (lambda value: value if value and value[-1]["type"] == "touchend" else None)(
                    s.run_in_page(page, "return window.__touches;")["value"]),
                10, "the touch drag to end")
            self.assertEqual([t["type"] for t in touches][0], "touchstart")
            self.assertEqual([t["type"] for t in touches][-1], "touchend")
            self.assertTrue(all(t["type"] == "touchmove" for t in touches[1:-1]) and len(touches) > 2)
            identifier = touches[0]["identifiers"][0]
            for touch in touches:
                # Real touch events, as the site's own touch handlers expect them.
                self.assertTrue(touch["touchEvent"] and touch["bubbles"] and touch["cancelable"], touch)
                # At the pointer, in the viewport's and in the page's coordinates.
                self.assertLessEqual(abs(touch["clientY"] - box[1]), 1, touch)
                self.assertEqual(touch["pageY"] - touch["clientY"], 20)
                self.assertEqual(touch["target"], "seekbar")
                self.assertEqual(touch["touchTarget"], "seekbar")
                self.assertEqual(touch["lengths"], [1, 1, 1])
                self.assertEqual(touch["identifiers"], [identifier] * 3)
            self.assertEqual(round(touches[-1]["clientX"]) - round(touches[0]["clientX"]), 80)
            # Nothing follows the release.
            self.assertEqual(len(s.run_in_page(page, "return window.__touches;")["value"]), len(touches))


if __name__ == "__main__":
    unittest.main()
