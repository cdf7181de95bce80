#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the system and runs the main job:
# the host loads the core and its libraries, opens the shipped sample model
# whose plane carries a drawing, fits the view, writes a picture of the
# graphic window and saves the model under a new name, then checks what it
# wrote. The run's files land in build/run.
# Usage: scripts/run.sh [script]  (a script of your own runs headless alone)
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
# zor depends on every library it loads, so this builds the core and zor2d too.
cmake --build "$build" -j "${ZOR_JOBS:-$(nproc)}" --target zor
if [[ $# -gt 0 ]]; then
  exec "$build/bin/zor" --headless --script "$1"
fi

run="$build/run"
rm -rf "$run"
mkdir -p "$run"
cp "$root/samples/models/plane_drawing.dsw" "$run/"
cd "$run"
"$build/bin/zor" --headless --script "$root/samples/plane_drawing.zui" --picture plane_drawing.png plane_drawing.dsw
# The script checked the saved model; the picture must be a PNG file.
if [[ "$(head -c 8 plane_drawing.png | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]]; then
  echo "run.sh: $run/plane_drawing.png is not a PNG picture" >&2
  exit 1
fi
echo "run.sh: model saved as $run/plane_drawing_saved.dsw, picture $run/plane_drawing.png"
