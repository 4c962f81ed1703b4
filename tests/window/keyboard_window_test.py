#!/usr/bin/env python3
"""Recolouring without a mouse, in a real X server (Xvfb) driven with
xdotool: Tab brings the focus ring to the palette grid, the arrows move it
to a swatch the first graphic uses, T makes it the transparent colour (the
view leaves its pixels out), Ctrl+Z gives the window back; Shift+Enter
opens the entry editor for the swatch and Escape there changes nothing.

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

GRID_PITCH = 13
ENTRY_EDITOR_TITLE = r"^(تحرير مدخل الالوان|Palette entry) %d$"


def ring_at(shot, corner, index):
    """Whether swatch `index` shows the focus ring: white at its edge, black inside."""
    x = corner[0] + GRID_PITCH * (index % 16)
    y = corner[1] + GRID_PITCH * (index // 16)
    return shot.pixel(x, y) == (255, 255, 255) and shot.pixel(x + 1, y + 1) == (0, 0, 0) and \
        shot.pixel(x + 11, y + 6) == (255, 255, 255)


def run(args):
    sample = read_sample(args.sample)
    with tempfile.TemporaryDirectory() as work, XServer() as server:
        with start_editor_with_sample(server, args, work) as editor:
            grid = {}

            def shows_sample(s, box):
                failures, grid["corner"] = check(s, box, sample)
                return not failures

            started, failures = editor.main_window(shows_sample)
            if failures:
                return failures
            window_id, box, shot = started.id, started.box, started.shot
            picture = above_status_line(box)
            before = window_pixels(shot, picture)
            corner = grid["corner"]

            ok = False
            for _ in range(40):
                xdotool(server, "key", "Tab")
                time.sleep(0.4)
                shot = Screenshot(server)
                ok = ring_at(shot, corner, 0)
                if ok:
                    break
            shot.save_png(os.path.join(args.screenshots, "keyboard-tab.png"))
            if not ok:
                return ["Tab never brought the focus ring to the palette grid"] + editor.ended()
            index = picked_index(sample)
            keys = ["Down"] * (index // 16) + ["Right"] * (index % 16)
            if keys:
                xdotool(server, "key", *keys)
            shot, ok = wait_for(server, lambda s: ring_at(s, corner, index) and not ring_at(s, corner, 0))
            shot.save_png(os.path.join(args.screenshots, "keyboard-ring.png"))
            if not ok:
                return ["the arrows did not bring the ring to swatch %d" % index] + editor.ended()
            ringed = window_pixels(shot, picture)

            xdotool(server, "key", "t")
            shot, ok = wait_for(server, lambda s: differing(window_pixels(s, picture), ringed) > 20)
            shot.save_png(os.path.join(args.screenshots, "keyboard-transparent.png"))
            if not ok:
                return ["T on swatch %d changed nothing" % index] + editor.ended()
            changed = differing(window_pixels(shot, picture), ringed)
            xdotool(server, "key", "ctrl+z")
            shot, ok = wait_for(server, lambda s: window_pixels(s, picture) == ringed)
            if not ok:
                return ["Ctrl+Z did not give the window back: %d pixels differ" %
                        differing(window_pixels(shot, picture), ringed)] + editor.ended()

            xdotool(server, "key", "shift+Return")
            dialog = editor.window(ENTRY_EDITOR_TITLE % index)
            if dialog is None:
                return ["Shift+Enter on swatch %d opened no entry editor for it" % index] + editor.ended()
            Screenshot(server).save_png(os.path.join(args.screenshots, "keyboard-entry-editor.png"))
            xdotool(server, "windowfocus", "--sync", dialog[0])
            xdotool(server, "key", "Escape")
            time.sleep(0.5)
            if find_window(server, ENTRY_EDITOR_TITLE % index) is not None:
                return ["Escape did not close the entry editor"] + editor.ended()
            xdotool(server, "windowfocus", "--sync", window_id)
            shot, ok = wait_for(server, lambda s: window_pixels(s, picture) == ringed)
            if not ok:
                return ["after Escape in the entry editor %d pixels differ" %
                        differing(window_pixels(shot, picture), ringed)] + editor.ended()
            print("Tab and %d arrows reached swatch %d; T changed %d pixels; Ctrl+Z undid it; Shift+Enter opened "
                  "its entry editor and Escape changed nothing" % (len(keys), index, changed))
            return editor.ended()


if __name__ == "__main__":
    sys.exit(main(__doc__, ("Xvfb", "xwd", "xwininfo", "xdotool"), run))
