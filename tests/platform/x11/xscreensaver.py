#!/usr/bin/env python3
"""The saver as xscreensaver drives it: the setting options on its command line, and the
settings page (app/xscreensaver/morravix.xml) in the real xscreensaver-settings.

    PYTHONPATH=tests/support xscreensaver.py CASE --saver PATH --helper PATH --samples DIR --page XML --out DIR

lent_window_options: "-root -count 12 -mode b" in a lent window draws twelve figures in
Type-B although the INI file asks for three in Type-A, and the file stays as it was.

settings_page: xscreensaver-settings (as a plain user: it refuses root) on a private Xvfb
with openbox, its config folder replaced by one holding only our page, in a mount namespace
of its own, so nothing outside the test changes. The page's four controls are set with the
pointer and keyboard; the preview it restarts must carry them as options, and the page declares
xscreensaver's image controls. Where no private mount namespace can be made (a chroot whose
root is not a mount point, an unprivileged container) it is skipped, saying so.

fresh_account: the README's steps for an account with no ~/.xscreensaver: the file they
write makes the real daemon, run as the plain user, start Morravix on -activate.
"""

import argparse
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

from e2e.checks import Failure, check
from e2e.display import DisplaySession, grab_x
from e2e.images import write_png
from e2e.saver import ends_with
from e2e.x11 import Session, start_host

USER = "mvtest"
CONFIG_FOLDER = "/usr/share/xscreensaver/config"


def crop(image, left, top, width, height):
    full_width, _, pixels = image
    rows = [pixels[((top + y) * full_width + left) * 3:((top + y) * full_width + left + width) * 3] for y in range(height)]
    return b"".join(rows)


