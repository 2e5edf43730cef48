#!/usr/bin/env python3
"""Fails when portable code includes an OS header or a backend header, or when a Linux
backend reaches into another.

The portable folders (the program's classes, the engine, the content and the runtime core)
reach the operating system only through the port contract in platform/. The two program
entries in app/ are where a backend is chosen, so they alone may include one. The X11 and
Wayland backends stand side by side on platform/qt and platform/posix: neither includes the
other, and what they share includes neither.
"""
import argparse
import re
import sys
from pathlib import Path

PORTABLE = ["app", "DeskTop", "MvSet", "AboutDlg", "engine", "content", "runtime"]
# Folders below the portable ones that hold the OS-specific code of the runtime.
OS_SPECIFIC = ["runtime/native"]
ENTRIES = ["app/WinMain.cpp", "app/LinuxMain.cpp"]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
OS_HEADERS = re.compile(
    r"^(windows\.h|win[a-z0-9]*\.h|commctrl\.h|commdlg\.h|mmsystem\.h|shellapi\.h|shlobj\.h|"
    r"objbase\.h|ole2\.h|dwmapi\.h|shellscalingapi\.h|"
    r"X11/.*|xcb/.*|wayland-.*|Qt[A-Za-z]*/.*|Q[A-Z][A-Za-z]*(\.h)?|"
    r"unistd\.h|sys/.*|fcntl\.h|poll\.h|dlfcn\.h|pthread\.h|signal\.h)$",
    re.IGNORECASE,
)
BACKENDS = re.compile(r"^platform/(headless|win32|x11|wayland|qt|posix)/")
# The platform folders each Linux backend folder may include besides its own.
LINUX_BELOW = {
    "platform/x11": {"platform/qt", "platform/posix"},
    "platform/wayland": {"platform/qt", "platform/posix"},
    "platform/qt": {"platform/posix"},
    "platform/posix": set(),
}


def includes(root: Path, folder: str):
    """(relative path, line number, header) of every include in the folder's sources."""
    base = root / folder
    if not base.is_dir():
        return
    for path in sorted(base.rglob("*")):
        if path.suffix not in (".cpp", ".h", ".hpp", ".cc") or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if match:
                yield relative, number, match.group(2)


def violations(root: Path):
    for folder in PORTABLE:
        for relative, number, header in includes(root, folder):
            if any(relative.startswith(prefix + "/") for prefix in OS_SPECIFIC) or relative in ENTRIES:
                continue
            if OS_HEADERS.match(header):
                yield f"{relative}:{number}: includes the OS header {header}"
            elif BACKENDS.match(header):
                yield f"{relative}:{number}: includes the backend header {header}"
    for folder, below in LINUX_BELOW.items():
        for relative, number, header in includes(root, folder):
            match = BACKENDS.match(header)
            if match and f"platform/{match.group(1)}" not in below | {folder}:
                yield f"{relative}:{number}: includes the header {header} of a folder beside or above it"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("root", type=Path, help="the top of the source tree")
    args = parser.parse_args()
    if not all((args.root / folder).is_dir() for folder in ("engine", "runtime")):
        print(f"{args.root}: not a source tree (no engine/ and runtime/)", file=sys.stderr)
        return 2
    found = list(violations(args.root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) cross the layers; see docs/architecture.md", file=sys.stderr)
        return 1
    print("layers kept: no OS or backend header in portable code, no Linux backend in another")
    return 0


if __name__ == "__main__":
    sys.exit(main())
