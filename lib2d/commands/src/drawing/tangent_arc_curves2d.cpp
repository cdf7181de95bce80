// The tangent arcs of a radius that touch an arc or a spline: from a point
// to an arc, between an arc and a line, between two arcs, from a point to
// a spline and between a line, arc or spline and a spline. When no arc
// lies on the given elements, the elements are taken as lengthened and the
// arcs offered again; an accepted one lengthens them.
#include <cmath>
#include <vector>

#include "drawing_steps2d.h"
#include "tangent_arc_steps2d.h"
#include "lib2d/element_edits2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/spline_tangents2d.h"

namespace zor2d::drawing {

namespace {

using zor2d::ArcGeom2D;

double dist(const Point2D& a, const Point2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The element cut or lengthened at the named end to the corner arc's end,
// the piece that does not run on into the arc dropped.
void lengthen_to(Element2D* e, const Point2D& t, int at_start, Element2D* arc) {
  BreakElementEndAt2D(e, t.x, t.y, 0, at_start);
  drop_piece_toward_undo(arc, t.x, t.y);
}

// A corner arc already offered: its two tangency points.
struct Shown {
  Point2D t1, t2;
};

bool was_shown(const std::vector<Shown>& shown, const Point2D& t1, const Point2D& t2) {
  const double tol = get_Zor_epsilon_2d();
  for (const Shown& s : shown)
    if (dist(s.t1, t1) < tol && dist(s.t2, t2) < tol) return true;
  return false;
}

// The arcs of an arc (first) and a line (second) not offered yet: each
// element taken in both directions (the arc's changing slowest), each with
// both kinds of touch. `moved` names the ends taken as lengthened (null in
// the first pass).
int arc_line_pass(Element2D* arc, Element2D* line, const ArcGeom2D& given, const Point2D& ls, const Point2D& le,
                  double r, const int* moved, bool* beyond, std::vector<Shown>* shown) {
  for (int v = 0; v < 8; ++v) {
    ArcGeom2D g = given;
    if (v >= 4) std::swap(g.s, g.e);
    Point2D l1 = ls, l2 = le;
    if (v % 4 >= 2) std::swap(l1, l2);
    Point2D nc, nm;
    const int err = zor2d::arc_line_arc_tangent(l1, &l2, &g, r, v % 2 == 0 ? 1 : 2, &nc, &nm);
    if (err == zor2d::kArcOutsideSegment || err == zor2d::kArcNotOnGivenArc) *beyond = true;
    if (err) continue;
    const Point2D ta = g.e, tl = l2;
    if (was_shown(*shown, ta, tl)) continue;
    shown->push_back({ta, tl});
    const int status = offer_arc(ta, nm, tl, nc, r, [&](Element2D* made) {
      if (!moved) {
        FilletElementPairAt2D(arc, ta.x, ta.y, 0, line, tl.x, tl.y, 0, made);
        return;
      }
      lengthen_to(arc, ta, moved[0], made);
      lengthen_to(line, tl, moved[1], made);
    });
    if (status != 0) return status;
  }
  return 0;
}

// The arcs of two arcs not offered yet, in slot order.
int arc_arc_pass(Element2D* a, Element2D* b, const ArcGeom2D& ga, const ArcGeom2D& gb, double r,
                 std::vector<Shown>* shown) {
  double sol[10][6];
  const int mask = zor2d::arcs_tangent_to_two_arcs(ga, gb, r, sol);
  for (int i = 0; i < 10; ++i) {
    if (!(mask & (1 << i))) continue;
    const Point2D t1{sol[i][0], sol[i][2]}, t2{sol[i][1], sol[i][3]}, c{sol[i][4], sol[i][5]};
    if (was_shown(*shown, t1, t2)) continue;
    shown->push_back({t1, t2});
    Point2D m;
    if (zor2d::arc_mid_point_by_centre(c, t1, t2, 1, &m)) continue;
    const int status = offer_arc(t1, m, t2, c, r, [&](Element2D* made) {
      // The solver takes the larger arc first: the end point tells which
      // element it touches.
      const bool end_on_b = std::fabs(dist(t2, {b->geom.arc.cx, b->geom.arc.cy}) - b->geom.arc.r) < 0.001;
      if (end_on_b) FilletElementPairAt2D(a, t1.x, t1.y, 0, b, t2.x, t2.y, 0, made);
      else FilletElementPairAt2D(a, t2.x, t2.y, 0, b, t1.x, t1.y, 0, made);
    });
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace

int ArcPointArcRadius2D(const Point2D& p, Element2D* arc, double r) {
  const ArcGeom2D given = arc_geom_of(arc);
  const double l = dist(p, given.c);
  bool beyond = false;
  for (int pass = 0; pass < 2; ++pass) {
    // The arc from start to end, then from end to start, each with both
    // kinds of touch; in the second pass the end it runs to is moved to
    // the point of its circle toward the point.
    for (int v = 0; v < 4; ++v) {
      ArcGeom2D g = given;
      if (v >= 2) std::swap(g.s, g.e);
      if (pass == 1) {
        const Point2D toward{given.c.x + given.r * (p.x - given.c.x) / l, given.c.y + given.r * (p.y - given.c.y) / l};
        g = arc_with_end_moved(g, toward, false);
      }
      Point2D nc, nm;
      const int err = zor2d::arc_point_arc_tangent(p, &g, r, v % 2 == 0 ? 1 : 2, &nc, &nm);
      if (err == zor2d::kArcNotOnGivenArc) beyond = true;
      if (err) continue;
      const Point2D t = g.e;
      const bool at_named_end = beyond;
      const int status = offer_arc(t, nm, p, nc, r, [&](Element2D* made) {
        if (at_named_end) {
          lengthen_to(arc, t, v >= 2 ? 1 : 0, made);
          return;
        }
        BreakElementAt2D(arc, t.x, t.y, 0);
        drop_piece_toward_undo(made, t.x, t.y);
      });
      if (status != 0) return status;
    }
    if (pass == 1 || !beyond || !is_free(arc) || l < kEps) break;
  }
  return 0;
}

int ArcArcLineRadius2D(Element2D* arc, Element2D* line, double r, const Point2D& pick) {
  const ArcGeom2D given = arc_geom_of(arc);
  const Point2D ls = start_of(line), le = end_of(line);
  bool beyond = false;
  std::vector<Shown> shown;
  const int status = arc_line_pass(arc, line, given, ls, le, r, nullptr, &beyond, &shown);
  if (status != 0 || !beyond || !is_free(arc) || !is_free(line)) return status;
  // The crossings of the line and the arc's circle in turn, the one nearer
  // to the pick first, each once: the end of each element nearer to it
  // taken as moved there.
  const zor2d::ArcHit2D hit = zor2d::line_arc_intersection(ls, le, given);
  if (hit.count != 1 && hit.count != 2) return 0;
  std::vector<Point2D> crossings{hit.p};
  if (hit.count == 2 && dist(hit.p, hit.q) >= get_Zor_epsilon_2d()) crossings.push_back(hit.q);
  if (crossings.size() == 2 && dist(crossings[1], pick) < dist(crossings[0], pick)) std::swap(crossings[0], crossings[1]);
  for (const Point2D& x : crossings) {
    const int moved[2] = {dist(given.s, x) < dist(given.e, x) ? 1 : 0, dist(ls, x) < dist(le, x) ? 1 : 0};
    const ArcGeom2D g = arc_with_end_moved(given, x, moved[0] == 1);
    const Point2D l1 = moved[1] ? x : ls, l2 = moved[1] ? le : x;
    bool unused = false;
    if (const int s = arc_line_pass(arc, line, g, l1, l2, r, moved, &unused, &shown)) return s;
  }
  return 0;
}

int ArcArcArcRadius2D(Element2D* a, Element2D* b, double r, const Point2D& pick) {
  const ArcGeom2D ga = arc_geom_of(a), gb = arc_geom_of(b);
  std::vector<Shown> shown;
  const int status = arc_arc_pass(a, b, ga, gb, r, &shown);
  if (status != 0 || !is_free(a) || !is_free(b)) return status;
  // Of the first two crossings of the circles the one nearer to the pick;
  // the end of each arc nearer to it taken as moved there.
  const zor2d::ArcHit2D hit = zor2d::circle_circle_intersection(ga.c, ga.r, gb.c, gb.r);
  if (hit.count < 1) return 0;
  const Point2D x = hit.count == 2 && dist(hit.q, pick) < dist(hit.p, pick) ? hit.q : hit.p;
  const ArcGeom2D ma = arc_with_end_moved(ga, x, dist(ga.s, x) < dist(ga.e, x));
  const ArcGeom2D mb = arc_with_end_moved(gb, x, dist(gb.s, x) < dist(gb.e, x));
  return arc_arc_pass(a, b, ma, mb, r, &shown);
}

int ArcPointSplineRadius2D(const Point2D& p, Element2D* spline, double r) {
  for (int restart = 1;; restart = 0) {
    SplineArcRecord* records = nullptr;
    if (!next_arc_through_point_on_spline(&spline->geom.spline, restart, p.x, p.y, r, &records)) return 0;
    // The first record carries the whole spline parameter, the others
    // their parameter within its span.
    const double span = std::floor(records->param);
    int status = 0;
    for (SplineArcRecord* k = records; k && status == 0; k = k->next) {
      const double param = k == records ? k->param : span + k->param;
      const Point2D t{k->tx, k->ty}, m{k->mx, k->my}, c{k->cx, k->cy};
      status = offer_arc(t, m, p, c, r, [&](Element2D* arc) {
        BreakElementAt2D(spline, t.x, t.y, param);
        drop_piece_toward_undo(arc, t.x, t.y);
      });
    }
    free_spline_arc_records(records);
    if (status != 0) return status;
  }
}

int ArcSplineRadius2D(Element2D* first, Element2D* spline, double r, const Point2D& pick) {
  return each_spline_fillet(first, spline, r, pick, [&](const SplineFilletArc2D& k) {
    return offer_arc(k.t1, k.m, k.t2, k.c, r, [&](Element2D* arc) {
      FilletElementPairAt2D(first, k.t1.x, k.t1.y, k.param1, spline, k.t2.x, k.t2.y, k.param2, arc);
    });
  });
}

}  // namespace zor2d::drawing
