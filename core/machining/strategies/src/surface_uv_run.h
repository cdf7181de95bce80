#pragma once
// What the two surface-UV commands share.
#include "model/obj3d.h"
#include "strategies/uv_passes.h"

namespace zor::strategies {

// The dialog's values into the cutter, the settings, the emitter and the
// planner. 1 on OK.
int AskUVValues();
// Safe plane and block top above the entity.
void SetUVHeights(const Obj3D* e);
// No guide curves, a fresh UV track.
void ClearUVGuides();
// Plans the surface's passes, links them from the corner the person picks
// (ask_corner) or the surface's flags give, and emits them. 1 emitted, 0
// failed, -1 the flags give no corner (the surface is skipped).
int MillUVSurface(Obj3D* surface, double angle, UVCurve* boundaries, double step, bool ask_corner, int ask_entry);

}  // namespace zor::strategies
