"""The site's unread count on the desktop: a page title that starts with "(3)" puts the count
on the program's launcher entry (the launcher-entry signal on the session bus, recorded by
the desktop stand-in) and on the tray icon (its pixmap, read over D-Bus as a tray host does),
a title without it clears both, and the window keeps its own title throughout."""

import unittest

from desktop import NotificationService
from harness import Session, wait_until
from test_tray import ITEM_INTERFACE, ITEM_PATH, read_line, watcher_path

FIXTURES = "sites/permissions"
APP_URI = "application://com.tavrik.lumera.desktop.desktop"


class UnreadCountTest(unittest.TestCase):
    def test_the_titles_count_reaches_the_launcher_and_leaves_the_window_title(self):
        with Session(fixtures=FIXTURES, name=self.id()) as s, NotificationService(s) as desktop:
            s.start_host()
            window = s.wait_window()
            page = s.wait_page(host="m.facebook.com", top=True).body["page"]
            watcher = s.spawn([watcher_path()])
            read_line(watcher, r"^watching as ")
            tray_item = read_line(watcher, r"^registered (\S+) (\S+)").group(1)

            def tray_pixmap():
                return s.gdbus_call(tray_item, ITEM_PATH, "org.freedesktop.DBus.Properties.Get",
                                    ITEM_INTERFACE, "IconPixmap")

            plain_icon = tray_pixmap()

            def set_title(title):
                s.run_in_page(page, f"document.title = {title!r}; return document.title;")

            def last_update():
                updates = desktop.launcher_updates()
                return updates[-1] if updates else None

            set_title("(3) Facebook")
            wait_until(lambda: (last_update() or {}).get("properties", {}).get("count") == 3, 10,
                       "the launcher entry to show 3")
            update = last_update()
            self.assertEqual(update["app_uri"], APP_URI)
            self.assertEqual(update["properties"], {"count": 3, "count-visible": True})
            self.assertIn(window, s.windows(), "the window lost its own title")
            wait_until(lambda: tray_pixmap() != plain_icon, 10, "the count on the tray icon")
            three_icon = tray_pixmap()

            # A new title with the same count says nothing new; "(99+)" shows 99.
            count_before = len(desktop.launcher_updates())
            set_title("(3) Ana | Facebook")
            set_title("(99+) Facebook")
            wait_until(lambda: last_update()["properties"]["count"] == 99, 10,
                       "the launcher entry to show 99")
            wait_until(lambda: tray_pixmap() not in (plain_icon, three_icon), 10,
                       "the tray icon to show 99+")
            self.assertEqual(len(desktop.launcher_updates()), count_before + 1)

            set_title("Facebook")
            wait_until(lambda: last_update()["properties"] == {"count": 0, "count-visible": False},
                       10, "the launcher entry to clear its count")
            wait_until(lambda: tray_pixmap() == plain_icon, 10, "the tray icon without a count")
            self.assertIn(window, s.windows())


if __name__ == "__main__":
    unittest.main()
