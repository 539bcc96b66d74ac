# Sourced by the build scripts: compiler cache and parallelism shared by every build folder.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# A clean clone in another folder hits the same cache entries.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
# VTR_JOBS caps the parallelism (several builds sharing one machine).
jobs=${VTR_JOBS:-$(nproc 2>/dev/null || echo 4)}

# configure BUILD_DIR [cmake args...]: configures once, then only when the arguments change.
configure() {
  local dir=$1; shift
  local stamp="$dir/.vtr-configure-args"
  local args="$*"
  if [ ! -f "$dir/build.ninja" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$args" ]; then
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@"
    printf '%s' "$args" > "$stamp"
  fi
}
