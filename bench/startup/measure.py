#!/usr/bin/env python3
"""Runs the client a few times on the current display and prints its start-up figures.

Each run gets a fresh HOME (its own settings, log and single-instance lock), reads the client's
milestones from standard output (TAMSEL_STARTUP_PROBE), and reads the peak RSS (VmHWM) from
/proc once the main window has shown, and again after 2 s of idling.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def run_once(binary):
    home = tempfile.mkdtemp(prefix="tamsel-bench-")
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home, TAMSEL_STARTUP_PROBE="1",
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), TMPDIR=home)
    start = time.monotonic()
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True)
    marks = {}
    try:
        for line in proc.stdout:
            marks[line.strip()] = time.monotonic() - start
            if line.strip() == "main window shown":
                break
        if "main window shown" not in marks:
            raise RuntimeError("the main window never showed")
        peak_shown = status_kib(proc.pid, "VmHWM")
        time.sleep(2)
        rss_idle = status_kib(proc.pid, "VmRSS")
        peak_idle = status_kib(proc.pid, "VmHWM")
    finally:
        proc.terminate()
        proc.wait(timeout=10)
    return marks, peak_shown, rss_idle, peak_idle


def main():
    binary = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    results = [run_once(binary) for _ in range(runs)]

    def median(values):
        return statistics.median(values)

    shown = median([m["main window shown"] for m, *_ in results])
    splash = median([m.get("splash shown", 0) for m, *_ in results])
    finished = median([m.get("splash finished", 0) for m, *_ in results])
    after_splash = median([m["main window shown"] - m.get("splash finished", 0) for m, *_ in results])
    made = median([m.get("main window made", 0) - m.get("splash finished", 0) for m, *_ in results])
    print(f"runs: {runs} (medians)")
    print(f"process start -> splash first frame:      {splash * 1000:7.0f} ms")
    print(f"process start -> splash progress done:    {finished * 1000:7.0f} ms")
    print(f"process start -> main window first frame: {shown * 1000:7.0f} ms")
    print(f"splash done -> main window first frame:   {after_splash * 1000:7.0f} ms"
          " (100 ms of it is the splash's own wait)")
    print(f"splash done -> main window made:          {made * 1000:7.0f} ms")
    print(f"peak RSS when the main window shows:      {median([r[1] for r in results]) / 1024:7.1f} MiB")
    print(f"RSS after 2 s idle:                        {median([r[2] for r in results]) / 1024:7.1f} MiB")
    print(f"peak RSS after 2 s idle:                   {median([r[3] for r in results]) / 1024:7.1f} MiB")


if __name__ == "__main__":
    main()
