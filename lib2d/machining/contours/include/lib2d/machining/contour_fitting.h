#pragma once
// Line and arc fitting of contour points: runs of consecutive line
// elements that lie on one line or one circular arc (within a tolerance)
// become one element. Points are fed one at a time; after each the fitter
// keeps the primitives that still pass through every point of the run, and
// when none does, emits the last one that did and starts the next run at
// its end.
//
// The walks build the fitted contours in the contour builder's list: the
// caller saves and empties it before and takes the new list afterwards.
// One fitting at a time.
#include "contour/records.h"
#include "lib2d/export.h"

namespace zor2d {

// Plane modes: 0 planar XY arcs, 1 helical XY arcs, 2 arcs in XY, YZ and ZX
// (helical), 3 the same planar, 4 lines only.
ZOR2D_API void FitArcsInBCnts(const BCnt* list, int planeMode, double tol, double radius1,
                              double radius2);
// Element chains whose ids are move codes: runs break where the kind
// changes; fitted elements take over their run's code and kind.
ZOR2D_API void FitArcsInPathBCnts(const BCnt* list, int planeMode, double tol, double radius1,
                                  double radius2);
ZOR2D_API void FitArcsInBCnts3D(const BCnt* list, int planeMode, double tol, double radius1,
                                double radius2);

// Fit result kinds.
enum FitKind { kFitNone = -1, kFitLine = 0, kFitArcXY = 1, kFitArcYZ = 2, kFitArcZX = 3 };
struct FitResult {
  int kind;
  double x, y, z;
  double c1, c2;  // the centre in the arc's plane: XY (x, y), YZ (y, z), ZX (z, x)
  double radius;
  int direction;  // 1 counter-clockwise, -1 clockwise; -5 before two points
};

ZOR2D_API void ResetFitState();
ZOR2D_API void AddFitPoint(double x, double y, double z);
ZOR2D_API void FreeFitPoints();
// 1 while some primitive passes through all listed points, else 0.
ZOR2D_API int FitPointsStep(int planeMode, double tol, double rMin, double rMax);
ZOR2D_API FitResult GetFitResult();
// Pushes the result as an element of the builder's current contour and
// restarts the run at its end; 1 when a line or arc result existed.
ZOR2D_API int EmitFitElement();
ZOR2D_API int FitPointCount();
// The k-th listed point (from 1): 1 with its coordinates, 0 when there is
// no such point.
ZOR2D_API int GetFitPointAt(int k, double* x, double* y, double* z);
ZOR2D_API double FitPointsLength();

}  // namespace zor2d
