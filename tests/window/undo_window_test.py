#!/usr/bin/env python3
"""Starts the built editor with the sample firmware in a real X server
(Xvfb), opens the zoom window with Ctrl+M beside it, right-clicks a swatch
that the first graphic uses (it becomes the transparent colour: the view
leaves its pixels out and the zoom window shows them as a checkerboard),
then presses Ctrl+Z, and checks that both windows are back as they were,
pixel for pixel.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xwd, xwininfo or
xdotool).
"""
import os
import sys
import tempfile

from real_window_test import check, read_sample
from x_session import (XServer, above_status_line, differing, differing_box, main, on_screen, start_editor_with_sample,
                       wait_for, window_pixels, xdotool)

GRID_PITCH = 13
ZOOM_TITLE = r"^تكبير الجرافيك$"
ZOOM_HEADER = 194  # the zoom window's controls above its picture


def zoom_painted(pixels):
    """Whether the zoom window's picture shows more than one colour (the graphic)."""
    picture = pixels[ZOOM_HEADER + 4:]
    return len({p for row in picture for p in row}) > 2


def picked_index(sample):
    """The colour the first graphic uses most, other than the transparent one."""
    counts = {}
    stride = sample["width"] + (4 - sample["width"] % 4) % 4
    for r in range(sample["height"]):
        for c in range(sample["width"]):
            index = sample["pixels"][r * stride + c]
            if index != sample["transparent"]:
                counts[index] = counts.get(index, 0) + 1
    return max(counts, key=counts.get)


def run(args):
    sample = read_sample(args.sample)
    failures = []
    with tempfile.TemporaryDirectory() as work, XServer() as server:
        with start_editor_with_sample(server, args, work) as editor:
            grid = {}

            def shows_sample(s, box):
                failures, grid["corner"] = check(s, box, sample)
                return not failures

            started, failures = editor.main_window(shows_sample)
            if failures:
                return failures
            window_id, box, away, shot = started.id, started.box, started.away, started.shot

            zoom, failures = editor.open_zoom_window(ZOOM_TITLE)
            if failures:
                return failures
            # No window manager places the windows: the main one goes to the
            # left edge, so that the zoom window fits beside it.
            xdotool(server, "windowmove", "--sync", window_id, 0, box[1])
            grid["corner"] = (grid["corner"][0] - box[0], grid["corner"][1])
            window_id, box = editor.window(r"^Velmorant Editor - .* - demo$")
            xdotool(server, "windowmove", "--sync", zoom[0], box[2] + 4, box[1])
            zoom_id, zoom_box = editor.window(ZOOM_TITLE)
            zoom_box = on_screen(zoom_box, shot)
            xdotool(server, "windowfocus", "--sync", window_id)
            shot, ok = wait_for(server, lambda s: zoom_painted(window_pixels(s, zoom_box)))
            if not ok:
                return ["the zoom window never showed the graphic"] + editor.ended()
            before_shot = shot
            before = window_pixels(shot, box)
            zoom_before = window_pixels(shot, zoom_box)

            index = picked_index(sample)
            x = grid["corner"][0] + GRID_PITCH * (index % 16) + 5
            y = grid["corner"][1] + GRID_PITCH * (index // 16) + 5
            xdotool(server, "mousemove", x, y, "click", 3)
            xdotool(server, "mousemove", *away)
            both_changed = lambda s: (differing(window_pixels(s, box), before) > 0 and
                                      differing(window_pixels(s, zoom_box), zoom_before) > 0)
            shot, ok = wait_for(server, both_changed)
            shot.save_png(os.path.join(args.screenshots, "undo-window-picked.png"))
            if not ok:
                return ["after a right click on swatch %d the main window changed %d pixels, the zoom window %d" %
                        (index, differing(window_pixels(shot, box), before),
                         differing(window_pixels(shot, zoom_box), zoom_before))] + editor.ended()
            changed = differing(window_pixels(shot, box), before)
            zoom_changed = differing(window_pixels(shot, zoom_box), zoom_before)

            xdotool(server, "key", "ctrl+z")
            picture = above_status_line(box)
            before = window_pixels(before_shot, picture)
            shot, ok = wait_for(server, lambda s: window_pixels(s, picture) == before and
                                window_pixels(s, zoom_box) == zoom_before)
            shot.save_png(os.path.join(args.screenshots, "undo-window-undone.png"))
            if not ok:
                for name, area, then in (("main", picture, before), ("zoom", zoom_box, zoom_before)):
                    now = window_pixels(shot, area)
                    if now != then:
                        failures.append("after Ctrl+Z, %d pixels of the %s window differ from before the right "
                                        "click, in %s" % (differing(now, then), name, differing_box(now, then)))
            else:
                print("swatch %d picked: %d pixels of the main window and %d of the zoom window changed; Ctrl+Z "
                      "gave both back pixel for pixel" % (index, changed, zoom_changed))
            failures += editor.ended()
    return failures


if __name__ == "__main__":
    sys.exit(main(__doc__, ("Xvfb", "xwd", "xwininfo", "xdotool"), run))
