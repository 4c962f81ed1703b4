#!/usr/bin/env python3
"""Start-up to first paint of the editor's window against an empty Qt window,
and against that window with one line of Arabic text in the editor's font
(the font system's start, which any window with text pays), all on Qt's
offscreen platform, alternating runs in one session.

    bench/startup.py build/bench/velmorant-startup-bench [runs]
"""
import os
import statistics
import subprocess
import sys
import time


def first_paint_ms(binary, *args):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    start = time.monotonic_ns()
    out = subprocess.run([binary, *args], env=env, capture_output=True, text=True, check=True).stdout
    return (int(out.split()[0]) - start) / 1e6


def main():
    binary = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    first_paint_ms(binary)  # warm the file cache
    empty, text, editor = [], [], []
    for _ in range(runs):
        empty.append(first_paint_ms(binary, "--empty"))
        text.append(first_paint_ms(binary, "--text"))
        editor.append(first_paint_ms(binary))
    e, t, m = statistics.median(empty), statistics.median(text), statistics.median(editor)
    print(f"empty Qt window:     median {e:.1f} ms")
    print(f"one line of text:    median {t:.1f} ms ({t / e:.2f} x the empty window)")
    print(f"editor window:       median {m:.1f} ms")
    print(f"ratio: {m / e:.2f} (target at most 1.5); {m / t:.2f} x the window with text")


if __name__ == "__main__":
    main()
