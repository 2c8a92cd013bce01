#!/usr/bin/env python3
"""The real skyfold binary as a screen reader meets it.

Starts an X server, the AT-SPI bus of this D-Bus session (run the script under
dbus-run-session), the fake weather service and the application, and judges
the application with pyatspi, the client library that Orca uses: what is
announced, what the actions do, and that every control has a name; then the
application again with its own meteogram, whose summary and hour card are
told. Keys are
typed through the X server with xdotool. Every wait is for an event or a
state that can be seen, bounded by a deadline.

Usage: tst_atspi.py SKYFOLD FAKE_SERVICE DESKTOP_FILE
Exit code 77 (skipped) when a tool is missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import traceback
import urllib.request

SKIP = 77
DEADLINE = 20  # seconds for anything that is awaited

try:
    import gi

    gi.require_version("Atspi", "2.0")
    import pyatspi
    from gi.repository import GLib
except (ImportError, ValueError) as missing:
    print(f"SKIP: {missing} (scripts/install-deps.sh installs python3-pyatspi)")
    sys.exit(SKIP)

# Roles that a person acts on: each needs a name.
ACTED_ON = {
    pyatspi.ROLE_PUSH_BUTTON,
    pyatspi.ROLE_TOGGLE_BUTTON,
    pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_LIST_ITEM,
    pyatspi.ROLE_LINK,
    pyatspi.ROLE_COMBO_BOX,
    pyatspi.ROLE_ENTRY,
    pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_DIALOG,
}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(predicate, what, timeout=DEADLINE):
    """Runs the main loop, so that AT-SPI events arrive, until the predicate
    holds. It is asked again once the events of a moment have been taken, and
    every tenth of a second for what raises no event of its own."""
    loop = GLib.MainLoop()
    state = {"value": None, "timed_out": False, "pending": False}

    def ask():
        state["pending"] = False
        try:
            state["value"] = predicate()
        except GLib.GError:
            state["value"] = None  # an object went away while it was read
        if state["value"]:
            loop.quit()
        return True

    def on_event(event):
        if not state["pending"]:
            state["pending"] = True
            GLib.idle_add(lambda: ask() and False)

    def give_up():
        state["timed_out"] = True
        loop.quit()
        return False

    ask()
    if not state["value"]:
        pyatspi.Registry.registerEventListener(on_event, "object:")
        sources = [GLib.timeout_add(100, ask), GLib.timeout_add_seconds(timeout, give_up)]
        loop.run()
        pyatspi.Registry.deregisterEventListener(on_event, "object:")
        for source in sources:
            if GLib.MainContext.default().find_source_by_id(source):
                GLib.source_remove(source)
    check(state["value"], f"timed out waiting for {what}")
    return state["value"]


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except GLib.GError:
        return False


def descendants(acc, depth=0):
    """Every object below acc that is on screen, depth first."""
    if acc is None or depth > 60:
        return
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None or not showing(child):
            continue
        yield child
        yield from descendants(child, depth + 1)


def find(root, role=None, name=None, prefix=None):
    for acc in descendants(root):
        if role is not None and acc.getRole() != role:
            continue
        if name is not None and acc.name != name:
            continue
        if prefix is not None and not acc.name.startswith(prefix):
            continue
        return acc
    return None


def act(acc, action):
    """Runs the named action (Press, SetFocus, ...) of an object."""
    iface = acc.queryAction()
    names = [iface.getName(i) for i in range(iface.nActions)]
    check(action in names, f"{acc.getRoleName()} '{acc.name}' offers {names}, not {action}")
    check(iface.doAction(names.index(action)), f"{action} on '{acc.name}' refused")


class Focus:
    """The names of the objects that took the focus, as a screen reader
    hears of them."""

    def __init__(self):
        self.names = []
        # Qt tells of the events that are listened to by their kind, not by
        # the state: listen to every state change and keep the focus ones.
        pyatspi.Registry.registerEventListener(self.on_event, "object:state-changed")

    def on_event(self, event):
        if event.type == "object:state-changed:focused" and event.detail1 == 1:
            self.names.append(event.source.name)

    def clear(self):
        self.names = []

    def wait_for(self, name):
        wait_for(lambda: name in self.names, f"a focus event on '{name}' (heard {self.names})")


class Session:
    def __init__(self, skyfold, fake, desktop_file):
        self.skyfold = skyfold
        self.fake = fake
        self.desktop_file = desktop_file
        self.work = tempfile.mkdtemp(prefix="skyfold-atspi-")
        self.processes = []
        self.app_process = None
        self.display = None
        self.service = None
        self.window = None

    def spawn(self, args, **kwargs):
        process = subprocess.Popen(args, **kwargs)
        self.processes.append(process)
        return process

    def start_x(self):
        read, write = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                    "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            number = numbers.readline().strip()
        check(number, "Xvfb did not start")
        self.display = ":" + number
        os.environ["DISPLAY"] = self.display

    def start_service(self):
        # No --run: the fake's newest run is placed relative to now, as the
        # application's clock is the real one.
        process = self.spawn([self.fake, "--port", "0", "--quiet"],
                             stdout=subprocess.PIPE, text=True)
        line = process.stdout.readline().strip()
        check(line.startswith("Listening on "), f"the fake service said '{line}'")
        self.service = line[len("Listening on "):]

    def set_mode(self, target, mode):
        with urllib.request.urlopen(f"{self.service}/_fake/set?{target}={mode}") as answer:
            check(answer.status == 200, f"the fake service refused {target}={mode}")

    def start_app(self, source="picture"):
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
            "XDG_RUNTIME_DIR": os.path.join(self.work, "runtime"),
        })
        env.pop("WAYLAND_DISPLAY", None)
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        self.app_process = self.spawn(
            [self.skyfold, "--service-url", self.service, "--settings-url",
             f"{self.service}/info.brisvane.skyfold.json", "--source", source,
             "--points-url", self.service],
            env=env, stdout=subprocess.DEVNULL)

    def stop_app(self):
        self.app_process.terminate()
        self.app_process.wait(DEADLINE)
        self.processes.remove(self.app_process)

    def find_window(self):
        self.window = self.xdotool("search", "--sync", "--onlyvisible", "--pid",
                                   str(self.app_process.pid), "--name",
                                   "Прогноз погоды").split()[0]
        self.xdotool("windowfocus", "--sync", self.window)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], check=True, capture_output=True,
                              text=True, timeout=DEADLINE).stdout

    def keys(self, *keys):
        self.xdotool("key", "--window", self.window, "--delay", "80", *keys)

    def app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "skyfold":
                return app
        return None

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(self.work, ignore_errors=True)


def unnamed(root):
    """The controls and dialogs on screen without a name."""
    return [f"{acc.getRoleName()} under '{acc.parent.name if acc.parent else ''}'"
            for acc in descendants(root)
            if acc.getRole() in ACTED_ON and not acc.name.strip()]


def run(session):
    session.start_x()
    session.start_service()
    focus = Focus()
    # The first retrieval fails: the error mark.
    session.set_mode("page", "503")
    session.start_app()
    app = wait_for(session.app, "the application on the AT-SPI bus")
    window = wait_for(lambda: find(app, role=pyatspi.ROLE_FRAME), "the application's window")
    session.find_window()

    # The window manager ties the window to its launcher by its class.
    wm_class = subprocess.run(["xprop", "-id", session.window, "WM_CLASS"], check=True,
                              capture_output=True, text=True).stdout
    with open(session.desktop_file, encoding="utf-8") as entry:
        startup_class = [line.split("=", 1)[1].strip() for line in entry
                         if line.startswith("StartupWMClass=")]
    check(startup_class, "the desktop entry has no StartupWMClass")
    check(f'"{startup_class[0]}"' in wm_class,
          f"WM_CLASS is {wm_class.strip()}, the desktop entry's StartupWMClass {startup_class[0]}")

    # The error mark says why in words.
    mark = wait_for(lambda: find(window, prefix="Не удалось загрузить прогноз"), "the error mark")
    check(mark.name == "Не удалось загрузить прогноз: сервер ответил 503. F5 — повторить",
          f"the error mark is named '{mark.name}'")
    check(not unnamed(window), f"without a name on the home page: {unnamed(window)}")

    # A refresh that fails after a success keeps the picture and says so.
    session.set_mode("page", "ok")
    session.keys("F5")
    wait_for(lambda: find(window, role=pyatspi.ROLE_IMAGE, prefix="Метеограмма для г. "),
             "the forecast picture")
    session.set_mode("page", "503")
    session.keys("F5")
    wait_for(lambda: find(window, prefix="Не удалось обновить прогноз"), "the snack bar")
    check(find(window, role=pyatspi.ROLE_IMAGE, prefix="Метеограмма для г. "),
          "the earlier picture went away")
    session.set_mode("page", "ok")

    # The menu by its key: each move is announced with the row's name.
    session.keys("F10")
    focus.wait_for("Убрать рекламу")
    menu = wait_for(lambda: find(window, role=pyatspi.ROLE_DIALOG), "the menu")
    check(menu.name == "Калининград (РФ)", f"the menu is named '{menu.name}'")
    check(not unnamed(window), f"without a name in the menu: {unnamed(window)}")
    for row in ("Выбрать город", "Добавить город в избранное", "Показать легенду"):
        session.keys("Down")
        focus.wait_for(row)
    items = [acc for acc in descendants(menu) if acc.getRole() == pyatspi.ROLE_LIST_ITEM]
    check(not [acc for acc in items if any(c.name.strip() == acc.name for c in descendants(acc))],
          "a menu row repeats its name in a label of its own")

    # An assistive technology's SetFocus moves the row that the keys act on.
    city_row = find(menu, role=pyatspi.ROLE_LIST_ITEM, name="Выбрать город")
    act(city_row, "SetFocus")
    focus.wait_for("Выбрать город")
    session.keys("Return")
    chooser = wait_for(lambda: find(window, role=pyatspi.ROLE_DIALOG, name="Выбор города"),
                       "the city chooser after Return on the row given the focus")
    check(not find(window, role=pyatspi.ROLE_DIALOG, name="Калининград (РФ)"), "the menu stayed")
    check(not unnamed(window), f"without a name in the chooser: {unnamed(window)}")
    current = wait_for(lambda: find(chooser, role=pyatspi.ROLE_LIST_ITEM,
                                    name="Калининград (РФ)"), "the current city in the chooser")
    check(current.getState().contains(pyatspi.STATE_SELECTED),
          "the chooser does not mark the current city")
    session.keys("Escape")  # its OK is at the end of the list, out of view
    wait_for(lambda: not find(window, role=pyatspi.ROLE_DIALOG), "the chooser to close")

    # And the keys still work at the next opening.
    focus.clear()
    session.keys("F10")
    focus.wait_for("Убрать рекламу")
    session.keys("Down", "Down", "Down", "Down", "Down")
    focus.wait_for("Справка по жестам")
    session.keys("Return")
    help_box = wait_for(lambda: find(window, role=pyatspi.ROLE_DIALOG, name="Справка по жестам"),
                        "the gesture help")
    check(not unnamed(window), f"without a name in the gesture help: {unnamed(window)}")
    act(find(help_box, role=pyatspi.ROLE_PUSH_BUTTON, name="OK"), "Press")
    wait_for(lambda: not find(window, role=pyatspi.ROLE_DIALOG), "the gesture help to close")

    # Press on the floating menu button opens the menu; Press on a row runs it.
    act(find(window, role=pyatspi.ROLE_PUSH_BUTTON, name="Меню"), "Press")
    menu = wait_for(lambda: find(window, role=pyatspi.ROLE_DIALOG), "the menu after Press")
    act(find(menu, role=pyatspi.ROLE_LIST_ITEM, name="О программе"), "Press")
    about = wait_for(lambda: find(window, role=pyatspi.ROLE_DIALOG, name="О программе"),
                     "the about box after Press on its row")
    check(not unnamed(window), f"without a name in the about box: {unnamed(window)}")
    act(find(about, role=pyatspi.ROLE_PUSH_BUTTON, name="OK"), "Press")
    wait_for(lambda: not find(window, role=pyatspi.ROLE_DIALOG), "the about box to close")

    # The star is a toggle that tells whether the city is a favourite.
    star = find(window, role=pyatspi.ROLE_CHECK_BOX, name="Избранное")
    check(star is not None, "the star is no toggle")
    check(not star.getState().contains(pyatspi.STATE_CHECKED), "the star is checked at first")
    act(star, "Press")
    wait_for(lambda: find(window, name="Избранное").getState().contains(pyatspi.STATE_CHECKED),
             "the star checked after Press")
    act(find(window, name="Избранное"), "Toggle")
    wait_for(lambda: not find(window, name="Избранное").getState().contains(pyatspi.STATE_CHECKED),
             "the star unchecked after Toggle")


class Names:
    """The names an object was given while it was on the screen, as a screen
    reader hears of them: with the focus, or changed while it had it."""

    def __init__(self, role):
        self.role = role
        self.names = []
        pyatspi.Registry.registerEventListener(
            self.on_event, "object:state-changed", "object:property-change:accessible-name")

    def on_event(self, event):
        try:
            if event.source.getRole() != self.role:
                return
            focused = event.type == "object:state-changed:focused" and event.detail1 == 1
            if focused or event.type == "object:property-change:accessible-name":
                if not self.names or self.names[-1] != event.source.name:
                    self.names.append(event.source.name)
        except GLib.GError:
            pass  # gone while it was read

    def wait_for(self, count):
        wait_for(lambda: len(self.names) >= count, f"{count} names heard (heard {self.names})")


def hours(session):
    """Our own meteogram: its summary as the picture's description, and the
    hour card told as the keys move it."""
    session.start_app("point")
    app = wait_for(session.app, "the application with the point source")
    window = wait_for(lambda: find(app, role=pyatspi.ROLE_FRAME), "its window")
    session.find_window()
    picture = wait_for(lambda: find(window, role=pyatspi.ROLE_IMAGE,
                                    name="Метеограмма для г. Калининград (РФ)"),
                       "the drawn meteogram")
    summary = wait_for(lambda: picture.description, "the picture's description")
    check(summary.startswith("Сейчас ") and summary.endswith("."),
          f"the summary reads '{summary}'")
    check("Давление " in summary and ("Без осадков." in summary or "\u00a0мм/ч." in summary),
          f"the summary leaves out the pressure or the precipitation: '{summary}'")

    # The pointer off the window, so that only the keys choose the hour.
    session.xdotool("mousemove", "--window", session.window, "900", "430")
    wait_for(lambda: find(window, role=pyatspi.ROLE_TOOL_TIP) is None, "no card under the pointer")
    cards = Names(pyatspi.ROLE_TOOL_TIP)
    session.keys("shift+Right")
    cards.wait_for(1)
    now = cards.names[0]
    lines = now.split("\n")
    check(len(lines) >= 6 and lines[1].startswith("Температура: "), f"the card reads '{now}'")
    # The card of the hour now agrees with the summary's first sentence.
    temperature = lines[1][len("Температура: "):].split(",")[0]
    wind = next(line for line in lines if line.startswith("Ветер: "))[len("Ветер: "):]
    wind = wind.split(", порывы")[0]
    expected = f"Сейчас {temperature}, " + (wind if wind == "штиль" else f"ветер {wind}") + "."
    check(summary.startswith(expected), f"the summary '{summary}' does not begin '{expected}'")
    card = find(window, role=pyatspi.ROLE_TOOL_TIP)
    check(card is not None and card.getState().contains(pyatspi.STATE_FOCUSED),
          "the card shown by the keys does not hold the focus")

    # Each step is told anew, an hour later.
    session.keys("shift+Right")
    cards.wait_for(2)
    check(cards.names[1] != now and cards.names[1].split("\n")[0] != lines[0],
          f"the next hour was told as '{cards.names[1]}'")
    session.keys("Escape")
    wait_for(lambda: find(window, role=pyatspi.ROLE_TOOL_TIP) is None, "the card to go")

    # The pointer in the middle of the drawing shows it, off the window hides it.
    session.xdotool("mousemove", "--window", session.window, "280", "430")
    wait_for(lambda: find(window, role=pyatspi.ROLE_TOOL_TIP), "the card under the pointer")
    check(not unnamed(window), f"without a name with the card: {unnamed(window)}")
    session.xdotool("mousemove", "--window", session.window, "900", "430")
    wait_for(lambda: find(window, role=pyatspi.ROLE_TOOL_TIP) is None, "the card to go")


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    for tool in ("Xvfb", "xdotool", "xprop"):
        if shutil.which(tool) is None:
            print(f"SKIP: {tool} is missing (scripts/install-deps.sh installs it)")
            return SKIP
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("SKIP: no D-Bus session (run under dbus-run-session)")
        return SKIP
    session = Session(*sys.argv[1:])
    try:
        run(session)
        session.stop_app()
        hours(session)
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    finally:
        session.close()
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
