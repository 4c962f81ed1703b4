#!/usr/bin/env python3
"""Starts the built editor with the sample firmware in a real X server
(Xvfb), opens the colour usage window from the colours menu with the mouse
and the arrow keys, chooses an entry with a click on its row and swaps it
with entry 0: Escape at the question changes nothing, Yes swaps the two
swatches of the main window, and Ctrl+Z gives the main window back pixel
for pixel.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xwd, xwininfo or
xdotool).
"""
import os
import sys
import tempfile
import time

from real_window_test import check, read_sample
from x_session import (Screenshot, XServer, above_status_line, differing, main, start_editor_with_sample, wait_for,
                       window_pixels, xdotool)

MAIN_TITLE = r"^\*?Velmorant Editor - .* - demo$"
USAGE_TITLE = r"^استخدام الالوان$"
QUESTION_TITLE = r"^Velmorant Editor$"
FIRST_MENU = (24, 8)  # the first title of the menu bar, in the main window
ROW_TOP, ROW_PITCH, ROW_LEFT = 34, 16, 60  # the usage list's first row, sorted by index
SWAP = (636, 352)  # "Swap A and B" in the usage window
YES = (355, 74)  # Yes in the question box
GRID_PITCH = 13
ENTRY = 12  # swapped with entry 0, the usage window's "B" at its start


def swatch(shot, grid, index):
    return shot.pixel(grid[0] + GRID_PITCH * (index % 16) + 5, grid[1] + GRID_PITCH * (index // 16) + 5)


def click(server, x, y):
    xdotool(server, "mousemove", x, y)
    time.sleep(0.3)
    xdotool(server, "click", 1)


def open_usage_window(server, editor, box):
    """The colours menu is the menu bar's third, after the file and edit
    menus: Right twice from the first, then Up twice to the item before its
    last (the entry editor)."""
    click(server, box[0] + FIRST_MENU[0], box[1] + FIRST_MENU[1])
    time.sleep(0.5)
    for key in ("Right", "Right", "Up", "Up", "Return"):
        xdotool(server, "key", key)
        time.sleep(0.3)
    return editor.window(USAGE_TITLE)


def ask_swap(server, editor, usage_box):
    click(server, usage_box[0] + SWAP[0], usage_box[1] + SWAP[1])
    return editor.window(QUESTION_TITLE)


def run(args):
    sample = read_sample(args.sample)
    with tempfile.TemporaryDirectory() as work, XServer() as server:
        with start_editor_with_sample(server, args, work) as editor:
            started, failures = editor.main_window(lambda s, box: not check(s, box, sample)[0], MAIN_TITLE, away=None)
            if failures:
                return failures
            main_id, box, shot = started.id, started.box, started.shot
            grid = check(shot, box, sample)[1]

            usage = open_usage_window(server, editor, box)
            if usage is None:
                return ["the colours menu's item before the last opened no usage window"] + editor.ended()
            # No window manager places it: it goes to the bottom right of the
            # screen, below the main window's swatches.
            usage_id, usage_box = usage
            xdotool(server, "windowmove", "--sync", usage_id, shot.width - usage_box[2], shot.height - usage_box[3])
            usage_id, usage_box = editor.window(USAGE_TITLE)
            picture = above_status_line(box)
            picture = (picture[0], picture[1], picture[2], min(picture[3], usage_box[1] - picture[1]))
            click(server, usage_box[0] + ROW_LEFT, usage_box[1] + ROW_TOP + ROW_PITCH * ENTRY)
            time.sleep(1)
            before_shot = Screenshot(server)
            before = window_pixels(before_shot, picture)

            question = ask_swap(server, editor, usage_box)
            if question is None:
                return ["Swap A and B asked nothing"] + editor.ended()
            xdotool(server, "windowfocus", "--sync", question[0])
            xdotool(server, "key", "Escape")
            time.sleep(1)
            failures = []
            unmarked = editor.window(r"^Velmorant Editor - .* - demo$")
            if unmarked is None or differing(window_pixels(Screenshot(server), picture), before):
                failures.append("Escape at the swap question changed the main window")

            question = ask_swap(server, editor, usage_box)
            if question is None:
                return failures + ["Swap A and B asked nothing the second time"] + editor.ended()
            click(server, question[1][0] + YES[0], question[1][1] + YES[1])
            colours = (sample["palette"][ENTRY], sample["palette"][0])
            shot, ok = wait_for(server, lambda s: (swatch(s, grid, 0), swatch(s, grid, ENTRY)) == colours)
            shot.save_png(os.path.join(args.screenshots, "usage-window-swapped.png"))
            if not ok:
                return failures + ["after Yes the swatches of entries 0 and %d show %s, expected %s" %
                                   (ENTRY, (swatch(shot, grid, 0), swatch(shot, grid, ENTRY)), colours)]

            xdotool(server, "windowfocus", "--sync", main_id)
            xdotool(server, "key", "ctrl+z")
            # As before the swap: the usage window active, the main window's
            # selection in its inactive colour.
            xdotool(server, "windowfocus", "--sync", usage_id)
            shot, ok = wait_for(server, lambda s: window_pixels(s, picture) == before)
            shot.save_png(os.path.join(args.screenshots, "usage-window-undone.png"))
            if not ok:
                failures.append("after Ctrl+Z, %d pixels of the main window differ from before the swap" %
                                differing(window_pixels(shot, picture), before))
            elif not failures:
                print("entries 0 and %d swapped from the usage window; Escape changed nothing, Ctrl+Z gave the "
                      "main window back pixel for pixel" % ENTRY)
            return failures + editor.ended()


if __name__ == "__main__":
    sys.exit(main(__doc__, ("Xvfb", "xwd", "xwininfo", "xdotool"), run))
