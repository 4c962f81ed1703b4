#!/usr/bin/env python3
"""Start-up of the real editor under an X server, with what a long use can
leave in the recovery folder, and the open of a large image: the time to
the first window (and to the recovery question, or to the opened file in
the title), the peak resident memory that /usr/bin/time -v reports and the
bytes the editor read (rchar of /proc/PID/io).
Figures, not a test: docs/performance.md and docs/manual.md (Limits) quote
them.

    bench/start_bounds.py EDITOR SETUP [runs]

SETUP is one of
    none          an empty state folder: the editor alone
    copies        20 dead runs, each with a recovery copy of 64 MiB
    empty         10,000 dead runs' folders, each with its lock and no copy
    open          the editor started with an image of 127 MiB, recovery on,
                  its GUI block at 0x20000
    open-nosettings  the same with --no-settings
    open-late     an image of 127 MiB whose block starts 1 MiB before its
                  end (the search for it reads almost all of the file)
    open-late-nosettings  the same with --no-settings

The X server is Xvfb on VELMORANT_X_DISPLAY (default :73), started and
stopped here. Each run has a state folder of its own under a temporary
folder (XDG_STATE_HOME, XDG_CONFIG_HOME); the copies are written once and
linked into each run's folder.
"""
import hashlib
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "samples", "demo.bin")
COPY_SIZE = 64 << 20
COPIES = 20
EMPTY_FOLDERS = 10000
IMAGE_SIZE = 127 << 20
TIMEOUT = 120.0


def recovery_copy(path, saved_at):
    """A copy as the editor writes one: its first line, the header line and
    a script of 64 MiB (the header is all that start-up reads)."""
    script = bytes(range(256)) * (COPY_SIZE // 256)
    header = {
        "original_path_hex": "/tmp/gone.bin".encode().hex(),
        "original_size": 1048576,
        "original_modified_ns": 0,
        "original_sha256": "0" * 64,
        "saved_at": saved_at,
        "script_size": len(script),
        "script_sha256": hashlib.sha256(script).hexdigest(),
        "display": [0] * 256,
        "transparent_index": 0,
        "transparent_colour": 0,
        "transparent_checked": False,
        "shown": 0,
    }
    with open(path, "wb") as out:
        out.write(b"velmorant-recovery 1\n" + json.dumps(header, separators=(",", ":")).encode() + b"\n")
        out.write(script)


def recovery_root(state):
    root = os.path.join(state, "velmorant-editor", "recovery")
    os.makedirs(root, mode=0o700, exist_ok=True)
    for folder in (state, os.path.join(state, "velmorant-editor"), root):
        os.chmod(folder, 0o700)
    return root


def dead_run(root, n):
    folder = os.path.join(root, "run-%d-%d" % (900000 + n, 1700000000000000000 + n))
    os.mkdir(folder, 0o700)
    open(os.path.join(folder, "lock"), "wb").close()
    return folder


def prepare(setup, work, shared, run):
    """The environment and the command line's arguments of one run."""
    state = os.path.join(work, "state-%d" % run)
    config = os.path.join(work, "config-%d" % run)
    os.makedirs(config, mode=0o700)
    root = recovery_root(state)
    args = []
    if setup == "copies":
        for n in range(COPIES):
            folder = dead_run(root, n)
            os.link(os.path.join(shared, "copy-%d" % n), os.path.join(folder, "recovery.copy"))
    elif setup == "empty":
        for n in range(EMPTY_FOLDERS):
            dead_run(root, n)
    elif setup.startswith("open"):
        args = [os.path.join(shared, "big.bin")]
        if setup.endswith("-nosettings"):
            args.insert(0, "--no-settings")
    env = dict(os.environ, XDG_STATE_HOME=state, XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb",
               VELMORANT_LANGUAGE="en")
    env.pop("WAYLAND_DISPLAY", None)
    return env, args, root


def prepare_shared(setup, shared):
    if setup == "copies":
        now = int(time.time())
        for n in range(COPIES):
            recovery_copy(os.path.join(shared, "copy-%d" % n), now - 60 * n)
    elif setup.startswith("open"):
        demo = open(DEMO, "rb").read()
        late = setup.startswith("open-late")
        with open(os.path.join(shared, "big.bin"), "wb") as out:
            if not late:
                out.write(demo)
            filler = bytes((i * 37 + 11) & 0xFF for i in range(1 << 20))
            for _ in range((IMAGE_SIZE - len(demo)) >> 20):
                out.write(filler)
            if late:
                out.write(demo)


def child_of(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            children = f.read().split()
        return int(children[0]) if children else None
    except OSError:
        return None


def visible_windows(display, pid):
    """Titles of the mapped windows of process `pid`."""
    env = dict(os.environ, DISPLAY=display)
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env,
                         capture_output=True, text=True).stdout.split()
    titles = []
    for window in ids:
        titles.append(subprocess.run(["xdotool", "getwindowname", window], env=env, capture_output=True,
                                     text=True).stdout.strip())
    return titles


def peak_kb(report):
    found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", report)
    return int(found.group(1)) if found else None


def one_run(editor, setup, display, work, shared, run):
    env, args, root = prepare(setup, work, shared, run)
    env["DISPLAY"] = display
    report = os.path.join(work, "time-%d.txt" % run)
    start = time.monotonic()
    timer = subprocess.Popen(["/usr/bin/time", "-v", "-o", report, editor, *args], env=env,
                             stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "stderr-%d" % run), "w"))
    pid = None
    first = second = None
    deadline = start + TIMEOUT
    while time.monotonic() < deadline and timer.poll() is None:
        pid = pid or child_of(timer.pid)
        if pid is None:
            continue
        titles = visible_windows(display, pid)
        now = time.monotonic() - start
        if titles and first is None:
            first = now
        wanted = (len(titles) >= 2 if setup == "copies" else
                  any(" - big" in t for t in titles) if setup.startswith("open") else bool(titles))
        if wanted:
            second = now
            break
    removed_after = None
    if setup == "empty" and second is not None:
        while time.monotonic() < deadline and len(os.listdir(root)) > 0:
            time.sleep(0.2)
        removed_after = time.monotonic() - start
    else:
        time.sleep(1.0)  # what the window does just after it shows counts too
    read = None
    if pid is not None:
        try:
            with open("/proc/%d/io" % pid) as f:
                read = int(re.search(r"rchar: (\d+)", f.read()).group(1))
        except (OSError, AttributeError):
            pass
        try:
            os.kill(pid, 15)
        except ProcessLookupError:
            pass
    timer.wait()
    with open(report) as f:
        text = f.read()
    peak = peak_kb(text)
    if first is None:
        with open(os.path.join(work, "stderr-%d" % run)) as f:
            said = f.read().strip()[:300]
        print("  a run showed no window: %s / %s" % (" / ".join(l.strip() for l in text.splitlines()[:2]), said),
              file=sys.stderr)
    shutil.rmtree(os.path.join(work, "state-%d" % run), ignore_errors=True)
    return first, second, peak, removed_after, read


