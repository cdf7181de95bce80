#!/usr/bin/env bash
# Sets up, builds and runs the machining-program job: a square toolpath
# written by the 2D library becomes the machining program part.p01, its APT
# file part.A01 and, through the sample postprocessor, the NC program
# part.m01, all made by the host headless from samples/make_program.zui.
# Usage: scripts/make_program.sh [folder]   (default build/make_program)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

bash "$root/scripts/setup.sh"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zorva-ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target zor zor3d uvpost agen post write_square_toolpath
folder="${1:-$build/make_program}"
ZOR_REGISTRY="${ZOR_REGISTRY:-:memory:}" cmake -DZOR="$build/bin/zor" \
  -DWRITER="$build/tests/write_square_toolpath" -DSCRIPT="$root/samples/make_program.zui" \
  -DDIR="$folder" -P "$root/post/uvpost/tests/make_program_run.cmake"
echo "made $folder/part.p01, $folder/part.A01 and $folder/part.m01"
