#!/usr/bin/env python3
"""End-to-end tests of the Linux saver on desktops other than sway, each started as an
unprivileged user with a private session bus:

- weston's headless backend, without layer-shell: the saver shows a full-screen xdg
  toplevel per output and holds idle through D-Bus. It has no seat, so nothing there can
  type a key: the saver is ended by SIGTERM.
- KWin 5.27 (--virtual): the snapshot from KWin's own screenshot, granted by the desktop
  file the package ships (the tests' copy names the copied executable); input through
  KWin's fake input (wayland_helper kwin-input), screenshots by spectacle, idle by swayidle.
  KWin's binary carries a file capability that exec refuses in a container: a copy runs.

- mutter headless without XWayland: the toplevel path again, idle through GNOME's session
  manager (a stand-in), keys through mutter's remote desktop (mutter_input).

    PYTHONPATH=tests/support e2e_desktops.py CASE --saver PATH --helper PATH --mutter-input PATH
                    --idle-service PATH --desktop-file PATH --samples DIR --out DIR
"""

import glob
import os
import select
import shutil
import subprocess
import sys
import time

from e2e.checks import Failure, check
from e2e.images import read_png
from e2e.saver import cases_of, compare, ends_with, keeps_running, run_case
from e2e_wayland import AS_UNPRIVILEGED, UNPRIVILEGED, CompositorSession, black_pixels, check_type_b

PICTURES = (".png", ".jpg", ".jpeg", ".webp", ".bmp", ".ppm")
OUTPUT = (640, 480)


def black_share(shot):
    return black_pixels(shot) / (len(shot) // 3)


class WestonSession(CompositorSession):
    """One headless weston (pixman, so it has pixels to show), a private session bus, one folder."""

    def start_session(self):
        self.runtime = os.path.join(self.folder, "runtime")
        self.shots = os.path.join(self.folder, "shots")
        os.mkdir(self.runtime, 0o700)
        os.mkdir(self.shots, 0o755)
        as_root = os.geteuid() == 0
        if as_root:
            os.chmod(self.folder, 0o755)
            os.chown(self.runtime, UNPRIVILEGED, UNPRIVILEGED)
            os.chown(self.shots, UNPRIVILEGED, UNPRIVILEGED)
        self.as_user = AS_UNPRIVILEGED if as_root else []
        bus = self.own(subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                        stdout=subprocess.PIPE, text=True))
        address = bus.stdout.readline().strip()
        check(address, "the session bus did not start")
        base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime}
        self.log = open(os.path.join(self.folder, "weston.log"), "wb")
        self.server = self.own(subprocess.Popen(
            self.as_user + ["weston", "--backend=headless-backend.so", "--use-pixman", "--width=%d" % OUTPUT[0],
                            "--height=%d" % OUTPUT[1], "--socket=wayland-morravix", "--debug", "--idle-time=0"],
            env=base, stdout=self.log, stderr=subprocess.STDOUT))
        self.wait_for_socket("weston")
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XSCREENSAVER_WINDOW")}
        self.env.update(base, WAYLAND_DISPLAY="wayland-morravix", DBUS_SESSION_BUS_ADDRESS=address,
                        XDG_CONFIG_HOME=self.folder)
        time.sleep(1)  # the shell's background and panel are drawn

    def wait_for_socket(self, server):
        socket = os.path.join(self.runtime, "wayland-morravix")
        deadline = time.monotonic() + 20
        while not os.path.exists(socket):
            check(self.server.poll() is None, "%s ended at start: %s" % (server, self.server_log()))
            check(time.monotonic() < deadline, "%s did not start: %s" % (server, self.server_log()))
            time.sleep(0.05)

    def grab(self):
        for old in glob.glob(os.path.join(self.shots, "*.png")):
            os.remove(old)
        subprocess.run(self.as_user + ["weston-screenshooter"], env=self.env, cwd=self.shots, timeout=15, check=True,
                       capture_output=True)
        shots = glob.glob(os.path.join(self.shots, "*.png"))
        check(len(shots) == 1, "weston-screenshooter wrote %d pictures" % len(shots))
        with open(shots[0], "rb") as picture:
            return read_png(picture.read())


