#!/usr/bin/env python3
"""Runs one end-to-end case of the real morravix.scr under Wine.

Every case gets its own X server (Xvfb) with a window manager (openbox: without one, Wine's
dialogs get no keyboard input), its own copy of the .scr in a fresh folder (the settings file
lives beside it), and ends with every process it started gone, wineserver included. The case
"prefix" makes the Wine prefixes that the other cases share; CTest runs it first. Cases run side
by side in lanes (the "wine" resource of wine-lanes.json, which CTest hands out), one prefix
each: a case ends by stopping its prefix's wineserver and sets the prefix's registry, so two
cases never share one. Run by hand, outside CTest's lanes, a case waits for lane 0.

Input goes through XTEST to the focused window (xdotool key / click), as a user's would.
Screenshots land in <work>/<case>/ as .png, to look at.

    PYTHONPATH=tests/support e2e_wine.py --scr PATH --host PATH --probe PATH --password PATH --work DIR CASE
"""

import argparse
import fcntl
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

from e2e.checks import Failure, check, wait_for
from e2e.display import DisplaySession, grab_x

SCREEN_WIDTH, SCREEN_HEIGHT = 800, 600
PATTERN_CELL = 40  # as in Pattern.h
PATTERN_PALETTE = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)]
FRAME_WHITE = (255, 255, 255)
FRAME_KEY = (255, 0, 255)  # the frame's top-left colour: transparent


def lane_prefix(work, lane):
    return Path(work) / ("prefix" if lane == "0" else f"prefix-{lane}")


def ctest_lane():
    """The lane CTest gave this case ("id:1,slots:1"), or None outside its lanes."""
    given = os.environ.get("CTEST_RESOURCE_GROUP_0_WINE")
    if not given:
        return None
    fields = dict(field.split(":", 1) for field in given.split(","))
    return fields["id"]


def windows_path(path):
    """The Z: drive path Wine gives a Unix path."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def pattern_colour(x, y):
    return PATTERN_PALETTE[(x // PATTERN_CELL + y // PATTERN_CELL) % 4]


def write_bmp(path, width, height, colour_at):
    """A 24-bit bottom-up BMP with a 40-byte info header."""
    row_size = (width * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b = colour_at(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        rows.append(bytes(row))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    Path(path).write_bytes(header + info + pixels)


def read_settings(path):
    values = {}
    for line in Path(path).read_bytes().decode("latin-1").splitlines():
        if "=" in line:
            key, value = line.split("=", 1)
            values[key] = value
    return values


def write_settings(path, values):
    lines = ["[Morravix]"] + [f"{key}={value}" for key, value in values.items()]
    Path(path).write_bytes(("\r\n".join(lines) + "\r\n").encode("latin-1"))


class Session(DisplaySession):
    """Xvfb, openbox and a Wine environment for one case; cleans up everything it started."""

    def __init__(self, args, case):
        super().__init__(Path(args.work) / case)
        self.args = args
        shutil.rmtree(self.folder, ignore_errors=True)
        self.folder.mkdir(parents=True)
        lane = ctest_lane()
        if lane is None:
            lane = "0"
            # Held until this process ends: no other case outside CTest's lanes uses lane 0 meanwhile.
            self.lane_lock = open(Path(args.work) / "prefix.lock", "w")
            fcntl.flock(self.lane_lock, fcntl.LOCK_EX)
        self.prefix = lane_prefix(args.work, lane)
        self.env.update({
            "WINEPREFIX": str(self.prefix),
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
            # The cases assert the program's Japanese texts; the language cases choose their own.
            "MORRAVIX_LANG": "ja",
        })
        self.scr = self.folder / "morravix.scr"
        if Path(args.scr).exists():
            shutil.copy(args.scr, self.scr)
        self.settings = self.folder / "morravix.ini"

    # The X server and the window manager.
    def start_display(self, width=SCREEN_WIDTH, height=SCREEN_HEIGHT):
        _, self.env["DISPLAY"] = self.start_x_server(["Xvfb", "-screen", "0", f"{width}x{height}x24"])
        self.start_window_manager()

    def start_resizable_display(self):
        """A screen that RandR can resize (Debian's Xvfb cannot): Xephyr nested in an Xvfb."""
        _, host = self.start_x_server(["Xvfb", "-screen", "0", "1700x1300x24"])
        _, self.env["DISPLAY"] = self.start_x_server(
            ["Xephyr", "-resizeable", "-screen", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}"], dict(self.env, DISPLAY=host))
        self.start_window_manager()

    def start_monitors(self, heads):
        """Several monitors: Xephyr's Xinerama heads, (width, height, x, y) each, the first the
        primary, nested in an Xvfb that only holds their windows."""
        _, host = self.start_x_server(["Xvfb", "-screen", "0", "2400x1600x24"])
        arguments = ["Xephyr", "+xinerama"]
        for width, height, x, y in heads:
            arguments += ["-origin", f"{x},{y}", "-screen", f"{width}x{height}"]
        _, self.env["DISPLAY"] = self.start_x_server(arguments, dict(self.env, DISPLAY=host))
        self.start_window_manager()

    def start_window_manager(self):
        self.own(subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for(lambda: subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                        capture_output=True, text=True).stdout.count("window id") > 0,
                 20, "the window manager")

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        super().close()

    # Programs.
    def start(self, program, *arguments, stdout=subprocess.DEVNULL):
        return self.own(subprocess.Popen(["wine", str(program), *arguments], env=self.env, stdout=stdout,
                                         stderr=subprocess.DEVNULL))

    def wait_server(self):
        """Waits for the prefix's wineserver to end, so that the next program starts a fresh
        one that reads the registry's display settings anew."""
        subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def run(self, program, *arguments, timeout=60):
        """Runs a program to its end. Its output goes through a file: Wine's own background
        processes may inherit a pipe and keep it open long after the program is gone."""
        with tempfile.TemporaryFile(dir=self.folder) as output:
            result = subprocess.run(["wine", str(program), *arguments], env=self.env, stdout=output,
                                    stderr=subprocess.DEVNULL, timeout=timeout)
            output.seek(0)
            result.stdout = output.read()
        return result

    def probe(self, *arguments):
        result = self.run(self.args.probe, *arguments)
        return result.returncode, result.stdout.decode("utf-8", "replace")

    def saver_running_state(self):
        code, output = self.probe("saver-running")
        check(code == 0, "probe saver-running failed")
        return output.strip()

    def controls(self, window_class, title=None):
        """The rows of the first shown window of the class (with that title, if given): the
        window itself first, then its controls. None when there is no such window."""
        code, output = self.probe("controls", window_class)
        if code != 0:
            return None
        windows = []
        for line in output.splitlines():
            kind, text, state, rect = line.split("\t")
            row = {"class": kind.lower(), "text": text, "state": int(state),
                   "rect": tuple(int(v) for v in rect.split())}
            if kind == "window":
                windows.append([])
            windows[-1].append(row)
        for rows in windows:
            if title is None or rows[0]["text"] == title:
                return rows
        return None

    def wait_window(self, window_class, title=None, timeout=30):
        return wait_for(lambda: self.controls(window_class, title), timeout, f"a {window_class} window")

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True)

    def grab(self):
        return grab_x(self.env)

    def picture_path(self, label):
        return self.folder / f"{label}.png"

    def wait_exit(self, process, timeout=30):
        try:
            return process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the saver did not end") from None

    # The test password provider and the registry value that asks for it.
    def install_password_provider(self):
        shutil.copy(self.args.password, self.provider_path())
        self.run("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "ScreenSaveUsePassword",
                 "/t", "REG_DWORD", "/d", "1", "/f")

    def remove_password_provider(self):
        self.provider_path().unlink(missing_ok=True)
        self.provider_count_path().unlink(missing_ok=True)
        self.run("reg", "delete", r"HKCU\Control Panel\Desktop", "/v", "ScreenSaveUsePassword", "/f")

    def system_folder(self):
        """Where the saver's system directory lies: a 32-bit program on a 64-bit prefix sees
        syswow64 under the name system32."""
        windows = self.prefix / "drive_c" / "windows"
        if is_32_bit(self.args.scr) and (windows / "syswow64").is_dir():
            return windows / "syswow64"
        return windows / "system32"

    def provider_path(self):
        return self.system_folder() / "PASSWORD.CPL"

    def provider_count_path(self):
        return self.system_folder() / "PASSWORD.CPL.count"

    def provider_calls(self):
        path = self.provider_count_path()
        return int(path.read_text()) if path.exists() else 0

    def start_host(self, seconds, fullscreen=False):
        """The test host; returns the process, its window handle and its stop file."""
        stop = self.folder / "host.stop"
        host = self.start(self.args.host, str(seconds), windows_path(stop), *(["fullscreen"] if fullscreen else []),
                          stdout=subprocess.PIPE)
        line = host.stdout.readline().decode().strip()
        check(line.isdigit(), f"the host printed {line!r}")
        return host, line, stop


# What the .scr and the tools may import: the system's known DLLs, which the loader takes
# from System32 whatever lies beside the program, which is statically linked so that
# nothing has to. comctl32 is none of them, and the one exception: the manifest asks for
# version 6 of the common controls, so the loader takes it from the side-by-side store,
# never from the program's folder.
KNOWN_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "comdlg32.dll", "imm32.dll", "msvcrt.dll",
              "shell32.dll", "ole32.dll"}
