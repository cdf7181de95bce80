#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the system and runs the main job,
# headless, through the host program and every library it loads:
#  1. a machining program end to end, from a drawing: in the 2D mode the
#     offset and zigzag pocketing commands clear the pocket of part.det (an
#     outline with a round island) and the cutting command cuts it out
#     (toolpaths part.1 to part.3, each checked against the drawing); the
#     offset pocket and the cut become the machining program part.p01 of
#     two operations through the APT menu, the APT generator writes part.A01
#     and the sample postprocessor the NC program part.m01, both read back
#     with the APT and NC readers against the toolpaths, every cut and arc,
#     and the NC program's rapid moves checked against the drawing and the
#     stock by nc_rapid_check (build/run/program);
#  2. the shipped sample model whose work plane carries a drawing is opened;
#     in the 2D mode the offset pocketing command clears the drawing's
#     outline as the model's toolpath 1 (checked against the outline), back
#     in the 3D mode the model is fitted, the toolpath shown and the window
#     pictured, and the model is saved under a new name (build/run/drawing);
#     the picture must not be blank.
# Each job checks what it wrote. The run's status is the jobs' status.
# Usage: scripts/run.sh [script]  (a script of your own runs headless alone)
#        scripts/run.sh --screen   (the sample model in a real window on the
#                                   desktop, for a person; needs a display)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

source "$root/scripts/plain_build.sh"
# zor depends on every library it loads, so this builds the core, zor2d,
# uvpost, the APT generator and the postprocessor engine too.
cmake --build "$build" -j "${ZOR_JOBS:-$(nproc)}" --target zor check_pocket_toolpath \
  check_nc_program nc_rapid_check check_picture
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
mkdir -p "$run"

# 1. Drawing to toolpaths to NC program.
pocket="$root/lib2d/machining/tests/host/pocket"
ZOR_REGISTRY="${ZOR_REGISTRY:-:memory:}" cmake -DZOR="$build/bin/zor" \
  -DPOCKET="$build/tests/check_pocket_toolpath" -DCHECKER="$build/tests/check_nc_program" \
  -DRAPIDS="$build/tests/nc_rapid_check" -DSOURCE="$pocket" -DDIR="$run/program" -P "$pocket/pocket_to_nc_run.cmake"
echo "run.sh: pocketed and cut $run/program/part.det (part.1 to part.3); made part.p01, part.A01 and the NC program part.m01, which cuts part.1 and part.3, its rapid moves clear of the part"

# 2. A model with a drawing on its work plane, pocketed in the run.
ZOR_REGISTRY="${ZOR_REGISTRY:-:memory:}" cmake -DZOR="$build/bin/zor" -DPOCKET="$build/tests/check_pocket_toolpath" \
  -DCHECKER="$build/tests/check_picture" \
  -DSCRIPT="$root/samples/plane_drawing.zui" -DMODEL="$root/samples/models/plane_drawing.dsw" -DDIR="$run/drawing" \
  -P "$root/lib2d/model/tests/plane_drawing_run.cmake"
echo "run.sh: pocketed the drawing as $run/drawing/plane_drawing.1; model saved as $run/drawing/plane_drawing_saved.dsw, picture $run/drawing/plane_drawing.png"
