#!/usr/bin/env python3
"""An installed copy of the program works where it was put: the programs,
the picture module found from the installed velmorant-cli (no build tree,
no LD_LIBRARY_PATH), the desktop files valid in their places, the manual
pages and the completion.

  installed_tree_test.py --prefix DIR --libdir lib --samples DIR --version X.Y.Z
      [--deb PACKAGE.deb]    extract PACKAGE.deb into a throwaway root first
                             (DIR is then the prefix inside it, e.g. /usr)
      [--install BUILD [--cmake CMAKE]]
                             cmake --install BUILD --prefix DIR first
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

APP_ID = "io.github.velmorant.Editor"


def installed_files(libdir):
    return [
        "bin/velmorant-editor",
        "bin/velmorant-cli",
        libdir + "/velmorant/velmorant-picture-qt.so",
        "share/applications/%s.desktop" % APP_ID,
        "share/metainfo/%s.metainfo.xml" % APP_ID,
        "share/icons/hicolor/scalable/apps/%s.svg" % APP_ID,
        "share/icons/hicolor/48x48/apps/%s.png" % APP_ID,
        "share/man/man1/velmorant-editor.1.gz",
        "share/man/man1/velmorant-cli.1.gz",
        "share/bash-completion/completions/velmorant-cli",
        "share/doc/velmorant-editor/copyright",
        "share/doc/velmorant-editor/changelog.gz",
    ]


class Check:
    def __init__(self):
        self.failures = []

    def that(self, ok, what):
        if not ok:
            self.failures.append(what)
            print("FAILED: " + what)
        return ok


def clean_environment(home):
    """No way for the installed programs to find the build tree: no library
    path, settings and state in a folder of the test's own."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("LD_LIBRARY_PATH", "LD_PRELOAD", "DISPLAY", "WAYLAND_DISPLAY", "QT_PLUGIN_PATH")}
    env.update(XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_STATE_HOME=os.path.join(home, "state"),
               QT_QPA_PLATFORM="offscreen")
    return env


def run(args, env, cwd=None):
    return subprocess.run(args, env=env, cwd=cwd, capture_output=True, text=True, timeout=120)


def check_programs(check, prefix, samples, version, env, work):
    cli = os.path.join(prefix, "bin", "velmorant-cli")
    editor = os.path.join(prefix, "bin", "velmorant-editor")
    demo = os.path.join(samples, "demo.bin")

    info = run([cli, "info", demo, "--json"], env)
    if check.that(info.returncode == 0, "velmorant-cli info --json exits %d: %s" % (info.returncode, info.stderr)):
        facts = json.loads(info.stdout)
        check.that(facts["kind"] == "firmware" and len(facts["graphics"]) == 24,
                   "velmorant-cli info --json: kind %r, %d graphics (firmware, 24 expected)"
                   % (facts["kind"], len(facts["graphics"])))

    out = os.path.join(work, "extracted")
    extract = run([cli, "extract", demo, "--out", out, "--format", "png"], env)
    check.that(extract.returncode == 0,
               "velmorant-cli extract --format png exits %d (the picture module did not load from its "
               "installed place?): %s" % (extract.returncode, extract.stderr))
    pictures = os.path.join(out, "Picture")
    pngs = sorted(f for f in os.listdir(pictures) if f.endswith(".png")) if os.path.isdir(pictures) else []
    check.that(len(pngs) > 0, "velmorant-cli extract --format png wrote no PNG into %s" % pictures)
    for name in pngs:
        with open(os.path.join(pictures, name), "rb") as f:
            check.that(f.read(8) == b"\x89PNG\r\n\x1a\n", "%s is not a PNG" % name)

    for args, expected in (([cli, "--version"], "velmorant-cli %s\n" % version),
                           ([editor, "--version"], "velmorant-editor %s\n" % version)):
        answer = run(args, env)
        check.that(answer.returncode == 0 and answer.stdout == expected,
                   "%s --version: status %d, %r (expected %r)" % (args[0], answer.returncode, answer.stdout, expected))

    # The English captions are built into the installed editor.
    languages = run([editor, "--language", "xx"], env)
    check.that("(there are: en)" in languages.stderr,
               "the installed editor names no English captions: %r" % languages.stderr)


