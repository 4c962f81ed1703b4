#!/usr/bin/env python3
"""Starts the built editor with the sample firmware in a real X server
(Xvfb), draws a pencil stroke in the zoom window, waits for the recovery
copy and kills the editor with SIGKILL. Started again, the editor asks
"Recover the unsaved changes to demo.bin from HH:MM?"; Enter (its default
button, Recover) brings the edits back: the window's title shows "*" and
the sample's name, and the dead run's folder is gone.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xwd, xwininfo or
xdotool).
"""
import glob
import os
import sys
import tempfile
import time

from drawing_window_test import HEADER, SCALE, STRIP, STROKE, stroke_colour
from real_window_test import read_sample
from x_session import Editor, XServer, main, start_editor_with_sample, xdotool

COPY_TIMEOUT = 30.0


def copies(work):
    return glob.glob(os.path.join(work, "state", "velmorant-editor", "recovery", "run-*", "recovery.copy"))


def draw_a_stroke(server, editor, sample):
    """Ctrl+M, a colour of the strip, B, and a drag across a row; what failed."""
    zoom, failures = editor.open_zoom_window()
    if failures:
        return failures
    zoom_id, zoom_box = zoom
    xdotool(server, "windowfocus", "--sync", zoom_id)
    row = min(sample["height"] // 2, (zoom_box[3] - HEADER - 20) // SCALE - 1)
    index = stroke_colour(sample, row)
    xdotool(server, "mousemove", zoom_box[0] + STRIP[0] + STRIP[2] * (index % STRIP[3]) + 5,
            zoom_box[1] + STRIP[1] + STRIP[2] * (index // STRIP[3]) + 5, "click", 1)
    xdotool(server, "key", "b")
    y = zoom_box[1] + HEADER + SCALE * row + SCALE // 2
    at = lambda column: zoom_box[0] + SCALE * column + SCALE // 2
    xdotool(server, "mousemove", at(STROKE[0]), y, "mousedown", 1, "mousemove", at(STROKE[20]), y,
            "mousemove", at(STROKE[-1]), y, "mouseup", 1)
    return []


def wait_until(condition, timeout=COPY_TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.2)
    return False


def run(args):
    sample = read_sample(args.sample)
    with tempfile.TemporaryDirectory() as work, XServer() as server:
        with start_editor_with_sample(server, args, work, ["--language", "en"]) as editor:
            _, failures = editor.main_window(away=None)
            if failures:
                return failures
            failures = draw_a_stroke(server, editor, sample)
            if failures:
                return failures
            if editor.window(r"^\*Velmorant Editor - .* - demo$") is None:
                return ["the stroke did not mark the window's title with *"] + editor.ended()
            if not wait_until(lambda: len(copies(work)) == 1):
                return ["no recovery copy was written after the stroke"] + editor.ended()
            dead = os.path.dirname(copies(work)[0])
            editor.process.kill()
            editor.process.wait()

        with Editor(server, args.editor, ["--language", "en"], work) as editor:
            box = editor.window(r"^Velmorant Editor$")  # the question, titled by the program
            if box is None:
                return ["the next start asked nothing about the copy"] + editor.ended()
            xdotool(server, "windowfocus", "--sync", box[0])
            xdotool(server, "key", "Return")
            recovered = editor.window(r"^\*Velmorant Editor - .* - demo$")
            failures = []
            if recovered is None:
                failures.append("after Enter on the question, no window titled \"*… - demo\" showed")
            if not wait_until(lambda: not os.path.exists(dead)):
                failures.append("the dead run's folder %s is still there" % dead)
            if not failures:
                print("killed with SIGKILL after a stroke; the next start recovered it with Enter")
            return failures + editor.ended()


if __name__ == "__main__":
    sys.exit(main(__doc__, ("Xvfb", "xwd", "xwininfo", "xdotool"), run))
