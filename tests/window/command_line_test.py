#!/usr/bin/env python3
"""The editor's command line: --help and --version answer on standard output
with status 0, without a display; mistakes go to standard error with a
non-zero status; no display at all is reported rather than crashing."""
import os
import shutil
import subprocess
import sys
import tempfile

EDITOR = sys.argv[1]
# Whatever a run would keep goes to a folder of the test's own.
KEPT = tempfile.mkdtemp(prefix="velmorant-command-line-")
NO_DISPLAY = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
NO_DISPLAY.update(XDG_CONFIG_HOME=os.path.join(KEPT, "config"), XDG_STATE_HOME=os.path.join(KEPT, "state"))
OFFSCREEN = dict(NO_DISPLAY, QT_QPA_PLATFORM="offscreen")

# (arguments, environment, status, text expected on stdout, text expected on stderr)
CASES = [
    (["--version"], NO_DISPLAY, 0, "velmorant-editor 0.7.0\n", ""),
    (["-v"], NO_DISPLAY, 0, "velmorant-editor 0.7.0\n", ""),
    (["--help"], NO_DISPLAY, 0, "[options] [FILE]", ""),
    (["-h"], NO_DISPLAY, 0, "-v, --version", ""),
    (["--help"], NO_DISPLAY, 0, "A firmware image (.bin), a GUI block or a script", ""),
    (["--help"], NO_DISPLAY, 0, "--language <LANGUAGE>", ""),
    (["--help"], NO_DISPLAY, 0, "VELMORANT_LANGUAGE=en", ""),
    (["--help"], NO_DISPLAY, 0, "--no-settings", ""),
    ([], NO_DISPLAY, 1, "", "no display to show the window on"),
    (["--language", "xx"], OFFSCREEN, 1, "", "no captions in language 'xx' (there are: en)"),
    (["--bogus"], OFFSCREEN, 1, "", "Unknown option 'bogus'"),
    (["a.bin", "b.bin"], OFFSCREEN, 1, "", "give at most one FILE"),
]


def main():
    failures = 0
    for args, env, status, out, err in CASES:
        run = subprocess.run([EDITOR] + args, env=env, capture_output=True, text=True, timeout=30)
        problems = []
        if run.returncode != status:
            problems.append("status %d, expected %d" % (run.returncode, status))
        if out not in run.stdout or (out.endswith("\n") and run.stdout != out):
            problems.append("stdout %r lacks %r" % (run.stdout, out))
        if err not in run.stderr or (status == 0 and run.stderr):
            problems.append("stderr %r lacks %r" % (run.stderr, err))
        for problem in problems:
            print("FAILED velmorant-editor %s: %s" % (" ".join(args), problem))
        failures += bool(problems)
    print("%d passed, %d failed" % (len(CASES) - failures, failures))
    shutil.rmtree(KEPT, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
