#!/usr/bin/env python3
"""End-to-end tests of the Linux saver: the real executable on a private Xvfb, driven with
xdotool (XTEST) from outside, judged by exit codes, the server's own screen-saver state and
screenshots of the root window.

    PYTHONPATH=tests/support e2e_x11.py CASE --saver PATH --helper PATH --samples DIR --out DIR

Each case gets its own X server and its own folder with a copy of the executable and its
settings file beside it, so nothing of the user's build is touched. Every process started
here is ended before the case returns.
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time

from e2e.checks import check
from e2e.images import write_png
from e2e.saver import compare, ends_with, keeps_running, run_case, cases_of, write_bad_frame_script
from e2e.x11 import SCREEN, Session, start_host


def pointer_moves(session, count, start=0):
    """count moves to fresh places: every one is a motion event."""
    for i in range(start, start + count):
        session.xdotool("mousemove", str(100 + (i % 2) * 40 + i), str(100 + i))
        time.sleep(0.05)


# The cases.

def case_key_ends_and_server_saver_returns(session):
    session.write_settings()
    session.helper("saver-timeout", "2")
    saver = session.start("/s")
    session.wait_for_saver(saver)
    time.sleep(3)  # longer than the server's own timeout
    check(session.server_saver_state() == "off", "the server's screen saver came on over ours")
    session.xdotool("key", "a")
    ends_with(saver, 0)
    check(not session.saver_windows(), "the saver window is still there")
    time.sleep(3.5)
    check(session.server_saver_state() == "on", "the server's screen saver stays off after the saver ended")


def case_sigterm_restores(session):
    session.write_settings()
    session.helper("saver-timeout", "2")
    saver = session.start("-s")
    session.wait_for_saver(saver)
    saver.terminate()
    ends_with(saver, 0)
    time.sleep(3.5)
    check(session.server_saver_state() == "on", "the server's screen saver stays off after SIGTERM")


def case_mouse_moves_and_clicks(session):
    session.write_settings(StopOnKey=0)
    saver = session.start("/s")
    session.wait_for_saver(saver)
    pointer_moves(session, 10)
    keeps_running(saver)
    pointer_moves(session, 1, start=10)
    ends_with(saver, 0)

    saver = session.start("/s")
    session.wait_for_saver(saver)
    session.xdotool("click", "3")
    session.xdotool("click", "2")
    session.xdotool("key", "a")  # StopOnKey is off
    keeps_running(saver)
    session.xdotool("click", "1")
    ends_with(saver, 0)


def case_second_instance(session):
    session.write_settings()
    first = session.start("/s")
    session.wait_for_saver(first)
    for arguments in (["/s"], ["/c"], [], ["/p", "12345"]):
        started = time.monotonic()
        second = session.start(*arguments)
        ends_with(second, 0, timeout=5)
        check(time.monotonic() - started < 5, "the second instance lingered")
    check(len(session.saver_windows()) == 1, "a second saver window showed")
    keeps_running(first, 0.2)
    session.xdotool("key", "a")
    ends_with(first, 0)


def settings_dialog(session, process, timeout=10):
    """The settings dialog's window (Qt's class is the program's name) once it is mapped."""
    deadline = time.monotonic() + timeout
    while True:
        windows = session.helper("windows", "morravix").split()
        if windows:
            return int(windows[0])
        check(process.poll() is None, "the program ended (%s) without a dialog" % process.returncode)
        check(time.monotonic() < deadline, "the settings dialog never showed")
        time.sleep(0.05)


