#!/usr/bin/env python3
"""End-to-end tests of the Linux saver on Wayland: the real executable on a private headless
sway (started as an unprivileged user, as sway refuses root), driven from outside with wtype
and the virtual pointer of wayland_helper, judged by exit codes, grim screenshots and
swayidle.

    PYTHONPATH=tests/support e2e_wayland.py CASE --saver PATH --helper PATH --samples DIR --out DIR

Each case gets its own sway with a painted desktop (wayland_helper desktop) and its own
folder with a copy of the executable and its settings file beside it. Every process started
here is ended before the case returns.
"""

import fcntl
import glob
import json
import math
import os
import struct
import subprocess
import sys
import time

from e2e.checks import Failure, check
from e2e.images import parse_ppm
from e2e.saver import (SaverSession, cases_of, compare, ends_with, keeps_running, run_case, sample_script,
                       write_bad_frame_script)

FIRST_OUTPUT = (640, 480)
# The second output lies right of the first and lower, so the layout has corners no output
# covers: they must stay out of every comparison.
SECOND_OUTPUT = (400, 300, 640, 100)  # width, height, x, y
# The first output's line in sway's config, by case; the rest have FIRST_OUTPUT at scale 1.
FIRST_OUTPUT_CONFIG = {
    "scale_2": "mode 1280x720 scale 2",
    "scale_1_5": "mode 1280x720 scale 1.5",
}
UNPRIVILEGED = 65534
BTN_LEFT, BTN_RIGHT, BTN_MIDDLE = 272, 273, 274


# Run as root, the compositors and their clients run as nobody under this prefix.
AS_UNPRIVILEGED = ["setpriv", "--reuid=%d" % UNPRIVILEGED, "--regid=%d" % UNPRIVILEGED, "--clear-groups"]


class CompositorSession(SaverSession):
    """A compositor that subclasses start in start_session, with its output in self.log."""

    def __init__(self, options, name):
        super().__init__(options, name, "morravix-wl-")
        self.log = None
        try:
            self.start_session()
        except BaseException:
            self.close()
            raise

    def server_log(self):
        self.log.flush()
        with open(self.log.name, "rb") as log:
            return log.read()[-2000:].decode(errors="replace")

    def failure_notes(self):
        return self.server_log()[-800:]

    def background(self, command, **streams):
        return self.own(subprocess.Popen(command, env=self.env, text=True, **streams))

    def close(self):
        super().close()
        if self.log is not None:
            self.log.close()


