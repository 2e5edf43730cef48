"""What bench/cpu-vs-peer and bench/cpu-side-by-side share: CPU time of a process tree from
/proc, a private Xvfb, and a copy of the saver with a settings file beside it."""

import argparse
import os
import shutil
import subprocess
import sys

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """User plus system time of a process and of the children it has reaped, 0 when it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return sum(int(value) for value in fields[11:15]) / TICKS  # utime, stime, cutime, cstime


def with_descendants(pid):
    """pid and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, waiting = [], [pid]
    while waiting:
        current = waiting.pop()
        found.append(current)
        waiting.extend(children.get(current, []))
    return found


class Server:
    """An Xvfb of `screen` ("WxHxD"), on processors `cpus` when given."""

    def __init__(self, screen, cpus=None):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=pinned(cpus))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            sys.exit("%s: Xvfb did not start" % os.path.basename(sys.argv[0]))
        self.env = dict(os.environ, DISPLAY=":" + number)
        self.env.pop("XSCREENSAVER_WINDOW", None)

    def close(self):
        self.process.terminate()
        self.process.wait()


def tree_seconds(pid):
    return sum(cpu_seconds(process) for process in with_descendants(pid))


def run_seconds(pid):
    """Time on a processor of every thread of pid and of the processes below it, to the
    nanosecond (the scheduler's own count), where /proc/PID/stat counts in clock ticks."""
    total = 0
    for process in with_descendants(pid):
        try:
            threads = os.listdir("/proc/%d/task" % process)
        except OSError:
            continue
        for thread in threads:
            try:
                with open("/proc/%d/task/%s/schedstat" % (process, thread)) as schedstat:
                    total += int(schedstat.read().split()[0])
            except (OSError, ValueError, IndexError):
                continue
    return total / 1e9


def pinned(cpus):
    """A preexec_fn that runs the child on `cpus`; None when no processors are given."""
    if not cpus:
        return None
    return lambda: os.sched_setaffinity(0, cpus)


def our_saver(folder, saver, figures, name=None):
    """A copy of the saver with its settings file beside it, in folder/name: the defaults but
    for the number of figures."""
    run = os.path.join(folder, name or "morravix-%d" % figures, "morravix")
    os.makedirs(os.path.dirname(run))
    shutil.copy2(saver, run)
    with open(run + ".ini", "w") as ini:
        ini.write("[Morravix]\nSpeed=10\nMorravixCnt=%d\nDspMode=0\nScript=\n" % figures)
    return [run, "/s"]


def cpu_list(text):
    """"12,13" as a set of processor numbers, for argparse."""
    try:
        cpus = {int(part) for part in text.split(",") if part.strip()}
    except ValueError:
        raise argparse.ArgumentTypeError("not a list of processor numbers: %r" % text)
    if not cpus:
        raise argparse.ArgumentTypeError("no processor given")
    return cpus