MANIFEST_DLLS = {"comctl32.dll"}

def is_32_bit(program):
    """True for an i386 Windows program (the machine field of its PE header)."""
    data = Path(program).read_bytes()[:4096]
    header = struct.unpack_from("<I", data, 0x3C)[0]
    check(data[header:header + 4] == b"PE\0\0", f"{program} is not a Windows program")
    return struct.unpack_from("<H", data, header + 4)[0] == 0x14C


def imports_case(args):
    for program in [args.scr, *args.tool]:
        dump = subprocess.run([args.objdump, "-p", program], capture_output=True, text=True, check=True).stdout
        imported = {line.split("DLL Name:")[1].strip().lower() for line in dump.splitlines() if "DLL Name:" in line}
        name = Path(program).name
        check(imported, f"{name} imports nothing: not a Windows program?")
        allowed = KNOWN_DLLS | (MANIFEST_DLLS if program == args.scr else set())
        foreign = sorted(imported - allowed)
        check(not foreign, f"{name} imports libraries the loader would look for beside it: {foreign}")
        print(f"{name}: {sorted(imported)}")

def package_case(args):
    """The zip a user downloads: the saver and the tools in it are stripped of their
    debugging data, which makes the saver several times larger; a README.txt beside them."""
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([args.cpack, "-G", "ZIP", "--config", str(Path(args.build) / "CPackConfig.cmake"), "-B", work],
                       check=True, stdout=subprocess.DEVNULL)
        archives = list(Path(work).glob("*.zip"))
        check(len(archives) == 1, f"cpack made {archives}")
        with zipfile.ZipFile(archives[0]) as archive:
            programs = [name for name in archive.namelist() if name.endswith((".scr", ".exe"))]
            for shipped in ("morravix.scr", "morravix-check.exe", "morravix-render.exe", "morravix-import.exe"):
                check(shipped in programs, f"the zip holds {archive.namelist()}, not {shipped}")
            # Notepad's line ends, and where the settings live.
            readme = archive.read("README.txt") if "README.txt" in archive.namelist() else b""
            check(b"morravix.ini" in readme and readme.count(b"\n") == readme.count(b"\r\n") > 10,
                  "the zip's README.txt is missing, names no settings file or has other line ends")
            for name in programs:
                archive.extract(name, work)
                sections = subprocess.run([args.objdump, "-h", str(Path(work) / name)], capture_output=True, text=True,
                                          check=True).stdout
                check(".debug_" not in sections, f"{name} in the zip carries debugging data")
                print(f"{name}: {archive.getinfo(name).file_size} bytes")


