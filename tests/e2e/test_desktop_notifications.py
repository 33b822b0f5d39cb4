"""The site's notifications on the desktop: nothing reaches the notification service before
the user allows notifications; after that a page notification becomes a desktop notification
with the program's name and icon, a click on it brings the hidden window back and reaches
the page, the page closing its notification withdraws it, and the user dismissing it closes
it in the page. The desktop's notification service is a stand-in on the private bus."""

import json
import unittest

from desktop import NotificationService, answer_question, click_notifications_button
from harness import APP_ID, Session, wait_until

FIXTURES = "sites/permissions"

SHOW = """
const notification = new Notification(%s, {body: %s});
window.__events = window.__events || {};
const events = window.__events[notification.title] = [];
notification.onclick = () => events.push("click");
notification.onclose = () => events.push("close");
window.__shown = window.__shown || {};
window.__shown[notification.title] = notification;
return await new Promise(resolve => {
  notification.onshow = () => resolve("shown");
  notification.onerror = () => resolve("error");
  setTimeout(() => resolve("no answer"), 5000);
});
"""


def show(title, body):
    return SHOW % (json.dumps(title), json.dumps(body))


def events_of(title):
    return f"return window.__events[{json.dumps(title)}];"


class DesktopNotificationsTest(unittest.TestCase):
    def test_allowed_notifications_reach_the_desktop_and_come_back(self):
        with Session(fixtures=FIXTURES, name=self.id()) as s, NotificationService(s) as service:
            s.start_host()
            window = s.wait_window()
            page = s.wait_page(host="m.facebook.com", top=True).body["page"]

            # Not allowed yet: the page's notification fails and the desktop sees nothing.
            self.assertEqual(s.run_in_page(page, show("Too early", "unseen")),
                             {"ok": True, "value": "error"})

            click_notifications_button(s, window)
            answer_question(s, "m.facebook.com wants to show notifications", "alt+a")
            self.assertEqual(s.run_in_page(page, "return await window.__askedNotifications;"),
                             {"ok": True, "value": "granted"})

            self.assertEqual(s.run_in_page(page, show("New message", "Ana: <b>hi</b> & bye")),
                             {"ok": True, "value": "shown"})
            sent = service.wait(lambda e: e.get("call") == "Notify", "the notification")
            self.assertEqual(sent["app_name"], "Lumera")
            self.assertEqual(sent["app_icon"], APP_ID)
            self.assertEqual(sent["summary"], "New message")
            # The service reads markup, so the page's text is escaped to stay text.
            self.assertEqual(sent["body"], "Ana: &lt;b&gt;hi&lt;/b&gt; &amp; bye")
            self.assertEqual(sent["actions"], ["default", "Open"])
            self.assertEqual(sent["hints"], {"desktop-entry": APP_ID})
            self.assertEqual(sent["replaces_id"], 0)
            self.assertEqual([call["summary"] for call in service.calls("Notify")], ["New message"])

            # A click brings the hidden window back and reaches the page.
            s.key("F10")
            s.wait_viewable(window, False)
            service.act("click", sent["id"])
            s.wait_viewable(window, True)
            wait_until(lambda: s.run_in_page(page, events_of("New message"))["value"] == ["click"],
                       10, "the page to hear of the click")

            # The page closes its notification: it leaves the desktop too.
            s.run_in_page(page, "window.__shown['New message'].close(); return 1;")
            service.wait(lambda e: e.get("call") == "CloseNotification" and e["id"] == sent["id"],
                         "the notification to be withdrawn")

            # The user dismisses another one: the page hears that it closed.
            self.assertEqual(s.run_in_page(page, show("Second", "text")), {"ok": True, "value": "shown"})
            second = service.wait(lambda e: e.get("call") == "Notify" and e["summary"] == "Second",
                                  "the second notification")
            service.act("dismiss", second["id"])
            wait_until(lambda: s.run_in_page(page, events_of("Second"))["value"] == ["close"],
                       10, "the page to hear that its notification closed")
            self.assertEqual([c["id"] for c in service.calls("CloseNotification")], [sent["id"]])


if __name__ == "__main__":
    unittest.main()
