#!/usr/bin/env bash
# Installs what is missing, builds the client and starts it in the game folder.
# Usage: scripts/run.sh [client arguments...]   (VTR_GAME_DIR, VTR_PROJECT override the defaults)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/setup.sh" build
source "$here/env.sh"

configure "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVTR_BUILD_TESTS=OFF
cmake --build "$root/build/release" --target vtrclient -j "$jobs"

game_dir="${VTR_GAME_DIR:-$root/run}"
mkdir -p "$game_dir"
cd "$game_dir"
exec "$root/build/release/bin/vtrclient" -project "${VTR_PROJECT:-VtR}" "$@"
