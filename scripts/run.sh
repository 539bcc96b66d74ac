#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it in the game folder; it runs until
# its window is closed.
# Usage: scripts/run.sh [client arguments...]   (VTR_GAME_DIR, VTR_PROJECT override the defaults)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The client lives in its game window: without a desktop there is nothing to show it on.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${SDL_VIDEODRIVER:-}" ]; then
  echo "run.sh: no desktop to show the game window on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "run.sh: start it from a desktop session, or point DISPLAY at an X server." >&2
  exit 0
fi
"$here/setup.sh" build
source "$here/env.sh"

configure "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTR_BUILD_TESTS=OFF
cmake --build "$root/build/release" --target vtrclient -j "$jobs"

game_dir="${VTR_GAME_DIR:-$root/run}"
mkdir -p "$game_dir"
# Free faces stand in for the game's own font files where the game data has none.
"$here/install-fonts.sh" --game "$game_dir" || echo "run.sh: some stand-in fonts are missing" >&2
cd "$game_dir"
exec "$root/build/release/bin/vtrclient" -project "${VTR_PROJECT:-VtR}" "$@"
