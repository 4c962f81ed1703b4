#!/usr/bin/env python3
"""Starts the built editor with the sample firmware in a real X server
(Xvfb), presses a swatch the first graphic uses (Escape at the shared-colour
question, if it comes), opens the entry editor from the colours menu's last
item with the mouse and the arrow keys, types a hex colour into its focused
hex field and presses Enter: the view changes and the swatch shows the
colour of the entry stored once for #3366cc; Ctrl+Z gives the main
window back pixel for pixel.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xwd, xwininfo or
xdotool).
"""
import os
import sys
import tempfile
import time

from real_window_test import check, read_sample
from undo_window_test import picked_index
from x_session import (Screenshot, XServer, above_status_line, differing, find_window, main, start_editor_with_sample,
                       wait_for, window_pixels, xdotool)

MAIN_TITLE = r"^\*?Velmorant Editor - .* - demo$"
QUESTION_TITLE = r"^Velmorant Editor$"
EDITOR_TITLE = r"^(تحرير مدخل الالوان|Palette entry) \d+$"
FIRST_MENU = (24, 8)  # the first title of the menu bar, in the main window
GRID_PITCH = 13
STORED_SHOWN = (51, 102, 200)  # the colour the entry stored for #3366cc shows


def click(server, x, y):
    xdotool(server, "mousemove", x, y)
    time.sleep(0.3)
    xdotool(server, "click", 1)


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
            before = window_pixels(shot, picture)

            index = picked_index(sample)
            click(server, grid[0] + GRID_PITCH * (index % 16) + 5, grid[1] + GRID_PITCH * (index // 16) + 5)
            time.sleep(1.5)
            question = find_window(server, QUESTION_TITLE)
            if question is not None:
                xdotool(server, "windowfocus", "--sync", question[0])
                xdotool(server, "key", "Escape")
                time.sleep(0.5)
            xdotool(server, "mousemove", *away)

            # The colours menu is the third, after the file and edit menus.
            click(server, box[0] + FIRST_MENU[0], box[1] + FIRST_MENU[1])
            time.sleep(0.5)
            for key in ("Right", "Right", "Up", "Return"):
                xdotool(server, "key", key)
                time.sleep(0.3)
            dialog = editor.window(EDITOR_TITLE)
            if dialog is None:
                return ["the colours menu's last item opened no entry editor"] + editor.ended()
            xdotool(server, "windowfocus", "--sync", dialog[0])
            Screenshot(server).save_png(os.path.join(args.screenshots, "entry-editor-open.png"))
            xdotool(server, "type", "--delay", "80", "3366cc")
            xdotool(server, "key", "Return")
            time.sleep(0.5)
            failures = []
            if find_window(server, EDITOR_TITLE) is not None:
                failures.append("Enter in the hex field did not close the entry editor")
            xdotool(server, "windowfocus", "--sync", main_id)
            shot, ok = wait_for(server, lambda s: differing(window_pixels(s, picture), before) > 0)
            shot.save_png(os.path.join(args.screenshots, "entry-editor-changed.png"))
            if not ok:
                return failures + ["after #3366cc and Enter the main window did not change"] + editor.ended()
            changed = differing(window_pixels(shot, picture), before)
            # #3366cc is stored as Y 98, Cb 187, Cr 94, which shows 51, 102, 200 (as `palette set --rgb`
            # stores it); the field taken again as the dialog closed gave Cb 185, which shows 51, 102, 197.
            swatch = shot.pixel(grid[0] + GRID_PITCH * (index % 16) + 5, grid[1] + GRID_PITCH * (index // 16) + 5)
            if swatch != STORED_SHOWN:
                failures.append("after #3366cc and Enter the swatch shows %s, not %s" % (swatch, STORED_SHOWN))

            xdotool(server, "key", "ctrl+z")
            shot, ok = wait_for(server, lambda s: window_pixels(s, picture) == before)
            shot.save_png(os.path.join(args.screenshots, "entry-editor-undone.png"))
            if not ok:
                failures.append("after Ctrl+Z, %d pixels of the main window differ from before the edit" %
                                differing(window_pixels(shot, picture), before))
            elif not failures:
                print("entry %d set to #3366cc in the entry editor: %d pixels changed; Ctrl+Z gave the main "
                      "window back pixel for pixel" % (index, changed))
            return failures + editor.ended()


if __name__ == "__main__":
    sys.exit(main(__doc__, ("Xvfb", "xwd", "xwininfo", "xdotool"), run))
