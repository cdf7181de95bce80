#pragma once
// The candidate elements of the seven lead-in and lead-out constructions,
// computed from the attachment point P on a contour, the contour's unit
// directions T1 (arriving) and T2 (leaving) at P, and W, the vector from P
// to the cursor. A candidate is the lead's parts in order and, for the
// kinds that have one, the mirror lead on the other side of P.
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/export.h"

struct LeadPart2D {
  int type;  // kElemLine or kElemArc
  Point2D s, m, e;  // an arc's middle point lies halfway along it
  Point2D c;
  double r;
};

struct LeadCandidate2D {
  std::vector<LeadPart2D> lead, partner;
  Point2D t{}, t_partner{};  // kind 1: the direction each first-stage line runs along
};

struct LeadFrame2D {
  Point2D p, t1, t2, w;
  double tol;  // the 2D tolerance
};

// Left normal of a direction.
inline Point2D lead_normal(const Point2D& t) { return {-t.y, t.x}; }

// Kind 0: four normal lines of length A, the one toward the cursor first.
ZOR2D_API std::vector<LeadCandidate2D> lead_normal_lines(const LeadFrame2D& f, double a);
// Kind 6: eight lines of length A at the angle D (degrees) to the contour.
ZOR2D_API std::vector<LeadCandidate2D> lead_inclined_lines(const LeadFrame2D& f, double a, double d);
// Kind 1, first stage: the tangent lines of length B; second stage from an
// accepted one: the normal lines of length A at its far end.
ZOR2D_API std::vector<LeadCandidate2D> lead_tangent_lines(const LeadFrame2D& f, double b);
ZOR2D_API std::vector<LeadCandidate2D> lead_tangent_normals(const LeadCandidate2D& accepted, double a);
// Kind 2, first stage: four tangent arcs of radius R through D degrees;
// second stage from an accepted one: the radial lines of length A.
ZOR2D_API std::vector<LeadCandidate2D> lead_tangent_arcs(const LeadFrame2D& f, double r, double d);
ZOR2D_API std::vector<LeadCandidate2D> lead_radial_lines(const LeadCandidate2D& accepted, double a);
// Kind 3: toward the picked point Q by a line or an arc about K, the point
// at R from P toward Q; none when R or |P - Q| is below the tolerance.
ZOR2D_API std::vector<LeadCandidate2D> lead_arcs_to_point(const LeadFrame2D& f, const Point2D& q, double r,
                                                          double d, double a);
// Kind 4: to the picked point Q.
ZOR2D_API std::vector<LeadCandidate2D> lead_to_point(const LeadFrame2D& f, const Point2D& q, double r, double d);
// Kind 5: a tangent arc of radius R and a line toward Q kept A from it.
// *message becomes 271 when R had to shrink to a third of |P - Q| (the
// radius used is written back) or 815 when no lead exists (no candidates).
ZOR2D_API std::vector<LeadCandidate2D> lead_arc_tangent_to_point(const LeadFrame2D& f, const Point2D& q, double a,
                                                                 double* r, int* message);
