#!/usr/bin/env python3
"""Start-up to first paint of the editor's window against an empty Qt window,
and against that window with one line of Arabic text in the editor's font
(the font system's start, which any window with text pays), all on Qt's
offscreen platform, alternating runs in one session.

    bench/startup.py build/bench/velmorant-startup-bench [runs] [--at-paint-event] [--xcb]

--at-paint-event stops the clock at the window's own paint event, before its
controls paint (where the first figures were taken), instead of at the end
of the whole first paint. --xcb starts every window on the X server of
DISPLAY (an Xvfb) instead of the offscreen platform, so that Qt's start
includes connecting to the display.
"""
import os
import statistics
import subprocess
import sys
import time


PLATFORM = "xcb" if "--xcb" in sys.argv else "offscreen"


def first_paint_ms(binary, *args):
    env = dict(os.environ, QT_QPA_PLATFORM=PLATFORM)
    start = time.monotonic_ns()
    out = subprocess.run([binary, *args], env=env, capture_output=True, text=True, check=True).stdout
    return (int(out.split()[0]) - start) / 1e6


def spread(times):
    quartiles = statistics.quantiles(times, n=4)
    return f"quartiles {quartiles[0]:.1f} to {quartiles[2]:.1f} ms"


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    stop = [a for a in sys.argv[1:] if a == "--at-paint-event"]
    binary = args[0]
    runs = int(args[1]) if len(args) > 1 else 30
    first_paint_ms(binary, *stop)  # warm the file cache
    modes = {"empty": ["--empty"], "text": ["--text"], "editor": []}
    times = {name: [] for name in modes}
    for _ in range(runs):
        for name, mode in modes.items():
            times[name].append(first_paint_ms(binary, *mode, *stop))
    e, t, m = (statistics.median(times[name]) for name in modes)
    print(f"platform {PLATFORM}; stop point: {'the window’s paint event' if stop else 'the end of the first paint'}; "
          f"{runs} runs; "
          f"load average {os.getloadavg()[0]:.2f}")
    print(f"empty Qt window:     median {e:.1f} ms, {spread(times['empty'])}")
    print(f"one line of text:    median {t:.1f} ms, {spread(times['text'])} ({t / e:.2f} x the empty window)")
    print(f"editor window:       median {m:.1f} ms, {spread(times['editor'])}")
    print(f"ratio: {m / e:.2f} (target at most 1.5); {m / t:.2f} x the window with text")


if __name__ == "__main__":
    main()
