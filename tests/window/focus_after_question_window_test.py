#!/usr/bin/env python3
"""Starts the built editor with the sample firmware in a real X server
(Xvfb) without a window manager, selects a range of swatches with Ctrl+click
and Shift+click and makes it a gradient from the colours menu, which asks
the shared-colour question. Enter answers it; the next key, Ctrl+Z pressed
without a click first, reaches the main window and undoes the gradient.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xwd, xwininfo or
xdotool).
"""
import os
import sys
import tempfile
import time

from palette_range_window_test import FIRST_MENU, QUESTION_TITLE, SELECTION_MARK, click, swatch_at
from real_window_test import check, read_sample
from undo_window_test import picked_index
from x_session import (XServer, above_status_line, differing, find_window, main, start_editor_with_sample, wait_for,
                       window_pixels, xdotool)

MAIN_TITLE = r"^\*?Velmorant Editor - .* - demo$"


def run(args):
    sample = read_sample(args.sample)
    with tempfile.TemporaryDirectory() as work, XServer() as server:
        with start_editor_with_sample(server, args, work) as editor:
            started, failures = editor.main_window(lambda s, box: not check(s, box, sample)[0], MAIN_TITLE)
            if failures:
                return failures
            box, away, shot = started.box, started.away, started.shot
            grid = check(shot, box, sample)[1]
            picture = above_status_line(box)

            index = picked_index(sample)
            first = max(0, index - 4)
            click(server, *swatch_at(grid, first), "ctrl")
            click(server, *swatch_at(grid, first + 8), "shift")
            xdotool(server, "mousemove", *away)
            shot, ok = wait_for(server, lambda s: s.pixel(*swatch_at(grid, index, 2, 6)) == SELECTION_MARK)
            if not ok:
                return ["the Ctrl and Shift clicks selected no range"] + editor.ended()
            selected = window_pixels(shot, picture)

            # The colours menu is the third; its gradient item comes just
            # before the entry editor, the last item.
            click(server, box[0] + FIRST_MENU[0], box[1] + FIRST_MENU[1])
            time.sleep(0.5)
            for key in ("Right", "Right", "Up", "Up", "Return"):
                xdotool(server, "key", key)
                time.sleep(0.3)
            question = editor.window(QUESTION_TITLE)
            if question is None:
                return ["the gradient over shared colours asked no question"] + editor.ended()
            # The pointer rests away from every window: without a window
            # manager only the program gives the keyboard back.
            xdotool(server, "mousemove", *away)
            xdotool(server, "windowfocus", "--sync", question[0])
            xdotool(server, "key", "Return")
            shot, ok = wait_for(server, lambda s: find_window(server, QUESTION_TITLE) is None and
                                differing(window_pixels(s, picture), selected) > 0)
            shot.save_png(os.path.join(args.screenshots, "focus-after-question-gradient.png"))
            if not ok:
                return ["Enter at the question made no gradient"] + editor.ended()

            xdotool(server, "key", "ctrl+z")
            shot, ok = wait_for(server, lambda s: window_pixels(s, picture) == selected)
            shot.save_png(os.path.join(args.screenshots, "focus-after-question-undone.png"))
            if not ok:
                return ["Ctrl+Z right after the question left %d pixels of the gradient: the main window did not "
                        "get the keyboard back" % differing(window_pixels(shot, picture), selected)] + editor.ended()
            print("Ctrl+Z right after the question undid the gradient")
            return editor.ended()

if __name__ == "__main__":
    sys.exit(main(__doc__, ("Xvfb", "xwd", "xwininfo", "xdotool"), run))
