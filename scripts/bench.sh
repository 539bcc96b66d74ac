#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them (all, or those whose names are given).
# Usage: scripts/bench.sh [bench_name ...] [-- google-benchmark flags]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/setup.sh" build bench
source "$here/env.sh"
cd "$root"
configure build/bench -DCMAKE_BUILD_TYPE=Release -DVTR_BUILD_TESTS=OFF -DVTR_BUILD_CLIENT=OFF -DVTR_BUILD_BENCH=ON
cmake --build build/bench -j "$jobs"

names=(); flags=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; flags=("$@"); break; fi
  names+=("$1"); shift
done
if [ ${#names[@]} -eq 0 ]; then
  for f in bench/*.cpp; do [ -e "$f" ] && names+=("$(basename "$f" .cpp)"); done
fi
for n in "${names[@]}"; do
  echo "== bench_$n"
  "build/bench/bin/bench_$n" "${flags[@]}"
done