def main():
    editor, setup = os.path.abspath(sys.argv[1]), sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    display = os.environ.get("VELMORANT_X_DISPLAY", ":73")
    if not display.startswith(":"):
        display = ":" + display
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.0)
        with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR", "/tmp")) as work:
            shared = os.path.join(work, "shared")
            os.mkdir(shared)
            prepare_shared(setup, shared)
            results = [one_run(editor, setup, display, work, shared, run) for run in range(runs)]
    finally:
        server.terminate()
        server.wait()
    with open("/proc/loadavg") as f:
        load = f.read().split()[0]
    print("%s: %d runs, load average %s" % (setup, runs, load))
    for first, second, peak, removed, read in results:
        line = "  first window %s s, %s %s s, peak %.1f MB" % (
            "%.2f" % first if first is not None else "-",
            {"copies": "question", "empty": "window", "none": "window"}.get(setup, "file in title"),
            "%.2f" % second if second is not None else "-", (peak or 0) * 1024 / 1e6)
        if removed is not None:
            line += ", every folder removed at %.1f s" % removed
        if read is not None:
            line += ", %.1f MiB read" % (read / 1048576)
        print(line)
    firsts = [r[0] for r in results if r[0] is not None]
    peaks = [r[2] * 1024 / 1e6 for r in results if r[2]]
    if firsts and peaks:
        print("  median first window %.2f s; peak %.1f to %.1f MB" % (statistics.median(firsts), min(peaks),
                                                                      max(peaks)))


if __name__ == "__main__":
    main()
