#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the system and runs the main job,
# headless, through the host program and every library it loads:
#  1. a machining program end to end: a square toolpath written by the 2D
#     library beside part.dsw becomes the machining program part.p01 through
#     the APT menu, the APT generator writes part.A01 and the sample
#     postprocessor the NC program part.m01 (build/run/program);
#  2. the shipped sample model whose work plane carries a drawing is opened,
#     fitted, pictured and saved under a new name (build/run/drawing).
# Each job checks what it wrote. The run's status is the jobs' status.
# Usage: scripts/run.sh [script]  (a script of your own runs headless alone)
#        scripts/run.sh --screen   (the sample model in a real window on the
#                                   desktop, for a person; needs a display)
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
# zor depends on every library it loads, so this builds the core, zor2d,
# uvpost, the APT generator and the postprocessor engine too.
cmake --build "$build" -j "${ZOR_JOBS:-$(nproc)}" --target zor write_square_toolpath
if [[ "${1:-}" == "--screen" ]]; then
  # A copy of the sample model in a folder of its own, opened on the screen.
  mkdir -p "$build/run/screen"
  cp "$root/samples/models/lines.dsw" "$build/run/screen/"
  cd "$build/run/screen"
  exec "$build/bin/zor" lines.dsw
fi
if [[ $# -gt 0 ]]; then
  exec "$build/bin/zor" --headless --script "$1"
fi

run="$build/run"
rm -rf "$run"
mkdir -p "$run/drawing"

# 1. Toolpath to NC program.
ZOR_REGISTRY="${ZOR_REGISTRY:-:memory:}" cmake -DZOR="$build/bin/zor" \
  -DWRITER="$build/tests/write_square_toolpath" -DSCRIPT="$root/samples/make_program.zui" \
  -DDIR="$run/program" -P "$root/post/uvpost/tests/make_program_run.cmake"
echo "run.sh: made $run/program/part.p01, part.A01 and the NC program part.m01"

# 2. A model with a drawing on its work plane.
cp "$root/samples/models/plane_drawing.dsw" "$run/drawing/"
cd "$run/drawing"
"$build/bin/zor" --headless --script "$root/samples/plane_drawing.zui" --picture plane_drawing.png plane_drawing.dsw
# The script checked the saved model; the picture must be a PNG file.
if [[ "$(head -c 8 plane_drawing.png | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]]; then
  echo "run.sh: $run/drawing/plane_drawing.png is not a PNG picture" >&2
  exit 1
fi
echo "run.sh: model saved as $run/drawing/plane_drawing_saved.dsw, picture $run/drawing/plane_drawing.png"
