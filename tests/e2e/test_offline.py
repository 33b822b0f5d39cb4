"""The site itself unreachable: the window shows the program's own offline page instead of the
webview's error text, keeps trying, and shows the site again by itself once it answers."""

import unittest

from harness import Session, wait_until

SITE_HOST = "m.facebook.com"
# The offline page's background, the navy of the program's icon (#16214a).
OFFLINE_COLOUR = (22, 33, 74)


class OfflineTest(unittest.TestCase):
    def test_offline_page_until_the_site_answers_again(self):
        with Session(fixtures="sites/navigation", name=self.id()) as s:
            s.server.set_unreachable({SITE_HOST})
            s.start_host()
            window = s.wait_window()

            def offline_page_shown():
                shot = s.screenshot("offline", window)
                # Near the bottom left corner, inside the page and away from the menu bar.
                return shot if s.pixel(shot, 20, s.size(window)[1] - 20) == OFFLINE_COLOUR else None
            wait_until(offline_page_shown, 30, f"the offline page's colour {OFFLINE_COLOUR}",
                       interval=0.5)

            def tries():
                return [r["time"] for r in s.server.requests()
                        if r["host"] == SITE_HOST and r["status"] == 0]
            # The program tries again by itself, after a pause, while the site stays away.
            wait_until(lambda: len(tries()) >= 2 and tries()[-1] - tries()[0] >= 1.5, 30,
                       f"a later try of {SITE_HOST} (so far {tries()})")
            self.assertEqual(s.server.reports(), [], "nothing of the site was shown")

            s.server.set_unreachable(())
            page = s.wait_page(host=SITE_HOST, timeout=60).body
            self.assertEqual((page["href"], page["top"]), (f"https://{SITE_HOST}/", True))
            self.assertEqual(s.opened(), [], "the site's own address is never handed off")
            self.assertEqual([w for w in s.windows() if s.is_viewable(w)], [window])


if __name__ == "__main__":
    unittest.main()
