#!/usr/bin/env bash
# The bash completion of velmorant-cli, loaded as bash-completion loads it,
# completes commands, options, option values and files by their kind.
#   completion_test.sh COMPLETION_FILE [BASH_COMPLETION]
set -uo pipefail
completion=$1
framework=${2:-/usr/share/bash-completion/bash_completion}
if [ ! -r "$framework" ]; then
  echo "no bash-completion at $framework: skipped"
  exit 77
fi
# shellcheck source=/dev/null
source "$framework"
# shellcheck source=/dev/null
source "$completion"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir parts
touch fw.bin night.GUI colours.gpl old.PAL logo.png icon.bmp notes.txt

# Completes LINE (the cursor at its end) and prints the answers, sorted,
# one line.
complete_line() {
  COMP_LINE=$1
  COMP_POINT=${#COMP_LINE}
  read -ra COMP_WORDS <<<"$COMP_LINE"
  [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _velmorant_cli velmorant-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

# line | the answers expected
cases=(
  "velmorant-cli |diff extract info palette rebuild theme verify"
  "velmorant-cli th|theme"
  "velmorant-cli --|--help --version"
  "velmorant-cli info |fw.bin night.GUI parts"
  "velmorant-cli info --|--help --json"
  "velmorant-cli extract fw.bin --format |bmp png"
  "velmorant-cli extract fw.bin --out |parts"
  "velmorant-cli extract fw.bin --out=|parts"
  "velmorant-cli rebuild fw.bin --no|--no-compress"
  "velmorant-cli rebuild fw.bin --replace 65544=|65544=icon.bmp 65544=logo.png 65544=parts"
  "velmorant-cli rebuild fw.bin --from |parts"
  "velmorant-cli palette |export import merge swap usage"
  "velmorant-cli palette import fw.bin |colours.gpl old.PAL parts"
  "velmorant-cli palette export fw.bin --out |colours.gpl old.PAL parts"
  "velmorant-cli palette usage fw.bin --|--help --json"
  "velmorant-cli theme apply |parts"
  "velmorant-cli theme apply parts |fw.bin night.GUI parts"
  "velmorant-cli theme apply parts fw.bin --d|--dry-run"
)
failures=0
for case in "${cases[@]}"; do
  line=${case%%|*}
  expected=${case#*|}
  got=$(complete_line "$line")
  if [ "$got" != "$expected" ]; then
    echo "FAILED: '$line' completes to '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
done
echo "${#cases[@]} lines, $failures failed"
[ "$failures" -eq 0 ]
