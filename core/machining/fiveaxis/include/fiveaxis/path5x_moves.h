#pragma once
#include "fiveaxis/path5x_points.h"
#include "model/entity_data.h"
// The moves the 5-axis strategies add around their cutting points: the
// approach to and retract from the part, and the link of two positions on
// a surface. Points carry record kind 1.

namespace zor::fiveaxis {

inline constexpr int kMoveLead = 0;      // a point of the lead move at the part
inline constexpr int kMoveLink = 4;      // a point linking two surface positions
inline constexpr int kMoveCut = 4;       // a cutting point
inline constexpr int kMoveClear = 6;     // the point above, along the tool axis

struct LeadMove {
  int retract = 0;  // 0 approach, 1 retract
  int mode = 0;     // 0 shift along the lead frame, 1 back off and turn, else a plain shift
  double d1 = 0, d2 = 0, d3 = 0;  // mode 1: d2 and d3 are angles in degrees
  double clearance = 0;           // L: distance of the point above along the axis
};

// The points of an approach or retract at the contact point P with tool
// axis A; Q is the neighbouring path point that sets the lead direction.
// 0, or 3 when memory ran out.
int append_lead_move_5x(const double P[3], const double A[3], const double Q[3], const LeadMove& move, Path5xPoint** head);

struct SurfaceLink {
  double u1 = 0, v1 = 0, u2 = 0, v2 = 0;
  double axis1[3] = {0, 0, 1}, axis2[3] = {0, 0, 1};
  double side = 1;     // +1 or -1: which side of the surface the tool runs
  double r1 = 0, r2 = 0;
  int closure = 0;     // surface_closure of the surface when known (a caller linking many points), else 0
};

// The points between two positions of a surface, the short way round a
// closed one; none when the surface sags less than the tolerance between
// them. 0, or 3 when memory ran out.
int append_surface_link_5x(const SurfaceData* surface, const SurfaceLink& link, Path5xPoint** head);
// A cutting point (move code 4) at the tool tip with its axis; 0, or 3
// when memory ran out.
int append_cut_point_5x(const Point3d& tip, const Point3d& axis, Path5xPoint** head);
// Whether a lead move of these offsets and clearance moves at all.
bool lead_wanted_5x(const double offsets[3], double clearance);
// append_lead_move_5x at the tip with its axis, next setting the direction;
// retract 0 approach, 1 retract.
int append_lead_at_5x(const Point3d& tip, const Point3d& axis, const Point3d& next, int retract, int kind,
                      const double offsets[3], double clearance, Path5xPoint** head);

// The number of link points for a sag: 0 below the tolerance (or without
// one), else ceil(0.29411764705882354 sag / tolerance).
int link_point_count(double sag, double tolerance);

}  // namespace zor::fiveaxis
