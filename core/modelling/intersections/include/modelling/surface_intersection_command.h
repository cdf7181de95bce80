#pragma once
// The curves panel's intersection of two surfaces or shells.
#include "model/obj3d.h"

struct EntListNode;

extern "C" {

// Picks a surface or shell (prompt 8) and a second one (prompt 14) and
// commits their intersection curves, refit to splines unless the
// "PlgAppr" setting is 0, in one undo step. 0 when a pick is refused, else
// 1 (to be asked again).
int IntersectSurfacesCommand();

}  // extern "C"

namespace zor::modelling {

// A result curve as the person keeps it: fitted by Bezier splines within
// the tolerance (the raw curve deleted) unless "PlgAppr" is 0; a fit that
// fails keeps the raw curve.
Obj3D* refit_result_curve(Obj3D* curve);

// Each curve of `result` kept as above, its extent updated and committed to
// the open undo step. The list nodes stay the caller's to free.
void commit_result_curves(EntListNode* result);

}  // namespace zor::modelling