def prefix_case(args):
    """A fresh Wine prefix for each lane of this run: no crash dialog, Japanese fonts for the
    dialog faces, Liberation Serif for Times New Roman."""
    prefix = lane_prefix(args.work, "0")
    shutil.rmtree(prefix, ignore_errors=True)
    prefix.mkdir(parents=True)
    env = dict(os.environ, WINEPREFIX=str(prefix), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("DISPLAY", None)
    subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, check=True)
    settings = "\r\n".join([
        "Windows Registry Editor Version 5.00",
        "",
        r"[HKEY_CURRENT_USER\Software\Wine\WineDbg]",
        '"ShowCrashDialog"=dword:00000000',
        "",
        r"[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]",
        '"MS Shell Dlg"="IPAPGothic"',
        '"MS Shell Dlg 2"="IPAPGothic"',
        '"MS Gothic"="IPAGothic"',
        '"ＭＳ ゴシック"="IPAGothic"',
        # Times New Roman's widths, so the about box's product name fits its label as on Windows.
        '"Times New Roman"="Liberation Serif"',
        "",
        # Wine has no ＭＳ Ｐゴシック; a Japanese Windows' is proportional, and so is IPAPGothic
        # (a fixed-pitch stand-in clips "マウスボタン").
        r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]",
        '"ＭＳ Ｐゴシック"="IPAPGothic"',
        '"MS PGothic"="IPAPGothic"',
        "",
    ])
    reg = Path(args.work) / "prefix-settings.reg"
    reg.write_bytes(b"\xff\xfe" + settings.encode("utf-16-le"))
    subprocess.run(["wine", "regedit", "/S", windows_path(reg)], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-w"], env=env, check=True)
    check((prefix / "system.reg").exists(), "wineboot made no prefix")
    if is_32_bit(args.scr):
        check((prefix / "drive_c" / "windows" / "syswow64" / "kernel32.dll").exists(),
              "the prefix has no 32-bit system (is wine32 installed?): a 32-bit program cannot start")
    # The other lanes' prefixes are copies of the first: making each anew takes longer.
    lanes = json.loads(Path(args.lanes).read_text())["local"][0]["wine"]
    for lane in (entry["id"] for entry in lanes if entry["id"] != "0"):
        copy = lane_prefix(args.work, lane)
        shutil.rmtree(copy, ignore_errors=True)
        subprocess.run(["cp", "-a", str(prefix), str(copy)], check=True)


def start_saver_and_wait(session, *arguments):
    saver = session.start(session.scr, *arguments)
    session.wait_window("TDesktopWindow")
    time.sleep(1)  # shown, painted, and given the focus by the window manager
    return saver


def saver_key(session):
    saver = start_saver_and_wait(session, "/s")
    check(session.saver_running_state() == "1", "the saver-running state is not on while the saver runs")
    image = session.screenshot("saver-running")
    check(image.pixel(0, 0) == (0, 0, 0), "the full-screen saver does not cover the screen in black (Type-A)")
    session.xdotool("key", "space")
    check(session.wait_exit(saver) == 0, "the saver did not exit with 0")
    check(session.saver_running_state() == "0", "the saver-running state is still on after the saver ended")


def stop_flags(session, key, move, click):
    write_settings(session.settings, {"StopOnKey": key, "StopOnMouseMove": move, "StopOnMouseClick": click})


def click_ends(session):
    stop_flags(session, "0", "0", "1")
    saver = start_saver_and_wait(session, "/S")
    session.xdotool("key", "space")
    session.xdotool("click", "3")
    session.xdotool("click", "2")
    time.sleep(2)
    check(saver.poll() is None, "a key or another button ended the saver that only stops on a click")
    session.xdotool("click", "1")
    check(session.wait_exit(saver) == 0, "a left click did not end the saver")


def mouse_move_ends(session):
    stop_flags(session, "0", "1", "0")
    saver = start_saver_and_wait(session, "/S")
    # A few moves are tolerated (the window's appearance may count as one more).
    for step in range(4):
        session.xdotool("mousemove", str(200 + 10 * step), "200")
        time.sleep(0.2)
    time.sleep(1)
    check(saver.poll() is None, "four pointer moves ended the saver")
    for step in range(30):
        if saver.poll() is not None:
            break
        session.xdotool("mousemove", str(300 + 7 * step), "300")
        time.sleep(0.1)
    check(session.wait_exit(saver) == 0, "many pointer moves did not end the saver")


def only_close_ends(session):
    """All three stop conditions off (a hand-edited file): no input ends the saver, but the
    system's close (Alt+F4) still does."""
    stop_flags(session, "0", "0", "0")
    saver = start_saver_and_wait(session, "/S")
    session.xdotool("key", "space")
    session.xdotool("click", "1")
    for step in range(20):
        session.xdotool("mousemove", str(100 + 9 * step), "250")
    time.sleep(2)
    check(saver.poll() is None, "input ended a saver with every stop condition off")
    session.xdotool("key", "alt+F4")
    check(session.wait_exit(saver) == 0, "Alt+F4 did not end the saver")


def second_instance(session):
    saver = start_saver_and_wait(session, "/s")
    for switch in ("/s", "/c"):
        started = time.monotonic()
        result = session.run(session.scr, switch, timeout=30)
        check(result.returncode == 0, f"a second {switch} exited with {result.returncode}")
        check(time.monotonic() - started < 20, f"a second {switch} did not end at once")
        check(session.controls("MorravixDialog") is None, f"a second {switch} showed the settings dialog")
        check(saver.poll() is None, f"a second {switch} ended the running saver")
    session.xdotool("key", "space")
    check(session.wait_exit(saver) == 0, "the first saver did not exit with 0")


def password(session):
    """The saver asks the password provider on a key and ends only when it accepts. Switches
    match in either letter case, as the system's library reads them: /S is the same saver."""
    session.install_password_provider()
    try:
        for switch in ("/s", "/S"):
            session.provider_count_path().unlink(missing_ok=True)  # it refuses the first call again
            saver = start_saver_and_wait(session, switch)
            session.xdotool("key", "space")
            wait_for(lambda: session.provider_calls() == 1, 20, f"{switch}: the first password check")
            time.sleep(2)
            check(saver.poll() is None, f"{switch}: the saver ended although the provider refused")
            session.xdotool("key", "space")
            check(session.wait_exit(saver) == 0, f"{switch}: the saver did not end when the provider accepted")
            asked = session.provider_calls()
            check(asked == 2, f"{switch}: the provider was asked {asked} times, not 2")
            check(session.saver_running_state() == "0", f"{switch}: the saver-running state is still on")
    finally:
        session.remove_password_provider()


def preview(session):
    host, handle, stop = session.start_host(120)
    session.wait_window("MorravixTestHost")
    saver = session.start(session.scr, "/p", handle)

    def child_in_host():
        rows = session.controls("MorravixTestHost")
        children = [row for row in rows[1:] if row["class"] == "tdesktopwindow"] if rows else []
        return (rows[0], children[0]) if children else None

    host_client, child = wait_for(child_in_host, 30, "the preview window inside the host")
    check(child["rect"] == host_client["rect"],
          f"the preview window {child['rect']} does not fill the host's client area {host_client['rect']}")
    check(child["rect"][2] > child["rect"][0] and child["rect"][3] > child["rect"][1], "the preview window is empty")
    # Wine gives a child window of another process's window no surface of its own, so what
    # the preview draws does not reach the screen here; the picture is kept to look at.
    time.sleep(1)
    session.screenshot("preview")
    left, top, right, bottom = host_client["rect"]
    session.xdotool("mousemove", str((left + right) // 2), str((top + bottom) // 2), "click", "1")
    for key in ("space", "Return", "a"):
        session.xdotool("key", key)
    time.sleep(2)
    check(saver.poll() is None, "a key or a click ended the preview")

    stop.write_text("stop")
    check(session.wait_exit(saver) == 0, "the preview did not end with 0 when its host window went")
    host.wait(30)


def preview_bad_handle(session):
    saver = session.start(session.scr, "/p", "x")
    rows = session.wait_window("#32770", "Morravix")
    texts = [row["text"] for row in rows[1:] if row["class"] == "static"]
    check("'x' は整数ではありません." in texts, f"the error box says {texts}")
    session.screenshot("preview-bad-handle")
    session.xdotool("key", "Return")
    code = session.wait_exit(saver)
    check(code == 1, f"exit code {code}, not 1")


STORED = {
    "Speed": "30", "MorravixCnt": "7", "DspMode": "1",
    "StopOnKey": "1", "StopOnMouseMove": "0", "StopOnMouseClick": "1",
    "Script": r"C:\scripts\walk.mvs",
}


SETTINGS_CAPTION = "Morravix パラメータ設定"
ABOUT_CAPTION = "ﾊﾞｰｼﾞｮﾝ情報"


def dialog_rows(session):
    return session.wait_window("MorravixDialog", SETTINGS_CAPTION)


def click(session, row):
    left, top, right, bottom = row["rect"]
    session.xdotool("mousemove", str((left + right) // 2), str((top + bottom) // 2), "click", "1")


def control(rows, kind, text=None, index=0):
    matches = [row for row in rows[1:] if row["class"] == kind and (text is None or row["text"] == text)]
    check(len(matches) > index, f"no {kind} {text or ''} in the dialog")
    return matches[index]


def dialog_ok(session):
    write_settings(session.settings, STORED)
    dialog = session.start(session.scr, "/c")
    rows = dialog_rows(session)
    shown = {
        "Speed": control(rows, "scrollbar", index=0)["state"],
        "MorravixCnt": control(rows, "scrollbar", index=1)["state"],
        "Type-A": control(rows, "button", "Type-A")["state"],
        "Type-B": control(rows, "button", "Type-B")["state"],
        "StopOnKey": control(rows, "button", "キー操作")["state"],
        "StopOnMouseMove": control(rows, "button", "マウス移動")["state"],
        "StopOnMouseClick": control(rows, "button", "マウスボタン")["state"],
        "Script": control(rows, "edit")["text"],
    }
    expected = {"Speed": 30, "MorravixCnt": 7, "Type-A": 0, "Type-B": 1, "StopOnKey": 1, "StopOnMouseMove": 0,
                "StopOnMouseClick": 1, "Script": STORED["Script"]}
    check(shown == expected, f"the dialog shows {shown}, not {expected}")
    client = rows[0]["rect"]
    check((client[2] - client[0], client[3] - client[1]) == (350, 284), f"client area {client}")
    session.screenshot("dialog")

    session.xdotool("key", "Right")  # the speed scroll bar has the focus
    wait_for(lambda: control(session.controls("MorravixDialog"), "scrollbar", index=0)["state"] == 31, 10,
             "the speed scroll bar to move")
    session.xdotool("key", "Return")
    check(session.wait_exit(dialog) == 0, "OK did not end the program with 0")
    check(read_settings(session.settings) == dict(STORED, Speed="31"),
          f"the settings file holds {read_settings(session.settings)}")


def dialog_keeps_bytes(session):
    """A stored path that an edit cannot give back as it is (Latin-1 under Japanese Windows'
    code page, where E9 2E is no character): OK with the field untouched writes the file
    back byte for byte."""
    session.env["LANG"] = "ja_JP.UTF-8"
    stored = (b"[Morravix]\r\nSpeed=30\r\nMorravixCnt=7\r\nDspMode=1\r\nStopOnKey=1\r\nStopOnMouseMove=0\r\n"
              b"StopOnMouseClick=1\r\nScript=C:\\scripts\\caf\xe9.mvs\r\n")
    session.settings.write_bytes(stored)
    dialog = session.start(session.scr, "/c")
    dialog_rows(session)
    session.xdotool("key", "Return")
    check(session.wait_exit(dialog) == 0, "OK did not end the program with 0")
    check(session.settings.read_bytes() == stored, f"the settings file holds {session.settings.read_bytes()!r}")


def dialog_cancel(session):
    write_settings(session.settings, STORED)
    before = session.settings.read_bytes()
    dialog = session.start(session.scr, "/c")
    rows = dialog_rows(session)
    session.xdotool("key", "Right")
    wait_for(lambda: control(session.controls("MorravixDialog"), "scrollbar", index=0)["state"] == 31, 10,
             "the speed scroll bar to move")
    click(session, control(rows, "button", "Cancel"))
    check(session.wait_exit(dialog) == 0, "Cancel did not end the program with 0")
    check(session.settings.read_bytes() == before, "Cancel changed the settings file")


def dialog_defaults(session):
    """No settings file: the defaults show. The check boxes and the radio group answer the
    mouse; OK with no stop condition ticks the first one and writes nothing."""
    dialog = session.start(session.scr, "/c")
    rows = dialog_rows(session)
    shown = [control(rows, "scrollbar", index=0)["state"], control(rows, "scrollbar", index=1)["state"],
             control(rows, "button", "Type-A")["state"], control(rows, "button", "Type-B")["state"],
             control(rows, "button", "キー操作")["state"], control(rows, "button", "マウス移動")["state"],
             control(rows, "button", "マウスボタン")["state"], control(rows, "edit")["text"]]
    check(shown == [10, 5, 1, 0, 1, 1, 1, ""], f"the dialog shows {shown} without a settings file")
    for caption in ("キー操作", "マウス移動", "マウスボタン", "Type-B"):
        click(session, control(rows, "button", caption))
    wait_for(lambda: control(session.controls("MorravixDialog", SETTINGS_CAPTION), "button", "Type-B")["state"] == 1,
             10, "the clicks to reach the controls")
    click(session, control(rows, "button", "OK"))
    wait_for(lambda: control(session.controls("MorravixDialog", SETTINGS_CAPTION), "button", "キー操作")["state"] == 1,
             10, "OK to tick the key stop condition")
    check(not session.settings.exists(), "OK with no stop condition wrote the settings file")
    click(session, control(rows, "button", "OK"))
    check(session.wait_exit(dialog) == 0, "the second OK did not end the program with 0")
    expected = {"Speed": "10", "MorravixCnt": "5", "DspMode": "1", "StopOnKey": "1", "StopOnMouseMove": "0",
                "StopOnMouseClick": "0", "Script": ""}
    check(read_settings(session.settings) == expected, f"the settings file holds {read_settings(session.settings)}")


def dialog_write_refused(session):
    """A settings file that may not be written: OK shows the write error and the dialog stays
    open; Cancel then ends the program."""
    write_settings(session.settings, STORED)
    before = session.settings.read_bytes()
    session.settings.chmod(0o444)
    dialog = session.start(session.scr, "/c")
    rows = dialog_rows(session)
    session.xdotool("key", "Return")
    box = session.wait_window("#32770", "Morravix")
    texts = [row["text"] for row in box[1:] if row["class"] == "static"]
    expected = windows_path(session.settings) + " に書き込めません."
    check(expected in texts, f"the error box says {texts}, not {expected!r}")
    session.screenshot("dialog-write-refused")
    session.xdotool("key", "Return")
    wait_for(lambda: session.controls("#32770", "Morravix") is None, 10, "the error box to close")
    check(dialog.poll() is None and dialog_rows(session), "the dialog closed after the refused write")
    click(session, control(rows, "button", "Cancel"))
    check(session.wait_exit(dialog) == 0, "Cancel did not end the program with 0")
    check(session.settings.read_bytes() == before, "the refused write changed the settings file")


def window_icons(session, title):
    """The icons the window of that title shows on X (_NET_WM_ICON, which Wine sets from
    WM_SETICON): {(width, height): ARGB pixels}."""
    found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=session.env, capture_output=True,
                           text=True).stdout.split()
    check(found, f"no X window {title!r}")
    shown = subprocess.run(["xprop", "-id", found[0], "-f", "_NET_WM_ICON", "32c", "-notype", "_NET_WM_ICON"],
                           env=session.env, capture_output=True, text=True).stdout
    values = [int(value) for value in shown.split("=", 1)[1].split(",")] if "=" in shown else []
    icons = {}
    while len(values) >= 2:
        width, height = values[:2]
        icons[(width, height)] = values[2:2 + width * height]
        values = values[2 + width * height:]
    return icons


def chick_yellow(argb):
    """The chick's body colour (#FFD83A), give or take the scaling of the small icons."""
    alpha, red, green, blue = argb >> 24, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF
    return alpha == 0xFF and red > 0xF0 and 0xC8 <= green <= 0xE8 and blue < 0x60


def about_box(session):
    dialog = session.start(session.scr, "/c")
    rows = dialog_rows(session)
    click(session, control(rows, "button", "About"))
    box = session.wait_window("MorravixDialog", ABOUT_CAPTION)
    left, top, right, bottom = box[0]["rect"]
    check((right - left, bottom - top) == (294, 229), f"the about box's client area is {box[0]['rect']}")
    centre_x, centre_y = (left + right) // 2, (top + bottom) // 2
    check(abs(centre_x - SCREEN_WIDTH // 2) <= 8 and abs(centre_y - SCREEN_HEIGHT // 2) <= 20,
          f"the about box is not centred: {box[0]['rect']}")
    texts = [row["text"] for row in box[1:] if row["class"] == "static"]
    check("Morravix" in texts and "Version  1.02" in texts, f"the about box shows {texts}")
    check(session.controls("MorravixDialog", SETTINGS_CAPTION)[0]["state"] == 0,
          "the settings dialog takes input while the about box is up")
    # Both carry the chick, big (the task switcher) and small (caption, taskbar).
    for title in (SETTINGS_CAPTION, ABOUT_CAPTION):
        icons = window_icons(session, title)
        check({(32, 32), (16, 16)} <= icons.keys(), f"{title!r} carries icons of {sorted(icons)}")
        for size, pixels in icons.items():
            check(any(chick_yellow(pixel) for pixel in pixels), f"{title!r}'s {size} icon is not the chick")
    session.screenshot("about")

    session.xdotool("key", "Return")  # its OK button has the focus
    wait_for(lambda: session.controls("MorravixDialog", ABOUT_CAPTION) is None, 10, "the about box to close")
    rows = dialog_rows(session)
    check(rows[0]["state"] == 1, "the settings dialog takes no input after the about box")
    check(dialog.poll() is None, "closing the about box ended the program")
    click(session, control(rows, "button", "Cancel"))
    check(session.wait_exit(dialog) == 0, "Cancel did not end the program with 0")
    check(not session.settings.exists(), "the about box or Cancel wrote the settings file")


def browse_and_type(session, typed):
    """Opens the dialog, types a name into its file-open dialog and returns the script field
    after it closed; the dialog is left open."""
    dialog = session.start(session.scr, "/c")
    click(session, control(dialog_rows(session), "button", "参照"))
    wait_for(lambda: session.controls("#32770"), 30, "the file-open dialog")
    time.sleep(1)
    session.screenshot("browse")
    session.xdotool("type", "--delay", "20", typed)
    session.xdotool("key", "Return")
    wait_for(lambda: session.controls("#32770") is None, 20, f"the file-open dialog to take {typed}")
    return dialog, control(dialog_rows(session), "edit")["text"]


def new_script(path):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(b"[PtnDef]\r\n[/PtnDef]\r\n")
    return path


def browse(session):
    chosen = new_script(session.folder / "chosen.mvs")
    write_settings(session.settings, STORED)
    dialog, shown = browse_and_type(session, windows_path(chosen))
    check(shown.lower() == windows_path(chosen).lower(), f"the script path is {shown!r} after browsing")
    session.xdotool("key", "Return")  # OK, the default button
    check(session.wait_exit(dialog) == 0, "OK did not end the program with 0")
    written = read_settings(session.settings)["Script"]
    check(written.lower() == windows_path(chosen).lower(), f"the settings file holds Script={written!r}")


def browse_samples(session):
    """With the script field empty the file-open dialog starts in the samples beside the
    saver, so a name relative to that folder is found there."""
    sample = new_script(session.folder / "samples" / "mine" / "mine.mvs")
    dialog, shown = browse_and_type(session, "mine\\mine.mvs")
    check(shown.lower() == windows_path(sample).lower(), f"the script path is {shown!r} after browsing")
    click(session, control(dialog_rows(session), "button", "Cancel"))
    check(session.wait_exit(dialog) == 0, "Cancel did not end the program with 0")


def english(session):
    """LANG=en_US.UTF-8 and no MORRAVIX_LANG: the dialog, the about box and the error boxes
    speak English."""
    session.env.pop("MORRAVIX_LANG")
    session.env["LANG"] = "en_US.UTF-8"
    dialog = session.start(session.scr, "/c")
    rows = session.wait_window("MorravixDialog", "Morravix Settings")
    buttons = {row["text"] for row in rows[1:] if row["class"] == "button"}
    statics = [row["text"] for row in rows[1:] if row["class"] == "static"]
    for caption in ("Speed", "Number of figures", "Ends on", "Key press", "Movement", "Click", "OK", "Cancel", "About",
                    "Type", "Type-A", "Type-B", "Script File", "Browse"):
        check(caption in buttons, f"no {caption!r} among {sorted(buttons)}")
    check(statics == ["Max", "Min", "Min", "Max"], f"the bars' ends say {statics}")
    session.screenshot("dialog-english")
    click(session, control(rows, "button", "About"))
    box = session.wait_window("MorravixDialog", "About Morravix")
    texts = [row["text"] for row in box[1:] if row["class"] == "static"]
    check("Figures that roam your desktop" in texts, f"the about box shows {texts}")
    session.xdotool("key", "Return")
    wait_for(lambda: session.controls("MorravixDialog", "About Morravix") is None, 10, "the about box to close")
    click(session, control(rows, "button", "Cancel"))
    check(session.wait_exit(dialog) == 0, "Cancel did not end the program with 0")

    session.env["LANG"] = "C"
    saver = session.start(session.scr, "/p", "x")
    box = session.wait_window("#32770", "Morravix")
    texts = [row["text"] for row in box[1:] if row["class"] == "static"]
    check("'x' is not a whole number." in texts, f"the error box says {texts}")
    session.xdotool("key", "Return")
    check(session.wait_exit(saver) == 1, "the bad handle did not end with 1")


def japanese_by_locale(session):
    """LANG=ja_JP.UTF-8 and no MORRAVIX_LANG: Windows' user interface language is Japanese,
    and the dialog shows the Japanese texts."""
    session.env.pop("MORRAVIX_LANG")
    session.env["LANG"] = "ja_JP.UTF-8"
    dialog = session.start(session.scr, "/c")
    rows = dialog_rows(session)
    for caption in ("キー操作", "マウス移動", "マウスボタン", "参照"):
        control(rows, "button", caption)
    click(session, control(rows, "button", "Cancel"))
    check(session.wait_exit(dialog) == 0, "Cancel did not end the program with 0")


def change_password(session):
    """/a: the system's dialog or nothing; no window of ours either way, exit code 0."""
    started = time.monotonic()
    result = session.run(session.scr, "/a", timeout=30)
    check(result.returncode == 0, f"/a exited with {result.returncode}")
    check(time.monotonic() - started < 20, "/a did not end")
    check(session.controls("TDesktopWindow") is None and session.controls("MorravixDialog") is None,
          "/a left a window of ours")


def bad_frame(session):
    """A frame file that is no bitmap: the error box comes before the saver shows; the saver
    then shows its background and still ends on a key."""
    frames = session.folder / "script"
    frames.mkdir()
    (frames / "broken.bmp").write_bytes(b"this is not a bitmap\r\n")
    (frames / "walk.mvs").write_bytes(b"[PtnDef]\r\nbroken.bmp\r\n[/PtnDef]\r\n[ScriptDef]\r\n0-100\r\n[/ScriptDef]\r\n")
    write_settings(session.settings, {"Script": windows_path(frames / "walk.mvs")})
    saver = session.start(session.scr, "/S")
    box = session.wait_window("#32770", "Morravix")
    texts = [row["text"] for row in box[1:] if row["class"] == "static"]
    check("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です." in texts, f"the error box says {texts}")
    check(session.controls("TDesktopWindow") is None, "the saver showed before its error box")
    session.screenshot("bad-frame")
    session.xdotool("key", "Return")
    session.wait_window("TDesktopWindow")
    time.sleep(1)
    image = session.screenshot("bad-frame-saver")
    check(image.pixel(SCREEN_WIDTH // 2, SCREEN_HEIGHT // 2) == (0, 0, 0), "the saver shows no black background")
    session.xdotool("key", "space")
    check(session.wait_exit(saver) == 0, "the saver did not end on a key after the error")


def end_by_key_over_host(session, saver, host, stop):
    """A key ends the saver with 0; then the test desktop goes."""
    session.xdotool("key", "space")
    check(session.wait_exit(saver) == 0, "the saver did not exit with 0")
    stop.write_text("stop")
    host.wait(30)


def write_walk_script(session):
    """A script of one 32 x 32 frame, transparent but for a white 8 x 8 square in the middle;
    returns its Windows path."""
    frames = session.folder / "script"
    frames.mkdir()
    write_bmp(frames / "frame.bmp", 32, 32,
              lambda x, y: FRAME_WHITE if 12 <= x < 20 and 12 <= y < 20 else FRAME_KEY)
    (frames / "walk.mvs").write_bytes(b"[PtnDef]\r\nframe.bmp\r\n[/PtnDef]\r\n[ScriptDef]\r\n0-100\r\n[/ScriptDef]\r\n")
    return windows_path(frames / "walk.mvs")


def colour_counts(image, left, top, width, height):
    """The pixels of that part of the screen that are black, the test desktop at their place,
    a frame's white, and the rest."""
    black = desktop = frame = other = 0
    for y in range(top, top + height):
        for x in range(left, left + width):
            colour = image.pixel(x, y)
            if colour == (0, 0, 0):
                black += 1
            elif colour == pattern_colour(x, y):
                desktop += 1
            elif colour == FRAME_WHITE:
                frame += 1
            else:
                other += 1
    return black, desktop, frame, other


def type_b_screenshot(session):
    """Type-B: the desktop as it was stays on the screen, exactly, with the frames over it."""
    write_settings(session.settings, {"MorravixCnt": "5", "DspMode": "1", "Script": write_walk_script(session)})
    host, _, stop = session.start_host(120, fullscreen=True)
    session.wait_window("MorravixTestHost")
    time.sleep(1)
    saver = start_saver_and_wait(session, "/S")
    time.sleep(3)
    image = session.screenshot("type-b")
    black, _, frame, other = colour_counts(image, 0, 0, image.width, image.height)
    other += black  # Type-B shows no black
    check(frame >= 64, f"only {frame} pixels of the frames show")
    check(other == 0, f"{other} pixels are neither the desktop at their place nor a frame")
    end_by_key_over_host(session, saver, host, stop)


def type_a_screenshot(session):
    write_settings(session.settings, {"Speed": "10", "MorravixCnt": "5", "DspMode": "0", "StopOnKey": "1",
                                      "StopOnMouseMove": "1", "StopOnMouseClick": "1",
                                      "Script": write_walk_script(session)})
    host, _, stop = session.start_host(120, fullscreen=True)
    session.wait_window("MorravixTestHost")
    time.sleep(1)
    desktop = session.screenshot("desktop")
    check(desktop.pixel(100, 100) == pattern_colour(100, 100), "the test desktop does not show its pattern")

    saver = start_saver_and_wait(session, "/s")
    time.sleep(3)
    image = session.screenshot("type-a")
    black, desktop_inside, frame, other = colour_counts(image, 0, 0, image.width, image.height)
    for corner in ((0, 0), (SCREEN_WIDTH - 1, 0), (0, SCREEN_HEIGHT - 1), (SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1)):
        check(image.pixel(*corner) == (0, 0, 0), f"the corner {corner} is not black")
    check(black > image.width * image.height * 0.8, f"only {black} black pixels")
    check(desktop_inside >= 500, f"only {desktop_inside} pixels of the desktop show inside the discs")
    check(frame >= 64, f"only {frame} pixels of the frames show")
    check(other == 0, f"{other} pixels are neither black, the desktop nor a frame")
    end_by_key_over_host(session, saver, host, stop)


def host_settings(session):
    """What Windows' own UI runs: "/c:N" from its screen-saver dialog opens the settings modal
    to window N and centred over it; a number that names no window, and no argument at all
    (Explorer's Configure), open them as "/c" does. No saver window in any of them."""
    host, handle, stop = session.start_host(120)
    host_rows = session.wait_window("MorravixTestHost")
    dialog = session.start(session.scr, f"/c:{handle}")
    rows = dialog_rows(session)
    check(session.controls("TDesktopWindow") is None, f"/c:{handle} started the saver")
    check(session.controls("MorravixTestHost")[0]["state"] == 0, "the host takes input while the settings are up")
    host_left, host_top, host_right, host_bottom = host_rows[0]["rect"]
    left, top, right, bottom = rows[0]["rect"]
    # Client areas: the centres differ by at most the caption's height and rounding.
    check(abs((left + right) - (host_left + host_right)) <= 4 and abs((top + bottom) - (host_top + host_bottom)) <= 50,
          f"the dialog {rows[0]['rect']} is not centred over its host {host_rows[0]['rect']}")
    session.screenshot("over-host")
    click(session, control(rows, "button", "Cancel"))
    check(session.wait_exit(dialog) == 0, "Cancel did not end the program with 0")
    check(session.controls("MorravixTestHost")[0]["state"] == 1, "the host takes no input after the settings closed")
    stop.write_text("stop")
    host.wait(30)

    for arguments in (["/c:1234"], ["-c:x"], []):
        dialog = session.start(session.scr, *arguments)
        rows = dialog_rows(session)
        check(session.controls("TDesktopWindow") is None, f"{arguments} started the saver")
        left, top = rows[0]["rect"][:2]
        check(200 <= left <= 220 and 107 <= top <= 150, f"{arguments}: the dialog is at {rows[0]['rect']}, not its own place")
        session.screenshot("settings-" + ("-".join(arguments).replace("/", "").replace(":", "") or "no-argument"))
        click(session, control(rows, "button", "Cancel"))
        check(session.wait_exit(dialog) == 0, f"{arguments}: Cancel did not end the program with 0")


# A primary monitor of 800 x 600 with a second one of 640 x 480 left of and above it: the
# virtual screen starts at (-640, -120). Positions here are those of X's root window.
MONITORS = [(800, 600, 640, 120), (640, 480, 0, 0)]
VIRTUAL_SCREEN = (-640, -120, 800, 600)


def virtual_screen(session):
    """Every monitor: the saver window is the virtual screen, and Type-B shows over each
    monitor that monitor's own desktop."""
    # Wine's X11 driver then asks Xinerama for the monitors, and places its windows itself:
    # the window manager would fit a full-screen window to one monitor.
    for name in ("UseXRandR", "Managed"):
        session.run("reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", name, "/t", "REG_SZ", "/d", "N", "/f")
    session.wait_server()
    try:
        code, output = session.probe("virtual-screen")
        check(code == 0 and tuple(int(v) for v in output.split()) == VIRTUAL_SCREEN,
              f"Wine's virtual screen is {output.strip()!r}, not {VIRTUAL_SCREEN}")
        write_settings(session.settings, {"MorravixCnt": "8", "DspMode": "1", "Script": write_walk_script(session)})
        host, _, stop = session.start_host(120, fullscreen=True)
        host_rows = session.wait_window("MorravixTestHost")
        check(host_rows[0]["rect"] == VIRTUAL_SCREEN, f"the test desktop covers {host_rows[0]['rect']}")
        time.sleep(1)
        session.screenshot("desktop")
        saver = start_saver_and_wait(session, "/S")
        rows = session.controls("TDesktopWindow")
        check(rows[0]["rect"] == VIRTUAL_SCREEN, f"the saver covers {rows[0]['rect']}, not the virtual screen")
        time.sleep(3)
        image = session.screenshot("type-b")
        # The desktop's pattern starts at the virtual screen's corner, which is X's (0, 0).
        counts = []
        for width, height, left, top in MONITORS:
            black, desktop, frame, other = colour_counts(image, left, top, width, height)
            counts.append((desktop, frame, black + other))  # Type-B shows no black
        check(all(other == 0 for _, _, other in counts),
              f"pixels neither the desktop at their place nor a frame, per monitor: {counts}")
        check(all(desktop > 0.9 * width * height for (desktop, _, _), (width, height, _, _) in zip(counts, MONITORS)),
              f"a monitor does not show its own desktop: {counts}")
        check(sum(frame for _, frame, _ in counts) >= 64, f"the frames do not show: {counts}")
        end_by_key_over_host(session, saver, host, stop)
    finally:
        for name in ("UseXRandR", "Managed"):
            session.run("reg", "delete", r"HKCU\Software\Wine\X11 Driver", "/v", name, "/f")
        session.wait_server()


# A case's answer when it cannot run here; CTest counts the test as skipped.
SKIPPED = 77


def is_32_bit(program):
    """True when the PE file is an i386 program."""
    data = Path(program).read_bytes()[:4096]
    header = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<H", data, header + 4)[0] == 0x14C


def display_change(session):
    """The display's resolution changes while /s runs, as in the display settings: the system
    tells the saver with WM_DISPLAYCHANGE, and the window covers the virtual screen as it is
    now, black over the new area in Type-A and in Type-B (its snapshot was taken before the
    area existed), never what lies behind."""
    session.run("xsetroot", "-solid", "#3060a0")  # behind every window, where the saver is not
    script = write_walk_script(session)
    code, output = session.probe("display-mode", str(SCREEN_WIDTH), str(SCREEN_HEIGHT))
    if code != 0 and is_32_bit(session.args.probe):
        # Wine 8 refuses every mode to a 32-bit program (DISP_CHANGE_BADMODE, even for a
        # mode it lists), and no 64-bit one is built beside it.
        print(f"SKIP display-change: Wine refuses a 32-bit program's mode change ({output.strip()})")
        return SKIPPED
    check(code == 0, f"Wine did not set the display to {SCREEN_WIDTH} x {SCREEN_HEIGHT}: {output.strip()}")
    for mode in ("0", "1"):
        write_settings(session.settings, {"DspMode": mode, "Script": script})
        if mode == "1":  # the test desktop, for the snapshot
            host, _, stop = session.start_host(120, fullscreen=True)
            session.wait_window("MorravixTestHost")
            time.sleep(1)
        saver = start_saver_and_wait(session, "/s")
        check(session.controls("TDesktopWindow")[0]["rect"] == (0, 0, SCREEN_WIDTH, SCREEN_HEIGHT),
              "the saver does not cover the screen it started on")
        for width, height in ((1280, 1024), (640, 480)):
            code, _ = session.probe("display-mode", str(width), str(height))
            check(code == 0, f"Wine did not change the display to {width} x {height}")
            wait_for(lambda: session.controls("TDesktopWindow")[0]["rect"] == (0, 0, width, height), 10,
                     f"the saver to cover {width} x {height}")
            time.sleep(1)
            image = session.screenshot(f"display-{mode}-{width}x{height}")
            black, desktop, _, _ = colour_counts(image, 0, 0, min(width, SCREEN_WIDTH), min(height, SCREEN_HEIGHT))
            shown, share = ("black", black) if mode == "0" else ("the desktop", desktop)
            check(share > 0.6 * min(width, SCREEN_WIDTH) * min(height, SCREEN_HEIGHT),
                  f"the saver over {width} x {height} does not show {shown} ({share})")
            if width > SCREEN_WIDTH:
                right = colour_counts(image, SCREEN_WIDTH, 0, width - SCREEN_WIDTH, height)
                below = colour_counts(image, 0, SCREEN_HEIGHT, SCREEN_WIDTH, height - SCREEN_HEIGHT)
                new_black = right[0] + below[0]
                new_area = width * height - SCREEN_WIDTH * SCREEN_HEIGHT
                check(new_black >= 0.95 * new_area, f"the new area is not black ({new_black} of {new_area})")
        check(saver.poll() is None, "the saver ended when the screen changed")
        code, _ = session.probe("display-mode", str(SCREEN_WIDTH), str(SCREEN_HEIGHT))
        check(code == 0, "Wine did not set the display back")
        if mode == "1":
            end_by_key_over_host(session, saver, host, stop)
        else:
            session.xdotool("key", "space")
            check(session.wait_exit(saver) == 0, "the saver did not exit with 0")


DPI_SCREEN = (1600, 1200)


def dpi(session):
    """The dialogs at 96, 144 and 192 dpi (Wine's LogPixels): the backend's own measurements,
    then the real morravix.scr, its client areas that many times larger, looked at."""
    try:
        for value in (96, 144, 192):
            session.run("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                        str(value), "/f")
            session.wait_server()
            session.env["MORRAVIX_EXPECTED_DPI"] = str(value)
            result = session.run(session.args.gtest, "--gtest_color=no", timeout=120)
            sys.stdout.write(result.stdout.decode("utf-8", "replace"))
            check(result.returncode == 0, f"the dpi tests failed at {value} dpi ({result.returncode})")

            factor = value / 96
            dialog = session.start(session.scr, "/c")
            rows = dialog_rows(session)
            left, top, right, bottom = rows[0]["rect"]
            check(abs(right - left - 350 * factor) <= 2 and abs(bottom - top - 284 * factor) <= 2,
                  f"at {value} dpi the dialog's client area is {right - left} x {bottom - top}")
            session.screenshot(f"dialog-{value}")
            click(session, control(rows, "button", "About"))
            box = session.wait_window("MorravixDialog", ABOUT_CAPTION)
            left, top, right, bottom = box[0]["rect"]
            check(abs(right - left - 294 * factor) <= 2 and abs(bottom - top - 229 * factor) <= 2,
                  f"at {value} dpi the about box's client area is {right - left} x {bottom - top}")
            session.screenshot(f"about-{value}")
            session.xdotool("key", "Return")
            wait_for(lambda: session.controls("MorravixDialog", ABOUT_CAPTION) is None, 10, "the about box to close")
            click(session, control(dialog_rows(session), "button", "Cancel"))
            check(session.wait_exit(dialog) == 0, f"at {value} dpi Cancel did not end the program with 0")
            session.wait_server()
    finally:
        session.run("reg", "delete", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/f")
        session.wait_server()


def resources(session):
    """What Windows shows of the saver: its name in the screen-saver list, its version and
    copyright, an icon."""
    code, output = session.probe("resources", windows_path(session.scr))
    check(code == 0, "the probe cannot open morravix.scr")
    shown = dict(line.split("\t", 1) for line in output.splitlines())
    expected = {"name": "Morravix", "product": "Morravix", "version": "1.02", "description": "Morravix screen saver",
                "copyright": "Copyright (C) The Morravix developers"}
    check({key: shown.get(key) for key in expected} == expected, f"morravix.scr shows {shown}")
    check(int(shown.get("icons", "0")) >= 1, "morravix.scr has no icon")


def planted_library(session):
    """A winmm.dll beside the .scr, with native DLLs allowed to go first: the saver runs and
    the planted library is never loaded (the .scr imports no winmm, and takes winmm's timer
    resolution from System32)."""
    planted = session.folder / "winmm.dll"
    shutil.copy(session.args.planted, planted)
    session.env["WINEDLLOVERRIDES"] += ";winmm=n,b"
    saver = start_saver_and_wait(session, "/s")
    session.xdotool("key", "space")
    check(session.wait_exit(saver) == 0, "the saver did not exit with 0")
    # The mark is named as the loader named the library (WINMM.dll, as imported).
    marks = [mark.name for mark in session.folder.glob("*.loaded")]
    check(not marks, f"the winmm.dll beside the .scr was loaded: {marks}")


def backend(session):
    """The backend's own GoogleTest program, under the same Wine and display."""
    result = session.run(session.args.gtest, "--gtest_color=no", timeout=150)
    sys.stdout.write(result.stdout.decode("utf-8", "replace"))
    check(result.returncode == 0, f"the backend tests failed ({result.returncode})")


CASES = {
    "backend": backend,
    "saver-key": saver_key,
    "click": click_ends,
    "mouse-move": mouse_move_ends,
    "only-close": only_close_ends,
    "second-instance": second_instance,
    "password": password,
    "preview": preview,
    "preview-bad-handle": preview_bad_handle,
    "dialog-ok": dialog_ok,
    "dialog-keeps-bytes": dialog_keeps_bytes,
    "dialog-cancel": dialog_cancel,
    "dialog-defaults": dialog_defaults,
    "dialog-write-refused": dialog_write_refused,
    "about-box": about_box,
    "browse": browse,
    "browse-samples": browse_samples,
    "type-a-screenshot": type_a_screenshot,
    "type-b-screenshot": type_b_screenshot,
    "change-password": change_password,
    "bad-frame": bad_frame,
    "english": english,
    "japanese-by-locale": japanese_by_locale,
    "host-settings": host_settings,
    "dpi": dpi,
    "virtual-screen": virtual_screen,
    "display-change": display_change,
    "resources": resources,
    "planted-library": planted_library,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--scr", required=True)
    parser.add_argument("--host", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--planted", required=True, help="a winmm.dll to leave beside the .scr")
    parser.add_argument("--work", required=True)
    parser.add_argument("--gtest", help="the backend's test program (cases backend and dpi)")
    parser.add_argument("--objdump", help="the target's objdump (cases imports and package)")
    parser.add_argument("--tool", action="append", default=[], help="a tool's program (case imports)")
    parser.add_argument("--cpack", help="cpack (case package)")
    parser.add_argument("--build", help="the build tree (case package)")
    parser.add_argument("--lanes", help="CTest's resource file that names the Wine lanes (case prefix)")
    parser.add_argument("case", choices=["prefix", "imports", "package", *CASES])
    args = parser.parse_args()
    # Stopped from outside (a CTest timeout): still take down what this case started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        if args.case == "prefix":
            prefix_case(args)
            return 0
        if args.case in ("imports", "package"):
            {"imports": imports_case, "package": package_case}[args.case](args)
            print(f"{args.case}: passed")
            return 0
        session = Session(args, args.case)
        try:
            if args.case == "virtual-screen":
                session.start_monitors(MONITORS)
            elif args.case == "display-change":
                session.start_resizable_display()
            else:
                session.start_display(*(DPI_SCREEN if args.case == "dpi" else ()))
            if CASES[args.case](session) == SKIPPED:
                return SKIPPED
        finally:
            session.close()
    except Failure as failure:
        print(f"{args.case}: {failure}", file=sys.stderr)
        return 1
    print(f"{args.case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
