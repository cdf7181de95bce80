#pragma once
#include <vector>
#include "model/entity_data.h"
// Where a straight ruling meets a surface, and where a cylinder about a
// ruling meets it: the tool of the between-two-lines strategy is lowered
// along its axis until its ball or its flat face touches the floor. The
// surface is searched by Newton steps from the last hit and from a grid of
// the surface's points, so that a run of neighbouring rulings costs a few
// evaluations each.

namespace zor::fiveaxis {

class RulingHits5x {
 public:
  explicit RulingHits5x(const SurfaceData* surface);

  // The first point, from `from` along the unit direction dir within
  // length, where the line meets the surface; false when it does not.
  bool line_hit(const Point3d& from, const Point3d& dir, double length, Point3d& hit);

  // The points where the cylinder of the radius about the line (from,
  // along dir, within length) meets the surface, one per ruling of the
  // cylinder at `rulings` equal angles that meets it, in angle order.
  std::vector<Point3d> cylinder_hits(const Point3d& from, const Point3d& dir, double length, double radius,
                                     int rulings);

  // The point of the axis line through Q level with the highest point
  // (measured against dir) where the cylinder about the line (from, along
  // dir, within length) meets the surface: where the flat face of a
  // cutter of that radius rests on the surface when it comes down along
  // dir. The highest point is refined between the rulings. False when no
  // ruling meets the surface.
  bool cylinder_top(const Point3d& from, const Point3d& dir, double length, double radius, const Point3d& Q,
                    Point3d& top);

 private:
  struct Seed {
    double u = 0, v = 0, s = 0;
  };
  bool newton(const Point3d& O, const Point3d& d, double length, Seed& at) const;
  bool search(const Point3d& O, const Point3d& d, double length, Seed& at);

  const SurfaceData* s_;
  std::vector<Seed> grid_;        // (u, v) of the grid
  std::vector<Point3d> points_;   // the surface there
  bool has_last_ = false;
  Seed last_;
};

}  // namespace zor::fiveaxis
