#pragma once
// Which entity the user points at in the graphic window, found from the
// screen images the drawing layer keeps of every drawn entity.
#include "model/obj3d.h"

// What a pick gives: the entity and, by kind, the curve parameter t (in u),
// or the surface parameters u and v, and for a shell the face index.
struct PickResult {
  Obj3D* entity = nullptr;
  double u = 0;
  double v = 0;
  int face = -1;
  // A trimmed surface: the model point on the display line that was hit.
  double point[3] = {0, 0, 0};
};

struct SurfaceData;
struct CurveRecord;

extern "C" {

// The pickable entity whose screen image lies nearest to the device point,
// among the types of typeMask (with 0x40000: only entities with a 2D twin)
// and the colours of colourMask; on equal distances the lower id. Gives the
// image's curve number, face number and parameter along the entity (for a
// spline refined on its Bezier span). Null when none lies within the pick
// tolerance.
Obj3D* FindNearestEntity(double x, double y, int typeMask, int colourMask, int* curveNumber, int* faceNumber,
                         double* t);

// The pick of one entity: points win over everything else under the
// cursor; a surface that is a face of a shell is found when surfaces alone
// are asked for. 1 with the result filled, 0 when nothing was found.
// A trimmed surface's parameters come from projecting the picked point
// onto it (the modelling entry "ProjectPointOnSurface"); without that entry
// they are -1 and the point is kept in the result.
int PickEntityAt(double x, double y, int typeMask, int colourMask, PickResult* result);
// The same with every colour.
int PickEntityAtAnyColour(double x, double y, int typeMask, PickResult* result);
// u and v of a pick on the drawn line curveNumber of a surface entity, t
// along that line (curve numbers 1.. name the first family, 0 and below the
// second). A family drawn with one line gives that line's parameter 0.
void SurfaceParamFromImage(Obj3D* surface, int curveNumber, double t, PickResult* result);
// The parameter on a spline nearest to the device point, starting from the
// whole-curve parameter t; 0 for a curve of fewer than one span.
double RefineCurveParam(const CurveRecord* curve, double t, double x, double y);

}  // extern "C"
