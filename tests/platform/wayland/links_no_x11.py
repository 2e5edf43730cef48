"""Fails when the saver given names an X11 library among the ones it needs directly.

Usage: links_no_x11.py SAVER
"""

import re
import subprocess
import sys

X11_LIBRARIES = re.compile(r"^lib(X11|X11-xcb|Xext|Xss|Xrandr|xcb-shm)\.so")


def needed_libraries(path):
    dynamic = subprocess.run(["readelf", "--dynamic", "--wide", path], capture_output=True, text=True, check=True)
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic.stdout)


def main():
    needed = needed_libraries(sys.argv[1])
    if not needed:
        print("FAIL: readelf found no needed libraries in " + sys.argv[1])
        return 1
    x11 = [name for name in needed if X11_LIBRARIES.match(name)]
    if x11:
        print("FAIL: the Wayland-only saver needs " + ", ".join(x11))
        return 1
    print("ok: needs " + ", ".join(needed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
