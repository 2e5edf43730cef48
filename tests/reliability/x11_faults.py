#!/usr/bin/env python3
"""Faults under the Linux saver, from outside: the preview host's process killed, the saver
itself killed, the X server gone. Same sessions and options as the X11 end-to-end tests:

    PYTHONPATH=tests/support x11_faults.py CASE --saver PATH --helper PATH --samples DIR --out DIR
"""

import signal
import sys
import time

from e2e.checks import check
from e2e.saver import cases_of, ends_with, keeps_running, run_case
from e2e.x11 import Session, start_host


def case_preview_host_killed(session):
    """The host's process dies without closing its window: the server destroys the window,
    and the preview inside it ends."""
    session.write_settings()
    host, host_id = start_host(session, 100, 80, 240, 180)
    saver = session.start("/p", str(host_id))
    keeps_running(saver, 1.5)
    host.send_signal(signal.SIGKILL)
    host.wait(5)
    ends_with(saver, 0)


def case_saver_killed(session):
    """Killed outright, the saver restores nothing itself; the server's own saver must still
    come back, as the suspension ends with the saver's connection."""
    session.write_settings()
    session.helper("saver-timeout", "2")
    saver = session.start("/s")
    session.wait_for_saver(saver)
    saver.send_signal(signal.SIGKILL)
    saver.wait(5)
    time.sleep(3.5)
    check(session.server_saver_state() == "on", "the server's screen saver stays off after the saver was killed")
    check(not session.saver_windows(), "the killed saver's window is still there")


def case_display_goes_away(session):
    """The X server dies under a running saver: the saver ends at once with the error exit
    code, neither waiting on the lost connection nor spinning."""
    session.write_settings(MorravixCnt=50)
    saver = session.start("/s")
    session.wait_for_saver(saver)
    session.server.send_signal(signal.SIGKILL)
    session.server.wait(5)
    ends_with(saver, 1)


CASES = cases_of(globals())

if __name__ == "__main__":
    sys.exit(run_case(CASES, __doc__, Session))
