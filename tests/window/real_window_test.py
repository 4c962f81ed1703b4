#!/usr/bin/env python3
"""Starts the built editor with the sample firmware as its argument in a real
X server (Xvfb), takes a screenshot of the screen with xwd, and checks that
the window shows the sample's first graphic and its palette.

The expected colours are read from the sample file itself, independently of
the editor's code: the GUI block, the zlib-compressed script, the palette
chunk and the run-length code of the first graphic.

It also starts the program without an argument, and checks that its window
comes up as usual, with the program's icon.

Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xwd, xwininfo or xprop).
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from x_session import Editor, Screenshot, XServer, keep_readme_screenshot, main, start_editor_with_sample

# Where the main window puts itself when no window manager moves it.
WINDOW_LEFT, WINDOW_TOP, WINDOW_WIDTH = 137, 157, 721
# Places on the graphics tab: the palette grid, its pitch, the view.
GRID_LEFT, GRID_TOP, GRID_PITCH = 424, 74, 13
VIEW_LEFT, VIEW_TOP = 201, 73  # the image inside its panel
PANEL_WIDTH, PANEL_HEIGHT = 217, 209


# ---- the sample, read the way the file format describes it ----

def script_of(data):
    at = data.find(b"\x0e\xf1\x01\x00")
    size = data[at + 6] * 256 + data[at + 7]
    payload = data[at + 128:at + 16 + size]
    return payload if b"\x01TMS" in payload else zlib.decompress(payload)


def run_length_decode(code):
    out = bytearray()
    i = 0
    while i < len(code):
        c = code[i]
        if c in (0x00, 0x80):
            i += 1
        elif c < 0x80:
            out += bytes([code[i + 1]]) * c
            i += 2
        else:
            out += code[i + 1:i + 1 + c - 0x80]
            i += 1 + c - 0x80
    return bytes(out)


def display_colour(entry):
    """The colour the editor shows for a palette entry (Y, Cb, Cr, alpha)."""
    y, cb, cr = entry & 0xFF, (entry >> 8) & 0xFF, (entry >> 16) & 0xFF
    red = round(y + (cr - 128) * 1.370705)
    green = round((y - (cr - 128) * 0.698001) - (cb - 128) * 0.337663)
    blue = round(y + (cb - 128) * 1.732446)
    return (red & 0xFF, green & 0xFF, blue & 0xFF)


def read_sample(path):
    script = script_of(open(path, "rb").read())
    tlp = script.index(b"\x01TLP")
    entries = struct.unpack_from("<256I", script, tlp + 12)
    xfg = script.index(b"\x01XFG")
    _, _, pixel_size, encoded_size, height, width = struct.unpack_from("<IIIIHH", script, xfg + 4)
    pixels = run_length_decode(script[xfg + 24:xfg + 24 + encoded_size])
    assert len(pixels) == pixel_size, "the sample's first graphic does not decode"
    transparent = max(i for i, e in enumerate(entries) if e >> 24 == 0)
    return {
        "palette": [display_colour(e) for e in entries],
        "transparent": transparent,
        "width": width,
        "height": height,
        "pixels": pixels,
    }


# ---- the window's icon ----

def icon_size(server, window_id):
    """The size of the icon the window shows in task bars, as xprop prints it ("48 x 48")."""
    text = subprocess.run(["xprop", "-id", window_id, "_NET_WM_ICON"], env=server.env(), capture_output=True,
                          text=True, timeout=10).stdout
    found = re.search(r"Icon \((\d+ x \d+)\)", text)
    return found.group(1) if found else None


# ---- what the screen must show ----

def locate_grid(shot, window, sample):
    """The screen position of swatch 0's corner, where every swatch shows its colour."""
    palette = sample["palette"]
    left, top, width, height = window
    for y in range(top, min(top + height, shot.height - GRID_PITCH * 16)):
        for x in range(left, min(left + width, shot.width - GRID_PITCH * 16)):
            if shot.pixel(x + 5, y + 5) != palette[0]:
                continue
            if all(shot.pixel(x + 5 + GRID_PITCH * (i % 16), y + 5 + GRID_PITCH * (i // 16)) == palette[i]
                   for i in range(256)):
                return exact_corner(shot, (x, y), sample)
    return None


def exact_corner(shot, near, sample):
    """The grid's corner from the edges of a swatch without an outline: one of
    a colour that the graphic shown does not use."""
    used = set(sample["pixels"])
    index = max(i for i in range(256) if i not in used)
    colour = sample["palette"][index]
    x = near[0] + 5 + GRID_PITCH * (index % 16)
    y = near[1] + 5 + GRID_PITCH * (index // 16)
    while shot.pixel(x - 1, y) == colour:
        x -= 1
    while shot.pixel(x, y - 1) == colour:
        y -= 1
    return x - GRID_PITCH * (index % 16), y - GRID_PITCH * (index // 16)


def view_mismatches(shot, grid, sample):
    """Pixels of the first graphic that the view does not show as it should."""
    page_x, page_y = grid[0] - GRID_LEFT, grid[1] - GRID_TOP
    drawn_left = round(PANEL_WIDTH / 2 - sample["width"] / 2)
    drawn_top = round(PANEL_HEIGHT / 2 - sample["height"] / 2)
    stride = sample["width"] + (4 - sample["width"] % 4) % 4
    key = sample["palette"][sample["transparent"]]
    wrong = []
    for r in range(sample["height"]):
        for c in range(sample["width"]):
            index = sample["pixels"][r * stride + c]
            at = (page_x + VIEW_LEFT + c + drawn_left + 1, page_y + VIEW_TOP + r + drawn_top + 1)
            shown = shot.pixel(*at)
            # The transparent colour is left undrawn: the panel shows through.
            ok = shown != key if index == sample["transparent"] else shown == sample["palette"][index]
            if not ok:
                wrong.append((c, r, index, shown))
    return wrong


def check(shot, window, sample):
    """What is wrong with the screen, and where the palette grid is."""
    failures = []
    if (window[0], window[1]) != (WINDOW_LEFT, WINDOW_TOP) or window[2] != WINDOW_WIDTH:
        failures.append("window at %s, expected %d wide at (%d, %d)" % (window, WINDOW_WIDTH, WINDOW_LEFT, WINDOW_TOP))
    grid = locate_grid(shot, window, sample)
    if grid is None:
        return failures + ["the palette grid with the sample's 256 colours is not on the screen"], None
    wrong = view_mismatches(shot, grid, sample)
    if wrong:
        failures.append("%d pixels of the first graphic differ, first ones (x, y, index, shown): %s" %
                        (len(wrong), wrong[:5]))
    return failures, grid


def start_without_file(server, args, work):
    """With no argument the window comes up as usual, with the program's icon."""
    with Editor(server, args.editor, [], work) as editor:
        found = editor.window(r"^Velmorant Editor - 0\.6 - Velmorant team$")
        if found is None:
            return ["no window with the start caption appeared"] + editor.ended()
        size = icon_size(server, found[0])
        return [] if size == "48 x 48" else ["the window's icon is %s, expected 48 x 48" % size]


def start_with_sample(server, args, work):
    """The sample given as the argument is open once the window shows its name."""
    sample = read_sample(args.sample)
    base = os.path.basename(args.sample).split(".")[0].split("_GUI")[0]
    with start_editor_with_sample(server, args, work) as editor:
        found = editor.window(r"^Velmorant Editor - .* - %s$" % re.escape(base))
        if found is None:
            return ["no window with the sample's name in its caption appeared"] + editor.ended()
        failures = []
        for _ in range(20):  # until the window has painted what it shows
            time.sleep(0.5)
            shot = Screenshot(server)
            failures, grid = check(shot, found[1], sample)
            if not failures:
                break
        shot.save_png(os.path.join(args.screenshots, "real-window-screen.png"))
        shot.save_png(os.path.join(args.screenshots, "real-window.png"), found[1])
        if not failures:
            print("window at (%d, %d), %d x %d; palette grid at (%d, %d); first graphic and palette shown" %
                  (found[1] + grid))
            # The view paints first; on a loaded machine the rest of the window
            # may follow a moment later.
            for _ in range(10):
                failures = keep_readme_screenshot(shot, found[1], args.readme_screenshot)
                if not failures:
                    break
                time.sleep(0.5)
                shot = Screenshot(server)
        return failures + editor.ended()


def run(args):
    with tempfile.TemporaryDirectory() as work, XServer() as server:
        return start_without_file(server, args, work) + start_with_sample(server, args, work)


if __name__ == "__main__":
    sys.exit(main(__doc__, ("Xvfb", "xwd", "xwininfo", "xprop"), run))