def figures_in(shot, plain, width, height, cell=4, gap=2, least=4):
    """Groups of 4 x 4 cells holding pixels of none of the `plain` colours; cells up to
    `gap` cells apart are joined, so a frame's holes and loose bits do not split a figure,
    and groups of fewer than `least` cells are no figure."""
    changed = set()
    for y in range(height):
        for x in range(width):
            i = (y * width + x) * 3
            if shot[i:i + 3] not in plain:
                changed.add((x // cell, y // cell))
    sizes = []
    while changed:
        stack = [changed.pop()]
        size = 0
        while stack:
            x, y = stack.pop()
            size += 1
            for dy in range(-gap, gap + 1):
                for dx in range(-gap, gap + 1):
                    near = (x + dx, y + dy)
                    if near in changed:
                        changed.remove(near)
                        stack.append(near)
        sizes.append(size)
    return sum(1 for size in sizes if size >= least)


def case_lent_window_options(session):
    session.write_settings(MorravixCnt=3, DspMode=0)
    # The desktop is what xscreensaver's image preferences choose: here a plain red picture,
    # so that whatever is not red (nor Type-A's black) is a figure.
    pictures = os.path.join(session.folder, "pictures")
    os.makedirs(pictures)
    red = b"\xff\0\0"
    write_png(os.path.join(pictures, "red.png"), 160, 120, red * 160 * 120)
    with open(os.path.join(session.folder, ".xscreensaver"), "w", encoding="utf-8") as prefs:
        prefs.write("grabDesktopImages: False\nchooseRandomImages: True\nimageDirectory: %s\n" % pictures)
    session.env["HOME"] = session.folder
    with open(session.saver + ".ini", "rb") as ini:
        settings_before = ini.read()
    left, top, width, height = 40, 30, 480, 360
    host, host_id = start_host(session, left, top, width, height)
    session.env["XSCREENSAVER_WINDOW"] = hex(host_id)
    # An option of xscreensaver's own that Morravix does not know is passed over.
    session.env["MORRAVIX_LANG"] = "en"
    saver = session.start("-root", "-count", "12", "-fps", "-mode", "b")
    time.sleep(3)  # every figure is out by now
    check(saver.poll() is None, "the saver ended early")

    shots = []
    for _ in range(6):
        shots.append(crop(session.grab(), left, top, width, height))
        time.sleep(0.4)
    write_png(os.path.join(session.options.out, "lent_window_options-running.png"), width, height, shots[0])
    # Type-B shows the desktop, red but for the figures; Type-A is black but for the spots.
    reds = sum(1 for i in range(0, len(shots[0]), 3) if shots[0][i:i + 3] == red)
    check(reds > width * height // 2, "the desktop is not shown (%d red pixels): Type-A, not Type-B" % reds)
    counts = [figures_in(shot, {b"\0\0\0", red}, width, height) for shot in shots]
    # Figures that come close show as one for a moment; most of the time all twelve stand apart.
    check(counts.count(12) > len(counts) // 2 and max(counts) == 12, "figures seen: %s, expected twelve" % counts)

    saver.terminate()
    err = saver.communicate(timeout=5)[1].decode()
    check(saver.returncode == 0, "exit code %d" % saver.returncode)
    check(err == "morravix: ignored: unknown switch or option '-fps'\n", "stderr: %r" % err)
    host.stdin.close()
    host.wait(5)
    with open(session.saver + ".ini", "rb") as ini:
        check(ini.read() == settings_before, "the settings file changed")


# The settings page.

def ensure_user():
    try:
        return pwd.getpwnam(USER)
    except KeyError:
        # Another test may make it at the same moment: its failure is fine when the user exists.
        subprocess.run(["useradd", "--create-home", "--shell", "/bin/sh", USER], capture_output=True)
        return pwd.getpwnam(USER)


def private_mounts_refused():
    """Why no private mount namespace can be made here, or None when one can."""
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True, text=True)
    return None if probe.returncode == 0 else probe.stderr.strip() or "unshare ended with %d" % probe.returncode


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            if int(fields[1]) == pid:
                with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                    found.append((int(entry), cmdline.read().split(b"\0")[:-1]))
        except (OSError, IndexError, ValueError):
            continue  # ended meanwhile
    return found


class SettingsSession(DisplaySession):
    """Xvfb, openbox and xscreensaver-settings as the plain user, in a scratch folder; ended
    as every session is."""

    def __init__(self, options):
        super().__init__(tempfile.mkdtemp(prefix="morravix-xss-"))
        self.options = options
        self.user = ensure_user()
        os.chmod(self.folder, 0o755)
        self.home = os.path.join(self.folder, "home")
        bin_folder = os.path.join(self.folder, "bin")
        self.config = os.path.join(self.folder, "config")
        for folder in (self.home, bin_folder, self.config):
            os.makedirs(folder)
        shutil.copy2(options.saver, os.path.join(bin_folder, "morravix"))
        shutil.copy2(options.page, os.path.join(self.config, "morravix.xml"))
        self.samples = os.path.join(self.folder, "samples")
        shutil.copytree(options.samples, self.samples)
        with open(os.path.join(self.home, ".xscreensaver"), "w") as prefs:
            # The preview's desktop is the screen, as in a Type-B run of the daemon.
            prefs.write("mode: one\nselected: 0\ngrabDesktopImages: True\nprograms: morravix -root \\n\\\n")
        for root, folders, files in os.walk(self.folder):
            for name in folders + files:
                os.chown(os.path.join(root, name), self.user.pw_uid, self.user.pw_gid)
        os.chown(self.folder, self.user.pw_uid, self.user.pw_gid)

        _, display = self.start_x_server(["Xvfb", "-screen", "0", "1280x900x24"])
        self.env = {"DISPLAY": display, "HOME": self.home, "PATH": bin_folder + ":/usr/bin:/bin",
                    "XDG_CONFIG_HOME": os.path.join(self.home, ".config")}
        # A desktop that is not black, so that Type-A and Type-B look apart in the preview.
        subprocess.run([options.helper, "pattern", "1280", "900"], env=self.env, check=True, timeout=10)
        self.own(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        self.log = open(os.path.join(self.folder, "settings.log"), "w+")
        # The page where xscreensaver-settings looks, seen only inside the namespace.
        self.settings = self.own(subprocess.Popen(
            ["unshare", "--mount", "--propagation", "private", "sh", "-c",
             'mount --bind "$1" "$2" && user="$3" && shift 3 && exec setpriv --reuid="$user" --regid="$user" --init-groups env -i "$@"',
             "sh", self.config, CONFIG_FOLDER, USER] + ["%s=%s" % item for item in self.env.items()]
            + ["xscreensaver-settings"], stdout=self.log, stderr=subprocess.STDOUT))

    def close(self):
        super().close()
        shutil.rmtree(self.folder, ignore_errors=True)
        self.log.close()

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True, text=True, timeout=10).stdout

    def window(self, name, widest=10000, timeout=15):
        """The id of a mapped window of that name no wider than `widest`."""
        deadline = time.monotonic() + timeout
        while True:
            for window in self.xdotool("search", "--onlyvisible", "--name", "^%s$" % name).split():
                if self.geometry(window)[2] <= widest:
                    return window
            check(self.settings.poll() is None, "xscreensaver-settings ended: " + self.output())
            check(time.monotonic() < deadline, "no window \"%s\" showed" % name)
            time.sleep(0.2)

    def geometry(self, window):
        """Left, top, width and height of the window's inside."""
        values = dict(line.split("=") for line in self.xdotool("getwindowgeometry", "--shell", window).split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def click(self, window, x, y, button="1"):
        self.xdotool("mousemove", "--window", window, str(x), str(y), "click", button)
        time.sleep(0.3)

    def output(self):
        self.log.seek(0)
        return self.log.read()

    def preview(self, wanted, timeout=15):
        """The arguments of the running preview once they hold every option of `wanted`."""
        deadline = time.monotonic() + timeout
        seen = None
        while time.monotonic() < deadline:
            for _, arguments in children_of(self.settings.pid):
                if arguments and os.path.basename(arguments[0]) == b"morravix":
                    seen = [a.decode() for a in arguments]
                    if all(" ".join(option) in " ".join(seen) for option in wanted):
                        return seen
            time.sleep(0.2)
        raise Failure("the preview runs %s, expected the options %s" % (seen, wanted))

    def grab(self, window="root"):
        return grab_x(self.env, window)

    def picture_path(self, label):
        return os.path.join(self.options.out, "settings_page-%s.png" % label)

    def black_share(self, label, window="root"):
        """Saves a picture of the window; returns the share of black pixels in its left 300
        columns (the part of the preview that xscreensaver-settings' screenshot covers)."""
        image = self.screenshot(label, window)
        left = crop(image, 0, 0, min(image.width, 300), image.height)
        return sum(1 for i in range(0, len(left), 3) if left[i:i + 3] == b"\0\0\0") / (len(left) // 3)


def case_settings_page(options):
    if os.geteuid() != 0:
        print("SKIP settings_page: needs root for the user, the namespace and the bind mount")
        return 77
    # xscreensaver-settings reads the pages only from that folder: ours is shown there by a
    # bind mount, which must stay out of sight of everything else.
    refused = private_mounts_refused()
    if refused:
        print("SKIP settings_page: xscreensaver-settings reads its pages only from %s, and no private mount "
              "namespace can be made here to show it ours there: %s" % (CONFIG_FOLDER, refused))
        return 77
    session = SettingsSession(options)
    try:
        main = session.window("XScreenSaver: Morravix Settings")
        first = session.preview([["-root"]])
        check(first[1:2] == ["-root"] and "-count" not in first, "the first preview runs %s" % first)
        time.sleep(1)
        preview = session.window("Morravix")  # the saver's window in the lent one
        black_a = session.black_share("preview-type-a", preview)
        # Type-A: discs of the desktop on black.
        check(black_a > 0.6, "the Type-A preview is not mostly black (%.2f)" % black_a)
        # The daemon is not running here: xscreensaver-settings offers to start it.
        try:
            box = session.window("Warning", timeout=8)
            session.xdotool("windowactivate", "--sync", box, "key", "Escape")
        except Failure:
            pass
        session.xdotool("windowactivate", "--sync", main)
        session.click(main, 983, 630)  # "Settings..."
        page = session.window("XScreenSaver: Morravix Settings", widest=800)
        session.screenshot("page")
        session.click(page, 120, 82)  # the speed slider, then its slow end
        session.xdotool("key", "End")
        session.click(page, 180, 124)  # the count
        session.xdotool("key", "ctrl+a", "type", "12")
        session.xdotool("key", "Tab")
        session.click(page, 220, 166, button="5")  # the mode: one step down the choice
        session.click(page, 235, 208)  # the script file
        script = os.path.join(session.samples, "chick", "chick.mvs")
        session.xdotool("type", script)
        session.xdotool("key", "Tab")
        arguments = session.preview([["-speed", "200"], ["-count", "12"], ["-mode", "b"], ["-script", script]])
        time.sleep(2)
        session.screenshot("set")
        # Type-B: the desktop xscreensaver's image loader gave, under the figures. What part of
        # the preview it fills is the loader's choice, so the test asks only that the desktop
        # now shows where Type-A was black.
        black_b = session.black_share("preview-type-b", session.window("Morravix"))
        check(black_b < black_a - 0.3, "the preview does not show the desktop in Type-B (%.2f black, Type-A %.2f)"
              % (black_b, black_a))
        check(arguments[1] == "-root", "the page's command lost -root: %s" % arguments)
        # The image source is xscreensaver's, declared as its image hacks declare it (this
        # xscreensaver-settings shows it on the Advanced tab).
        check(ElementTree.parse(options.page).getroot().find("xscreensaver-image") is not None,
              "the page does not declare xscreensaver's image controls")
        warnings = [line for line in session.output().splitlines() if "morravix" in line.lower()]
        check(not warnings, "xscreensaver-settings complained about the page: %s" % warnings)
    finally:
        session.close()
    print("PASS settings_page")
    return 0


def readme_prefs(readme):
    """The ~/.xscreensaver that the README's here-document writes."""
    lines = open(readme, encoding="utf-8").read().splitlines()
    start = lines.index("    cat >~/.xscreensaver <<'EOF'") + 1
    end = lines.index("    EOF", start)
    return "".join(line[4:] + "\n" for line in lines[start:end])


def descendants_of(pid):
    """Every process below pid, with its arguments."""
    found = []
    for child, arguments in children_of(pid):
        found.append((child, arguments))
        found.extend(descendants_of(child))
    return found


def case_fresh_account(options):
    if os.geteuid() != 0:
        print("SKIP fresh_account: needs root to run the daemon as a plain user")
        return 77
    user = ensure_user()
    session = DisplaySession(tempfile.mkdtemp(prefix="morravix-fresh-"))
    try:
        os.chmod(session.folder, 0o755)
        home = os.path.join(session.folder, "home")
        bin_folder = os.path.join(session.folder, "bin")
        os.makedirs(home)
        os.makedirs(bin_folder)
        shutil.copy2(options.saver, os.path.join(bin_folder, "morravix"))
        with open(os.path.join(home, ".xscreensaver"), "w", encoding="utf-8") as prefs:
            prefs.write(readme_prefs(options.readme))
        for path in (session.folder, home, os.path.join(home, ".xscreensaver")):
            os.chown(path, user.pw_uid, user.pw_gid)
        _, display = session.start_x_server(["Xvfb", "-screen", "0", "640x480x24"])
        env = {"DISPLAY": display, "HOME": home, "PATH": bin_folder + ":/usr/bin:/bin"}
        as_user = ["setpriv", "--reuid=" + USER, "--regid=" + USER, "--init-groups", "env", "-i"] + \
            ["%s=%s" % item for item in env.items()]
        log = open(os.path.join(session.folder, "daemon.log"), "w+")
        daemon = session.own(subprocess.Popen(as_user + ["xscreensaver", "-no-splash"], stdout=log,
                                              stderr=subprocess.STDOUT))
        deadline = time.monotonic() + 20
        while subprocess.run(as_user + ["xscreensaver-command", "-activate"], capture_output=True).returncode != 0:
            check(daemon.poll() is None and time.monotonic() < deadline, "the daemon did not start")
            time.sleep(0.5)
        while True:
            savers = [arguments for _, arguments in descendants_of(daemon.pid)
                      if arguments and os.path.basename(arguments[0]) == b"morravix"]
            if savers:
                break
            if time.monotonic() > deadline:
                log.seek(0)
                raise Failure("-activate started no morravix; the daemon said: " + log.read())
            time.sleep(0.2)
        # xscreensaver 6 writes the option with two dashes.
        check(savers[0][1:] in ([b"-root"], [b"--root"]), "the daemon runs %s" % savers[0])
        log.close()
    finally:
        session.close()
    print("PASS fresh_account")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("case", choices=["lent_window_options", "settings_page", "fresh_account"])
    parser.add_argument("--saver", required=True)
    parser.add_argument("--helper", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--readme", required=True)
    options = parser.parse_args()
    os.makedirs(options.out, exist_ok=True)
    try:
        if options.case == "settings_page":
            return case_settings_page(options)
        if options.case == "fresh_account":
            return case_fresh_account(options)
        session = Session(options, options.case)
        try:
            case_lent_window_options(session)
        finally:
            session.close()
    except (Failure, subprocess.SubprocessError) as failure:
        print("FAIL %s: %s" % (options.case, failure))
        return 1
    print("PASS " + options.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
