#!/usr/bin/env bash
# Times velmorant-cli against the plain Python script (velmorant_check.py)
# doing the same work, `info --json` and `verify`, on 100 sample-sized
# firmware images (1 MiB, GUI block at 0x20000, twelve graphics).
#   bench/cli/run-bench.sh [BUILD_DIR]     (default: build-cli)
# Uses hyperfine when it is installed (apt-get install hyperfine), else a
# timed loop in bash. Not a test: nothing here runs in CI.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-cli}" && pwd)
runs=5

cmake --build "$build" -j2 --target velmorant-cli velmorant-cli-samples >/dev/null
cli="$build/cli/velmorant-cli"
samples=$(mktemp -d)
trap 'rm -rf "$samples"' EXIT
"$build/tests/cli/velmorant-cli-samples" "$samples" 100
"$cli" verify "$samples"/*.bin >/dev/null || { echo "the samples do not verify" >&2; exit 1; }

# The interpreter itself, not a version manager's shim in front of it.
interpreter=$(python3 -c 'import sys; print(sys.executable)')
python="$interpreter $root/bench/cli/velmorant_check.py $samples"
per_file="for f in $samples/*.bin; do $cli info --json \"\$f\"; $cli verify \"\$f\"; done"
batched="$cli info --json $samples/*.bin; $cli verify $samples/*.bin"
names=("python script" "velmorant-cli, two runs per file" "velmorant-cli, all files in one run")
commands=("$python" "$per_file" "$batched")

# Mean seconds of each command, one per line.
measure_with_hyperfine() {
  hyperfine --warmup 1 --runs "$runs" --export-json "$samples/times.json" \
    -n "${names[0]}" "${commands[0]} >/dev/null 2>&1" \
    -n "${names[1]}" "${commands[1]} >/dev/null 2>&1" \
    -n "${names[2]}" "${commands[2]} >/dev/null 2>&1" >&2
  python3 -c 'import json,sys; [print(r["mean"]) for r in json.load(open(sys.argv[1]))["results"]]' "$samples/times.json"
}

measure_with_loop() {
  for command in "${commands[@]}"; do
    bash -c "$command" >/dev/null 2>&1 || true
    local start end
    start=$(date +%s.%N)
    for ((i = 0; i < runs; i++)); do bash -c "$command" >/dev/null 2>&1 || true; done
    end=$(date +%s.%N)
    python3 -c "import sys; print((float(sys.argv[2]) - float(sys.argv[1])) / $runs)" "$start" "$end"
  done
}

if command -v hyperfine >/dev/null; then
  mapfile -t means < <(measure_with_hyperfine)
else
  mapfile -t means < <(measure_with_loop)
fi

echo
for i in 0 1 2; do
  printf '%-40s %8.3f s for 100 files\n' "${names[$i]}" "${means[$i]}"
done
ratio() { python3 -c "import sys; print(float(sys.argv[1]) / float(sys.argv[2]))" "$1" "$2"; }
printf 'Python / velmorant-cli (two runs per file):   %.1fx\n' "$(ratio "${means[0]}" "${means[1]}")"
printf 'Python / velmorant-cli (all files in one run): %.1fx\n' "$(ratio "${means[0]}" "${means[2]}")"
