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
touch fw.bin night.GUI colours.gpl old.PAL logo.png icon.bmp notes.txt fw.sheet.json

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
  "velmorant-cli |diff extract info palette rebuild sheet theme verify"
  "velmorant-cli th|theme"
  "velmorant-cli --|--help --version"
  "velmorant-cli info |fw.bin night.GUI parts"
  "velmorant-cli info --|--help --json"
  "velmorant-cli extract fw.bin --format |bmp png"
  "velmorant-cli extract fw.bin --f|--force --format"
  "velmorant-cli extract fw.bin --out |parts"
  "velmorant-cli extract fw.bin --out=|parts"
  "velmorant-cli rebuild fw.bin --no|--no-compress"
  "velmorant-cli rebuild fw.bin --replace 65544=|65544=icon.bmp 65544=logo.png 65544=parts"
  "velmorant-cli rebuild fw.bin --from |parts"
  "velmorant-cli rebuild fw.bin --sheet |logo.png parts"
  "velmorant-cli rebuild fw.bin --sheet logo.png --data |fw.sheet.json parts"
  "velmorant-cli rebuild fw.bin --dither |bayer4 floyd-steinberg none"
  "velmorant-cli rebuild fw.bin --dither=f|floyd-steinberg"
  "velmorant-cli rebuild fw.bin --a|--allow-resize"
  "velmorant-cli palette |export import merge set swap usage"
  "velmorant-cli palette import fw.bin |colours.gpl old.PAL parts"
  "velmorant-cli palette export fw.bin --out |colours.gpl old.PAL parts"
  "velmorant-cli palette usage fw.bin --|--help --json"
  "velmorant-cli palette set |fw.bin night.GUI parts"
  "velmorant-cli palette set fw.bin |"
  "velmorant-cli palette set fw.bin 12 --|--alpha --compress --entry --help --no-compress --out --rgb"
  "velmorant-cli palette set fw.bin 12 --rgb |"
  "velmorant-cli theme apply |parts"
  "velmorant-cli theme apply parts |fw.bin night.GUI parts"
  "velmorant-cli theme apply parts fw.bin --d|--dither --dry-run"
  "velmorant-cli theme apply parts fw.bin --e|--existing-colours"
  "velmorant-cli sh|sheet"
  "velmorant-cli sheet |export import"
  "velmorant-cli sheet export |fw.bin night.GUI parts"
  "velmorant-cli sheet export fw.bin --out |logo.png parts"
  "velmorant-cli sheet export fw.bin --|--columns --data --help --out --padding"
  "velmorant-cli sheet export fw.bin --columns |"
  "velmorant-cli sheet import fw.bin |logo.png parts"
  "velmorant-cli sheet import --data fw.sheet.json fw.bin |logo.png parts"
  "velmorant-cli sheet import fw.bin logo.png |"
  "velmorant-cli sheet import fw.bin logo.png --out |fw.bin night.GUI parts"
  "velmorant-cli sheet import fw.bin logo.png --d|--data --dither --dry-run"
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
