#!/usr/bin/env python3
"""Starts the built editor with the sample firmware in a real X server
(Xvfb), opens the overview of all graphics with Ctrl+G, clicks the second
graphic's cell, and checks that the main window's view then shows that
graphic, pixel for pixel, as read from the sample file itself.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xwd, xwininfo or
xdotool).
"""
import os
import struct
import sys
import tempfile
import time

from real_window_test import check, locate_grid, read_sample, run_length_decode, script_of, view_mismatches
from x_session import Screenshot, XServer, main, start_editor_with_sample, wait_for, xdotool

MAIN_TITLE = r"^\*?Velmorant Editor - .* - demo$"
OVERVIEW_TITLE = r"^كل الجرافيك$"
# The overview's cells start below its header, each at least this wide
# plus its padding, its picture at 2x.
GRID_TOP, CELL_PAD, MIN_TEXT_WIDTH, SCALE = 34, 4, 100, 2


def graphic_of(sample_path, number):
    """Graphic `number` (0 first) of the sample, as read_sample gives the first."""
    sample = read_sample(sample_path)
    script = script_of(open(sample_path, "rb").read())
    at = -1
    for _ in range(number + 1):
        at = script.index(b"\x01XFG", at + 1)
    _, _, pixel_size, encoded_size, height, width = struct.unpack_from("<IIIIHH", script, at + 4)
    pixels = run_length_decode(script[at + 24:at + 24 + encoded_size])
    assert len(pixels) == pixel_size, "graphic %d of the sample does not decode" % number
    return dict(sample, width=width, height=height, pixels=pixels)


def second_cell(first):
    """A point inside the second cell, in the overview window: the first
    cell is as wide as its picture at 2x (at least the text's width)."""
    first_width = max(first["width"] * SCALE, MIN_TEXT_WIDTH) + 2 * CELL_PAD
    return CELL_PAD + first_width + CELL_PAD + 10, GRID_TOP + CELL_PAD + 10


def run(args):
    first = read_sample(args.sample)
    second = graphic_of(args.sample, 1)
    with tempfile.TemporaryDirectory() as work, XServer() as server:
        with start_editor_with_sample(server, args, work) as editor:
            started, failures = editor.main_window(lambda s, box: not check(s, box, first)[0], MAIN_TITLE, away=None)
            if failures:
                return failures
            grid = locate_grid(started.shot, started.box, first)

            xdotool(server, "key", "ctrl+g")
            overview = editor.window(OVERVIEW_TITLE)
            if overview is None:
                return ["Ctrl+G opened no overview window"] + editor.ended()
            overview_id, overview_box = overview
            time.sleep(1)
            Screenshot(server).save_png(os.path.join(args.screenshots, "overview-window.png"))
            x, y = second_cell(first)
            xdotool(server, "mousemove", overview_box[0] + x, overview_box[1] + y)
            time.sleep(0.3)
            xdotool(server, "click", 1)
            time.sleep(1)
            Screenshot(server).save_png(os.path.join(args.screenshots, "overview-window-clicked.png"))
            # Out of the way of the main window's view, which it covers.
            xdotool(server, "windowunmap", "--sync", overview_id)
            shot, ok = wait_for(server, lambda s: not view_mismatches(s, grid, second))
            shot.save_png(os.path.join(args.screenshots, "overview-window-shown.png"))
            if not ok:
                wrong = view_mismatches(shot, grid, second)
                return ["after a click on the second cell, %d pixels of the view differ from graphic 2, first "
                        "ones (x, y, index, shown): %s" % (len(wrong), wrong[:5])] + editor.ended()
            print("a click on the overview's second cell showed graphic 2 (%d x %d) in the main view" %
                  (second["width"], second["height"]))
            return editor.ended()


if __name__ == "__main__":
    sys.exit(main(__doc__, ("Xvfb", "xwd", "xwininfo", "xdotool"), run))
