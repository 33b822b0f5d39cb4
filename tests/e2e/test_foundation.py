"""The program's foundation, seen from outside: the site it opens and with which user agent,
the start-up script's version global, the window's size and resizability, persistent
cookies and window state, the F10 toggle and the single running instance."""

import json
import os
import unittest

from fixture_server import FIXTURE_HOSTS
from harness import DESKTOP_USER_AGENT, MOBILE_USER_AGENT, Session, png_size, wait_until

FIXTURES = "sites/foundation"
PHONE_WINDOW = (450, 1080)
# The fixture page's background, which a painted window shows in its middle.
PAGE_COLOUR = (20, 160, 90)


def is_document_request(host):
    return lambda entry: entry["method"] == "GET" and entry["url"] == f"https://{host}/"


class FoundationTest(unittest.TestCase):
    def session(self, settings=None, name=None):
        return Session(fixtures=FIXTURES, settings=settings, name=name or self.id())

    def assert_site(self, session, host, user_agent):
        """The document of `host` was requested with `user_agent`, and its page saw the
        same user agent and the program's version global before its own scripts ran."""
        document = session.wait_request(is_document_request(host))
        self.assertEqual(document["status"], 200)
        self.assertEqual(document["user_agent"], user_agent)

        early = session.wait_report(kind="early", host=host)
        self.assertEqual(early.body["userAgent"], user_agent)
        self.assertEqual(early.headers.get("user-agent"), user_agent)
        self.assertEqual(early.body["versionType"], "string")
        self.assertEqual(early.body["version"], "0.2.3")

    def test_first_start_shows_mobile_site_in_fixed_phone_window(self):
        with self.session() as s:
            s.start_host()
            self.assert_site(s, "m.facebook.com", MOBILE_USER_AGENT)
            window = s.wait_window()

            self.assertEqual(s.size(window), PHONE_WINDOW)
            hints = s.size_hints(window)
            self.assertEqual(hints["min"], PHONE_WINDOW, "a fixed window pins its minimum size")
            self.assertEqual(hints["max"], PHONE_WINDOW, "a fixed window pins its maximum size")
            self.assertEqual([w for w in s.windows() if s.is_viewable(w)], [window])

            # The page really is painted in the window, not just loaded behind it.
            s.wait_report(kind="loaded", host="m.facebook.com")
            middle = (PHONE_WINDOW[0] // 2, PHONE_WINDOW[1] // 2)

            def painted():
                shot = s.screenshot("first-start", window)
                return shot if s.pixel(shot, *middle) == PAGE_COLOUR else None
            shot = wait_until(painted, 20, f"the page colour {PAGE_COLOUR} in the window's middle", interval=0.5)
            self.assertEqual(png_size(shot), PHONE_WINDOW)

            # Reading the settings never creates the file; only a save does.
            self.assertFalse(os.path.exists(s.settings_path))
            # The document load went to the fixture site only.
            hosts = {entry["host"] for entry in s.server.requests()}
            self.assertNotIn("www.facebook.com", hosts)

    def test_settings_file_chooses_site_and_user_agent(self):
        cases = [
            ("desktop layout on", {"desktop_layout": True}, "www.facebook.com", DESKTOP_USER_AGENT),
            ("flag given as a string", '{"desktop_layout":"true"}', "m.facebook.com", MOBILE_USER_AGENT),
            ("byte-order mark before the JSON", '\ufeff{"desktop_layout":true}', "m.facebook.com",
             MOBILE_USER_AGENT),
            ("text that is not JSON", "desktop_layout: true", "m.facebook.com", MOBILE_USER_AGENT),
        ]
        for label, settings, host, user_agent in cases:
            with self.subTest(label), self.session(settings, name=f"{self.id()}.{label}") as s:
                with open(s.settings_path, "rb") as file:
                    written = file.read()
                s.start_host()
                self.assert_site(s, host, user_agent)
                window = s.wait_window()
                self.assertEqual(s.size(window), PHONE_WINDOW)

                other = "m.facebook.com" if host == "www.facebook.com" else "www.facebook.com"
                self.assertNotIn(other, {entry["host"] for entry in s.server.requests()})
                with open(s.settings_path, "rb") as file:
                    self.assertEqual(file.read(), written, "the program never rewrites the settings file")

    def test_certificate_is_trusted_only_for_listed_hosts(self):
        # The fixture certificate names www.facebook.com too, but the program is not told to
        # trust it there: its ordinary certificate check must refuse the connection.
        trusted = [host for host in FIXTURE_HOSTS if host != "www.facebook.com"]
        with Session(fixtures=FIXTURES, settings={"desktop_layout": True}, name=self.id(),
                     trusted_hosts=trusted) as s:
            s.start_host()
            s.wait_request(lambda entry: entry["host"] == "www.facebook.com" and entry["status"] == 525)
            self.assertEqual([entry for entry in s.server.requests() if entry["method"] != "CONNECT"], [])
            self.assertEqual(s.server.reports(), [])

    def test_cookies_survive_restart(self):
        with self.session() as s:
            s.start_host()
            first = s.wait_report(kind="loaded", host="m.facebook.com")
            self.assertNotIn("lm_page=kept", first.body["cookiesBefore"])
            self.assertIn("lm_page=kept", first.body["cookiesAfter"])
            self.assertIsNotNone(s.stop_host(), "the host ends by itself on SIGTERM")

            s.server.clear()
            s.start_host()
            again = s.wait_report(kind="loaded", host="m.facebook.com")
            self.assertIn("lm_page=kept", again.body["cookiesBefore"], "cookie set by the page's script")
            document = s.wait_request(is_document_request("m.facebook.com"))
            self.assertIn("lm_server=kept", document["cookie"], "cookie set by the server (HttpOnly)")
            self.assertIn("lm_page=kept", document["cookie"])

    def test_f10_toggles_window(self):
        with self.session() as s:
            s.start_host()
            window = s.wait_window()
            for shown_after in (False, True, False, True):
                s.key("F10")
                s.wait_viewable(window, shown_after)
                if shown_after:
                    s.wait_focused(window)
            self.assertIsNone(s.host_exit_code(), "toggling never ends the program")

    def test_second_launch_reveals_running_window_and_exits(self):
        with self.session() as s:
            s.start_host()
            window = s.wait_window()
            windows_before = s.windows()

            self.assertEqual(s.launch_again(), 0, "a second launch beside a shown window")
            self.assertTrue(s.is_viewable(window))

            s.key("F10")
            s.wait_viewable(window, False)
            self.assertEqual(s.launch_again(), 0, "a second launch beside a hidden window")
            s.wait_viewable(window, True)
            s.wait_focused(window)

            self.assertEqual(s.windows(), windows_before, "the second launches opened no window")
            self.assertEqual([w for w in s.windows() if s.is_viewable(w)], [window])
            self.assertIsNone(s.host_exit_code(), "the running program keeps running")

    def test_closing_window_ends_program(self):
        with self.session() as s:
            s.start_host()
            window = s.wait_window()
            s.wait_report(kind="loaded", host="m.facebook.com")
            s.close_window(window)
            self.assertEqual(s.wait_host_exit(), 0)
            self.assertTrue(os.path.isfile(s.window_state_path), "the window's state is kept on close")

    def test_unlocked_window_size_survives_restart(self):
        resized = (600, 900)
        with self.session({"unlock_resize": True}) as s:
            s.start_host()
            window = s.wait_window()
            self.assertEqual(s.size(window), PHONE_WINDOW)
            hints = s.size_hints(window)
            self.assertNotEqual(hints["max"], PHONE_WINDOW, "an unlocked window has no fixed maximum")

            s.resize(window, *resized)
            s.wait_size(window, *resized)
            self.assertIsNotNone(s.stop_host(), "the host ends by itself on SIGTERM")
            self.assertTrue(os.path.isfile(s.window_state_path))
            with open(s.window_state_path, encoding="utf-8") as state:
                json.load(state)

            s.start_host()
            window = s.wait_window()
            s.wait_size(window, *resized)


if __name__ == "__main__":
    unittest.main()
