"""A desktop of its own for the end-to-end scripts: an X server, the fake
weather service and the real skyfold binary, with keys typed through the X
server (xdotool). Every wait is for something that can be seen, bounded by a
deadline."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.request

DEADLINE = 20  # seconds for anything that is awaited
SKIP = 77  # the exit code of a skipped test


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def missing_tools(*tools):
    """The tools of the list that are not installed."""
    return [tool for tool in tools if shutil.which(tool) is None]


def script(usage, count, tools, body):
    """Runs a script's body with its `count` arguments and returns the exit
    code: 2 for a wrong count, 77 (skipped) when a tool is missing, 1 when
    the body fails, whatever the body returns, else 0 after "PASS"."""
    if len(sys.argv) != count + 1:
        print(usage)
        return 2
    missing = missing_tools(*tools)
    if missing:
        print(f"SKIP: {', '.join(missing)} missing (scripts/install-deps.sh installs them)")
        return SKIP
    try:
        result = body(*sys.argv[1:])
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    if result is not None:
        return result
    print("PASS")
    return 0


class Desktop:
    def __init__(self, skyfold, fake):
        self.skyfold = skyfold
        self.fake = fake
        self.work = tempfile.mkdtemp(prefix="skyfold-desktop-")
        self.processes = []
        self.app_process = None
        self.display = None
        self.service = None
        self.window = None

    def spawn(self, args, **kwargs):
        process = subprocess.Popen(args, **kwargs)
        self.processes.append(process)
        return process

    def start_x(self, size="1280x1024"):
        read, write = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{size}x24",
                    "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as numbers:
            number = numbers.readline().strip()
        check(number, "Xvfb did not start")
        self.display = ":" + number
        os.environ["DISPLAY"] = self.display

    def start_service(self, *options):
        process = self.spawn([self.fake, "--port", "0", "--quiet", *options],
                             stdout=subprocess.PIPE, text=True)
        line = process.stdout.readline().strip()
        check(line.startswith("Listening on "), f"the fake service said '{line}'")
        self.service = line[len("Listening on "):]

    def set_mode(self, target, mode):
        with urllib.request.urlopen(f"{self.service}/_fake/set?{target}={mode}") as answer:
            check(answer.status == 200, f"the fake service refused {target}={mode}")

    def start_app(self, source="picture", env=None):
        environment = dict(os.environ)
        environment.update({
            "QT_QPA_PLATFORM": "xcb",
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
            "XDG_CACHE_HOME": os.path.join(self.work, "cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.work, "runtime"),
        })
        environment.update(env or {})
        environment.pop("WAYLAND_DISPLAY", None)
        os.makedirs(environment["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        self.app_process = self.spawn(
            [self.skyfold, "--service-url", self.service, "--settings-url",
             f"{self.service}/info.brisvane.skyfold.json", "--source", source,
             "--points-url", self.service],
            env=environment, stdout=subprocess.DEVNULL)

    def stop_app(self):
        self.app_process.terminate()
        self.app_process.wait(DEADLINE)
        self.processes.remove(self.app_process)

    def find_window(self):
        # A search fails when a window goes while it is read (Qt makes and
        # drops windows of its own at start): then it is made again.
        deadline = time.monotonic() + DEADLINE
        while True:
            try:
                self.window = self.xdotool("search", "--sync", "--onlyvisible", "--pid",
                                           str(self.app_process.pid), "--name",
                                           "Прогноз погоды").split()[0]
                break
            except subprocess.CalledProcessError:
                check(time.monotonic() < deadline and self.app_process.poll() is None,
                      "the application's window did not appear")
        self.xdotool("windowfocus", "--sync", self.window)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], check=True, capture_output=True,
                              text=True, timeout=DEADLINE).stdout

    def keys(self, *keys):
        self.xdotool("key", "--window", self.window, "--delay", "80", *keys)

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
        shutil.rmtree(self.work, ignore_errors=True)
