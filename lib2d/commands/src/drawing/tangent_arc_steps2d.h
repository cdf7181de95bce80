#pragma once
// What the tangent arcs of a radius and the corner-arc candidates share:
// an arc element's geometry for the solvers, a line or arc standing in as
// a Bezier spline, the corner arcs touching a spline searched from three
// starts, and the interactive constructions of the pairs.
#include <functional>

#include "lib2d/bezier_nodes.h"
#include "lib2d/detail.h"
#include "lib2d/drafting_solvers.h"

namespace zor2d::drawing {

zor2d::ArcGeom2D arc_geom_of(const Element2D* e);
// An element no contour holds (or no element: the picked point).
inline bool is_free(const Element2D* e) { return !e || e->contour_count == 0; }
// The point of the element nearest to p (p itself when it has none).
Point2D nearest_point_on(const Element2D* e, const Point2D& p);
// The arc's geometry with one end moved to a point of its circle, the
// direction kept: the end (`at_start` false) or the start.
zor2d::ArcGeom2D arc_with_end_moved(zor2d::ArcGeom2D g, const Point2D& to, bool at_start);

// A line (start, mid point, end) or an arc (start, middle, end) as the
// nodes of a Bezier spline; a spline element as itself.
struct SplineOf2D {
  SplineData2D data{};
  SplineNode2D nodes[13]{};
  const SplineData2D* spline = nullptr;
  explicit SplineOf2D(const Element2D* e);
};

// One corner arc touching a spline: tangency points, middle point, centre
// and the spline parameters of the tangency points (0 on a line or arc).
struct SplineFilletArc2D {
  Point2D t1, m, t2, c;
  double param1, param2;
};
// The corner arcs of radius r between a line, arc or spline (first) and a
// spline, searched from `from`, from it mirrored through the nearest point
// of the second element and through that of the first; each arc whose
// ends lie at one distance from its centre is handed to `visit` once. The
// first non-zero result of `visit`, else 0.
int each_spline_fillet(const Element2D* a, const Element2D* b, double r, const Point2D& from,
                       const std::function<int(const SplineFilletArc2D&)>& visit);

// The interactive constructions of a pair: each offers its arcs, makes an
// accepted one with the element updates in one undo step, and returns the
// confirmation status (0 when nothing was accepted). `pick` is the last
// pick position.
int ArcPointLineRadius2D(const Point2D& p, Element2D* line, double r);
int ArcPointArcRadius2D(const Point2D& p, Element2D* arc, double r);
int ArcLineLineRadius2D(Element2D* first, Element2D* second, double r);
int ArcArcLineRadius2D(Element2D* arc, Element2D* line, double r, const Point2D& pick);
int ArcArcArcRadius2D(Element2D* first, Element2D* second, double r, const Point2D& pick);
int ArcPointSplineRadius2D(const Point2D& p, Element2D* spline, double r);
int ArcSplineRadius2D(Element2D* first, Element2D* spline, double r, const Point2D& pick);

// The construction the pair's types name, run on the pair put in order:
// the status.
int ConstructArcPair2D(Element2D* first, Element2D* second, double r, const Point2D& pick);

// Shows an arc; on acceptance makes it and lets `apply` update the
// elements, all in one undo step. The status.
int offer_arc(const Point2D& s, const Point2D& m, const Point2D& e, const Point2D& c, double r,
              const std::function<void(Element2D*)>& apply);

}  // namespace zor2d::drawing
