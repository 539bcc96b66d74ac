#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite:
#   1. every test under AddressSanitizer and UndefinedBehaviorSanitizer (GCC, Debug), the GL
#      tests (label gl) on a virtual X server;
#   2. the concurrency tests (files named *_threads_test.cpp) under ThreadSanitizer;
#   3. every fuzz target replaying its seed corpus (clang, libFuzzer).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/setup.sh" build test
source "$here/env.sh"
cd "$root"

echo "== tests under address and undefined-behaviour sanitizers"
configure build/test -DCMAKE_BUILD_TYPE=Debug -DVTR_SANITIZE=address,undefined -DVTR_WERROR=ON
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600 -LE gl

echo "== GL tests on a virtual X server with Mesa's software rasteriser"
# One server for the whole stage; each program makes its own window on it.
VTR_TEST_DISPLAY=1 LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe LP_NUM_THREADS=2 \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600 -L gl

if compgen -G "tests/*/*_threads_test.cpp" >/dev/null; then
  echo "== concurrency tests under thread sanitizer"
  configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DVTR_SANITIZE=thread -DVTR_TSAN_ONLY=ON \
    -DVTR_BUILD_CLIENT=OFF -DVTR_WERROR=ON
  cmake --build build/tsan -j "$jobs"
  ctest --test-dir build/tsan --output-on-failure -j "$jobs" --timeout 900 -L tsan
fi

if compgen -G "fuzz/*.cpp" >/dev/null; then
  echo "== fuzz targets replaying their seed corpora"
  configure build/fuzz -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVTR_FUZZ=ON -DVTR_BUILD_TESTS=OFF -DVTR_BUILD_CLIENT=OFF
  # Each program holds most of the client (about 100 MB), so they are linked, replayed and
  # removed a batch at a time: the stage needs a few GB of disk instead of some 25.
  mapfile -t names < <(for f in fuzz/*.cpp; do basename "$f" .cpp; done)
  batch=$(( jobs * 2 > 8 ? jobs * 2 : 8 ))
  for ((i = 0; i < ${#names[@]}; i += batch)); do
    part=("${names[@]:i:batch}")
    cmake --build build/fuzz -j "$jobs" --target "${part[@]/#/fuzz_}"
    pattern="^fuzz_replay_($(IFS='|'; echo "${part[*]}"))\$"
    ctest --test-dir build/fuzz --output-on-failure -j "$jobs" --timeout 600 -L fuzz -R "$pattern" --no-tests=error
    (cd build/fuzz/bin && rm -f "${part[@]/#/fuzz_}")
  done
fi