def case_host_settings(session):
    """"/c:N" opens the settings transient for window N and centred over it; no argument
    opens them as "/c" does. Neither starts the saver."""
    session.write_settings()
    left, top, width, height = 40, 30, 560, 420
    host, host_id = start_host(session, left, top, width, height)
    dialog = session.start("/c:%d" % host_id)
    window = settings_dialog(session, dialog)
    check(not session.saver_windows(), "/c:N started the saver")
    transient = session.run("xprop", "-id", str(window), "WM_TRANSIENT_FOR")
    check(transient.strip().endswith(hex(host_id)), "the dialog is not transient for the host: " + transient.strip())
    info = session.run("xwininfo", "-id", str(window))
    field = lambda name: int(info.split(name + ":")[1].split()[0])
    centre = (field("Absolute upper-left X") + field("Width") // 2, field("Absolute upper-left Y") + field("Height") // 2)
    check(abs(centre[0] - (left + width // 2)) <= 2 and abs(centre[1] - (top + height // 2)) <= 2,
          "the dialog's centre %s is not the host's" % (centre,))
    session.screenshot("over-host")
    dialog.terminate()
    ends_with(dialog, 0)

    plain = session.start()
    settings_dialog(session, plain)
    check(not session.saver_windows(), "no argument started the saver")
    plain.terminate()
    ends_with(plain, 0)
    host.stdin.close()


def draws_only_inside(before, shot, left, top, width, height):
    inside_changed = outside_changed = 0
    for y in range(SCREEN[1]):
        for x in range(SCREEN[0]):
            i = (y * SCREEN[0] + x) * 3
            changed = shot[i:i + 3] != before[i:i + 3]
            if left <= x < left + width and top <= y < top + height:
                inside_changed += changed
            else:
                outside_changed += changed
    check(inside_changed > width * height // 2, "nothing drawn inside the host (%d)" % inside_changed)
    check(outside_changed == 0, "drawn outside the host (%d pixels)" % outside_changed)


def host_over_pattern(session, left, top, width, height):
    """The default settings, a host window over the helper's pattern, and the screen before
    the saver draws: (host, its id, the screen's pixels)."""
    session.write_settings()
    session.helper("pattern", *map(str, SCREEN))
    host, host_id = start_host(session, left, top, width, height)
    _, _, before = session.screenshot("host")
    return host, host_id, before


def case_preview(session):
    left, top, width, height = 100, 80, 240, 180
    host, host_id, before = host_over_pattern(session, left, top, width, height)

    saver = session.start("/p", str(host_id))
    time.sleep(2)
    check(saver.poll() is None, "the preview ended early")
    check(not session.saver_windows(), "the preview made a top-level saver window")
    _, _, shot = session.screenshot("running")
    draws_only_inside(before, shot, left, top, width, height)

    # No input ends a preview.
    session.xdotool("mousemove", str(left + 20), str(top + 20))
    pointer_moves(session, 11)
    session.xdotool("mousemove", str(left + 20), str(top + 20), "click", "1")
    session.xdotool("key", "a")
    keeps_running(saver)

    host.stdin.close()  # the helper destroys its window
    host.wait(5)
    ends_with(saver, 0)


def case_xscreensaver_window(session):
    """xscreensaver lends its window and ends the hack with SIGTERM."""
    left, top, width, height = 40, 30, 400, 300
    host, host_id, before = host_over_pattern(session, left, top, width, height)
    session.env["XSCREENSAVER_WINDOW"] = hex(host_id)
    saver = session.start("-root")
    time.sleep(2)
    check(saver.poll() is None, "the saver ended early")
    check(not session.saver_windows(), "a window of its own showed beside the lent one")
    _, _, shot = session.screenshot("running")
    draws_only_inside(before, shot, left, top, width, height)
    saver.terminate()
    ends_with(saver, 0)

    # The lent window's end is the saver's end too.
    saver = session.start("-root")
    time.sleep(1)
    host.stdin.close()
    host.wait(5)
    ends_with(saver, 0)


def case_lent_window_ignores_input(session):
    """A lent window belongs to its host: no move, click or key ends the saver, SIGTERM does."""
    session.write_settings()
    left, top, width, height = 40, 30, 400, 300
    host, host_id = start_host(session, left, top, width, height)
    # xscreensaver's daemon lends through the environment, its settings window also on the
    # command line; without either the root window is lent.
    for arguments, environment in ((["-root"], hex(host_id)), (["-root", "--window-id", hex(host_id)], None),
                                   (["--root"], None)):
        switch = " ".join(arguments)
        lent = environment or "--window-id" in arguments
        if environment:
            session.env["XSCREENSAVER_WINDOW"] = environment
        else:
            session.env.pop("XSCREENSAVER_WINDOW", None)
        saver = session.start(*arguments)
        time.sleep(1.5)
        check(saver.poll() is None, "%s ended early" % switch)
        check(not session.saver_windows(), "%s made a full-screen saver window" % switch)
        within = str(host_id) if lent else "root"
        selecting = session.helper("input-selected", within).split()
        check(not selecting, "%s: a window in %s selects input: %s" % (switch, within, selecting))
        session.xdotool("mousemove", str(left + 20), str(top + 20))
        pointer_moves(session, 10)
        session.xdotool("mousemove", str(left + 50), str(top + 50), "click", "1")
        session.xdotool("key", "a")
        keeps_running(saver)
        started = time.monotonic()
        saver.terminate()
        ends_with(saver, 0, timeout=1)
        check(time.monotonic() - started < 1, "%s took %.2f s to end on SIGTERM" % (switch, time.monotonic() - started))


def case_image_preferences(session):
    """What a lent window shows as the desktop follows xscreensaver's image preferences:
    its loader's picture, the desktop only when grabbing is allowed, else black."""
    session.write_settings(DspMode=1)  # Type-B: the desktop stays under the figures
    session.helper("pattern", *map(str, SCREEN))
    pictures = os.path.join(session.folder, "pictures")
    os.makedirs(pictures)
    write_png(os.path.join(pictures, "red.png"), 160, 120, b"\xff\0\0" * 160 * 120)
    left, top, width, height = 40, 30, 400, 300
    host, host_id = start_host(session, left, top, width, height)
    session.env["XSCREENSAVER_WINDOW"] = hex(host_id)
    rows = (
        ("grabDesktopImages: False\nchooseRandomImages: False\n", "black"),
        # Nothing to choose from: no folder named.
        ("grabDesktopImages: False\nchooseRandomImages: True\nimageDirectory:\n", "black"),
        ("grabDesktopImages:  False\nchooseRandomImages: True\nimageDirectory: %s\n" % pictures, "red"),
        ("grabDesktopImages: True\nchooseRandomImages: False\n", "desktop"),
    )
    for preferences, expected in rows:
        with open(os.path.join(session.folder, ".xscreensaver"), "w", encoding="utf-8") as out:
            out.write("# as xscreensaver-settings writes it\nmode: one\n" + preferences)
        saver = session.start("-root")
        time.sleep(3)
        check(saver.poll() is None, "the saver ended early")
        _, _, shot = session.screenshot(expected)
        saver.terminate()
        ends_with(saver, 0)
        black = red = 0
        for y in range(top, top + height):
            for x in range(left, left + width):
                pixel = shot[(y * SCREEN[0] + x) * 3:(y * SCREEN[0] + x) * 3 + 3]
                black += pixel == b"\0\0\0"
                red += pixel == b"\xff\0\0"
        area = width * height
        shown = "%r: %d black, %d red of %d" % (preferences, black, red, area)
        if expected == "black":
            check(black > area * 0.9, "not a black desktop: " + shown)
        elif expected == "red":
            check(red > area * 0.8, "not the chosen picture: " + shown)
        else:
            check(black < area * 0.05 and red < area * 0.05, "not the desktop: " + shown)


# Where xscreensaver's packages put its image loader.
LOADERS = ("/usr/libexec/xscreensaver/xscreensaver-getimage", "/usr/lib/xscreensaver/xscreensaver-getimage")


def run_loader(session, window):
    """Runs xscreensaver's loader on the window, as an image hack would without a pixmap:
    it draws there. Returns where it says it put the picture, (left, top, width, height)."""
    loader = next((place for place in LOADERS if os.access(place, os.X_OK)), None)
    check(loader, "xscreensaver's image loader is not installed")
    # Its helpers lie beside it.
    environment = dict(session.env, PATH=os.path.dirname(loader) + ":" + session.env.get("PATH", "/usr/bin:/bin"))
    subprocess.run([loader, hex(window)], env=environment, capture_output=True, timeout=30, check=True)
    said = session.run("xprop", "-id", hex(window), "_SCREENSAVER_IMAGE_GEOMETRY")
    found = re.search(r'"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)"', said)
    check(found, "the loader said no geometry: " + said.strip())
    width, height, left, top = map(int, found.groups())
    return left, top, width, height


def case_loader_geometry(session):
    """In a lent window of another shape than the screen the desktop is what xscreensaver's
    loader draws in that window, where it says it lies: the screen under the window, or a
    picture from the image folder fitted and centred, black beside it."""
    session.write_settings(DspMode=1, Script="")  # Type-B with no figures: the picture alone
    session.helper("pattern", *map(str, SCREEN))
    pictures = os.path.join(session.folder, "pictures")
    os.makedirs(pictures)
    # Square, with a blue top-left quarter: a picture turned or moved does not match.
    side = 120
    square = b"".join((b"\0\0\xff" if x < side // 2 and y < side // 2 else b"\xff\0\0")
                      for y in range(side) for x in range(side))
    write_png(os.path.join(pictures, "square.png"), side, side, square)
    width, height = 565, 317
    host, host_id = start_host(session, 40, 30, width, height)
    session.env["XSCREENSAVER_WINDOW"] = hex(host_id)
    for preferences, label in (("grabDesktopImages: True\nchooseRandomImages: False\n", "desktop"),
                               ("grabDesktopImages: False\nchooseRandomImages: True\nimageDirectory: %s\n"
                                % pictures, "picture")):
        with open(os.path.join(session.folder, ".xscreensaver"), "w", encoding="utf-8") as out:
            out.write(preferences)
        left, top, image_width, image_height = run_loader(session, host_id)
        _, _, drawn = session.screenshot(label + "-loader", hex(host_id))
        if label == "picture":
            # The loader letterboxes it, so the test sees the placement at work: black just
            # outside the rectangle it names.
            astray = sum(1 for y in range(height) for x in range(width)
                         if (drawn[(y * width + x) * 3:(y * width + x) * 3 + 3] == b"\0\0\0")
                         == (left <= x < left + image_width and top <= y < top + image_height))
            check(image_width < width and astray == 0, "the loader did not centre the square: %dx%d+%d+%d, %d astray"
                  % (image_width, image_height, left, top, astray))
        saver = session.start("-root")
        time.sleep(3)
        check(saver.poll() is None, "the saver ended early")
        _, _, shown = session.screenshot(label, hex(host_id))
        saver.terminate()
        ends_with(saver, 0)
        black_rows = [y for y in range(height) if shown[y * width * 3:(y + 1) * width * 3] == b"\0" * width * 3]
        check(not black_rows, "%s: %d rows are black, the first %s" % (label, len(black_rows), black_rows[:1]))
        wrong = sum(1 for i in range(0, len(shown), 3) if shown[i:i + 3] != drawn[i:i + 3])
        check(wrong == 0, "%s: %d of %d pixels differ from the loader's picture" % (label, wrong, width * height))
    host.stdin.close()


def write_slow_script(session):
    """100 frames of 1024 x 1024, within every limit of the strip, each a 16-bit interlaced PNG:
    a few kilobytes on disk that take seconds to decode, one after the other."""
    frame = os.path.join(session.folder, "slow.png")
    subprocess.run(["convert", "-size", "1024x1024", "gradient:red-blue", "-depth", "16", "-interlace", "PNG", frame],
                   check=True)
    script = os.path.join(session.folder, "slow.mvs")
    with open(script, "wb") as out:
        out.write(b"[PtnDef]\r\n" + b"slow.png\r\n" * 100 + b"[/PtnDef]\r\n[ScriptDef]\r\n0-100\r\n[/ScriptDef]\r\n")
    return script


def ends_soon_after(session, saver, signal_number, what):
    """Sends the signal; the saver must end with 0 within a second, its window never shown."""
    started = time.monotonic()
    saver.send_signal(signal_number)
    ends_with(saver, 0, timeout=3)
    elapsed = time.monotonic() - started
    check(elapsed < 1, "%s: %.2f s from the signal to the end" % (what, elapsed))
    check(not session.saver_windows(), "%s: the saver window is still there" % what)


def case_signal_while_loading(session):
    """SIGTERM or SIGINT while a slow script loads, or while its error box waits."""
    session.write_settings(Script=write_slow_script(session))
    session.helper("saver-timeout", "2")
    for signal_number in (signal.SIGTERM, signal.SIGINT):
        saver = session.start("/s")
        time.sleep(1)
        check(saver.poll() is None, "the saver ended before the signal")
        check(not session.saver_windows(), "the slow script was loaded within a second: no test")
        ends_soon_after(session, saver, signal_number, "loading, %s" % signal.Signals(signal_number).name)
        time.sleep(3.5)
        check(session.server_saver_state() == "on", "the server's screen saver stays off after the signal")

    with open(os.path.join(session.folder, "broken.bmp"), "wb") as out:
        out.write(b"BM not a bitmap")
    script = os.path.join(session.folder, "bad.mvs")
    with open(script, "wb") as out:
        out.write(b"[PtnDef]\r\nbroken.bmp\r\n[/PtnDef]\r\n")
    session.write_settings(Script=script)
    saver = session.start("/s")
    wait_for_error_box(session, saver)
    ends_soon_after(session, saver, signal.SIGTERM, "error box")
    check(not session.helper("windows", "morravix").split(), "the error box is still there")

    # In the dialog, and before any window: here an X server that never answers.
    dialog = session.start("/c")
    time.sleep(1.5)
    ends_soon_after(session, dialog, signal.SIGTERM, "the dialog")
    with socket.socket() as mute:
        mute.bind(("127.0.0.1", 0))
        mute.listen()
        port = mute.getsockname()[1]
        check(port > 6000, "no display number for port %d" % port)
        session.env["DISPLAY"] = "127.0.0.1:%d" % (port - 6000)
        saver = session.start("/s")
        time.sleep(1)
        check(saver.poll() is None, "the saver did not wait for the mute server")
        started = time.monotonic()
        saver.terminate()
        ends_with(saver, 0, timeout=3)
        check(time.monotonic() - started < 1, "the signal was held while the display opened")


def start_together(session, *arguments):
    """Two savers whose programs begin at the same instant: both children wait on one pipe
    before they exec, and the pipe opens for both at once."""
    gate_read, gate_write = os.pipe()
    started = []

    def launch():
        started.append(subprocess.Popen([session.saver, *arguments], env=session.env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, preexec_fn=lambda: os.read(gate_read, 1)))

    threads = [threading.Thread(target=launch) for _ in range(2)]
    for thread in threads:
        thread.start()
    time.sleep(0.2)  # both children are waiting at the gate
    os.write(gate_write, b"ab")
    for thread in threads:
        thread.join()
    os.close(gate_read)
    os.close(gate_write)
    session.processes.extend(started)
    return started


def case_double_starts(session):
    """Two full-screen savers started at the same instant leave one window, twenty times."""
    session.write_settings()
    for round_number in range(20):
        pair = start_together(session, "/s")
        deadline = time.monotonic() + 10
        while all(process.poll() is None for process in pair):
            check(time.monotonic() < deadline, "round %d: neither saver gave way" % round_number)
            time.sleep(0.02)
        loser = next(process for process in pair if process.poll() is not None)
        winner = next(process for process in pair if process is not loser)
        ends_with(loser, 0)
        session.wait_for_saver(winner)
        windows = session.saver_windows()
        check(len(windows) == 1, "round %d: %d saver windows" % (round_number, len(windows)))
        session.xdotool("key", "a")
        ends_with(winner, 0)


def case_dialog_fixed_size(session):
    """Under openbox the fixed-size settings dialog can be neither resized nor maximised."""
    session.write_settings()
    session.own(subprocess.Popen(["openbox"], env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
    time.sleep(1)
    dialog = session.start("/c")
    deadline = time.monotonic() + 10
    actions = ""
    while "_NET_WM_ACTION_CLOSE" not in actions:
        check(time.monotonic() < deadline, "openbox never managed the dialog: %r" % actions)
        time.sleep(0.2)
        windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "morravix"], env=session.env,
                                 capture_output=True, text=True).stdout.split()
        for window in windows:
            actions = session.run("xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS")
            if "_NET_WM_ACTION_CLOSE" in actions:
                break
    for action in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"):
        check(action not in actions, "openbox offers %s: %s" % (action, actions.strip()))
    dialog.terminate()
    ends_with(dialog, 0)


def case_terminal_switches(session):
    """--help, -h and --version answer on the terminal, with or without a display."""
    env = dict(session.env)
    env.pop("DISPLAY")
    for switch in ("--help", "-h"):
        result = subprocess.run([session.saver, switch], env=env, capture_output=True, text=True, timeout=5)
        check(result.returncode == 0, "%s: exit code %d" % (switch, result.returncode))
        check(result.stdout.startswith("usage: ") and "-root" in result.stdout and "/c" in result.stdout,
              "%s printed: %r" % (switch, result.stdout))
    result = subprocess.run([session.saver, "--version"], env=env, capture_output=True, text=True, timeout=5)
    check(result.returncode == 0 and re.fullmatch(r"Morravix \d+\.\d+\n", result.stdout),
          "--version printed %r" % result.stdout)
    for display, shown in ((None, "DISPLAY is not set"), ("", "DISPLAY is not set"), (":97", ":97")):
        if display is not None:
            env["DISPLAY"] = display
        result = subprocess.run([session.saver, "/s"], env=env, capture_output=True, text=True, timeout=5)
        check(result.returncode == 1 and result.stderr == "Morravix: cannot open display: %s\n" % shown,
              "DISPLAY=%r: exit %d, %r" % (display, result.returncode, result.stderr))


def top_windows(session):
    """The root window's children, as xwininfo lists them."""
    return [line.split()[0] for line in session.run("xwininfo", "-root", "-children").splitlines()
            if line.strip().startswith("0x")]


def case_typos_leave_the_screen_alone(session):
    """A wrong switch, option or value prints what is wrong and the usage and exits 2; -help
    and -? are help. None of them maps a window or grabs anything."""
    env = dict(session.env, MORRAVIX_LANG="en")
    before = top_windows(session)
    cases = [
        (["-help"], 0, None),
        (["-?"], 0, None),
        (["--hlep"], 2, "unknown switch or option '--hlep'"),
        (["/x"], 2, "unknown switch or option '/x'"),
        (["-count", "abc"], 2, "-count wants a whole number, not 'abc'"),
        (["-mode", "c"], 2, "-mode wants a or b, not 'c'"),
        (["/s", "-count"], 2, "-count needs a value"),
        (["/s", "-speed", "5", "stray"], 2, "unknown switch or option 'stray'"),
    ]
    for arguments, code, problem in cases:
        saver = session.own(subprocess.Popen([session.saver, *arguments], env=env, stdout=subprocess.PIPE,
                                             stderr=subprocess.PIPE, text=True))
        deadline = time.monotonic() + 5
        while saver.poll() is None:
            check(not session.saver_windows(), "%s mapped the saver window" % arguments)
            check(time.monotonic() < deadline, "%s is still running" % arguments)
            time.sleep(0.02)
        out, err = saver.communicate()
        check(saver.returncode == code, "%s: exit code %d, stderr %r" % (arguments, saver.returncode, err))
        if problem is None:
            check(out.startswith("usage: ") and "or none    the settings dialog" in out, "%s printed %r" % (arguments, out))
        else:
            check(err.startswith("morravix: %s\nusage: " % problem), "%s printed %r" % (arguments, err))
        check(top_windows(session) == before, "%s changed the windows on the screen" % arguments)


def case_first_run_plays_the_chick(session):
    """Installed under a prefix with no settings file, the saver plays the bundled chick; a
    chosen script that loads no frame says why on standard error."""
    prefix = os.path.join(session.folder, "prefix")
    os.makedirs(os.path.join(prefix, "bin"))
    os.makedirs(os.path.join(prefix, "share", "morravix"))
    os.symlink(session.options.samples, os.path.join(prefix, "share", "morravix", "samples"))
    installed = os.path.join(prefix, "bin", "morravix")
    shutil.copy2(session.saver, installed)
    env = dict(session.env, MORRAVIX_LANG="en", XDG_CONFIG_HOME=os.path.join(session.folder, "fresh"))
    session.helper("pattern", *map(str, SCREEN))
    _, _, desktop = session.screenshot("desktop")
    saver = session.own(subprocess.Popen([installed, "/s"], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE))
    session.wait_for_saver(saver)
    time.sleep(3)
    black, same, other = compare(desktop, session.screenshot("first-run")[2])
    session.xdotool("key", "a")
    ends_with(saver, 0)
    # Type-A by default: without figures only black and the desktop's own pixels show.
    check(other > 200, "no figure drawn (%d black, %d desktop, %d other)" % (black, same, other))
    check(b"no frame loaded" not in saver.stderr.read(), "the chick was reported as loading nothing")
    check(not os.path.exists(os.path.join(env["XDG_CONFIG_HOME"], "morravix")), "the run wrote settings")

    missing = os.path.join(session.folder, "walk.mvs")
    session.write_settings(Script=missing)
    # The server drops the first saver's window a moment after its process ends.
    deadline = time.monotonic() + 5
    while session.saver_windows():
        check(time.monotonic() < deadline, "the first saver's window stayed")
        time.sleep(0.05)
    saver = session.own(subprocess.Popen([session.saver, "/s"], env=dict(session.env, MORRAVIX_LANG="en"),
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE))
    session.wait_for_saver(saver)
    session.xdotool("key", "a")
    err = saver.communicate(timeout=5)[1].decode()
    check(saver.returncode == 0, "exit code %d" % saver.returncode)
    check(err == "morravix: no frame loaded from %s: no file at %s\n" % (missing, missing), "stderr: %r" % err)


def wait_for_error_box(session, saver):
    deadline = time.monotonic() + 10
    while not session.helper("windows", "morravix").split():  # Qt's box: class of the program's name
        check(saver.poll() is None, "the saver ended instead of showing the error")
        check(time.monotonic() < deadline, "no error box showed")
        time.sleep(0.05)


def case_error_box_then_saver(session):
    """A frame that is no bitmap: the error box first, then the saver, without figures."""
    session.write_settings(Script=write_bad_frame_script(session.folder))
    saver = session.start("/s")
    wait_for_error_box(session, saver)
    check(not session.saver_windows(), "the saver window showed before the error box was answered")
    _, _, shot = session.screenshot("box")
    check(any(shot), "the box drew nothing on the black screen")
    session.xdotool("key", "Return")
    session.wait_for_saver(saver)
    session.xdotool("key", "a")
    ends_with(saver, 0)


def case_dialog_language(session):
    """The settings dialog in the user's language: English for LANG=C and en_US.UTF-8, the
    Japanese texts for ja_JP.UTF-8, and MORRAVIX_LANG over both."""
    english, japanese = "Morravix Settings", "Morravix パラメータ設定"
    rows = [({"LANG": "C"}, english), ({"LANG": "en_US.UTF-8"}, english), ({"LANG": "ja_JP.UTF-8"}, japanese),
            ({"LC_ALL": "ja_JP.UTF-8", "LANG": "C"}, japanese), ({"LANG": "ja_JP.UTF-8", "MORRAVIX_LANG": "en"}, english),
            ({"LANG": "C", "MORRAVIX_LANG": "ja"}, japanese)]
    for values, title in rows:
        for name in ("MORRAVIX_LANG", "LC_ALL", "LC_MESSAGES", "LANG"):
            session.env.pop(name, None)
        session.env.update(values)
        dialog = session.start("/c")
        deadline = time.monotonic() + 10
        titles = []
        while title not in titles:
            check(dialog.poll() is None, "the dialog ended by itself")
            check(time.monotonic() < deadline, "with %s the dialog's title is %s, not %r" % (values, titles, title))
            time.sleep(0.1)
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "morravix"], env=session.env,
                                   capture_output=True, text=True).stdout.split()
            titles = [session.run("xdotool", "getwindowname", window).strip() for window in found]
        dialog.terminate()
        ends_with(dialog, 0)


def mode_screenshot(session, mode, label):
    session.write_settings(DspMode=mode)
    session.helper("pattern", *map(str, SCREEN))
    _, _, desktop = session.screenshot("desktop")
    saver = session.start("/s")
    session.wait_for_saver(saver)
    time.sleep(3)  # all five figures are out by now
    _, _, shot = session.screenshot(label)
    session.xdotool("key", "a")
    ends_with(saver, 0)
    return compare(desktop, shot)


def case_type_a(session):
    black, same, other = mode_screenshot(session, 0, "type-a")
    total = black + same + other
    # Five discs about the frames' diagonal wide, all else black.
    check(same > 2000, "no desktop pixels in discs (%d)" % same)
    check(black > total * 0.8, "the screen is not black outside the discs (%d of %d)" % (black, total))
    check(same + other < 5 * 100 * 100, "more than five discs' worth drawn (%d)" % (same + other))
    check(other < same, "the discs do not show the desktop (%d other, %d desktop)" % (other, same))


def case_type_b(session):
    black, same, other = mode_screenshot(session, 1, "type-b")
    total = black + same + other
    check(same > total * 0.9, "the desktop is not shown (%d of %d)" % (same, total))
    check(other > 200, "no frames over the desktop (%d)" % other)
    check(other < 5 * 100 * 100, "more than five figures' worth drawn (%d)" % other)


def case_huge_script(session):
    """A wrong file picked as the script: 1 GiB, its first 32 MiB one line. The saver reads
    16 MiB of it, shows its window and ends on a key as ever."""
    script = os.path.join(session.folder, "huge.mvs")
    with open(script, "wb") as out:
        out.write(b"p" * (32 << 20))
        out.truncate(1 << 30)  # the rest sparse
    session.write_settings(Script=script)
    saver = session.start("/s")
    session.wait_for_saver(saver)
    session.xdotool("key", "a")
    ends_with(saver, 0)


def counts_in(desktop, shot, inside):
    """(black, desktop's own, other) counts of the shot's pixels whose (x, y) `inside` takes."""
    black = same = other = 0
    for y in range(shot.height):
        for x in range(shot.width):
            if not inside(x, y):
                continue
            offset = (y * shot.width + x) * 3
            pixel = shot.pixels[offset:offset + 3]
            own = (y * desktop.width + x) * 3
            if pixel == b"\0\0\0":
                black += 1
            elif pixel == desktop.pixels[own:own + 3]:
                same += 1
            else:
                other += 1
    return black, same, other


def window_size(session, window):
    info = session.run("xwininfo", "-id", window)
    return tuple(int(re.search(r"%s: *(\d+)" % field, info).group(1)) for field in ("Width", "Height"))


def case_follows_the_screen(session):
    """The screen grows and shrinks while /s runs (a monitor plugged in, a laptop docked): the
    window follows it, the new area black in Type-A and in Type-B (the snapshot was taken
    before it existed), never the live desktop. Debian's Xvfb cannot change its size, so a
    resizable Xephyr nested in one is the screen."""
    _, host = session.start_x_server(["Xvfb", "-screen", "0", "1700x1300x24"])
    _, session.env["DISPLAY"] = session.start_x_server(["Xephyr", "-resizeable", "-screen", "800x600"],
                                                       dict(session.env, DISPLAY=host))
    large, small = (1280, 1024), (640, 480)
    session.run("xrandr", "-s", "%dx%d" % large)
    session.helper("pattern", *map(str, large))
    desktop = session.grab()
    for mode, label in ((0, "type-a"), (1, "type-b")):
        session.run("xrandr", "-s", "800x600")
        session.write_settings(DspMode=mode)
        saver = session.start("/s")
        session.wait_for_saver(saver)
        [window] = session.saver_windows()

        session.run("xrandr", "-s", "%dx%d" % large)
        time.sleep(1.5)
        check(window_size(session, window) == large, "the %s window is %s on a screen of %s"
              % (label, window_size(session, window), large))
        shot = session.screenshot(label + "-grown")
        black, same, other = counts_in(desktop, shot, lambda x, y: x >= 800 or y >= 600)
        new_area = black + same + other
        check(same < new_area * 0.01, "the grown %s screen shows the desktop in its new area (%d of %d)"
              % (label, same, new_area))
        check(black > new_area * 0.9, "the grown %s screen is not black in its new area (%d of %d)"
              % (label, black, new_area))
        black, same, _ = counts_in(desktop, shot, lambda x, y: x < 800 and y < 600)
        if mode == 0:
            check(black > 800 * 600 * 0.7, "the grown type-a screen is not black (%d)" % black)
        else:
            check(same > 800 * 600 * 0.8, "the grown type-b screen lost its snapshot (%d)" % same)

        session.run("xrandr", "-s", "%dx%d" % small)
        time.sleep(1.5)
        check(window_size(session, window) == small, "the %s window is %s on a screen of %s"
              % (label, window_size(session, window), small))
        shot = session.screenshot(label + "-shrunk")
        black, same, _ = counts_in(desktop, shot, lambda x, y: True)
        key, share = ("black", black) if mode == 0 else ("desktop", same)
        check(share > small[0] * small[1] * 0.7, "the shrunk %s screen is not %s (%d)" % (label, key, share))
        check(saver.poll() is None, "the %s saver ended when the screen changed" % label)
        session.xdotool("key", "a")
        ends_with(saver, 0)


CASES = cases_of(globals())

if __name__ == "__main__":
    sys.exit(run_case(CASES, __doc__, Session))
