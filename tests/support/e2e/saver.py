"""The Linux saver in a session, on X11 or Wayland: a copy of the executable in a folder of
its own with its settings file beside it, so nothing of the user's build is touched; how it
must end; and the runner of one case.

    HARNESS CASE --saver PATH --helper PATH [--TOOL PATH ...] --samples DIR --out DIR
"""

import argparse
import os
import shutil
import subprocess
import tempfile
import time

from e2e.checks import Failure, check
from e2e.display import DisplaySession


class SaverSession(DisplaySession):
    def __init__(self, options, name, prefix):
        super().__init__(tempfile.mkdtemp(prefix=prefix))
        self.options = options
        self.name = name
        self.saver = os.path.join(self.folder, "morravix")
        shutil.copy2(options.saver, self.saver)
        os.makedirs(options.out, exist_ok=True)

    def close(self):
        super().close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def picture_path(self, label):
        return os.path.join(self.options.out, "%s-%s.png" % (self.name, label))

    def failure_notes(self):
        """What the server said, printed when a case fails."""
        return ""

    def write_settings(self, **values):
        settings = {"Speed": 10, "MorravixCnt": 5, "DspMode": 0, "StopOnKey": 1, "StopOnMouseMove": 1,
                    "StopOnMouseClick": 1, "Script": sample_script(self.options.samples)}
        settings.update(values)
        with open(self.saver + ".ini", "w", encoding="utf-8") as ini:
            ini.write("[Morravix]\n")
            for key, value in settings.items():
                ini.write("%s=%s\n" % (key, value))

    def start(self, *arguments, stdin=None):
        return self.own(subprocess.Popen([self.saver, *arguments], env=self.env, stdin=stdin,
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE))

    def run(self, *command, timeout=10):
        return subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=timeout, check=True).stdout


def sample_script(samples):
    """The first bundled sample, samples/<name>/<name>.mvs."""
    for name in sorted(os.listdir(samples)):
        script = os.path.join(samples, name, name + ".mvs")
        if os.path.isfile(script):
            return script
    raise Failure("no sample script under " + samples)


def write_bad_frame_script(folder):
    """A script whose one frame is no bitmap; returns its path."""
    script = os.path.join(folder, "bad.mvs")
    with open(script, "wb") as out:
        out.write(b"[PtnDef]\r\nbroken.bmp\r\n[/PtnDef]\r\n[ScriptDef]\r\n0-100\r\n[/ScriptDef]\r\n")
    with open(os.path.join(folder, "broken.bmp"), "wb") as out:
        out.write(b"BM not a bitmap")
    return script


def ends_with(process, code, timeout=5):
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        raise Failure("the saver is still running") from None
    check(process.returncode == code, "exit code %s, expected %s; stderr: %s"
          % (process.returncode, code, process.stderr.read().decode(errors="replace")))


def keeps_running(process, seconds=1.0):
    time.sleep(seconds)
    check(process.poll() is None, "the saver ended (exit code %s)" % process.returncode)


def compare(desktop, shot):
    """Counts of screen pixels that are black, that are the desktop's own, and the rest."""
    black = same = 0
    total = len(shot) // 3
    for i in range(0, len(shot), 3):
        pixel = shot[i:i + 3]
        if pixel == b"\0\0\0":
            black += 1
        elif pixel == desktop[i:i + 3]:
            same += 1
    return black, same, total - black - same


def run_case(cases, description, open_session, tools=()):
    """Runs the case the command line names in a session of its own; the exit code. Paths of
    further tools a harness needs are options of their own (tools: "--name", ...)."""
    parser = argparse.ArgumentParser(description=description.splitlines()[0])
    parser.add_argument("case", choices=sorted(cases))
    for option in ("--saver", "--helper", *tools, "--samples", "--out"):
        parser.add_argument(option, required=True)
    options = parser.parse_args()
    session = None
    try:
        session = open_session(options, options.case)
        cases[options.case](session)
    except (Failure, subprocess.SubprocessError) as failure:
        print("FAIL %s: %s" % (options.case, failure))
        if session is not None:
            print(session.failure_notes())
        return 1
    finally:
        if session is not None:
            session.close()
    print("PASS " + options.case)
    return 0


def cases_of(names):
    """The case functions among a harness's globals, by the name after "case_"."""
    return {name[len("case_"):]: value for name, value in names.items() if name.startswith("case_")}
