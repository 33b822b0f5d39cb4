"""What the end-to-end tests need of the desktop around the program: the user's answers to the
program's questions, and a stand-in for the desktop's notification service that records what
the program sends it over the private session bus (see desktop_stand_in.cpp)."""

import json
import os
import subprocess

from harness import APP_ID, wait_until


def stand_in_path():
    path = os.environ.get("LUMERA_DESKTOP_STAND_IN")
    if not path or not os.access(path, os.X_OK):
        raise RuntimeError("LUMERA_DESKTOP_STAND_IN must name the built lumera-desktop-stand-in")
    return path


def answers_path(session):
    return os.path.join(session.sandbox, "config", APP_ID, "site-permissions.json")


def read_answers(session):
    with open(answers_path(session), encoding="utf-8") as file:
        return json.load(file)


def write_answers(session, answers):
    os.makedirs(os.path.dirname(answers_path(session)), exist_ok=True)
    with open(answers_path(session), "w", encoding="utf-8") as file:
        json.dump(answers, file)


def questions_asked(session, launch):
    """The headings of the questions the program asked in its `launch`-th run, from its log."""
    marker = "asking the user: "
    with open(os.path.join(session.artifacts, f"host-{launch}.log"), encoding="utf-8",
              errors="replace") as log:
        return [line.split(marker, 1)[1].rstrip() for line in log if marker in line]


def answer_question(session, heading, key):
    """Waits for the question dialog with this heading, gives it the keyboard focus as a click
    on it would, and presses a key such as the button's Alt shortcut."""
    dialog = session.wait_window(title=heading, timeout=30)
    session._x("xdotool", "windowfocus", "--sync", str(dialog))
    session.key(key)
    wait_until(lambda: not session.windows(title=heading), 10, f"the dialog {heading!r} to close")


def click_notifications_button(session, window):
    """Clicks the button of the permissions fixture page that asks to show notifications."""
    session.click(window, 60, 40)


class NotificationService:
    """The stand-in notification service on a session's private bus, for a `with` block."""

    def __init__(self, session):
        self.session = session
        self.record_path = os.path.join(session.artifacts, "desktop-bus.jsonl")
        self.process = None

    def __enter__(self):
        if os.path.exists(self.record_path):
            os.remove(self.record_path)
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                       "DBUS_SESSION_BUS_ADDRESS": self.session.environment()["DBUS_SESSION_BUS_ADDRESS"]}
        self.process = subprocess.Popen([stand_in_path(), self.record_path], env=environment,
                                        stdin=subprocess.PIPE, text=True)
        self.wait(lambda entry: entry.get("ready"), "the stand-in to own its name")
        return self

    def __exit__(self, *exc):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def entries(self):
        if not os.path.exists(self.record_path):
            return []
        with open(self.record_path, encoding="utf-8") as record:
            return [json.loads(line) for line in record if line.strip()]

    def wait(self, match, what, timeout=30):
        return wait_until(lambda: next((e for e in self.entries() if match(e)), None), timeout, what)

    def calls(self, name):
        return [entry for entry in self.entries() if entry.get("call") == name]

    def launcher_updates(self):
        return [entry for entry in self.entries() if entry.get("signal") == "LauncherEntry.Update"]

    def act(self, verb, notification_id):
        """Acts as the user on a shown notification: "click" or "dismiss"."""
        count = len([e for e in self.entries() if e.get("done") == verb and e.get("id") == notification_id])
        self.process.stdin.write(f"{verb} {notification_id}\n")
        self.process.stdin.flush()
        wait_until(lambda: len([e for e in self.entries()
                                if e.get("done") == verb and e.get("id") == notification_id]) > count,
                   10, f"the stand-in to {verb} notification {notification_id}")
