"""The tray icon as a desktop drives it (over D-Bus, with a stand-in for the desktop's
StatusNotifierWatcher on the private bus: its Activate method and its dbusmenu items), and
the window's menu bar clicked with the mouse."""

import json
import os
import re
import unittest

from harness import Session, wait_until

FIXTURES = "sites/menus"
ITEM_PATH = "/StatusNotifierItem"
ITEM_INTERFACE = "org.kde.StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"
PANEL_OPEN = "return Boolean(window.lmPanel && window.lmPanel.getElementById('lm-modal').open);"


def watcher_path():
    path = os.environ.get("LUMERA_STATUS_NOTIFIER_WATCHER", "")
    if not path or not os.access(path, os.X_OK):
        raise RuntimeError("Set LUMERA_STATUS_NOTIFIER_WATCHER to the built "
                           f"status-notifier-watcher (got {path!r}); ctest sets it.")
    return path


def read_line(process, pattern, timeout=30):
    """Reads the helper's output until a line matches `pattern`; gives the match."""
    found = []

    def matched():
        line = process.stdout.readline()
        if not line:
            raise RuntimeError(f"the helper ended before printing {pattern!r}")
        found.append(re.search(pattern, line))
        return found[-1]
    return wait_until(matched, timeout, f"a line matching {pattern!r}")


def menu_items(layout):
    """The (id, label) pairs of a dbusmenu GetLayout reply's children, in order."""
    return [(int(number), label) for number, label in
            re.findall(r"<\((\d+), \{[^{}]*?'label': <'([^']*)'>", layout)]


def wait_panel(session, page, shown):
    wait_until(lambda: session.run_in_page(page, PANEL_OPEN).get("value") is shown, 20,
               f"the settings panel to be {'open' if shown else 'closed'}")


class TrayTest(unittest.TestCase):
    def test_tray_icon_and_menu_as_a_desktop_drives_them(self):
        with Session(fixtures=FIXTURES, name=self.id()) as s:
            s.start_host()
            window = s.wait_window()
            page = s.wait_page(host="m.facebook.com").body["page"]

            # The tray host starts after the program: the icon appears then.
            watcher = s.spawn([watcher_path()])
            read_line(watcher, r"^watching as ")
            item = read_line(watcher, r"^registered (\S+) (\S+)")
            bus_name, path = item.group(1), item.group(2)
            self.assertEqual(path, ITEM_PATH)

            properties = s.gdbus_call(bus_name, ITEM_PATH, "org.freedesktop.DBus.Properties.GetAll",
                                      ITEM_INTERFACE)
            self.assertIn("'ItemIsMenu': <false>", properties)
            self.assertIn("'Title': <''>", properties)
            self.assertIn("'ToolTip': <('', @a(iiay) [], '', '')>", properties)
            self.assertRegex(properties, r"'IconPixmap': <\[\(32, 32, \[byte ")
            menu_path = re.search(r"'Menu': <objectpath '([^']+)'>", properties).group(1)

            def activate():
                s.gdbus_call(bus_name, ITEM_PATH, f"{ITEM_INTERFACE}.Activate", "0", "0")

            def choose(item_id):
                s.gdbus_call(bus_name, menu_path, f"{MENU_INTERFACE}.Event", str(item_id), "clicked",
                             "<int32 0>", "0")

            # A left click hides the shown window; the next shows it and gives it the focus.
            activate()
            s.wait_viewable(window, False)
            activate()
            s.wait_viewable(window, True)
            s.wait_focused(window)

            layout = s.gdbus_call(bus_name, menu_path, f"{MENU_INTERFACE}.GetLayout", "0", "-1", "[]")
            items = menu_items(layout)
            self.assertEqual([label for _, label in items], ["Settings", "Jump to Top", "Quit"])
            ids = {label: number for number, label in items}

            # "Jump to Top" from a scrolled page while the window is hidden.
            scrolled = s.run_in_page(page, "window.scrollTo(0, 3000); return window.scrollY;")
            self.assertGreater(scrolled["value"], 0)
            activate()
            s.wait_viewable(window, False)
            choose(ids["Jump to Top"])
            s.wait_viewable(window, True)
            s.wait_focused(window)
            wait_until(lambda: s.run_in_page(page, "return window.scrollY;")["value"] == 0, 10,
                       "the page to be at its top")

            # "Settings" opens the settings panel; chosen while the window is hidden and the panel
            # open, it brings the window up and closes the panel.
            choose(ids["Settings"])
            wait_panel(s, page, True)
            activate()
            s.wait_viewable(window, False)
            choose(ids["Settings"])
            s.wait_viewable(window, True)
            s.wait_focused(window)
            wait_panel(s, page, False)

            # "Quit" ends the program in order: exit code 0, window state saved.
            os.remove(s.window_state_path) if os.path.exists(s.window_state_path) else None
            choose(ids["Quit"])
            self.assertEqual(s.wait_host_exit(), 0)
            with open(s.window_state_path, encoding="utf-8") as state:
                self.assertIn("main", json.load(state))

    def test_runs_on_without_a_tray_host(self):
        with Session(fixtures=FIXTURES, name=self.id()) as s:
            s.start_host()
            window = s.wait_window()
            s.wait_page(host="m.facebook.com")
            self.assertIsNone(s.host_exit_code())
            s.key("F10")
            s.wait_viewable(window, False)


class MenuBarTest(unittest.TestCase):
    # Where the menu bar's two items lie in the window: "Settings" from the left edge, then
    # "Top" (labels of about 50 and 25 pixels in the default font, with padding around each).
    SETTINGS_ITEM = (25, 12)
    TOP_ITEM = (88, 12)

    def test_top_and_settings_in_the_menu_bar(self):
        with Session(fixtures=FIXTURES, name=self.id()) as s:
            s.start_host()
            window = s.wait_window()
            page = s.wait_page(host="m.facebook.com").body["page"]
            s.screenshot("menu-bar", window)

            scrolled = s.run_in_page(page, "window.scrollTo(0, 3000); return window.scrollY;")
            self.assertGreater(scrolled["value"], 0)
            s.click(window, *self.TOP_ITEM)
            wait_until(lambda: s.run_in_page(page, "return window.scrollY;")["value"] == 0, 10,
                       "the page to be at its top")

            s.click(window, *self.SETTINGS_ITEM)
            wait_panel(s, page, True)
            s.click(window, *self.SETTINGS_ITEM)
            wait_panel(s, page, False)


if __name__ == "__main__":
    unittest.main()
