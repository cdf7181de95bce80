#pragma once
#include <cstddef>
#include <utility>
#include <vector>
#include "model/entity_data.h"
#include "model/obj3d.h"
// Intermediate curves between two curves: K curves dividing the space
// between them evenly, points matched by equal fractions of length, segment
// by segment between picked pairs of points; on a surface the blend runs in
// the surface's parameters.

namespace zor::fiveaxis {

inline constexpr int kMaxSyncPoints5x = 64;
inline constexpr int kMessageOddSync = 502, kMessageTooManySync = 503;

struct MiddleParams5x {
  int curves = 1;        // K
  bool smooth = false;   // smooth each curve's inner control points
  bool approximate = false;  // replace each curve by its approximation
  double step = 1;
};

struct MiddleInput5x {
  const SurfaceData* surface = nullptr;
  Obj3D* first = nullptr;
  Obj3D* second = nullptr;
  std::vector<Point3d> sync;  // pairs: on the first curve, on the second
};

// 0 when the count of picked synchronisation points can be used, else the
// message to show before they are picked again.
int sync_points_message(std::size_t count);
// Points picked one after another (prompt 216) until a pick gives no
// point; picked again while their count is odd or above the limit. False
// for Esc.
bool pick_sync_points_5x(std::vector<Point3d>& out);

struct MiddleSegment5x {
  double a1, b1, a2, b2;  // start and end fractions on each curve
  int n;                  // sample count
};
// The corresponding segments of the two curves (lengths l1, l2, a closed
// curve's own start meaning its end where a segment ends there).
std::vector<MiddleSegment5x> middle_segments(const MiddleInput5x& in, double step, int* result);

// The worker: the curves built into the model under one undo step; a
// Result5x code.
int middle_5x_curves(const MiddleInput5x& in, const MiddleParams5x& p, std::vector<Obj3D*>* made = nullptr);

}  // namespace zor::fiveaxis
