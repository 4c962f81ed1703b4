"""What the real-window tests share: an X server (Xvfb) of their own, the
built editor started in it, its windows looked up by title, and screenshots
read from xwd.

A test script hands main() its run(args), which gives the list of what
failed; main() gives the exit status CTest reads: 0 passed, 1 failed, 77
skipped (a tool missing).
"""
import argparse
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time
import zlib

SKIPPED = 77
WINDOW_TIMEOUT = 60.0  # a build with the sanitizers starts slowly
# ctest ends a real-window test after 180 s, leaving its X server and
# editor running and nothing said: a test still running after this long
# fails on its own, stops them and tells where it was waiting.
GIVE_UP_AFTER = 165
SETTLE_TRIES = 160  # a quarter second each: a loaded machine paints slowly


class XServer:
    """Xvfb on the first display number from 90 on that is free and answers,
    or on VELMORANT_X_DISPLAY's number alone when it is set (a machine where
    several test runs share the display numbers). Without -noreset the
    server resets when its last client leaves, as the one that checked it
    answers does, and the editor started at that moment cannot connect."""

    def __init__(self, screen="1024x768x24"):
        self.screen = screen

    def __enter__(self):
        pinned = os.environ.get("VELMORANT_X_DISPLAY")
        for number in [int(pinned)] if pinned else range(90, 190):
            if os.path.exists("/tmp/.X%d-lock" % number):
                continue
            self.display = ":%d" % number
            self.process = subprocess.Popen(
                ["Xvfb", self.display, "-screen", "0", self.screen, "-nolisten", "tcp", "-noreset"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if self.answers():
                return self
            stop(self.process)
        raise RuntimeError("Xvfb did not start on display :%s" % pinned if pinned else
                           "Xvfb did not start on any display from :90 to :189")

    def __exit__(self, *_):
        stop(self.process)

    def answers(self):
        deadline = time.monotonic() + 15
        while self.process.poll() is None and time.monotonic() < deadline:
            if subprocess.run(["xwininfo", "-root"], env=self.env(), capture_output=True).returncode == 0:
                return True
            time.sleep(0.1)
        return False

    def env(self, extra=None):
        env = dict(os.environ, DISPLAY=self.display)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra or {})
        return env


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def find_window(server, title_pattern):
    """(id, (x, y, width, height)) of the mapped window whose title matches, or None."""
    # In the C locale xwininfo cannot print a title in Arabic letters.
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=server.env({"LC_ALL": "C.UTF-8"}), capture_output=True,
                          text=True, encoding="utf-8", timeout=10).stdout
    for line in tree.splitlines():
        found = re.match(r'\s*(0x[0-9a-f]+) "(.*)":', line)
        if not found or not re.search(title_pattern, found.group(2)):
            continue
        info = subprocess.run(["xwininfo", "-id", found.group(1)], env=server.env(), capture_output=True,
                              text=True, timeout=10).stdout
        if "IsViewable" not in info:
            continue
        field = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))
        return found.group(1), (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                                field("Height"))
    return None


