#!/usr/bin/env python3
"""End-to-end tests of the Linux saver on compositors without layer-shell, where it shows a
full-screen xdg toplevel per output and holds idle through D-Bus: weston's headless backend,
started as an unprivileged user with a private session bus. Weston's headless backend has no
seat, so nothing there can type a key: the saver is ended by SIGTERM.

    e2e_desktops.py CASE --saver PATH --idle-service PATH --samples DIR --out DIR
"""

import argparse
import glob
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "x11"))
import e2e as x11_e2e  # noqa: E402
from e2e import Failure, check, write_png  # noqa: E402

UNPRIVILEGED = 65534
OUTPUT = (640, 480)


def read_png(data):
    """Width, height and RGB bytes of an 8-bit RGB or RGBA PNG (what weston-screenshooter writes)."""
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG")
    position, chunks, header = 8, [], None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        position += 12 + length
    width, height, depth, colour = header[:4]
    check(depth == 8 and colour in (2, 6), "a PNG of depth %d, colour type %d" % (depth, colour))
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    previous = bytearray(stride)
    rgb = bytearray()
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - corner
                pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        previous = line
        for x in range(width):
            rgb += line[x * channels:x * channels + 3]
    return width, height, bytes(rgb)


def black_share(shot):
    black = sum(1 for i in range(0, len(shot), 3) if shot[i:i + 3] == b"\0\0\0")
    return black / (len(shot) // 3)


class WestonSession:
    """One headless weston (pixman, so it has pixels to show), a private session bus, one folder."""

    write_settings = x11_e2e.Session.write_settings
    start = x11_e2e.Session.start
    run = x11_e2e.Session.run

    def __init__(self, options, name):
        self.options = options
        self.name = name
        self.processes = []
        self.server = None
        self.folder = tempfile.mkdtemp(prefix="morravix-weston-")
        try:
            self.start_session()
        except BaseException:
            self.close()
            raise

    def start_session(self):
        options = self.options
        self.saver = os.path.join(self.folder, "morravix")
        shutil.copy2(options.saver, self.saver)
        os.makedirs(options.out, exist_ok=True)
        self.runtime = os.path.join(self.folder, "runtime")
        self.shots = os.path.join(self.folder, "shots")
        os.mkdir(self.runtime, 0o700)
        os.mkdir(self.shots, 0o755)
        as_root = os.geteuid() == 0
        if as_root:
            os.chmod(self.folder, 0o755)
            os.chown(self.runtime, UNPRIVILEGED, UNPRIVILEGED)
            os.chown(self.shots, UNPRIVILEGED, UNPRIVILEGED)
        self.as_user = ["setpriv", "--reuid=%d" % UNPRIVILEGED, "--regid=%d" % UNPRIVILEGED,
                        "--clear-groups"] if as_root else []
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                               stdout=subprocess.PIPE, text=True)
        self.processes.append(bus)
        address = bus.stdout.readline().strip()
        check(address, "the session bus did not start")
        base = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime}
        self.log = open(os.path.join(self.folder, "weston.log"), "wb")
        self.server = subprocess.Popen(
            self.as_user + ["weston", "--backend=headless-backend.so", "--use-pixman", "--width=%d" % OUTPUT[0],
                            "--height=%d" % OUTPUT[1], "--socket=wayland-morravix", "--debug", "--idle-time=0"],
            env=base, stdout=self.log, stderr=subprocess.STDOUT)
        socket = os.path.join(self.runtime, "wayland-morravix")
        deadline = time.monotonic() + 15
        while not os.path.exists(socket):
            check(self.server.poll() is None, "weston ended at start: " + self.server_log())
            check(time.monotonic() < deadline, "weston did not start: " + self.server_log())
            time.sleep(0.05)
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XSCREENSAVER_WINDOW")}
        self.env.update(base, WAYLAND_DISPLAY="wayland-morravix", DBUS_SESSION_BUS_ADDRESS=address,
                        XDG_CONFIG_HOME=self.folder)
        time.sleep(1)  # the shell's background and panel are drawn

    def server_log(self):
        self.log.flush()
        with open(self.log.name, "rb") as log:
            return log.read()[-2000:].decode(errors="replace")

    def close(self):
        if self.server is None:
            for process in self.processes:
                process.kill()
            shutil.rmtree(self.folder, ignore_errors=True)
            return
        x11_e2e.Session.close(self)
        self.log.close()

    def screenshot(self, label):
        for old in glob.glob(os.path.join(self.shots, "*.png")):
            os.remove(old)
        subprocess.run(self.as_user + ["weston-screenshooter"], env=self.env, cwd=self.shots, timeout=15, check=True,
                       capture_output=True)
        shots = glob.glob(os.path.join(self.shots, "*.png"))
        check(len(shots) == 1, "weston-screenshooter wrote %d pictures" % len(shots))
        with open(shots[0], "rb") as picture:
            width, height, rgb = read_png(picture.read())
        write_png(os.path.join(self.options.out, "%s-%s.png" % (self.name, label)), width, height, rgb)
        return width, height, rgb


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
    service = subprocess.Popen([session.options.idle_service, "freedesktop"], env=session.env, stdout=subprocess.PIPE,
                               text=True)
    session.processes.append(service)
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


CASES = {name[len("case_"):]: function for name, function in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--saver", required=True)
    parser.add_argument("--idle-service", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--out", required=True)
    options = parser.parse_args()
    session = None
    try:
        session = WestonSession(options, options.case)
        CASES[options.case](session)
    except (Failure, subprocess.SubprocessError) as failure:
        print("FAIL %s: %s" % (options.case, failure))
        if session is not None:
            print(session.server_log()[-800:])
        return 1
    finally:
        if session is not None:
            session.close()
    print("PASS " + options.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
