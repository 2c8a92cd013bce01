#!/usr/bin/env python3
"""What Orca itself says of the real skyfold binary.

Runs Debian's screen reader, Orca, with its debug log and without speech, as
on a desktop: an X server with openbox, a D-Bus session with the
accessibility bus, Orca started first and the application after it (no
variable forces Qt's accessibility on; Orca's presence does). Keys are typed
through the X server; every check waits for the line Orca writes to its log
("SPEECH OUTPUT: '…'"), bounded by a deadline, never for a fixed time.

Orca refuses to start while another Orca of the same user runs, so the
script runs itself in a process namespace of its own (unshare), where no
other Orca can be seen and which ends with everything it started.

Usage: tst_orca.py SKYFOLD FAKE_SERVICE
Exit code 77 (skipped) when a tool is missing.
"""

import os
import pty
import re
import subprocess
import sys
import threading
import time
import tty

from desktop import Desktop, Failure, check, script
# Orca is slow to start and to speak on a loaded machine.
DEADLINE = 90
PLACE = "Метеограмма для г. Калининград (РФ)"
# A card's first line: «Четверг, 17 декабря, 14:00».
HOUR = re.compile(r"^\w+, \d{1,2} \w+, (\d\d):00\nТемпература: ")


class OrcaLog:
    """Orca's debug log as it is written. Python buffers a log file in
    blocks, but a terminal by lines: the log goes to a pseudo-terminal, and
    its lines are read as they come."""

    SPEECH = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - SPEECH OUTPUT: '(.*?)' ?\{", re.S | re.M)

    def __init__(self, copy_path):
        self.master, slave = pty.openpty()
        tty.setraw(slave)  # no line ends rewritten
        self.path = os.ttyname(slave)
        self.slave = slave
        self.text = ""
        self.seen = 0  # utterances already taken by a check
        self.lock = threading.Condition()
        self.copy = open(copy_path, "w", encoding="utf-8")
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            text = chunk.decode("utf-8", "replace")
            self.copy.write(text)
            self.copy.flush()
            with self.lock:
                self.text += text
                self.lock.notify_all()

    def utterances(self):
        # A long utterance goes on over lines indented by the time stamp's width.
        return [m.group(1).replace("\n" + " " * 18, "\n") for m in self.SPEECH.finditer(self.text)]

    def wait_for_line(self, line):
        with self.lock:
            check(self.lock.wait_for(lambda: line in self.text, DEADLINE),
                  f"Orca never logged '{line}'")

    def skip(self):
        """Forgets what was said so far: the next checks hear only what comes."""
        with self.lock:
            self.seen = len(self.utterances())

    def hear(self, predicate, what):
        """Waits until Orca says something that the predicate accepts, and
        returns it; what was said before it is passed over."""
        found = []

        def heard():
            said = self.utterances()
            for i in range(self.seen, len(said)):
                if predicate(said[i]):
                    found.append(said[i])
                    self.seen = i + 1
                    return True
            return False

        with self.lock:
            if not self.lock.wait_for(heard, DEADLINE):
                said = self.utterances()[self.seen:]
                raise Failure(f"Orca did not say {what}; it said {said}")
        return found[0]

    def said(self, text):
        return self.hear(lambda said: said == text, f"'{text}'")


class Session(Desktop):
    def start_wm(self):
        self.spawn(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)

    def start_orca(self):
        # A copy of the log stays in the working directory, for a failure.
        self.log = OrcaLog("orca.log")
        prefs = os.path.join(self.work, "orca")
        os.makedirs(prefs)
        env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.work, "config"),
                   XDG_DATA_HOME=os.path.join(self.work, "data"))
        self.spawn(["orca", "--user-prefs", prefs, "--disable", "speech", "--disable", "braille",
                    "--debug-file", self.log.path], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
        self.log.wait_for_line("ORCA: Startup complete notification made")

    def start_app(self, source="picture", env=None):
        super().start_app(source, env)
        self.find_window()
        self.xdotool("windowactivate", "--sync", self.window)

    def key(self, key):
        self.keys(key)

    def wait_for_dialog(self, name, shown):
        """Waits until the application shows (or no longer shows) the dialog."""
        import gi

        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi

        Atspi.set_timeout(DEADLINE * 1000, DEADLINE * 1000)

        def dialog_shown():
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                app = desktop.get_child_at_index(i)
                if app is None or app.get_name() != "skyfold":
                    continue
                for j in range(app.get_child_count()):
                    frame = app.get_child_at_index(j)
                    for k in range(frame.get_child_count() if frame else 0):
                        child = frame.get_child_at_index(k)
                        if child and child.get_role() == Atspi.Role.DIALOG \
                                and child.get_name() == name \
                                and child.get_state_set().contains(Atspi.StateType.SHOWING):
                            return True
            return False

        deadline = time.monotonic() + DEADLINE
        while dialog_shown() != shown:
            check(time.monotonic() < deadline,
                  f"the dialog '{name}' was {'never shown' if shown else 'not closed'}")
            time.sleep(0.1)


def hours_and_menu(session, log):
    """The start, the hour card, favourites, the menu and a dialog from it."""
    session.start_app("point")
    # The place and the summary, as the forecast area takes the focus.
    start = log.hear(lambda said: said.startswith(PLACE + ". Сейчас "), "the summary")
    check(start.endswith(" image."), f"the start was told as '{start}'")

    # Each step of the hour card is told, with its own hour.
    told = []
    for key in ("shift+Right", "Next", "End"):
        log.skip()
        session.key(key)
        card = log.hear(lambda said: HOUR.match(said), f"the hour card after {key}")
        check(card not in told, f"{key} told the hour before again: '{card}'")
        told.append(card)
    first, later = (int(HOUR.match(card).group(1)) for card in told[:2])
    check(later == (first + 6) % 24, f"PgDn went from {first}:00 to {later}:00")
    log.skip()
    session.key("Escape")
    log.hear(lambda said: said.startswith(PLACE + ". Сейчас "), "the forecast after the card")

    for words in ("Добавлено в избранное", "Удалено из избранного"):
        log.skip()
        session.key("ctrl+d")
        log.said(f"notification {words}.")

    # Orca asks about each object as its event comes, and takes one whose
    # application answers too late (0.8 s) for gone, and says nothing. The
    # first opening of the menu and of a dialog builds them, which a loaded
    # machine can make longer than that: they are opened once first, and
    # awaited through AT-SPI with a patient timeout of the test's own.
    session.key("F10")
    session.wait_for_dialog("Калининград (РФ)", True)
    session.keys("Down", "Down", "Down", "Down", "Return")
    session.wait_for_dialog("Справка по жестам", True)
    session.key("Escape")
    session.wait_for_dialog("Справка по жестам", False)

    # The menu by its key, a row at a time, and a dialog from it.
    # (Orca names the dialog first, «Калининград (РФ) dialog», unless a
    # loaded machine made it take the dialog's own events for stale.)
    log.skip()
    session.key("F10")
    log.said("Выбрать город push button.")
    for row in ("Добавить город в избранное", "Показать легенду", "Обновить прогноз",
                "Справка по жестам"):
        session.key("Down")
        log.said(f"{row} push button.")
    log.skip()
    session.key("Return")
    log.said("OK push button.")
    # The dialog's name and its text come before its OK, as above.
    for said in log.utterances():
        if said.startswith("Справка по жестам dialog "):
            check("Двойной тап по прогнозу - убрать/показать легенду" in said,
                  f"the gesture help was told as '{said}'")
    # Return presses OK; the focus goes back where it was.
    session.key("Return")
    log.hear(lambda said: said.startswith(PLACE + ". Сейчас "), "the forecast after the dialog")
    session.stop_app()


def error_mark(session, log):
    session.set_mode("page", "503")
    log.skip()
    session.start_app("picture")
    log.said(PLACE + ". Не удалось загрузить прогноз: сервер ответил 503. F5 — повторить image.")
    session.set_mode("page", "ok")
    session.key("F5")
    log.said(PLACE + " image.")


def main():
    def body(skyfold, fake):
        if not os.environ.get("SKYFOLD_ORCA_ALONE"):
            os.environ["SKYFOLD_ORCA_ALONE"] = "1"
            alone = ["unshare", "--pid", "--fork", "--mount-proc", "--kill-child"]
            if os.getuid() != 0:
                alone[1:1] = ["--user", "--map-root-user"]
            os.execvp(alone[0], alone + ["dbus-run-session", "--", sys.executable, *sys.argv])
        session = Session(skyfold, fake)
        try:
            session.start_x("1280x1024")
            session.start_wm()
            session.start_service()
            session.start_orca()
            hours_and_menu(session, session.log)
            error_mark(session, session.log)
            check("SPEECH: bad content" not in session.log.text,
                  "Orca was sent what it cannot say")
        finally:
            session.close()

    return script(__doc__, 2,
                  ("Xvfb", "xdotool", "openbox", "orca", "unshare", "dbus-run-session"), body)


if __name__ == "__main__":
    sys.exit(main())