class Screenshot:
    """The root window, read from xwd's ZPixmap dump."""

    def __init__(self, server):
        data = subprocess.run(["xwd", "-root", "-silent"], env=server.env(), capture_output=True, check=True,
                              timeout=20).stdout
        header = struct.unpack_from(">25I", data, 0)
        header_size, bits_per_pixel, line = header[0], header[11], header[12]
        self.width, self.height = header[4], header[5]
        lsb_first, masks, colours = header[7] == 0, header[14:17], header[19]
        if bits_per_pixel not in (24, 32):
            raise RuntimeError("xwd gave %d bits per pixel" % bits_per_pixel)
        size = bits_per_pixel // 8
        start = header_size + 12 * colours
        order = "little" if lsb_first else "big"
        shifts = [(m & -m).bit_length() - 1 for m in masks]
        self.rows = []
        for y in range(self.height):
            row = data[start + y * line:start + y * line + size * self.width]
            words = (int.from_bytes(row[i:i + size], order) for i in range(0, len(row), size))
            self.rows.append([tuple((w & m) >> s for m, s in zip(masks, shifts)) for w in words])

    def pixel(self, x, y):
        return self.rows[y][x]

    def save_png(self, path, box=None):
        left, top, width, height = box or (0, 0, self.width, self.height)
        raw = b"".join(b"\x00" + bytes(c for rgb in self.rows[y][left:left + width] for c in rgb)
                       for y in range(top, top + height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                      + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_png(path):
    """The rows of RGB pixels of a PNG as save_png writes it (8-bit RGB, no
    filters, not interlaced); None for any other PNG."""
    try:
        data = open(path, "rb").read()
    except OSError:
        return None
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    at, idat, header = 8, b"", None
    while at + 8 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if header is None or header[2:] != (8, 2, 0, 0, 0):
        return None
    width, height = header[:2]
    raw = zlib.decompress(idat)
    stride = 1 + 3 * width
    if len(raw) != stride * height or any(raw[y * stride] != 0 for y in range(height)):
        return None
    return [[tuple(raw[y * stride + 1 + 3 * x:y * stride + 4 + 3 * x]) for x in range(width)] for y in range(height)]


def keep_readme_screenshot(shot, box, path):
    """The README's picture must show the window as it is: with
    VELMORANT_UPDATE_SCREENSHOT=1 the new picture replaces it; otherwise a
    picture of another size, or with more than 2% of its pixels changed,
    is a failure that says how to renew it. Only that variable writes into
    the source tree."""
    if not path:
        return []
    if os.environ.get("VELMORANT_UPDATE_SCREENSHOT") == "1":
        shot.save_png(path, box)
        print("wrote %s" % path)
        return []
    kept = read_png(path)
    left, top, width, height = box
    fresh = [shot.rows[y][left:left + width] for y in range(top, top + height)]
    stale = kept is None or len(kept) != height or len(kept[0]) != width
    if not stale:
        changed = sum(a != b for kept_row, fresh_row in zip(kept, fresh) for a, b in zip(kept_row, fresh_row))
        stale = changed > width * height // 50
    if not stale:
        return []
    return ["%s no longer shows the window as it is; renew it with "
            "VELMORANT_UPDATE_SCREENSHOT=1 ctest --test-dir build -R real_window_shows_the_sample" % path]


# ---- driving the windows and comparing what they show ----

STATUS_LINE = 24  # the main window's status line, at its bottom


def above_status_line(box):
    """The main window without its status line, which tells what each step did (undo too)."""
    left, top, width, height = box
    return left, top, width, height - STATUS_LINE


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


def on_screen(box, shot):
    """The part of the box that lies on the screen."""
    left, top, width, height = box
    return left, top, max(0, min(width, shot.width - left)), max(0, min(height, shot.height - top))


def differing(a, b):
    return sum(1 for ra, rb in zip(a, b) for pa, pb in zip(ra, rb) if pa != pb)


def differing_box(a, b):
    """(left, top, right, bottom) of the pixels that differ, window coordinates."""
    at = [(x, y) for y, (ra, rb) in enumerate(zip(a, b)) for x, (pa, pb) in enumerate(zip(ra, rb)) if pa != pb]
    xs, ys = [x for x, _ in at], [y for _, y in at]
    return (min(xs), min(ys), max(xs), max(ys)) if at else None


MAIN_TITLE = r"^Velmorant Editor - .* - demo$"  # the main window with the sample open
ZOOM_TITLE = r"^Zoom the graphic$"  # with English captions


def start_editor_with_sample(server, args, work, arguments=()):
    """The editor opening a copy of the sample in the test's folder (what
    the test does may write it), after `arguments`."""
    opened = os.path.join(work, os.path.basename(args.sample))
    shutil.copyfile(args.sample, opened)
    return Editor(server, args.editor, list(arguments) + [opened], work)


class MainWindow:
    """The main window as a test found it: its id, its box, where the
    pointer was left (None: not moved) and the screenshot that showed the
    sample (None: not waited for)."""

    def __init__(self, window_id, box, away, shot):
        self.id, self.box, self.away, self.shot = window_id, box, away, shot


class Editor:
    """The built program, started in the X server and stopped at the end."""

    def __init__(self, server, path, arguments, work):
        self.server = server
        # The settings and recovery copies go to the test's folder, never
        # to the user's.
        self.process = subprocess.Popen([os.path.abspath(path)] + arguments, cwd=work,
                                        env=server.env({"QT_QPA_PLATFORM": "xcb", "XDG_RUNTIME_DIR": work,
                                                        "XDG_CONFIG_HOME": os.path.join(work, "config"),
                                                        "XDG_STATE_HOME": os.path.join(work, "state")}))

    def __enter__(self):
        return self

    def __exit__(self, *_):
        stop(self.process)

    def window(self, title):
        """Waits for the window with this title; None when it does not come."""
        deadline = time.monotonic() + WINDOW_TIMEOUT
        while time.monotonic() < deadline and self.process.poll() is None:
            found = find_window(self.server, title)
            if found is not None:
                return found
            time.sleep(0.2)
        return None

    def main_window(self, shows=None, title=MAIN_TITLE, away=(20, 20)):
        """Waits for the main window, moves the pointer `away` (right, down)
        past its bottom right corner, where it makes no hover or tooltip
        (None: leaves it), focuses the window (an active window paints its
        selection in another colour) and waits until shows(screenshot, box)
        holds. (MainWindow, []), or (None, what failed)."""
        found = self.window(title)
        if found is None:
            return None, ["no window with the sample's name in its caption appeared"] + self.ended()
        window_id, box = found
        pointer = None
        if away is not None:
            pointer = (box[0] + box[2] + away[0], box[1] + box[3] + away[1])
            xdotool(self.server, "mousemove", *pointer)
        xdotool(self.server, "windowfocus", "--sync", window_id)
        shot = None
        if shows is not None:
            shot, ok = wait_for(self.server, lambda s: shows(s, box))
            if not ok:
                return None, ["the window never showed the sample"] + self.ended()
        return MainWindow(window_id, box, pointer, shot), []

    def open_zoom_window(self, title=ZOOM_TITLE):
        """Ctrl+M and the window it opens: ((id, box), []), or (None, what failed)."""
        xdotool(self.server, "key", "ctrl+m")
        zoom = self.window(title)
        if zoom is None:
            return None, ["Ctrl+M opened no zoom window"] + self.ended()
        return zoom, []

    def ended(self):
        return [] if self.process.poll() is None else ["the editor ended with status %s" % self.process.returncode]


def give_up(*_):
    raise TimeoutError("still running after %d s: given up" % GIVE_UP_AFTER)


def main(doc, tools, run):
    """Parses the arguments every real-window test takes, skips when one of
    `tools` is missing, and reports what run(args) found wrong."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--editor", required=True, help="the built velmorant-editor")
    parser.add_argument("--sample", required=True, help="the sample firmware image to open")
    parser.add_argument("--screenshots", required=True, help="folder for the screenshots")
    parser.add_argument("--readme-screenshot", help="the README's picture of the window, compared with the new one")
    args = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)
    signal.signal(signal.SIGALRM, give_up)
    signal.alarm(GIVE_UP_AFTER)
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print("skipped: %s not installed (tools/install-deps installs them)" % ", ".join(missing))
        return SKIPPED
    os.makedirs(args.screenshots, exist_ok=True)
    failures = run(args)
    for failure in failures:
        print("FAILED: " + failure, file=sys.stderr)
    return 1 if failures else 0
