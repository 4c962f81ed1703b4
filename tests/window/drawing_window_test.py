#!/usr/bin/env python3
"""Starts the built editor with the sample firmware in a real X server
(Xvfb), opens the zoom window with Ctrl+M, picks a colour on its palette
strip, chooses the pencil with B and drags across the zoomed graphic: the
main window's view changes; Ctrl+Z, pressed in the zoom window, gives the
main window back pixel for pixel.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xwd, xwininfo or
xdotool).
"""
import os
import sys
import tempfile
import time

from real_window_test import check, read_sample
from x_session import (Screenshot, XServer, above_status_line, differing, differing_box, main,
                       start_editor_with_sample, wait_for, window_pixels, xdotool)

SCALE = 8  # the zoom window's start
HEADER = 194  # the zoom window's controls above its picture
STRIP = (8, 110, 10, 32)  # the palette strip's corner, cell and columns
STROKE = range(1, 40)  # the graphic's columns the drag crosses


def stroke_colour(sample, row):
    """An index whose colour no pixel of the stroke has, nor the transparent one."""
    stride = sample["width"] + (4 - sample["width"] % 4) % 4
    there = {sample["palette"][sample["pixels"][row * stride + c]] for c in STROKE if c < sample["width"]}
    there.add(sample["palette"][sample["transparent"]])
    return next(i for i in range(1, 256) if sample["palette"][i] not in there)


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
            # On a small screen the zoom window comes over the main one: only
            # the main window's part left of it is compared, above the status
            # line, which tells what the stroke and its undo did.
            box = above_status_line((box[0], box[1], min(box[2], zoom_box[0] - box[0]), box[3]))
            xdotool(server, "windowfocus", "--sync", zoom_id)
            # A row above the horizontal scroll bar.
            row = min(sample["height"] // 2, (zoom_box[3] - HEADER - 20) // SCALE - 1)
            index = stroke_colour(sample, row)
            strip_x = zoom_box[0] + STRIP[0] + STRIP[2] * (index % STRIP[3]) + 5
            strip_y = zoom_box[1] + STRIP[1] + STRIP[2] * (index // STRIP[3]) + 5
            xdotool(server, "mousemove", strip_x, strip_y, "click", 1)
            xdotool(server, "key", "b")
            xdotool(server, "mousemove", *away)
            time.sleep(1)
            before = window_pixels(Screenshot(server), box)

            y = zoom_box[1] + HEADER + SCALE * row + SCALE // 2
            at = lambda column: zoom_box[0] + SCALE * column + SCALE // 2
            path = ["mousemove", at(STROKE[0]), y, "mousedown", 1]
            for column in STROKE[5::5]:
                path += ["mousemove", at(column), y]
            path += ["mousemove", at(STROKE[-1]), y, "mouseup", 1]
            xdotool(server, *path)
            xdotool(server, "mousemove", *away)
            shot, ok = wait_for(server, lambda s: differing(window_pixels(s, box), before) > 0)
            shot.save_png(os.path.join(args.screenshots, "drawing-window-stroke.png"))
            if not ok:
                return ["a pencil stroke across the zoom window changed nothing in the main window"] + editor.ended()
            drawn = differing(window_pixels(shot, box), before)
            zoomed = shot.pixel(at(STROKE[10]), y)
            failures = []
            if zoomed != sample["palette"][index]:
                failures.append("the zoom window shows %s where the stroke drew index %d, %s" %
                                (zoomed, index, sample["palette"][index]))

            xdotool(server, "key", "ctrl+z")
            shot, ok = wait_for(server, lambda s: window_pixels(s, box) == before)
            shot.save_png(os.path.join(args.screenshots, "drawing-window-undone.png"))
            if not ok:
                now = window_pixels(shot, box)
                failures.append("after Ctrl+Z, %d pixels of the main window differ from before the stroke, in %s" %
                                (differing(now, before), differing_box(now, before)))
            elif not failures:
                print("index %d drawn across row %d: %d pixels of the main window changed; Ctrl+Z in the zoom "
                      "window gave it back pixel for pixel" % (index, row, drawn))
            return failures + editor.ended()


if __name__ == "__main__":
    sys.exit(main(__doc__, ("Xvfb", "xwd", "xwininfo", "xdotool"), run))
