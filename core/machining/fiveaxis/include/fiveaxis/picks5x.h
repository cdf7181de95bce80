#pragma once
#include <vector>
#include "model/entity_data.h"
#include "model/obj3d.h"
#include "model/picking.h"
// What the 5-axis commands ask the user: picks of surfaces, curves, lines
// and points, directions at a point, and the copies of picked curves they
// work on (deleted when the holder goes).

namespace zor::fiveaxis {

inline constexpr int kCurveMask5x = kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;  // 90

enum class Pick5x { Picked, Skipped, Ended };  // a pick, the right button, Esc

struct PickedSurface5x {
  Obj3D* entity = nullptr;
  const SurfaceData* data = nullptr;
  double u = 0, v = 0;
};
Pick5x pick_surface_5x(int prompt, PickedSurface5x& out);
Pick5x pick_entity_5x(int prompt, int mask, PickResult& out);

// +1 or -1 as the user takes the normal du x dv or its opposite at (u, v)
// (prompt 76); 0 cancelled.
int confirm_surface_side(const SurfaceData* s, double u, double v);
// 1 when the user takes the curve's direction reversed at t (prompt 456),
// 0 as it is, -1 cancelled.
int ask_reverse_curve(Obj3D* curve, double t);
// 1..n: the direction chosen among the arrows at point; 0 cancelled.
int choose_direction_5x(const Point3d& point, int prompt, const std::vector<Point3d>& directions);

// A copy of a picked curve that the command works on: reversed on
// request, deleted with the holder.
class CurveCopy5x {
 public:
  CurveCopy5x() = default;
  ~CurveCopy5x();
  CurveCopy5x(const CurveCopy5x&) = delete;
  CurveCopy5x& operator=(const CurveCopy5x&) = delete;
  // false when the copy cannot be made.
  bool make(Obj3D* curve, bool reversed);
  Obj3D* get() const { return copy_; }

 private:
  Obj3D* copy_ = nullptr;
};

// A curve picked (prompt, mask 90) and copied, reversed when the user
// asks at the picked point (with ask_direction); *picked gets the model
// entity. Ended for Esc or when the copy cannot be made.
Pick5x pick_curve_5x(int prompt, bool ask_direction, CurveCopy5x& copy, Obj3D** picked = nullptr);

// First and last point of a line, polyline or spline (a point: both the
// point); false for other entities.
bool curve_ends(Obj3D* e, Point3d& first, Point3d& last);

}  // namespace zor::fiveaxis
