#!/usr/bin/env bash
# Fuzzes one target for a given time, growing its corpus in a scratch folder.
# Usage: scripts/fuzz.sh TARGET [SECONDS=60] [extra libFuzzer flags]
# New inputs land in build/fuzz-corpus/TARGET, crashes in build/fuzz-crashes/TARGET; copy the
# interesting inputs into fuzz/corpus/TARGET.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ $# -ge 1 ] || { echo "usage: $0 TARGET [SECONDS] [flags]" >&2; exit 2; }
target=$1; seconds=${2:-60}; shift; [ $# -gt 0 ] && shift
"$here/setup.sh" build test
source "$here/env.sh"
cd "$root"
configure build/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVTR_FUZZ=ON -DVTR_BUILD_TESTS=OFF -DVTR_BUILD_CLIENT=OFF
cmake --build build/fuzz --target "fuzz_$target" -j "$jobs"
# Absolute folders: a target may change its working folder while an input runs.
scratch="$root/build/fuzz-corpus/$target"
crashes="$root/build/fuzz-crashes/$target/"
mkdir -p "$scratch" "$crashes" "$root/fuzz/corpus/$target"
exec "$root/build/fuzz/bin/fuzz_$target" -max_total_time="$seconds" -artifact_prefix="$crashes" "$@" \
  "$scratch" "$root/fuzz/corpus/$target"