class UserSession(WestonSession):
    """A compositor run as the unprivileged user like every client, with the user's own
    session bus: KWin grants its screenshot and fake input by the client's executable,
    which it reads in /proc, and mutter's remote desktop is the bus user's."""

    def start_session(self):
        options = self.options
        self.tools = {}
        for tool in (options.helper, options.mutter_input, options.idle_service):
            self.tools[os.path.basename(tool)] = os.path.join(self.folder, os.path.basename(tool))
            shutil.copy2(tool, self.tools[os.path.basename(tool)])
        self.runtime = os.path.join(self.folder, "runtime")
        self.home = os.path.join(self.folder, "home")
        self.shots = os.path.join(self.folder, "shots")
        self.applications = os.path.join(self.folder, "share", "applications")
        os.makedirs(self.applications)
        for path in (self.runtime, self.home, self.shots):
            os.mkdir(path, 0o700)
        self.prepare()
        self.as_user = []
        if os.geteuid() == 0:
            for root, folders, files in os.walk(self.folder):
                os.chmod(root, 0o755)
                for name in folders + files:
                    os.chown(os.path.join(root, name), UNPRIVILEGED, UNPRIVILEGED)
            for path in (self.runtime, self.home, self.shots):
                os.chmod(path, 0o700)
            self.as_user = AS_UNPRIVILEGED
        bus_socket = os.path.join(self.runtime, "bus")
        bus = self.own(subprocess.Popen(self.as_user + ["dbus-daemon", "--session", "--nofork", "--print-address",
                                                        "--address=unix:path=" + bus_socket],
                                        stdout=subprocess.PIPE, text=True))
        check(bus.stdout.readline().strip(), "the session bus did not start")
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home, "XDG_RUNTIME_DIR": self.runtime,
                    "XDG_DATA_DIRS": os.path.join(self.folder, "share") + ":/usr/share",
                    "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + bus_socket, "QT_QPA_PLATFORM": "wayland"}
        self.log = open(os.path.join(self.folder, "server.log"), "wb")
        self.server = self.own(subprocess.Popen(self.as_user + self.server_command(), env=self.env, stdout=self.log,
                                                stderr=subprocess.STDOUT))
        self.env["WAYLAND_DISPLAY"] = "wayland-morravix"
        self.wait_for_socket(self.server_command()[0])
        time.sleep(1)
        self.started()

    def background(self, command):
        return super().background(self.as_user + command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def start(self, *arguments):
        return self.own(subprocess.Popen(self.as_user + [self.saver, *arguments], env=self.env,
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE))

    def command(self, line):
        self.input.stdin.write(line + "\n")
        self.input.stdin.flush()
        check(self.input.stdout.readline().strip() == "done", "the input helper did not answer")

    def grab(self):
        path = os.path.join(self.shots, "shot.png")
        subprocess.run(self.as_user + ["spectacle", "-b", "-n", "-f", "-o", path], env=self.env, timeout=30,
                       check=True, capture_output=True)
        with open(path, "rb") as picture:
            image = read_png(picture.read())
        os.remove(path)
        return image

    def home_pictures(self):
        """What the home folder holds in ~/Pictures (where KDE's portal saves) or as a picture
        anywhere; KWin's and spectacle's settings files are theirs."""
        found = []
        for root, _, names in os.walk(self.home):
            for name in names:
                path = os.path.join(root, name)
                if path.startswith(os.path.join(self.home, "Pictures")) or name.lower().endswith(PICTURES):
                    found.append(path)
        return sorted(found)


class KWinSession(UserSession):
    """KWin on a virtual output; the copy of its binary has no file capability."""

    def prepare(self):
        self.kwin = os.path.join(self.folder, "kwin_wayland")
        shutil.copy2(shutil.which("kwin_wayland"), self.kwin)
        # The package's desktop file, naming this copy; and the helper's, for fake input.
        with open(self.options.desktop_file, encoding="utf-8") as shipped:
            entry = "".join("Exec=%s /s\n" % self.saver if line.startswith("Exec=") else line for line in shipped)
        with open(os.path.join(self.applications, "morravix.desktop"), "w", encoding="utf-8") as out:
            out.write(entry)
        with open(os.path.join(self.applications, "wayland_helper.desktop"), "w", encoding="utf-8") as out:
            out.write("[Desktop Entry]\nType=Application\nName=wayland_helper\nExec=%s\nNoDisplay=true\n"
                      "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n" % self.tools["wayland_helper"])

    def server_command(self):
        return [self.kwin, "--virtual", "--width", str(OUTPUT[0]), "--height", str(OUTPUT[1]), "--no-lockscreen",
                "--socket", "wayland-morravix"]

    def started(self):
        self.desktop = self.background([self.tools["wayland_helper"], "desktop"])
        check(self.desktop.stdout.readline().strip() == "ready", "the desktop was not painted")
        self.input = self.background([self.tools["wayland_helper"], "kwin-input"])
        check(self.input.stdout.readline().strip() == "ready", "KWin's fake input was refused")


class MutterSession(UserSession):
    """mutter headless without XWayland: xdg-shell only, no idle inhibitor, no screencopy;
    keys through its remote desktop (mutter_input)."""

    def prepare(self):
        pass

    def server_command(self):
        return ["mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor", "%dx%d" % OUTPUT,
                "--wayland-display", "wayland-morravix"]

    def started(self):
        self.input = self.background([self.tools["mutter_input"]])
        check(self.input.stdout.readline().strip() == "ready", "mutter's remote desktop did not start")


def wait_for_line(process, wanted, timeout=5):
    """The next line the process prints, which must be one of `wanted`."""
    ready, _, _ = select.select([process.stdout], [], [], timeout)
    line = process.stdout.readline().strip() if ready else "nothing"
    check(line in wanted, "the idle service heard %r, expected %r" % (line, wanted))


def case_weston_covers_and_holds_idle(session):
    """A full-screen toplevel covers the output (Type-A over a black snapshot: all black);
    org.freedesktop.ScreenSaver is asked to inhibit while it runs, and the inhibition ends
    with it (given back, or its bus connection closed);
    the reason for the black snapshot is one line on stderr."""
    service = session.background([session.options.idle_service, "freedesktop"], stdout=subprocess.PIPE)
    check(service.stdout.readline().strip() == "ready", "the idle service did not start")
    _, _, desktop = session.screenshot("desktop")
    check(black_share(desktop) < 0.5, "the desktop is black before the saver")
    session.write_settings(DspMode=0)
    saver = session.start("/s")
    wait_for_line(service, ["inhibit morravix 0"])
    deadline = time.monotonic() + 10
    while True:
        if saver.poll() is not None:
            raise Failure("the saver ended: %s" % saver.stderr.read().decode(errors="replace"))
        _, _, shot = session.screenshot("saver")
        if black_share(shot) == 1.0:
            break
        check(time.monotonic() < deadline, "the output is not covered (%.2f black)" % black_share(shot))
        time.sleep(0.3)
    saver.terminate()
    saver.wait(5)
    errors = saver.stderr.read().decode(errors="replace").strip().splitlines()
    check(saver.returncode == 0, "exit code %s: %r" % (saver.returncode, errors))
    wait_for_line(service, ["uninhibit", "released"])
    check(len(errors) == 1 and "no snapshot" in errors[0], "stderr is not the one line of the reason: %r" % errors)
    check(black_share(session.screenshot("after")[2]) < 0.5, "the desktop did not come back")


def wait_for_covering(session, saver, desktop, timeout=10):
    deadline = time.monotonic() + timeout
    while True:
        if saver.poll() is not None:
            raise Failure("the saver ended (%s): %s" % (saver.returncode, saver.stderr.read().decode(errors="replace")))
        if session.screenshot("waiting")[2] != desktop:
            return
        check(time.monotonic() < deadline, "the saver never showed")
        time.sleep(0.2)


def case_mutter_toplevel_key_and_idle(session):
    """On mutter the saver's full-screen toplevel takes the keyboard (a key ends it) and it
    asks GNOME's session manager to inhibit idle (flag 8) until it ends. mutter alone offers
    no way to read its pixels without PipeWire: what shows is not checked here."""
    service = session.background([session.tools["idle_service"], "gnome"])
    check(service.stdout.readline().strip() == "ready", "the idle service did not start")
    # mutter makes its virtual keyboard on the first key: one before the saver starts.
    session.command("key 42")
    session.write_settings(DspMode=0)
    saver = session.start("/s")
    wait_for_line(service, ["inhibit morravix 8"])
    keeps_running(saver)
    session.command("key 30")
    ends_with(saver, 0)
    wait_for_line(service, ["uninhibit", "released"])


def case_kwin_snapshot_input_and_idle(session):
    """Type-B shows KWin's screenshot, the desktop pixel for pixel but for the figures (no
    pointer in it), and leaves no picture on disk; a key ends it, and so do the eleventh
    move and a left click; swayidle's timeout waits while it runs."""
    fired = os.path.join(session.home, "fired")  # where the user may write
    session.background(["swayidle", "-w", "timeout", "2", "touch " + fired])
    session.write_settings(DspMode=1)
    os.makedirs(os.path.join(session.home, "Pictures"))
    width, height, desktop = session.screenshot("desktop")
    saver = session.start("/s")
    wait_for_covering(session, saver, desktop)
    time.sleep(2.5)  # all five figures are out by now
    shot_width, shot_height, shot = session.screenshot("type-b")
    check((shot_width, shot_height) == (width, height), "the screen changed size")
    check_type_b(session, *compare(desktop, shot))
    time.sleep(2)
    check(not os.path.exists(fired), "swayidle fired while the saver ran")
    session.command("key 30")
    ends_with(saver, 0)
    check(not session.home_pictures(), "pictures were left in the home folder: %s" % session.home_pictures())

    session.write_settings(DspMode=0, StopOnKey=0)
    saver = session.start("/s")
    wait_for_covering(session, saver, desktop)
    session.command("move 10")
    keeps_running(saver)
    session.command("move 1")
    ends_with(saver, 0)

    saver = session.start("/s")
    wait_for_covering(session, saver, desktop)
    session.command("click 273")
    keeps_running(saver)
    session.command("click 272")
    ends_with(saver, 0)
    deadline = time.monotonic() + 8
    while not os.path.exists(fired):
        check(time.monotonic() < deadline, "swayidle never fired after the saver ended")
        time.sleep(0.1)


CASES = cases_of(globals())
SESSIONS = {"kwin": KWinSession, "mutter": MutterSession, "weston": WestonSession}


def open_session(options, name):
    """The session of the desktop that starts the case's name."""
    return SESSIONS[name.split("_")[0]](options, name)


if __name__ == "__main__":
    sys.exit(run_case(CASES, __doc__, open_session, ("--mutter-input", "--idle-service", "--desktop-file")))
