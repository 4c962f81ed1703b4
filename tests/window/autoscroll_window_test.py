#!/usr/bin/env python3
"""A pencil stroke held past the zoom canvas's edge scrolls the canvas and
goes on drawing, in a real X server (Xvfb) driven with xdotool: the stroke
starts near the left of the zoomed graphic, the pointer leaves the zoom
window on the right with the button held, and after a moment there the
canvas has scrolled and, once released, the main window's view shows the
stroke reaching columns the zoom window did not show at the start; Ctrl+Z
gives the main window back.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xwd, xwininfo or
xdotool).
"""
import os
import sys
import tempfile
import time

from drawing_window_test import HEADER, SCALE, STRIP, stroke_colour
from real_window_test import check, read_sample
from x_session import (Screenshot, XServer, above_status_line, differing, differing_box, main,
                       start_editor_with_sample, wait_for, window_pixels, xdotool)

HOLD = 2.0  # seconds the pointer stays past the edge
SCROLL_BAR = 20  # the canvas's vertical scroll bar, at its right


def run(args):
    sample = read_sample(args.sample)
    with tempfile.TemporaryDirectory() as work, XServer() as server:
        # English captions: the zoom window is found by its title.
        with start_editor_with_sample(server, args, work, ["--language", "en"]) as editor:
            started, failures = editor.main_window(lambda s, box: not check(s, box, sample)[0], away=(400, 20))
            if failures:
                return failures
            box, away = started.box, started.away

            zoom, failures = editor.open_zoom_window()
            if failures:
                return failures
            zoom_id, zoom_box = zoom
            shown_columns = (zoom_box[2] - SCROLL_BAR) // SCALE
            if shown_columns >= sample["width"] - 4:
                return ["the zoom window shows %d of the graphic's %d columns: nothing to scroll" %
                        (shown_columns, sample["width"])]
            box = above_status_line((box[0], box[1], min(box[2], zoom_box[0] - box[0]), box[3]))
            canvas = (zoom_box[0], zoom_box[1] + HEADER, zoom_box[2] - SCROLL_BAR, zoom_box[3] - HEADER - SCROLL_BAR)
            # The middle of the horizontal scroll bar below the canvas: its
            # handle moves when the canvas scrolls.
            scroll_bar = (canvas[0], canvas[1] + canvas[3] + SCROLL_BAR // 2 - 2, canvas[2], 4)
            xdotool(server, "windowfocus", "--sync", zoom_id)
            row = min(sample["height"] // 2, (zoom_box[3] - HEADER - 20) // SCALE - 1)
            index = stroke_colour(sample, row)
            strip_x = zoom_box[0] + STRIP[0] + STRIP[2] * (index % STRIP[3]) + 5
            strip_y = zoom_box[1] + STRIP[1] + STRIP[2] * (index // STRIP[3]) + 5
            xdotool(server, "mousemove", strip_x, strip_y, "click", 1)
            xdotool(server, "key", "b")
            xdotool(server, "mousemove", *away)
            time.sleep(1)
            shot = Screenshot(server)
            before = window_pixels(shot, box)
            canvas_before = window_pixels(shot, canvas)
            bar_before = window_pixels(shot, scroll_bar)

            y = zoom_box[1] + HEADER + SCALE * row + SCALE // 2
            xdotool(server, "mousemove", zoom_box[0] + SCALE * 2 + SCALE // 2, y, "mousedown", 1)
            xdotool(server, "mousemove", zoom_box[0] + zoom_box[2] + 40, y)
            time.sleep(HOLD)
            held = Screenshot(server)
            held.save_png(os.path.join(args.screenshots, "autoscroll-held.png"))
            xdotool(server, "mouseup", 1)
            xdotool(server, "mousemove", *away)
            failures = []
            moved = differing(window_pixels(held, canvas), canvas_before)
            if window_pixels(held, scroll_bar) == bar_before:
                failures.append("with the pointer held past the edge the zoom canvas's scroll bar did not move "
                                "(%d pixels of the canvas changed)" % moved)
            shot, ok = wait_for(server, lambda s: differing(window_pixels(s, box), before) > 0)
            shot.save_png(os.path.join(args.screenshots, "autoscroll-stroke.png"))
            changed = differing_box(window_pixels(shot, box), before)
            if changed is None:
                return failures + ["the stroke changed nothing in the main window"] + editor.ended()
            drawn = changed[2] - changed[0] + 1
            if drawn <= shown_columns:
                failures.append("the stroke spans %d columns in the main window's view, no more than the %d the zoom "
                                "window showed: it did not go on past the edge" % (drawn, shown_columns))
            xdotool(server, "key", "ctrl+z")
            shot, ok = wait_for(server, lambda s: window_pixels(s, box) == before)
            if not ok:
                failures.append("after Ctrl+Z %d pixels of the main window differ from before the stroke" %
                                differing(window_pixels(shot, box), before))
            if not failures:
                print("held past the edge for %.1f s: %d canvas pixels moved; the stroke spans %d columns (the zoom "
                      "window showed %d); Ctrl+Z gave the window back" % (HOLD, moved, drawn, shown_columns))
            return failures + editor.ended()


if __name__ == "__main__":
    sys.exit(main(__doc__, ("Xvfb", "xwd", "xwininfo", "xdotool"), run))
