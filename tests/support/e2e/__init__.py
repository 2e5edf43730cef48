"""What the end-to-end harnesses of every backend share: failures and checks (checks), screen
pictures (images), a session that owns a display server, its processes and its screenshots
(display), the Linux saver's side of a session and its case runner (saver), and the X11
session with its helper (x11). The harnesses find it through PYTHONPATH, which CMake sets.
"""
