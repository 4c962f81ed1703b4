#!/usr/bin/env python3
"""At twice the size (QT_SCALE_FACTOR=2) on a 1600 x 1200 screen the main
window does not fit where it is placed at 1x: it is moved fully onto the
screen, title bar and status line included, without a window manager and
under openbox (when installed).

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xwd, xwininfo or
xdotool).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from x_session import Screenshot, XServer, main, start_editor_with_sample, stop

SCREEN = (1600, 1200)
SETTLE = 10.0  # seconds for the window (and a window manager's frame) to settle


def frame_of(server, window):
    """(left, top, width, height) of the window with the frame a window manager gave it."""
    info = subprocess.run(["xwininfo", "-frame", "-id", window], env=server.env(), capture_output=True, text=True,
                          timeout=10).stdout
    field = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
    return field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")


def within_screen(box):
    left, top, width, height = box
    return left >= 0 and top >= 0 and left + width <= SCREEN[0] and top + height <= SCREEN[1]


def start_window_manager(server, name):
    if name is None:
        return None
    manager = subprocess.Popen([name], env=server.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and manager.poll() is None:
        check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=server.env(),
                               capture_output=True, text=True)
        if "window id" in check.stdout:
            return manager
        time.sleep(0.2)
    return manager


def scaled_window(args, manager_name):
    label = manager_name or "no window manager"
    with tempfile.TemporaryDirectory() as work, XServer("%dx%dx24" % SCREEN) as server:
        manager = start_window_manager(server, manager_name)
        try:
            with start_editor_with_sample(server, args, work) as editor:
                found = editor.window(r"^Velmorant Editor - .* - demo$")
                if found is None:
                    return ["%s: no window with the sample's name appeared" % label] + editor.ended()
                window_id = found[0]
                deadline = time.monotonic() + SETTLE
                frame = frame_of(server, window_id)
                while not within_screen(frame) and time.monotonic() < deadline:
                    time.sleep(0.25)
                    frame = frame_of(server, window_id)
                time.sleep(0.5)
                shot = Screenshot(server)
                name = "scaled-window-%s.png" % (manager_name or "no-wm")
                shot.save_png(os.path.join(args.screenshots, name))
                if not within_screen(frame):
                    return ["%s: the window at 2x stands at %s, past the %d x %d screen" %
                            ((label, frame) + SCREEN)] + editor.ended()
                # Twice 721 x 469 and the menu bar and status line: it can
                # only fit by having been moved.
                if frame[2] < 2 * 721 or frame[3] < 2 * 469:
                    return ["%s: the window is %d x %d, not twice its size" % (label, frame[2], frame[3])]
                print("%s: the window at 2x stands at %s, whole on the screen" % (label, frame))
                return editor.ended()
        finally:
            if manager is not None:
                stop(manager)


def run(args):
    os.environ["QT_SCALE_FACTOR"] = "2"
    failures = scaled_window(args, None)
    if shutil.which("openbox") and shutil.which("xprop"):
        failures += scaled_window(args, "openbox")
    else:
        print("openbox or xprop not installed: the window manager's case left out")
    return failures


if __name__ == "__main__":
    sys.exit(main(__doc__, ("Xvfb", "xwd", "xwininfo", "xdotool"), run))
