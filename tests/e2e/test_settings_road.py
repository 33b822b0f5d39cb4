"""The road of one setting in the real program: the gear in the page's header opens the
settings panel, a click on a switch writes the settings file, "Unlock window resize" changes the
window's size hints at once, and after a restart the composed script carries the change. The
link button's prompt is a real dialog whose answer moves the window."""

import unittest

from harness import Session, wait_until

FIXTURES = "sites/settings_road"

# Where an element is on the screen, in the window's coordinates: its centre in the viewport,
# moved by whatever the window shows above and left of its web view.
CENTRE = """
    const element = (() => %s)();
    if (!element) return null;
    const rect = element.getBoundingClientRect();
    return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2,
             innerWidth: window.innerWidth, innerHeight: window.innerHeight };
"""

PANEL_OPEN = "return Boolean(window.lmPanel && window.lmPanel.getElementById('lm-modal').open);"
FILTERS_OPEN = "return window.lmPanel.getElementById('lm-sub-overlay').open;"


class SettingsRoadTest(unittest.TestCase):
    def click_element(self, s, window, page, expression):
        outcome = s.run_in_page(page, CENTRE % expression)
        self.assertTrue(outcome["ok"] and outcome["value"], outcome)
        where = outcome["value"]
        width, height = s.size(window)
        s.click(window, round(where["x"] + width - where["innerWidth"]),
                round(where["y"] + height - where["innerHeight"]))

    def wait_true(self, s, page, script, what):
        wait_until(lambda: s.run_in_page(page, script).get("value") is True, 30, what)

    def settings_text(self, s):
        try:
            with open(s.settings_path, encoding="utf-8") as file:
                return file.read()
        except FileNotFoundError:
            return None

    def test_gear_switches_and_restart(self):
        stored = '{"hide_stories":false,"zoom":2}'
        with Session(fixtures=FIXTURES, settings=stored, name=self.id()) as s:
            s.start_host()
            window = s.wait_window()
            page = s.wait_page(host="m.facebook.com").body["page"]
            hints = s.size_hints(window)
            self.assertIsNotNone(hints["min"])
            self.assertEqual(hints["min"], hints["max"], "a window that may not be resized")

            self.click_element(s, window, page, "document.getElementById('custom-settings-btn')")
            self.wait_true(s, page, PANEL_OPEN, "the settings panel to open")
            s.screenshot("settings-panel", window)

            self.click_element(s, window, page,
                               "window.lmPanel.querySelector('[data-id=\"unlock_resize\"]')")
            wait_until(lambda: self.settings_text(s) ==
                       '{"hide_stories":false,"zoom":2,"unlock_resize":true}',
                       30, "the settings file to hold the resize switch")
            wait_until(lambda: s.size_hints(window)["min"] != s.size_hints(window)["max"]
                       or s.size_hints(window)["min"] is None,
                       30, "the window to become resizable")

            self.click_element(s, window, page, "window.lmPanel.getElementById('open-sub')")
            self.wait_true(s, page, FILTERS_OPEN, "the filter dialog to open")
            s.screenshot("filter-dialog", window)
            self.click_element(
                s, window, page,
                "[...window.lmPanel.querySelectorAll('.lm-sub-item .lm-text-title')]"
                ".find((title) => title.textContent === 'Block reels')")
            wait_until(lambda: self.settings_text(s) ==
                       '{"hide_stories":false,"zoom":2,"unlock_resize":true,"hide_reels":true}',
                       30, "the settings file to hold the reels filter")

            s.stop_host()
            s.server.clear()
            s.start_host()
            window = s.wait_window()
            page = s.wait_page(host="m.facebook.com").body["page"]
            outcome = s.run_in_page(page, "return window._LUMERA_FILTERS;")
            self.assertEqual(outcome, {"ok": True, "value": ["reels"]})
            hints = s.size_hints(window)
            self.assertTrue(hints["min"] is None or hints["min"] != hints["max"], hints)

    def test_link_prompt_answer_moves_the_window(self):
        with Session(fixtures=FIXTURES, name=self.id()) as s:
            s.start_host()
            window = s.wait_window()
            page = s.wait_page(host="m.facebook.com").body["page"]
            before = s.screenshot("before-prompt", window)
            width, height = s.size(window)
            # A point in the middle of the page, where the prompt shows over it.
            middle = (width // 2, height // 3)
            page_colour = s.pixel(before, *middle)

            self.click_element(s, window, page, "document.getElementById('custom-link-btn')")

            def prompt_shown():
                shot = s.screenshot("link-prompt", window)
                return s.pixel(shot, *middle) != page_colour
            wait_until(prompt_shown, 30, "the link prompt to show")
            s.type_text("https://www.facebook.com/groups/1/")
            s.key("Return")
            report = s.wait_page(host="www.facebook.com")
            self.assertEqual(report.body["href"], "https://www.facebook.com/groups/1/")


if __name__ == "__main__":
    unittest.main()
