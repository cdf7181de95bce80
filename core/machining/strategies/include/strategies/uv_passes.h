#pragma once
// The part of a surface the surface-UV passes cover and what the pass
// planner starts from: the pass step and the boundaries in the surface's
// parameter plane.
#include "base/export.h"
#include "model/obj3d.h"

extern "C" {

// A boundary in the parameter plane: n points (u[i], v[i]); closed curves
// repeat their first point last. The first curve of a list is the outer one.
struct UVCurve {
  int n;
  double* u;
  double* v;
  UVCurve* next;
};
ZOR3D_API void FreeUVCurves(UVCurve** list);

// The UV window: from the first trimming loop of a trimmed surface, else
// the whole domain; unless whole is set, the person edits it in
// "DLGMILUV", sees its border on the surface and accepts it (question 70).
// 1 accepted, 0 cancelled or failed.
ZOR3D_API int ChooseSurfaceUVWindow(Obj3D* surface, int whole);

// The parameter step across the passes of angle a (0 along u, pi/2 along v)
// and the boundary list: the window first, then the trimming loops. The
// pass count follows from the scallop height and the cutter; unless fixed
// is set the person may change it (prompt 136; below 1 is error 309). 1,
// or 0 when cancelled or out of memory (error 201; nothing is left).
ZOR3D_API int PrepareUVPasses(Obj3D* surface, double a, double* step, UVCurve** boundaries, int fixed);

}  // extern "C"
