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
# A foreign host whose certificate the program does not trust, and one nothing answers for.
UNTRUSTED_HOST = "untrusted.example.net"
UNREACHABLE_HOST = "unreachable.example.net"
# Where a placed link lies in the window (see placeLink in the fixture page).
LINK_POINT = (200, 150)


class NavigationTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        trusted = FIXTURE_HOSTS + LOOKALIKE_HOSTS
        cls.s = Session(fixtures=FIXTURES, name=f"{cls.__module__}.{cls.__name__}",
                        hosts=trusted + (UNTRUSTED_HOST,), trusted_hosts=trusted).__enter__()
        try:
            cls.s.server.set_unreachable({UNREACHABLE_HOST})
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

    def add_frame(self, address):
        """Adds a frame showing the driver page `address` to the page and gives its page name."""
        self.run_here(f"""
            const frame = document.createElement("iframe");
            frame.src = {json.dumps(address)};
            document.body.append(frame);""")
        return self.wait_new_page(address, top=False)

    def requests_to(self, host, since):
        """The requests for `host` that the fixture server saw after its first `since` ones.
        WebKit opens a connection to the host of a top-level navigation as soon as it starts
        (a proxy CONNECT and the TLS handshake, without a request or cookies); only requests
        count here, and not those of page drivers in frames that earlier tests left."""
        return [r["url"] for r in self.s.server.requests()[since:]
                if r["host"] == host and r["method"] != "CONNECT"
                and not r["path"].startswith("/__lumera/")]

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
            # Under a scheme the webview cannot load, the top-level page still hands it off.
            ("foo://x/l.php?u=https%3A%2F%2Fexample.org%2Fother-scheme",
             ["https://example.org/other-scheme"]),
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
        frame = self.add_frame("https://example.org/frame.html")
        self.assertEqual(frame.body["shell"], "undefined")
        self.assertEqual(self.opened_since_start(), [], "a frame is never handed off")
        self.assert_still_on_home_page()

    def test_an_authentication_challenge_brings_no_login_dialog(self):
        # The challenge is turned down at once, so the frame shows the answer's own page
        # instead of waiting behind a login dialog in the window.
        self.add_frame("https://example.org/protected.html")
        self.assertEqual(self.opened_since_start(), [])
        self.assert_still_on_home_page()

    def test_frames_hand_nothing_off(self):
        # An ad frame sending itself to a redirect link, under a scheme of its own or the
        # site's, would otherwise open the browser without any click, as often as it liked.
        target = "https%3A%2F%2Fevil.example%2F"
        for number, address in enumerate((f"foo://x/l.php?u={target}",
                                           f"https://m.facebook.com/l.php?u={target}")):
            with self.subTest(address=address):
                self.opened_before = len(self.s.opened())
                frame = self.add_frame(f"https://example.org/frame.html?frame={number}")
                self.run_here(f"setTimeout(() => {{ location.href = {json.dumps(address)}; }}, 50);",
                              page=frame.body["page"])
                if address.startswith("https:"):
                    # The frame arrives: its answer, where a hand-off would happen, is past.
                    self.wait_new_page(address, top=False)
                # The page's navigations are decided in order: a hand-off after the frame's
                # marks the point by which the frame's has been decided.
                sentinel = f"https://example.org/after-frame-{number}"
                self.follow_link(sentinel)
                self.wait_opened([sentinel])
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

    def test_ctrl_and_shift_clicks_on_site_links_load_in_the_main_window(self):
        # A browser opens such a click in a new tab or window; here it loads in place, like a
        # link that asks for a new window.
        for key in ("ctrl", "shift"):
            with self.subTest(held=key):
                self.setUp()
                address = f"https://m.facebook.com/other.html?held={key}"
                self.run_here(f"placeLink({json.dumps(address)});")
                self.s.click(self.window, *LINK_POINT, held=(key,))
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

    def test_foreign_top_level_requests_never_leave_and_are_handed_off_once(self):
        # Whatever the foreign host would have answered (a page, a certificate the program
        # does not trust, nothing at all), the request is not sent: the browser gets the
        # address and the window shows nothing of it.
        cases = [
            ("https://example.org/never-sent", "https://example.org/never-sent"),
            (f"https://{UNTRUSTED_HOST}/login", f"https://{UNTRUSTED_HOST}/login"),
            (f"https://{UNREACHABLE_HOST}/", f"https://{UNREACHABLE_HOST}/"),
            # Symbol and emoji hosts, which browsers accept and an IDNA2008-only parser refused
            # (and once let load inside the window as if they were no web address at all).
            ("https://\u2603.example/snow", "https://xn--n3h.example/snow"),
            ("https://i\u2764.example/", "https://xn--i-7iq.example/"),
        ]
        for address, handed_off in cases:
            with self.subTest(address=address):
                self.opened_before = len(self.s.opened())
                requests_before = len(self.s.server.requests())
                self.follow_link(address)
                self.wait_opened([handed_off])
                self.assert_still_on_home_page()
                self.assertEqual(self.requests_to(handed_off.split("/")[2], requests_before), [],
                                 "the foreign request never left")

    def test_a_redirect_from_the_site_to_a_foreign_page_is_handed_off(self):
        requests_before = len(self.s.server.requests())
        self.follow_link("https://m.facebook.com/away.html")
        self.wait_opened(["https://example.org/redirected"])
        self.assert_still_on_home_page()
        self.assertEqual(self.requests_to("example.org", requests_before), [],
                         "the redirect was not followed")

if __name__ == "__main__":
    unittest.main()
