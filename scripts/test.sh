#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test.
# Usage: scripts/test.sh [--sanitize | --thread] [build-folder]
#   --sanitize  builds in a folder of its own (default build-asan) with
#               clang and AddressSanitizer and UndefinedBehaviorSanitizer,
#               without the benchmarks, and runs the whole suite there; any
#               report fails the run. (The plain build uses the default
#               compiler, gcc: the project builds with both.)
#   --thread    builds in build-tsan with ThreadSanitizer and runs the
#               threading tests of the platform, the shell and the heavy
#               3D jobs on several threads.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sanitize=0
thread=0
if [[ "${1:-}" == "--sanitize" ]]; then
  sanitize=1
  shift
elif [[ "${1:-}" == "--thread" ]]; then
  thread=1
  shift
fi
jobs="${ZOR_JOBS:-$(nproc)}"
extra=()
if ((sanitize)); then
  build="${1:-$root/build-asan}"
  flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  extra=(-DZOR_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
         "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags"
         "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
         "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined")
  # A folder configured with another compiler starts afresh.
  if [[ -f "$build/CMakeCache.txt" ]] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++" "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  # Leaks inside outside libraries only (each with its reason in the file).
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}"
elif ((thread)); then
  build="${1:-$root/build-tsan}"
  flags="-fsanitize=thread -fno-omit-frame-pointer"
  extra=(-DZOR_BUILD_BENCH=OFF "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags"
         "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread")
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
else
  build="${1:-$root/build}"
fi

bash "$root/scripts/setup.sh"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zorva-ccache}"
# Paths relative to the checkout, so a clone in another folder (CI) reuses
# what an earlier build compiled.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}"
if ((thread)); then
  cmake --build "$build" -j "$jobs" --target platform_tests shell_tests mesh_tests
  cd "$build"
  ctest --output-on-failure -j "$jobs" --timeout 600 \
    -R '^(WindowTest|Sync|CommandThreads|HostEntry|ReplaceFileTest|WorkPool|MeshThreads|PassBatch)\.'
  exit
fi
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 600
