"""The navigation policy in the real program: which addresses the window follows, which it
hands to the system's browser (exactly once, staying on its page), which it drops, and what
becomes of frames and of links that ask for a new window."""

import json
import unittest

from fixture_server import FIXTURE_HOSTS
from harness import Session, wait_until

FIXTURES = "sites/navigation"
HOME = "https://m.facebook.com/"
# Hosts that end like the site's domain without being in it; the fixture server answers them.
LOOKALIKE_HOSTS = ("www.facebook.com.example.org", "notfacebook.com")
# Where a placed link lies in the window (see placeLink in the fixture page).
LINK_POINT = (200, 150)


class NavigationTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = Session(fixtures=FIXTURES, name=f"{cls.__module__}.{cls.__name__}",
                        hosts=FIXTURE_HOSTS + LOOKALIKE_HOSTS).__enter__()
        try:
            cls.s.start_host()
            cls.window = cls.s.wait_window()
            # Every window the program has, shown or not; a new window would add to these.
            cls.windows_at_start = cls.s.windows()
            cls.page = cls.s.wait_page(host="m.facebook.com").body["page"]
            cls.known = {cls.page}
        except BaseException:
            cls.s.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.s.close()

    def setUp(self):
        if self.run_here("return location.href;")["value"] != HOME:
            self.go(HOME)
            type(self).page = self.wait_new_page(HOME).body["page"]
        self.opened_before = len(self.s.opened())

    def run_here(self, script, page=None):
        outcome = self.s.run_in_page(page or self.page, script)
        self.assertTrue(outcome["ok"], outcome)
        return outcome

    def go(self, address):
        """Lets the page move to `address` by a script, after its own answer went out."""
        self.run_here(f"setTimeout(() => {{ location.href = {json.dumps(address)}; }}, 50);")

    def follow_link(self, address):
        """Lets the page follow a link to `address` in the same window."""
        self.run_here(f"setTimeout(() => placeLink({json.dumps(address)}).click(), 50);")

    def wait_new_page(self, address, top=True):
        report = self.s.wait_page(lambda r: r.body["href"] == address and r.body["top"] == top
                                  and r.body["page"] not in self.known)
        self.known.add(report.body["page"])
        return report

    def opened_since_start(self):
        return self.s.opened()[self.opened_before:]

    def wait_opened(self, expected, timeout=15):
        wait_until(lambda: self.opened_since_start() == expected, timeout,
                   f"the opener to have been asked for {expected} (so far {self.opened_since_start()})")

    def assert_still_on_home_page(self):
        """The page that started the navigation still answers, at its own address, and
        nothing more was opened meanwhile."""
        opened = self.opened_since_start()
        self.assertEqual(self.run_here("return location.href;")["value"], HOME)
        self.assertEqual(self.opened_since_start(), opened, "handed off once only")
        self.assertEqual(self.s.windows(), self.windows_at_start, "no other window")

    def test_foreign_addresses_are_handed_off_once_and_the_window_stays(self):
        cases = [
            ("https://example.org/x", "https://example.org/x"),
            ("https://example.org/p?fbclid=1&a=b#part", "https://example.org/p?a=b#part"),
            ("http://example.org/plain", "http://example.org/plain"),
            ("https://www.facebook.com.example.org/", "https://www.facebook.com.example.org/"),
            ("https://notfacebook.com/", "https://notfacebook.com/"),
        ]
        for address, handed_off in cases:
            with self.subTest(address=address):
                self.opened_before = len(self.s.opened())
                self.follow_link(address)
                self.wait_opened([handed_off])
                self.assert_still_on_home_page()

    def test_redirect_links_open_their_cleaned_target(self):
        cases = [
            ("/l.php?u=https%3A%2F%2Fexample.org%2Fpage%3Fid%3D1%26fbclid%3Dabc&h=x",
             ["https://example.org/page?id=1"]),
            ("https://example.org/l.php?u=https%3A%2F%2Fexample.org%2Ffrom-foreign-host",
             ["https://example.org/from-foreign-host"]),
        ]
        for link, handed_off in cases:
            with self.subTest(link=link):
                self.opened_before = len(self.s.opened())
                self.follow_link(link)
                self.wait_opened(handed_off)
                self.assert_still_on_home_page()

    def test_app_deep_links_do_nothing(self):
        for address in ("fb://profile/1", "FB://profile/2", "intent://open#Intent;scheme=fb;end",
                        "android-app://com.example.app/https/m.facebook.com/"):
            with self.subTest(address=address):
                self.opened_before = len(self.s.opened())
                self.go(address)
                # A hand-off after the deep link marks the point by which the deep link has
                # been decided: the policy decides the page's navigations in order.
                sentinel = "https://example.org/after-deep-link"
                self.run_here("return location.href;")
                self.follow_link(sentinel)
                self.wait_opened([sentinel])
                self.assert_still_on_home_page()

    def test_a_redirect_to_a_deep_link_opens_nothing(self):
        self.follow_link("/l.php?u=fb%3A%2F%2Fprofile%2F1")
        sentinel = "https://example.org/after-redirect"
        self.run_here("return location.href;")
        self.follow_link(sentinel)
        self.wait_opened([sentinel])
        self.assert_still_on_home_page()

    def test_foreign_frame_loads_inside_the_page(self):
        self.run_here("""
            const frame = document.createElement("iframe");
            frame.src = "https://example.org/frame.html";
            document.body.append(frame);""")
        frame = self.wait_new_page("https://example.org/frame.html", top=False)
        self.assertEqual(frame.body["shell"], "undefined")
        self.assertEqual(self.opened_since_start(), [], "a frame is never handed off")
        self.assert_still_on_home_page()

    def test_site_pages_that_ask_for_a_new_window_load_in_the_main_window(self):
        for by_script in (False, True):
            with self.subTest(window_open=by_script):
                self.setUp()
                address = "https://m.facebook.com/other.html"
                self.run_here(f"placeLink({json.dumps(address)}, '_blank', {json.dumps(by_script)});")
                self.s.click(self.window, *LINK_POINT)
                type(self).page = self.wait_new_page(address).body["page"]
                self.assertEqual(self.s.windows(), self.windows_at_start, "no other window")
                self.assertEqual(self.opened_since_start(), [])

    def test_foreign_pages_that_ask_for_a_new_window_go_to_the_opener(self):
        for by_script in (False, True):
            with self.subTest(window_open=by_script):
                self.opened_before = len(self.s.opened())
                address = f"https://example.org/new-window-{'script' if by_script else 'link'}"
                self.run_here(f"placeLink({json.dumps(address)}, '_blank', {json.dumps(by_script)});")
                self.s.click(self.window, *LINK_POINT)
                self.wait_opened([address])
                self.assert_still_on_home_page()

    def test_messaging_pages_stay_in_the_window(self):
        self.go("https://www.messenger.com/")
        type(self).page = self.wait_new_page("https://www.messenger.com/").body["page"]
        self.assertEqual(self.opened_since_start(), [])
        self.assertEqual(self.s.windows(), self.windows_at_start)

    def test_foreign_site_that_cannot_be_reached_is_still_handed_off(self):
        # The fixture server refuses this host, as a network that cannot reach a site would.
        # The link belongs to the system's browser all the same.
        address = "https://unreachable.example.net/"
        self.follow_link(address)
        self.wait_opened([address])
        self.assert_still_on_home_page()


if __name__ == "__main__":
    unittest.main()
