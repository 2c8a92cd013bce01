#!/usr/bin/env python3
"""The window opens with its frame inside the screen's work area.

For each screen: an X server of that size, openbox as the window manager
(a 20 px title bar, 1 px borders, a 5 px handle), now and then a panel that
takes a strip of the screen (_NET_WM_STRUT_PARTIAL, so that openbox narrows
_NET_WORKAREA), and the real binary with a fresh or a stored place. The
frame is read as the window manager tells it (_NET_FRAME_EXTENTS, xprop)
around the window's place on the screen (xwininfo), and must lie within
_NET_WORKAREA. Every wait is for what xprop or xwininfo shows, bounded by a
deadline.

Usage: tst_workarea.py SKYFOLD FAKE_SERVICE
Exit code 77 (skipped) when a tool is missing.
"""

import os
import re
import subprocess
import sys
import time

from desktop import Desktop, Failure, check, script

# A window manager and an application are slow to start on a loaded machine.
DEADLINE = 90


def numbers(text, name):
    """The cardinals of an xprop line "NAME(CARDINAL) = 1, 2, 3"."""
    match = re.search(re.escape(name) + r"\(CARDINAL\) = ([\d, ]+)", text)
    return [int(n) for n in match.group(1).split(",")] if match else None


def wait(what, probe):
    deadline = time.monotonic() + DEADLINE
    while True:
        value = probe()
        if value:
            return value
        check(time.monotonic() < deadline, f"timed out waiting for {what}")
        time.sleep(0.05)


class Screen(Desktop):
    def run(self, *args):
        return subprocess.run(args, capture_output=True, text=True, timeout=DEADLINE).stdout

    def work_area(self):
        area = numbers(self.run("xprop", "-root", "_NET_WORKAREA"), "_NET_WORKAREA")
        return area[:4] if area else None

    def add_panel(self, top):
        """A dock across the top of the screen, `top` pixels high."""
        panel = self.spawn(["xmessage", "-name", "skyfold-test-panel", "panel"],
                           stderr=subprocess.DEVNULL)
        window = wait("the panel", lambda: self.run(
            "xdotool", "search", "--pid", str(panel.pid), "--class", "xmessage").split())[0]
        width = int(re.search(r"Width: (\d+)", self.run("xwininfo", "-root")).group(1))
        self.run("xprop", "-id", window, "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set",
                 "_NET_WM_STRUT_PARTIAL", f"0, 0, {top}, 0, 0, 0, 0, 0, 0, {width - 1}, 0, 0")
        wait("the work area without the panel", lambda: (self.work_area() or [0, 0])[1] == top)

    def framed(self):
        """The window with its frame, once the window manager has framed it:
        (left, top, right, bottom) on the screen, and the frame's widths."""
        extents = numbers(self.run("xprop", "-id", self.window, "_NET_FRAME_EXTENTS"),
                          "_NET_FRAME_EXTENTS")
        info = self.run("xwininfo", "-id", self.window)
        if not extents or "IsViewable" not in info:
            return None
        value = {key: int(re.search(rf"{key}:\s+(-?\d+)", info).group(1))
                 for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
        left, right, top, bottom = extents
        x, y = value["Absolute upper-left X"], value["Absolute upper-left Y"]
        return ((x - left, y - top, x + value["Width"] + right, y + value["Height"] + bottom),
                extents)


CASES = [
    # name, screen, scale, panel height, stored place (x, y, width, height)
    ("1366x768", "1366x768", "1", 0, None),
    ("2560x1600 at 2x", "2560x1600", "2", 0, None),
    ("1280x1024 under a 40 px panel", "1280x1024", "1", 40, None),
    ("stored above the screen", "1366x768", "1", 0, (200, -80, 600, 700)),
]


def check_case(skyfold, fake, name, size, scale, panel, stored):
    screen = Screen(skyfold, fake)
    try:
        screen.start_x(size)
        screen.spawn(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
        wait("openbox", screen.work_area)
        if panel:
            screen.add_panel(panel)
        area = screen.work_area()
        if stored:
            config = os.path.join(screen.work, "config", "skyfold")
            os.makedirs(config)
            # Qt names the one screen of Xvfb (no RandR outputs) "screen".
            x, y, width, height = stored
            with open(os.path.join(config, "window.conf"), "w", encoding="utf-8") as store:
                store.write(f"[General]\nscreen=screen\nx={x}\ny={y}\nwidth={width}\n"
                            f"height={height}\nmaximized=false\n")
        screen.start_service()
        screen.start_app("picture", {"QT_SCALE_FACTOR": scale})
        screen.find_window()
        left, top = area[0], area[1]
        right, bottom = left + area[2], top + area[3]

        def inside():
            framed = screen.framed()
            if framed is None:
                return None
            box = framed[0]
            ok = box[0] >= left and box[1] >= top and box[2] <= right and box[3] <= bottom
            return framed if ok else None
        try:
            box, extents = wait("the frame inside the work area", inside)
        except Failure:
            raise Failure(f"{name}: the frame {screen.framed()} is not inside the work area "
                          f"{area}")
        print(f"{name}: work area {area}, frame extents {extents}, framed window {box}")
    finally:
        screen.close()


def main():
    def body(skyfold, fake):
        failures = []
        for case in CASES:
            try:
                check_case(skyfold, fake, *case)
            except Failure as failure:
                failures.append(str(failure))
        check(not failures, "\n".join(failures))

    return script(__doc__, 2, ("Xvfb", "openbox", "xdotool", "xprop", "xwininfo", "xmessage"),
                  body)


if __name__ == "__main__":
    sys.exit(main())