def check_desktop_files(check, prefix):
    desktop = os.path.join(prefix, "share/applications/%s.desktop" % APP_ID)
    metainfo = os.path.join(prefix, "share/metainfo/%s.metainfo.xml" % APP_ID)
    for tool, args in (("desktop-file-validate", [desktop]), ("appstreamcli", ["validate", "--no-net", metainfo])):
        if shutil.which(tool) is None:
            print("no %s: not checked" % tool)
            continue
        answer = run([tool] + args, os.environ)
        check.that(answer.returncode == 0, "%s %s: %s%s" % (tool, args[-1], answer.stdout, answer.stderr))
    with open(desktop, encoding="utf-8") as f:
        execs = [line.split("=", 1)[1].split()[0] for line in f if line.startswith("Exec=")]
    check.that(execs == ["velmorant-editor"], "the launcher starts %r" % execs)


def check_man_pages(check, prefix):
    if shutil.which("man") is None:
        return
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8")
    for page in ("velmorant-editor", "velmorant-cli"):
        path = os.path.join(prefix, "share/man/man1/%s.1.gz" % page)
        shown = run(["man", "--warnings", "-l", path], env)
        check.that(shown.returncode == 0 and page in shown.stdout and not shown.stderr.strip(),
                   "man -l %s: status %d, %s" % (path, shown.returncode, shown.stderr))


def check_control(check, deb, version):
    """The package's version is the build's, and its dependencies are those
    dpkg-shlibdeps found: the libraries of Qt, zlib and Nettle among them."""
    fields = run(["dpkg-deb", "-f", deb, "Package", "Version", "Depends"], os.environ).stdout
    control = dict(line.split(": ", 1) for line in fields.splitlines() if ": " in line)
    check.that(control.get("Package") == "velmorant-editor" and control.get("Version") == version,
               "the package is %r %r, not velmorant-editor %s" % (control.get("Package"), control.get("Version"),
                                                                   version))
    depends = [d.split()[0] for d in control.get("Depends", "").split(", ")]
    for library in ("libc6", "libqt6gui6", "libqt6widgets6", "zlib1g"):
        check.that(library in depends, "the package does not depend on %s: Depends: %s"
                   % (library, control.get("Depends")))
    check.that(any(d.startswith("libnettle") for d in depends),
               "the package does not depend on Nettle: Depends: %s" % control.get("Depends"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--libdir", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--deb")
    parser.add_argument("--install")
    parser.add_argument("--cmake", default="cmake")
    options = parser.parse_args()

    work = tempfile.mkdtemp(prefix="velmorant-installed-")
    try:
        root = os.path.join(work, "root")
        if options.deb:
            subprocess.run(["dpkg-deb", "-x", options.deb, root], check=True)
            prefix = root + options.prefix
        else:
            prefix = options.prefix
        if options.install:
            shutil.rmtree(prefix, ignore_errors=True)
            subprocess.run([options.cmake, "--install", options.install, "--prefix", prefix], check=True,
                           stdout=subprocess.DEVNULL)
        check = Check()
        if options.deb:
            check_control(check, options.deb, options.version)
        for name in installed_files(options.libdir):
            check.that(os.path.isfile(os.path.join(prefix, name)), "not installed: " + name)
        if check.failures:
            return 1
        env = clean_environment(work)
        check_programs(check, prefix, options.samples, options.version, env, work)
        check_desktop_files(check, prefix)
        check_man_pages(check, prefix)
        print("%s: %d failures" % (prefix, len(check.failures)))
        return 1 if check.failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
