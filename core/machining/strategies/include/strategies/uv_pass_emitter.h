#pragma once
// The moves of a surface-UV pass plan: every plan segment walked on the
// surface with chord-tolerance steps that stop at the patch seams, and the
// approach, jump, retract and cutting moves put on the path list with
// their feed classes.
#include <vector>

#include "strategies/surface_position.h"

namespace zor::strategies {

// The surface-UV values the emitter reads besides the cutter's.
struct UvEmitOptions {
  double jump_height = 0.0;  // lift between passes; at most the accuracy cuts along the surface
  int inter_pass_feed = 0;   // 1: links cut along the surface are fed slowly
  double loop_shift = 10.0;  // raise of the loop-back moves of pattern 2
  int pattern2 = 0;          // loop-back after every group (multi-axis)
  Obj3D* entry_curve = nullptr;
};
UvEmitOptions& uv_emit_options();

// The positions and axes of one walked segment, in walking order.
struct UvSegmentChain {
  std::vector<MeshPoint> pos, axis;
};

// Walks the UV track's segment from its previous to its current (u, v)
// into the chain; the number of positions added.
int EmitUVSegment(Obj3D* surface, UvSegmentChain* chain);

// The moves of a linked plan (u, v, move kinds 0..4). With ask_entry the
// entry dialog is shown at the first pass. 1 done, 0 failed (cancelled,
// Esc). Frees the three arrays.
int EmitSurfacePasses(Obj3D* surface, double* u, double* v, int* kinds, int count, int ask_entry);

}  // namespace zor::strategies