class Session(CompositorSession):
    """One headless sway, one folder, the processes started on them."""

    def start_session(self):
        options = self.options
        self.runtime = os.path.join(self.folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        as_root = os.geteuid() == 0
        if as_root:
            os.chmod(self.folder, 0o755)
            os.chown(self.runtime, UNPRIVILEGED, UNPRIVILEGED)
        config = os.path.join(self.runtime, "config")
        with open(config, "w", encoding="utf-8") as out:
            first = FIRST_OUTPUT_CONFIG.get(self.name, "mode %dx%d position 0 0" % FIRST_OUTPUT)
            out.write("output HEADLESS-1 %s\n" % first)
            out.write("default_border none\n")
        os.chmod(config, 0o644)
        sway_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime,
                    "XDG_RUNTIME_DIR": self.runtime, "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
                    "WLR_LIBINPUT_NO_DEVICES": "1"}
        command = ["sway", "-c", config]
        if as_root:
            command = AS_UNPRIVILEGED + command
        self.log = open(os.path.join(self.folder, "sway.log"), "wb")
        self.server = self.own(subprocess.Popen(command, env=sway_env, stdout=self.log, stderr=subprocess.STDOUT))
        deadline = time.monotonic() + 15
        while True:
            sockets = [p for p in glob.glob(os.path.join(self.runtime, "wayland-*")) if not p.endswith(".lock")]
            ipc = glob.glob(os.path.join(self.runtime, "sway-ipc.*.sock"))
            if sockets and ipc:
                break
            check(self.server.poll() is None, "sway ended at start: " + self.server_log())
            check(time.monotonic() < deadline, "sway did not start: " + self.server_log())
            time.sleep(0.05)
        # Run as root, the clients (the saver among them) are another user than the compositor:
        # they have a runtime folder of their own, as each user's session has, in which the
        # saver trusts its lock file, and name the compositor's socket by its full path.
        runtime, display = self.runtime, os.path.basename(sockets[0])
        if as_root:
            runtime, display = os.path.join(self.folder, "clients-runtime"), sockets[0]
            os.mkdir(runtime, 0o700)
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XSCREENSAVER_WINDOW")}
        self.env.update(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=display, SWAYSOCK=ipc[0],
                        XDG_CONFIG_HOME=self.folder)
        # A keyboard and a mouse plugged in for the whole session, as on a real machine:
        # wtype's and the helper's input then reach clients that already hold them.
        self.background(["wtype", "-s", "3600000"])
        self.pointer = self.background([options.helper, "pointer"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        check(self.pointer.stdout.readline().strip() == "ready", "the pointer helper did not start")
        self.desktop = None
        self.paint_desktop()

    def paint_desktop(self):
        self.desktop = self.background([self.options.helper, "desktop"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        check(self.desktop.stdout.readline().strip() == "ready", "the desktop was not painted")

    def key(self, name="a"):
        self.run("wtype", "-k", name)

    def pointer_command(self, command):
        self.pointer.stdin.write(command + "\n")
        self.pointer.stdin.flush()
        check(self.pointer.stdout.readline().strip() == "done", "the pointer helper did not answer")

    def moves(self, count):
        for _ in range(count):
            self.pointer_command("move 1")
            time.sleep(0.03)

    def click(self, button):
        self.pointer_command("click %d" % button)

    def add_output(self, width, height, x, y, scale=1):
        names = set(self.output_names())
        self.run("swaymsg", "create_output")
        added = [name for name in self.output_names() if name not in names]
        check(len(added) == 1, "no output was added")
        self.run("swaymsg", "output", added[0], "mode", "%dx%d" % (width, height), "position", str(x), str(y),
                 "scale", str(scale))
        time.sleep(0.5)  # the helper paints it
        return added[0]

    def add_second_output(self):
        return self.add_output(*SECOND_OUTPUT)

    def output_names(self):
        return [output["name"] for output in json.loads(self.run("swaymsg", "-t", "get_outputs", "-r"))
                if output.get("active", True)]

    # Observations.

    def lock_held(self):
        name = "morravix-%s.lock" % self.env["WAYLAND_DISPLAY"].replace("/", "_")
        path = os.path.join(self.env["XDG_RUNTIME_DIR"], name)
        if not os.path.exists(path):
            return False
        with open(path, "rb") as lock:
            try:
                fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                return True
            fcntl.flock(lock, fcntl.LOCK_UN)
            return False

    def grab(self, output=None):
        command = ["grim", "-t", "ppm"] + (["-o", output] if output else []) + ["-"]
        return parse_ppm(subprocess.run(command, env=self.env, capture_output=True, timeout=30, check=True).stdout)

    def wait_for_saver(self, process, desktop, timeout=10):
        """Until the saver holds its lock and its surfaces show (the screen is not the desktop)."""
        deadline = time.monotonic() + timeout
        while True:
            if process.poll() is not None:
                raise Failure("the saver ended (%s) before it showed: %s"
                              % (process.returncode, process.stderr.read().decode(errors="replace")))
            if self.lock_held() and self.screenshot("waiting")[2] != desktop:
                break
            check(time.monotonic() < deadline, "the saver never showed")
            time.sleep(0.1)
        time.sleep(0.3)


def output_rects(width, height):
    """The layout's rectangles that outputs cover, for a layout of the given size."""
    rects = [(0, 0) + FIRST_OUTPUT]
    if (width, height) != FIRST_OUTPUT:
        w, h, x, y = SECOND_OUTPUT
        rects.append((x, y, w, h))
    return rects


def covered(shot, width, height):
    """Only the pixels of the layout that an output shows."""
    pixels = bytearray()
    for x0, y0, w, h in output_rects(width, height):
        for y in range(y0, y0 + h):
            start = (y * width + x0) * 3
            pixels += shot[start:start + w * 3]
    return bytes(pixels)


def saver_over_desktop(session, label, **settings):
    """The desktop, then the saver's screen after its figures are out; ends it by a key."""
    session.write_settings(**settings)
    width, height, desktop = session.screenshot("desktop")
    saver = session.start("/s")
    session.wait_for_saver(saver, desktop)
    time.sleep(2.5)  # all five figures are out by now
    shot_width, shot_height, shot = session.screenshot(label)
    check((shot_width, shot_height) == (width, height), "the layout changed size")
    time.sleep(0.3)
    check(session.screenshot(label + "-later")[2] != shot, "the figures stand still")
    session.key()
    ends_with(saver, 0)
    _, _, after = session.screenshot("after")
    check(after == desktop, "the desktop did not come back after the saver")
    return compare(covered(desktop, width, height), covered(shot, width, height))


def frame_size(script):
    """Width and height of the script's first frame (a BMP's info header)."""
    with open(script, "rb") as source:
        lines = [line.strip() for line in source.read().decode("latin-1").splitlines()]
    first = lines[lines.index("[PtnDef]") + 1]
    with open(os.path.join(os.path.dirname(script), first), "rb") as frame:
        header = frame.read(26)
    return struct.unpack("<ii", header[18:26])


def figure_square(options, mode):
    """The side of the square one figure draws: its frame (Type-B) or its spot (Type-A)."""
    width, height = frame_size(sample_script(options.samples))
    if mode:
        return width * height
    side = round(math.hypot(width, height)) + 4
    return side * side


def black_pixels(shot):
    return sum(1 for i in range(0, len(shot), 3) if shot[i:i + 3] == b"\0\0\0")


# Five figures: what they draw is at most five of their squares; more would be trails of
# squares some buffer missed.
def check_type_a(session, black, same, other, figures=5):
    total = black + same + other
    check(same > 2000, "no desktop pixels in discs (%d)" % same)
    check(black > total * 0.8, "the screen is not black outside the discs (%d of %d)" % (black, total))
    drawn = figures * figure_square(session.options, 0)
    check(same + other <= drawn, "more than %d discs' worth drawn (%d > %d)" % (figures, same + other, drawn))
    check(other < same, "the discs do not show the desktop (%d other, %d desktop)" % (other, same))


def check_type_b(session, black, same, other, figures=5):
    total = black + same + other
    check(same > total * 0.9, "the desktop is not shown (%d of %d)" % (same, total))
    check(other > 200, "no frames over the desktop (%d)" % other)
    drawn = figures * figure_square(session.options, 1)
    check(black + other <= drawn, "more than %d figures' worth drawn (%d > %d)" % (figures, black + other, drawn))


# The cases.

def case_snapshot_and_type_b(session):
    """Type-B shows the snapshot: the painted desktop, pixel for pixel, but for the figures."""
    check_type_b(session, *saver_over_desktop(session, "type-b", DspMode=1))


def case_cursor_hidden(session):
    """Type-B with a script of no frames shows the snapshot alone: the screen is the desktop
    pixel for pixel, with no cursor over it while the mouse moves."""
    _, _, desktop = session.screenshot("desktop")
    saver = start_without_figures(session)
    session.moves(5)
    check(session.screenshot("running")[2] == desktop, "the saver's screen is not the desktop")
    keeps_running(saver, 0.2)
    session.key()
    ends_with(saver, 0)


def case_type_a(session):
    check_type_a(session, *saver_over_desktop(session, "type-a", DspMode=0))


def case_two_outputs(session):
    """Both outputs covered, the snapshot composed in their layout."""
    second = session.add_second_output()
    check_type_b(session, *saver_over_desktop(session, "two-type-b", DspMode=1))

    session.write_settings(DspMode=0)
    _, _, desktop = session.screenshot("two-desktop")
    saver = session.start("/s")
    session.wait_for_saver(saver, desktop)
    for output, (width, height) in (("HEADLESS-1", FIRST_OUTPUT), (second, SECOND_OUTPUT[:2])):
        _, _, shot = session.screenshot("two-type-a-" + output, output)
        black = black_pixels(shot)
        check(black > width * height * 0.7, "output %s is not covered (%d black of %d)" % (output, black, width * height))
    session.key()
    ends_with(saver, 0)


def wait_for_shot(session, label, output, wanted, what, timeout=5):
    deadline = time.monotonic() + timeout
    while True:
        _, _, shot = session.screenshot(label, output)
        if shot == wanted:
            return
        check(time.monotonic() < deadline, what)
        time.sleep(0.2)


def type_b_at_native_pixels(session, outputs):
    """Type-B on each output: grim's native picture of the desktop there, pixel for pixel,
    but for the figures, which are their frames' size in the output's own pixels."""
    session.write_settings(DspMode=1)
    desktops = {output: session.screenshot("desktop-" + output, output) for output in outputs}
    saver = session.start("/s")
    session.wait_for_saver(saver, session.screenshot("desktop")[2])
    time.sleep(2.5)  # all five figures are out by now
    totals = [0, 0, 0]
    for output in outputs:
        width, height, desktop = desktops[output]
        shot_width, shot_height, shot = session.screenshot("type-b-" + output, output)
        check((shot_width, shot_height) == (width, height), "output %s changed size" % output)
        black, same, other = compare(desktop, shot)
        check(same > width * height * 0.9, "output %s does not show its desktop (%d of %d)" % (output, same, width * height))
        totals = [total + count for total, count in zip(totals, (black, same, other))]
    check_type_b(session, *totals)
    session.key()
    ends_with(saver, 0)


def case_scale_2(session):
    type_b_at_native_pixels(session, ["HEADLESS-1"])


def case_scale_1_5(session):
    type_b_at_native_pixels(session, ["HEADLESS-1"])


def case_mixed_scales(session):
    """Scale 1 and, right of it, scale 2: each output at its own pixels."""
    second = session.add_output(800, 600, FIRST_OUTPUT[0], 0, scale=2)
    type_b_at_native_pixels(session, ["HEADLESS-1", second])


def start_without_figures(session):
    """The saver in Type-B with no figures, whose screen is the desktop: once it holds its
    lock, a moment for its surfaces to show. (An empty Script would play the bundled chick.)"""
    session.write_settings(DspMode=1, Script=os.path.join(session.folder, "none.mvs"), StopOnMouseMove=0)
    saver = session.start("/s")
    deadline = time.monotonic() + 10
    while not session.lock_held():
        check(saver.poll() is None and time.monotonic() < deadline, "the saver did not start")
        time.sleep(0.05)
    time.sleep(1.5)
    return saver


def case_outputs_come_and_go(session):
    """Outputs added while the saver runs show their own part of the layout at once: one in
    the place of an output that went, that output's part of the snapshot; one beyond the
    layout, black. Type-B with no figures, so the screen is the snapshot itself."""
    second = session.add_second_output()
    _, _, second_desktop = session.screenshot("second-desktop", second)
    saver = start_without_figures(session)
    # From now on nothing but the saver paints what the outputs show.
    session.desktop.stdin.close()
    session.desktop.wait(5)
    session.run("swaymsg", "output", second, "disable")
    width, height, x, y = SECOND_OUTPUT
    replacement = session.add_output(width, height, x, y)
    wait_for_shot(session, "replacement", replacement, second_desktop,
                  "the output in the second one's place does not show its part of the snapshot")
    beyond = session.add_output(320, 240, 0, FIRST_OUTPUT[1])
    wait_for_shot(session, "beyond", beyond, bytes(320 * 240 * 3), "the output beyond the layout is not black")
    session.run("swaymsg", "output", replacement, "disable")
    keeps_running(saver)
    session.key()
    ends_with(saver, 0)


def case_compositor_gone(session):
    """The compositor ends under the saver: the saver ends too, with 1, as on X11."""
    saver = start_covering(session)
    session.server.kill()
    session.server.wait(5)
    ends_with(saver, 1)


def start_covering(session, **settings):
    session.write_settings(**settings)
    _, _, desktop = session.screenshot("desktop")
    saver = session.start("/s")
    session.wait_for_saver(saver, desktop)
    return saver


def case_key_ends(session):
    saver = start_covering(session)
    session.key("a")
    ends_with(saver, 0)
    saver = start_covering(session)
    session.run("wtype", "-M", "alt", "x", "-m", "alt")
    ends_with(saver, 0)


def case_mouse_moves_and_clicks(session):
    """Ten moves are absorbed, the eleventh ends it; only the left button ends it."""
    saver = start_covering(session, StopOnKey=0)
    session.moves(10)
    keeps_running(saver)
    session.moves(1)
    ends_with(saver, 0)

    saver = start_covering(session, StopOnKey=0, StopOnMouseMove=0)
    session.click(BTN_RIGHT)
    session.click(BTN_MIDDLE)
    keeps_running(saver)
    session.click(BTN_LEFT)
    ends_with(saver, 0)


def case_stop_flags_off(session):
    """Each flag off: its input leaves the saver running, another input still ends it."""
    rows = [
        ({"StopOnKey": 0}, lambda: session.key(), lambda: session.click(BTN_LEFT)),
        ({"StopOnMouseMove": 0}, lambda: session.moves(15), lambda: session.key()),
        ({"StopOnMouseClick": 0}, lambda: session.click(BTN_LEFT), lambda: session.key()),
    ]
    for flags, ignored, ending in rows:
        saver = start_covering(session, **flags)
        ignored()
        try:
            keeps_running(saver)
        except Failure as failure:
            raise Failure("%s: %s" % (flags, failure)) from None
        ending()
        ends_with(saver, 0)


def case_swayidle_waits(session):
    """An idle inhibitor while the saver runs: swayidle fires only after it has ended."""
    fired = os.path.join(session.folder, "fired")
    session.background(["swayidle", "-w", "timeout", "2", "touch " + fired])
    saver = start_covering(session)
    time.sleep(5)
    check(not os.path.exists(fired), "swayidle fired while the saver ran")
    session.key()
    ends_with(saver, 0)
    deadline = time.monotonic() + 8
    while not os.path.exists(fired):
        check(time.monotonic() < deadline, "swayidle never fired after the saver ended")
        time.sleep(0.1)


def case_sigterm(session):
    """SIGTERM ends the saver within a second, with 0, and the desktop is back."""
    session.write_settings()
    _, _, desktop = session.screenshot("desktop")
    saver = session.start("/s")
    session.wait_for_saver(saver, desktop)
    started = time.monotonic()
    saver.terminate()
    ends_with(saver, 0)
    took = time.monotonic() - started
    check(took < 1.0, "SIGTERM took %.2f s" % took)
    check(not session.lock_held(), "the lock is still held")
    check(session.screenshot("after")[2] == desktop, "the desktop did not come back")


def case_second_instance(session):
    first = start_covering(session)
    for arguments in (["/s"], ["/c"], [], ["/p", "12345"]):
        started = time.monotonic()
        second = session.start(*arguments)
        ends_with(second, 0, timeout=5)
        check(time.monotonic() - started < 5, "the second instance lingered")
    keeps_running(first, 0.2)
    session.key()
    ends_with(first, 0)
    check(not session.lock_held(), "the lock outlived the saver")


def case_no_lock_in_an_open_folder(session):
    """A runtime folder that others may write in (no sticky bit) is given no lock file: its
    name there could be anyone's link. The saver runs all the same."""
    session.write_settings()
    folder = os.path.join(session.folder, "open-runtime")
    os.mkdir(folder)
    os.chmod(folder, 0o777)
    display = os.path.join(session.env["XDG_RUNTIME_DIR"], session.env["WAYLAND_DISPLAY"])
    own = dict(session.env)
    session.env.update(XDG_RUNTIME_DIR=folder, WAYLAND_DISPLAY=display)
    saver = session.start("/s")
    session.env = own
    keeps_running(saver, 2)
    made = os.listdir(folder)
    session.key()
    ends_with(saver, 0)
    check(made == [], "the saver made files in a folder open to others: %s" % made)


def case_preview(session):
    """No client can embed another's surface: /p with a number shows nothing and ends with 0."""
    session.write_settings()
    _, _, desktop = session.screenshot("desktop")
    started = time.monotonic()
    preview = session.start("/p", "12345")
    ends_with(preview, 0, timeout=5)
    check(time.monotonic() - started < 5, "the preview lingered")
    check(session.screenshot("after-preview")[2] == desktop, "the preview drew on the screen")


def wait_for_box(session, process, timeout=15):
    """Until a window of the program (Qt's error box) is in sway's tree."""
    deadline = time.monotonic() + timeout
    while "morravix" not in session.run("swaymsg", "-t", "get_tree", "-r").lower():
        if process.poll() is not None:
            raise Failure("the program ended instead of showing the error: %s"
                          % process.stderr.read().decode(errors="replace"))
        check(time.monotonic() < deadline, "no error box showed")
        time.sleep(0.1)
    time.sleep(0.3)


def case_error_box_then_saver(session):
    """A frame that is no bitmap: the error box first (Qt on Wayland), then the saver."""
    session.write_settings(Script=write_bad_frame_script(session.folder))
    _, _, desktop = session.screenshot("desktop")
    saver = session.start("/s")
    wait_for_box(session, saver)
    check(black_pixels(session.screenshot("box")[2]) < 1000, "the saver covered the screen before the box was answered")
    session.key("Return")
    session.wait_for_saver(saver, desktop)
    session.key()
    ends_with(saver, 0)


def case_preview_bad_handle(session):
    """/p with no number: the conversion error in its box, then exit code 1."""
    session.write_settings()
    preview = session.start("/p", "abc")
    wait_for_box(session, preview)
    session.key("Return")
    ends_with(preview, 1)


CASES = cases_of(globals())

if __name__ == "__main__":
    sys.exit(run_case(CASES, __doc__, Session))
