"""Site permissions in the real program: a page on the site that asks to show notifications
gets a native question on the main window, the user's answer (given with the keyboard
through the X server) reaches the page and is remembered in the answers file, a restart
answers from the file without asking again, and a frame of another site is refused
without a question."""

import os
import unittest

from desktop import (answer_question, answers_path, click_notifications_button, questions_asked,
                     read_answers)
from harness import Session

FIXTURES = "sites/permissions"
NOTIFICATIONS_QUESTION = "m.facebook.com wants to show notifications"
LOCATION_QUESTION = "m.facebook.com wants to know your location"

# The page's button starts the notification request (the web engine wants a user's gesture
# for it); the page does not wait for the answer, since the test is the user.
AWAIT_NOTIFICATION_REQUEST = """
await new Promise(resolve => { const wait = () => window.__askedNotifications ? resolve()
                                                  : setTimeout(wait, 20); wait(); });
return await window.__askedNotifications;
"""

START_LOCATION_REQUEST = """
window.__askedLocation = new Promise(resolve => navigator.geolocation.getCurrentPosition(
    () => resolve("position"), error => resolve("error " + error.code)));
return true;
"""
AWAIT_LOCATION_REQUEST = "return await window.__askedLocation;"

FRAME_REQUESTS = """
const notification = await Notification.requestPermission();
const location = await new Promise(resolve => navigator.geolocation.getCurrentPosition(
    () => resolve("position"), error => resolve("error " + error.code)));
let media;
try {
  await navigator.mediaDevices.getUserMedia({video: true, audio: true});
  media = "stream";
} catch (error) {
  media = error.name;
}
return {notification, location, media};
"""


class SitePermissionsTest(unittest.TestCase):
    def top_page(self, session):
        return session.wait_page(host="m.facebook.com", top=True).body["page"]

    def test_answers_are_asked_once_remembered_and_foreign_frames_refused(self):
        with Session(fixtures=FIXTURES, name=self.id()) as s:
            s.start_host()
            window = s.wait_window()
            page = self.top_page(s)

            # A foreign frame asks for everything: refused, and nobody is asked.
            frame = s.wait_page(host="example.org", top=False).body["page"]
            outcome = s.run_in_page(frame, FRAME_REQUESTS)
            self.assertEqual(outcome, {"ok": True, "value": {
                "notification": "denied", "location": "error 1", "media": "NotAllowedError"}})
            self.assertEqual(questions_asked(s, 1), [])
            self.assertFalse(os.path.exists(answers_path(s)))

            # The site's own page asks: the question shows and waits for the user.
            self.assertEqual(s.run_in_page(page, "return Notification.permission;"),
                             {"ok": True, "value": "default"})
            click_notifications_button(s, window)
            answer_question(s, NOTIFICATIONS_QUESTION, "alt+a")
            self.assertEqual(s.run_in_page(page, AWAIT_NOTIFICATION_REQUEST),
                             {"ok": True, "value": "granted"})
            self.assertEqual(read_answers(s),
                             {"https://m.facebook.com": {"notifications": "allow"}})
            self.assertEqual(questions_asked(s, 1), [NOTIFICATIONS_QUESTION])

            # After a restart the page starts out allowed, and asking again asks nobody.
            self.assertEqual(s.stop_host(), 0)
            s.server.clear()
            s.start_host()
            window = s.wait_window()
            page = self.top_page(s)
            self.assertEqual(s.run_in_page(page, "return Notification.permission;"),
                             {"ok": True, "value": "granted"})
            click_notifications_button(s, window)
            self.assertEqual(s.run_in_page(page, AWAIT_NOTIFICATION_REQUEST),
                             {"ok": True, "value": "granted"})
            self.assertEqual(
                s.run_in_page(page, "return (await navigator.permissions.query("
                                    "{name: 'notifications'})).state;"),
                {"ok": True, "value": "granted"})

            # Blocking is remembered the same way, beside the earlier answer.
            self.assertEqual(s.run_in_page(page, START_LOCATION_REQUEST), {"ok": True, "value": True})
            answer_question(s, LOCATION_QUESTION, "alt+b")
            self.assertEqual(s.run_in_page(page, AWAIT_LOCATION_REQUEST),
                             {"ok": True, "value": "error 1"})
            self.assertEqual(read_answers(s), {"https://m.facebook.com": {
                "notifications": "allow", "location": "deny"}})
            self.assertEqual(questions_asked(s, 2), [LOCATION_QUESTION])


if __name__ == "__main__":
    unittest.main()
