#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the system and runs the main job:
# the host runs the shipped sample script headless and reports its status.
# Usage: scripts/run.sh [script]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

bash "$root/scripts/setup.sh"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zorva-ccache}"
# Paths relative to the checkout, so a clone in another folder (CI) reuses
# what an earlier build compiled.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$(nproc)" --target zor
script="${1:-$root/samples/hello.zui}"
exec "$build/bin/zor" --headless --script "$script"
