"""A session of one case: the display server it starts, every process it starts there, all
ended at its close, and the screenshots it keeps."""

import os
import subprocess

from e2e.checks import check
from e2e.images import parse_ppm, write_png


class DisplaySession:
    """Subclasses start the server, and say how the screen is grabbed (grab) and where its
    pictures go (picture_path)."""

    def __init__(self, folder):
        self.folder = folder
        self.processes = []
        self.env = dict(os.environ)

    def own(self, process):
        """The process is ended at the close, after every one started later."""
        self.processes.append(process)
        return process

    def start_x_server(self, command, env=None):
        """An X server that tells its display number on a pipe; answers (process, ":N")."""
        read_end, write_end = os.pipe()
        server = self.own(subprocess.Popen(
            [command[0], "-displayfd", str(write_end), *command[1:], "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            check(chunk, f"{command[0]} did not start")
            number += chunk
        os.close(read_end)
        return server, ":" + number.decode().strip()

    def screenshot(self, label, *where):
        """The screen (or the part `where` names to grab), kept as a PNG; returns its Image."""
        image = self.grab(*where)
        write_png(self.picture_path(label), *image)
        return image

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()


def grab_x(env, window="root"):
    """The window of the X display in env, as ImageMagick's import sees it."""
    data = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], env=env, capture_output=True,
                          timeout=30, check=True).stdout
    return parse_ppm(data)
