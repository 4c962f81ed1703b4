#!/usr/bin/env python3
"""The menu bar by keyboard, in a real X server (Xvfb, no window manager)
driven with xdotool: F10 opens the first menu, Right the next one, Escape
closes them; Alt and a menu's own letter opens that menu (the Arabic
letters of the colours and graphics menus, typed as their key symbols).

Each open menu is a window of its own: the test reads which ones are shown
from the window list, and where they stand, rather than from screenshots.
(A screenshot comparison waits a long time for nothing: leaving the bar
gives the focus to the graphics list, whose focus frame then shows, so the
window does not come back pixel for pixel; and each full screenshot takes
over a second to read on a loaded machine.)

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xwd, xwininfo or
xdotool).
"""
import os
import re
import subprocess
import sys
import tempfile
import time

from x_session import Screenshot, XServer, main, start_editor_with_sample, xdotool

MENU_WAIT = 15.0  # seconds for a menu to open or close on a loaded machine
MENU_BAR_HEIGHT = 30  # a menu opens just below the bar

# What each key does: the menu of the bar then open (0 the first; None for
# none). Escape closes the open menu and a second Escape leaves the bar.
STEPS = [
    ("F10", 0),
    ("Right", 1),
    ("Escape", None),
    ("Escape", None),
    ("alt+Arabic_waw", 2),  # الال&وان
    ("Escape", None),
    ("Escape", None),
    ("alt+Arabic_jeem", 3),  # ال&جرافيك
    ("Escape", None),
    ("Escape", None),
]


def shown_menus(server, main_window):
    """(x, y) of each window of the editor that is shown besides the main one."""
    listed = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "velmorant-editor"],
                            env=server.env(), capture_output=True, text=True, timeout=20).stdout.split()
    places = []
    for window in listed:
        if int(window) == int(main_window, 16):
            continue
        info = subprocess.run(["xwininfo", "-id", window], env=server.env(), capture_output=True, text=True,
                              timeout=10).stdout
        x = re.search(r"Absolute upper-left X:\s+(-?\d+)", info)
        y = re.search(r"Absolute upper-left Y:\s+(-?\d+)", info)
        if x and y and "IsViewable" in info:
            places.append((int(x.group(1)), int(y.group(1))))
    return places


def wait_for_menus(server, main_window, count):
    deadline = time.monotonic() + MENU_WAIT
    while True:
        menus = shown_menus(server, main_window)
        if len(menus) == count or time.monotonic() > deadline:
            return menus
        time.sleep(0.2)


def press(server, main_window, key, count):
    """Presses the key and waits until `count` menus show. A key symbol that
    the keyboard map lacks (an Arabic letter) is mapped by xdotool for the
    press alone, and the program may read the press after the map was put
    back: then nothing happens, and the key is pressed again."""
    tries = 3 if "Arabic_" in key else 1
    # xdotool keeps its mapping of the letter until the delay after the
    # press is over: a slow program (a sanitizer build) still reads it.
    delay = ["--delay", "1500"] if "Arabic_" in key else []
    for _ in range(tries - 1):
        xdotool(server, "key", *delay, key)
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            menus = shown_menus(server, main_window)
            if len(menus) == count:
                return menus
            time.sleep(0.2)
    xdotool(server, "key", *delay, key)
    return wait_for_menus(server, main_window, count)


def run(args):
    with tempfile.TemporaryDirectory() as work, XServer() as server:
        with start_editor_with_sample(server, args, work) as editor:
            # The pointer goes away from the menu bar: a menu title under it
            # would take the hover.
            started, failures = editor.main_window()
            if failures:
                return failures
            window_id, box = started.id, started.box
            time.sleep(1.0)  # the open of the sample's file runs once the window shows
            lefts = {}
            for key, menu in STEPS:
                menus = press(server, window_id, key, 0 if menu is None else 1)
                if menu is None:
                    if menus:
                        return ["%s left a menu open at %s" % (key, menus[0])] + editor.ended()
                    continue
                if len(menus) != 1:
                    return ["%s opened %d menus, expected the bar's menu %d" % (key, len(menus), menu)] + \
                        editor.ended()
                left, top = menus[0]
                if not box[1] < top <= box[1] + MENU_BAR_HEIGHT:
                    return ["%s opened a menu at %s, not below the menu bar of the window at %s" %
                            (key, menus[0], box)] + editor.ended()
                lefts[menu] = left
                # xwd shows the menu's own window black (it has a visual of
                # its own); the screenshot shows where it opened.
                Screenshot(server).save_png(os.path.join(args.screenshots, "menu-keys-%d.png" % menu))
            # The menus stand left to right in the bar's order; the first at
            # the window's left edge.
            order = [lefts[menu] for menu in sorted(lefts)]
            if order != sorted(order) or len(set(order)) != len(order):
                return ["the menus opened at x = %s, not in the bar's order" % order] + editor.ended()
            if not box[0] <= order[0] < box[0] + 40:
                return ["F10 opened a menu at x = %d, not the first of the bar (window at x = %d)" %
                        (order[0], box[0])] + editor.ended()
            print("F10, Right and the Alt letters opened the menus at x = %s; Escape closed each" % order)
            return editor.ended()


if __name__ == "__main__":
    sys.exit(main(__doc__, ("Xvfb", "xwd", "xwininfo", "xdotool"), run))
