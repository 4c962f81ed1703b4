#!/usr/bin/env python3
"""Starts the built editor with the sample firmware in a real X server
(Xvfb), selects a range of swatches around a colour the first graphic uses
with Ctrl+click and Shift+click (the grid draws their rings), chooses the
colours menu's gradient item with the mouse and the arrow keys (Enter at the
shared-colour question, if it comes): the view changes; Ctrl+Z gives the
main window back pixel for pixel.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xwd, xwininfo or
xdotool).
"""
import os
import sys
import tempfile
import time

from real_window_test import check, read_sample
from undo_window_test import picked_index
from x_session import (XServer, above_status_line, differing, find_window, main, start_editor_with_sample, wait_for,
                       window_pixels, xdotool)

MAIN_TITLE = r"^\*?Velmorant Editor - .* - demo$"
QUESTION_TITLE = r"^Velmorant Editor$"
FIRST_MENU = (24, 8)  # the first title of the menu bar, in the main window
GRID_PITCH = 13
SELECTION_MARK = (0, 120, 215)  # the inner ring of a selected swatch


def swatch_at(grid, index, dx=5, dy=5):
    return grid[0] + GRID_PITCH * (index % 16) + dx, grid[1] + GRID_PITCH * (index // 16) + dy


def click(server, x, y, modifier=None):
    xdotool(server, "mousemove", x, y)
    time.sleep(0.3)
    if modifier:
        xdotool(server, "keydown", modifier)
    xdotool(server, "click", 1)
    if modifier:
        xdotool(server, "keyup", modifier)


def run(args):
    sample = read_sample(args.sample)
    with tempfile.TemporaryDirectory() as work, XServer() as server:
        with start_editor_with_sample(server, args, work) as editor:
            started, failures = editor.main_window(lambda s, box: not check(s, box, sample)[0], MAIN_TITLE)
            if failures:
                return failures
            main_id, box, away, shot = started.id, started.box, started.away, started.shot
            grid = check(shot, box, sample)[1]
            picture = above_status_line(box)
            opened_pixels = window_pixels(shot, picture)

            index = picked_index(sample)
            first = max(0, index - 4)
            last = first + 8
            click(server, *swatch_at(grid, first), "ctrl")
            click(server, *swatch_at(grid, last), "shift")
            xdotool(server, "mousemove", *away)
            failures = []
            shot, ok = wait_for(server, lambda s: s.pixel(*swatch_at(grid, index, 2, 6)) == SELECTION_MARK)
            shot.save_png(os.path.join(args.screenshots, "palette-range-selected.png"))
            if not ok:
                failures.append("the swatches from %d to %d show no selection ring" % (first, last))
            if shot.pixel(*swatch_at(grid, last + 1, 2, 6)) == SELECTION_MARK:
                failures.append("swatch %d past the range shows a selection ring" % (last + 1))
            selected = window_pixels(shot, picture)
            if find_window(server, QUESTION_TITLE) is not None:
                failures.append("a Ctrl or Shift click asked a question")

            # The colours menu is the third; its gradient item comes just
            # before the entry editor, the last item.
            click(server, box[0] + FIRST_MENU[0], box[1] + FIRST_MENU[1])
            time.sleep(0.5)
            for key in ("Right", "Right", "Up", "Up", "Return"):
                xdotool(server, "key", key)
                time.sleep(0.3)
            time.sleep(1.0)
            question = find_window(server, QUESTION_TITLE)
            if question is not None:
                xdotool(server, "windowfocus", "--sync", question[0])
                xdotool(server, "key", "Return")
                time.sleep(0.5)
            xdotool(server, "windowfocus", "--sync", main_id)
            shot, ok = wait_for(server, lambda s: differing(window_pixels(s, picture), selected) > 0)
            shot.save_png(os.path.join(args.screenshots, "palette-range-gradient.png"))
            if not ok:
                return failures + ["the gradient over entries %d to %d changed nothing" % (first, last)] + \
                    editor.ended()
            changed = differing(window_pixels(shot, picture), selected)

            xdotool(server, "key", "ctrl+z")
            shot, ok = wait_for(server, lambda s: window_pixels(s, picture) == selected)
            shot.save_png(os.path.join(args.screenshots, "palette-range-undone.png"))
            if not ok:
                failures.append("after Ctrl+Z, %d pixels of the main window differ from before the gradient" %
                                differing(window_pixels(shot, picture), selected))
            elif not failures:
                print("entries %d to %d made a gradient: %d pixels changed (%d with the rings); Ctrl+Z gave "
                      "the main window back pixel for pixel" %
                      (first, last, changed, differing(selected, opened_pixels)))
            return failures + editor.ended()


if __name__ == "__main__":
    sys.exit(main(__doc__, ("Xvfb", "xwd", "xwininfo", "xdotool"), run))
