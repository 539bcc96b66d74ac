#!/usr/bin/env bash
# A whole frame of the sample world: plays the run folder's sample demo in timed passes on
# Mesa's software rasteriser in a virtual display and prints the results file (each pass with
# the main thread's time per frame step and the render thread's time) and the average.
# Usage: bench/demoframe.sh [vtrclient] [passes]   (CORES picks the cores, default 2,3; LP_NUM_THREADS
# 0 rasterises on the render thread itself)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
client=$(realpath "${1:-$root/build/release/bin/vtrclient}")
passes=${2:-4}
[ -x "$client" ] || { echo "demoframe.sh: no client at $client (scripts/run.sh builds one)" >&2; exit 1; }
game=$(mktemp -d)
trap 'rm -rf "$game"' EXIT
cp -r "$root/run/." "$game/"
"$root/scripts/install-fonts.sh" --game "$game" >/dev/null 2>&1 || echo "demoframe.sh: some stand-in fonts are missing" >&2
cd "$game"
XDG_CONFIG_HOME="$game/config" LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
  LP_NUM_THREADS="${LP_NUM_THREADS:-0}" taskset -c "${CORES:-2,3}" \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$client" -project VtR -demoplay sample -demoloop "$passes" \
  >out.txt 2>&1 || true
results=$(ls client_demos/results/sample_*.vtrstats 2>/dev/null | head -1)
[ -n "$results" ] || { tail -20 out.txt; exit 1; }
cat "$results"
sed -n "/^Avg\*/p" out.txt
