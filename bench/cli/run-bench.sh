#!/usr/bin/env bash
# Measures velmorant-cli side by side with what it is held against, in one
# run (bench.py says how): opening a 64 MiB image against cat, `info --json`
# and `verify` over 100 sample images against the plain Python script
# (velmorant_check.py) doing the same work, and `info` on one file against
# `--version`.
#   bench/cli/run-bench.sh [BUILD_DIR] [ROUNDS]     (default: build, 15)
# Not a test: nothing here runs in CI.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-15}

cmake --build "$build" -j2 --target velmorant-cli velmorant-cli-samples >/dev/null
cli="$build/cli/velmorant-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/samples"
"$build/tests/cli/velmorant-cli-samples" "$work/samples" 100
"$cli" verify "$work/samples"/*.bin >/dev/null || { echo "the samples do not verify" >&2; exit 1; }

# 64 MiB: random bytes (without a block signature) and the sample's GUI
# block in the last 64 KiB; the block alone beside it.
python3 - "$root/samples/demo.bin" "$work/image.bin" "$work/block.bin" <<'PY'
import random, sys
demo = open(sys.argv[1], "rb").read()
block = demo[0x20000:0x30000]
rest = random.Random(14).randbytes(64 * 2**20 - len(block))
assert b"\x0e\xf1\x01\x00" not in rest
open(sys.argv[2], "wb").write(rest + block)
open(sys.argv[3], "wb").write(block)
PY

# The interpreter itself, not a version manager's shim in front of it.
interpreter=$(python3 -c 'import sys; print(sys.executable)')
"$interpreter" "$root/bench/cli/bench.py" "$cli" "$work/samples" "$work/image.bin" "$work/block.bin" \
  "$root/samples/demo.bin" --rounds "$rounds"
