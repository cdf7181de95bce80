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
};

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
// Surface parameters of a trimmed surface need the projection onto the
// surface, which the core does not offer: they are left at -1.
int PickEntityAt(double x, double y, int typeMask, int colourMask, PickResult* result);

}  // extern "C"
