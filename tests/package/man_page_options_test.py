#!/usr/bin/env python3
"""The manual page of velmorant-cli and the tool's own help name the same
options, so the two cannot drift apart:

- every command that `velmorant-cli --help` lists has a section (.SS) in the
  page's COMMANDS, and every section there is such a command;
- every option that `velmorant-cli COMMAND --help` prints appears in that
  command's section, and every option of the section in the help;
- every option of any help text appears somewhere in the page, and every
  option of the page in some help text.

  man_page_options_test.py VELMORANT_CLI MAN_PAGE

Given velmorant-editor instead, which has no commands, only the last check
is made, against `velmorant-editor --help`.
"""
import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")


def help_text(cli, *args):
    # No display is needed for the help.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    run = subprocess.run([cli, *args, "--help"], capture_output=True, text=True, timeout=30, env=env)
    if run.returncode != 0:
        raise SystemExit("velmorant-cli %s --help exits %d: %s" % (" ".join(args), run.returncode, run.stderr))
    return run.stdout


def commands_of(main_help):
    """The command names at the start of the lines under "Commands:"."""
    names, inside = [], False
    for line in main_help.splitlines():
        if line.startswith("Commands:"):
            inside = True
        elif inside and not line.strip():
            break
        elif inside and re.match(r"  [a-z]", line):
            name = line.split()[0]
            if name not in names:
                names.append(name)
    return names


def plain(roff):
    """The page's text with roff's escapes for '-' and fonts taken out."""
    text = roff.replace("\\-", "-").replace("\\&", "")
    return re.sub(r"\\f(\[[A-Z]*\]|[A-Z])", "", text)


def sections_of(page):
    """The text of each .SS section under .SH COMMANDS, by its title."""
    sections, current, heading = {}, None, None
    for line in page.splitlines():
        if line.startswith(".SH"):
            heading, current = line[3:].strip().strip('"'), None
        elif line.startswith(".SS") and heading == "COMMANDS":
            current = line[3:].strip().strip('"')
            sections[current] = ""
        elif current is not None:
            sections[current] += line + "\n"
    return sections


def options(text):
    return set(OPTION.findall(text))


def main():
    cli, page_path = sys.argv[1], sys.argv[2]
    with open(page_path, encoding="utf-8") as f:
        page = plain(f.read())
    problems = []

    main_help = help_text(cli)
    program = os.path.basename(cli)
    commands = commands_of(main_help) if program == "velmorant-cli" else []
    sections = sections_of(page)
    if not commands and program == "velmorant-cli":
        problems.append("velmorant-cli --help lists no command under 'Commands:'")
    for command in commands:
        if command not in sections:
            problems.append("command %s: in `velmorant-cli --help` but the man page has no section "
                            "'.SS %s' under COMMANDS" % (command, command))
    for title in sections:
        if title not in commands:
            problems.append("man page section '.SS %s' under COMMANDS is no command of `velmorant-cli --help`"
                            % title)

    every_help_option = options(main_help)
    for command in commands:
        command_help = help_text(cli, command)
        every_help_option |= options(command_help)
        if command not in sections:
            continue
        in_help, in_page = options(command_help), options(sections[command])
        for option in sorted(in_help - in_page):
            problems.append("option %s: printed by `velmorant-cli %s --help` but missing from the man page's "
                            "section '.SS %s'" % (option, command, command))
        for option in sorted(in_page - in_help):
            problems.append("option %s: in the man page's section '.SS %s' but missing from "
                            "`velmorant-cli %s --help`" % (option, command, command))

    every_page_option = options(page)
    for option in sorted(every_help_option - every_page_option):
        problems.append("option %s: printed by %s's help but missing from the man page %s"
                        % (option, program, page_path))
    for option in sorted(every_page_option - every_help_option):
        problems.append("option %s: in the man page %s but printed by no %s help text"
                        % (option, page_path, program))

    for problem in problems:
        print("FAILED: " + problem)
    print("%d commands, %d options; %d problems" % (len(commands), len(every_help_option), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
