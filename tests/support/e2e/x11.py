"""The Linux saver on a private Xvfb, with x11_helper to ask the server and make host windows."""

import os
import subprocess
import time

from e2e.checks import Failure, check
from e2e.display import grab_x
from e2e.saver import SaverSession

SCREEN = (640, 480)
SAVER_CLASS = "TDesktopWindow"


class Session(SaverSession):
    """One Xvfb, one folder, the processes started on them."""

    def __init__(self, options, name):
        super().__init__(options, name, "morravix-e2e-")
        self.server, display = self.start_x_server(["Xvfb", "-screen", "0", "%dx%dx24" % SCREEN])
        # A home of its own: ~/.xscreensaver is the case's.
        self.env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=self.folder, HOME=self.folder)
        self.env.pop("XSCREENSAVER_WINDOW", None)
        # Lent windows show black unless a case says otherwise, whatever the machine's
        # xscreensaver defaults are.
        with open(os.path.join(self.folder, ".xscreensaver"), "w", encoding="utf-8") as prefs:
            prefs.write("grabDesktopImages: False\nchooseRandomImages: False\n")

    def helper(self, *arguments):
        return self.run(self.options.helper, *arguments)

    def xdotool(self, *arguments):
        self.run("xdotool", *arguments)

    def grab(self, window="root"):
        return grab_x(self.env, window)

    # Observations.

    def saver_windows(self):
        return self.helper("windows", SAVER_CLASS).split()

    def wait_for_saver(self, process, timeout=10):
        """Until the saver's window is mapped; then a moment for its grabs."""
        deadline = time.monotonic() + timeout
        while not self.saver_windows():
            if process.poll() is not None:
                raise Failure("the saver ended (%s) before it showed: %s"
                              % (process.returncode, process.stderr.read().decode(errors="replace")))
            check(time.monotonic() < deadline, "the saver window never showed")
            time.sleep(0.05)
        time.sleep(0.5)

    def server_saver_state(self):
        return self.helper("saver-state").strip()


def start_host(session, left, top, width, height):
    """A window of the helper's; it goes when its stdin closes. Returns (process, id)."""
    host = session.own(subprocess.Popen(
        [session.options.helper, "host", str(left), str(top), str(width), str(height)],
        env=session.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True))
    host_id = host.stdout.readline().strip()
    check(host_id.isdigit(), "the helper made no host window")
    return host, int(host_id)
