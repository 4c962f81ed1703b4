#!/usr/bin/env python3
"""Starts the built editor with the sample firmware in a real X server
(Xvfb), right-clicks a swatch that the first graphic uses (it becomes the
transparent colour, and the view leaves its pixels out), then presses
Ctrl+Z, and checks that the window is back as it was, pixel for pixel.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xwd, xwininfo or
xdotool).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from real_window_test import check, read_sample
from x_session import Editor, Screenshot, XServer, main

SETTLE_TRIES = 160  # a quarter second each: a loaded machine paints slowly
GRID_PITCH = 13


def window_pixels(shot, box):
    left, top, width, height = box
    return [row[left:left + width] for row in shot.rows[top:top + height]]


def xdotool(server, *arguments):
    subprocess.run(["xdotool"] + [str(a) for a in arguments], env=server.env(), check=True, timeout=20)


def wait_for(server, predicate):
    """Screenshots until predicate(shot) holds; the last screenshot and whether it held."""
    for _ in range(SETTLE_TRIES):
        time.sleep(0.25)
        shot = Screenshot(server)
        if predicate(shot):
            return shot, True
    return shot, False


def differing(a, b):
    return sum(1 for ra, rb in zip(a, b) for pa, pb in zip(ra, rb) if pa != pb)


def differing_box(a, b):
    """(left, top, right, bottom) of the pixels that differ, window coordinates."""
    at = [(x, y) for y, (ra, rb) in enumerate(zip(a, b)) for x, (pa, pb) in enumerate(zip(ra, rb)) if pa != pb]
    xs, ys = [x for x, _ in at], [y for _, y in at]
    return (min(xs), min(ys), max(xs), max(ys)) if at else None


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
        opened = os.path.join(work, os.path.basename(args.sample))
        shutil.copyfile(args.sample, opened)
        with Editor(server, args.editor, [opened], work) as editor:
            found = editor.window(r"^Velmorant Editor - .* - demo$")
            if found is None:
                return ["no window with the sample's name in its caption appeared"] + editor.ended()
            window_id, box = found
            # The pointer stays off the window: no tooltip, no hover.
            away = (box[0] + box[2] + 20, box[1] + box[3] + 20)
            xdotool(server, "mousemove", *away)
            # Focused from the start: an active window paints its selection
            # in another colour.
            xdotool(server, "windowfocus", "--sync", window_id)
            grid = {}

            def shows_sample(s):
                failures, grid["corner"] = check(s, box, sample)
                return not failures

            shot, ok = wait_for(server, shows_sample)
            if not ok:
                return ["the window never showed the sample"] + editor.ended()
            before = window_pixels(shot, box)

            index = picked_index(sample)
            x = grid["corner"][0] + GRID_PITCH * (index % 16) + 5
            y = grid["corner"][1] + GRID_PITCH * (index // 16) + 5
            xdotool(server, "mousemove", x, y, "click", 3)
            xdotool(server, "mousemove", *away)
            shot, ok = wait_for(server, lambda s: differing(window_pixels(s, box), before) > 0)
            if not ok:
                return ["a right click on swatch %d changed nothing on the screen" % index] + editor.ended()
            shot.save_png(os.path.join(args.screenshots, "undo-window-picked.png"), box)
            changed = differing(window_pixels(shot, box), before)

            xdotool(server, "key", "ctrl+z")
            shot, ok = wait_for(server, lambda s: window_pixels(s, box) == before)
            shot.save_png(os.path.join(args.screenshots, "undo-window-undone.png"), box)
            if not ok:
                now = window_pixels(shot, box)
                failures.append("after Ctrl+Z, %d pixels of the window differ from before the right click, in %s" %
                                (differing(now, before), differing_box(now, before)))
            else:
                print("swatch %d picked: %d pixels changed; Ctrl+Z gave the window back pixel for pixel" %
                      (index, changed))
            failures += editor.ended()
    return failures


if __name__ == "__main__":
    sys.exit(main(__doc__, ("Xvfb", "xwd", "xwininfo", "xdotool"), run))
