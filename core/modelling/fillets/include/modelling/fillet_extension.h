#pragma once
// Extension of a traced one-radius fillet piece to the surface boundaries:
// where one side's contact path stops inside its surface while the other
// side's reached its boundary, the stopping side is marched over its own
// surface (the ball at R above it, the other contact carried along with
// the centre) until it reaches its boundary too.
#include <vector>

#include "model/entity_data.h"
#include "model/obj3d.h"

namespace zor::modelling {

// What one end extension yields, in the order it went outward from the
// end: points for contact chain A, for B, for the centre chain C and the
// parameter points (u, v, 0) of the extended side; far: the last point of
// the extended side reached.
struct EndExtension {
  std::vector<Point3d> a, b, c, uv;
  Point3d far{};
};

// Surface result flag; piece chains A, B, C (may be replaced by longer
// ones); boundary chain outputs; parameter chains UA, UB (may be
// replaced); spanning flag outputs; the two surface records; the option
// word; end_points: a point chain that gets the eight end points (option
// bit 4 with surface result) or none; the working radius. 1 done, 0 failed.
int ExtendFilletPiece(int surface_result, Obj3D** piece[3], Obj3D* boundary[2], Obj3D** params[2], int spanning[2],
                      const SurfaceData* s1, const SurfaceData* s2, int options, Obj3D* end_points, double R);
// Extends side `side` (0 first, 1 second) at the start (at_start 1) or
// the end of the piece from its parameter point P and neighbour Q: 1 when
// an extension was made.
int ExtendPieceEnd(int side, int at_start, Obj3D* const piece[3], const SurfaceData* s, Point3d P, Point3d Q,
                   EndExtension* out, double R);
// Adds an extension to the piece chains A, B, C and the parameter chain of
// the side, after their ends (prepend 0) or before their starts (1).
int ExtendPieceChains(int side, int prepend, Obj3D** piece[3], Obj3D** params[2], const EndExtension& ext);
// Adds the points after the chain's end (prepend 0) or, outermost first,
// before its start (1); the chain in the reference may be replaced.
int ExtendChainByPoints(int prepend, Obj3D** chain, const std::vector<Point3d>& points);
// A new polyline of the points, or none.
Obj3D* PolylineFromPointList(const std::vector<Point3d>& points);

// ---- Marching an end to the boundary ----
int ExtendEndAlongTangent(int side, int at_start, Obj3D* const piece[3], const SurfaceData* s, Point3d P, Point3d Q,
                          EndExtension* out, double R);
int ExtendEndAlongParameterLine(int side, int at_start, Obj3D* const piece[3], const SurfaceData* s, Point3d P,
                                Point3d Q, EndExtension* out, double R);
// Where the straight continuation from Q through P leaves the (trimmed)
// parameter region: 1 found, 0 not.
int ParameterExitPoint(const SurfaceData* s, Point3d P, Point3d Q, Point3d* exit);
// The step limit of the tangent march: max(trunc(R / 0.33), 600).
int TangentMarchStepLimit(double R);

}  // namespace zor::modelling
