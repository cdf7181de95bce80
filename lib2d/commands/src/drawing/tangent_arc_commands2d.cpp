// Tangent arcs of a given radius between two objects (points, lines and
// arcs; fillets of two elements), or from a picked point to an object:
// the variants of each pair offered in turn, the elements cut, trimmed or
// lengthened to an accepted arc in one undo step.
#include <cmath>

#include "drawing_steps2d.h"
#include "lib2d/create2d.h"
#include "lib2d/drafting_solvers.h"
#include "lib2d/drawing_commands2d.h"
#include "lib2d/element_edits2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/input2d.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/spline_tangents2d.h"
#include "lib2d/bezier_nodes.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "base/command_queries.h"
#include "base/messages.h"
#include "shell/param_dialogs.h"

namespace {

using namespace zor2d::drawing;
using zor2d::ArcGeom2D;

constexpr int kRadius = 173, kTrimQuestion = 298, kTrimAlternatives = 299;
constexpr int kRadiusTooSmall = 274;

struct TangentArcValues {
  double radius = 10;
  int trim = 1;
};
TangentArcValues& V() {
  static TangentArcValues v;
  return v;
}

// One object of a pair: an element, or the picked point of the
// point-first mode (no element).
struct PairObject {
  Element2D* e = nullptr;
  int type = kElemMarker;
  Point2D p{};
};

PairObject object_of(Element2D* e) {
  PairObject o;
  o.e = e, o.type = e->type;
  if (e->type == kElemMarker) o.p = start_of(e);
  return o;
}

ArcGeom2D arc_geom(const Element2D* e) {
  const ArcData2D& g = e->geom.arc;
  return {start_of(e), {g.inner_x, g.inner_y}, end_of(e), g.r, {g.cx, g.cy}};
}

bool is_free(const Element2D* e) { return !e || e->contour_count == 0; }

// Shows an arc; on acceptance makes it and lets `apply` update the
// elements, all in one undo step. The status.
template <class Apply>
int offer_arc(const Point2D& s, const Point2D& m, const Point2D& e, const Point2D& c, double r, Apply apply) {
  const int status = ConfirmArc3P2D(s.x, s.y, m.x, m.y, e.x, e.y);
  if (accepted(status)) {
    Undo_beginStep();
    Element2D* arc = arc_recorded(s, m, e, c, r);
    if (arc) apply(arc);
    Undo_closeStep();
  }
  return status;
}

// The arc through the points of a line with the point: the two variants,
// then, when a result lay beyond the line's ends, once more on the line
// from the foot of the point to its far end.
int point_line(const PairObject& line, const Point2D& p, double r) {
  const Point2D a = start_of(line.e), b = end_of(line.e);
  const Point2D ends[2][2] = {{b, a}, {a, b}};
  bool beyond = false;
  for (int pass = 0; pass < 2; ++pass) {
    Point2D l1[2] = {ends[0][0], ends[1][0]}, l2[2] = {ends[0][1], ends[1][1]};
    if (pass == 1) {
      Point2D foot;
      pl(a.x, a.y, b.x, b.y, p.x, p.y, &foot.x, &foot.y);
      const Point2D far = std::hypot(a.x - foot.x, a.y - foot.y) > std::hypot(b.x - foot.x, b.y - foot.y) ? a : b;
      l1[0] = far, l2[0] = foot, l1[1] = foot, l2[1] = far;
    }
    for (int v = 0; v < 2; ++v) {
      Point2D c, m, t;
      const int err = zor2d::arc_point_line_tangent(p, l1[v], l2[v], r, &c, &m, &t);
      if (err == zor2d::kArcOutsideSegment) beyond = true;
      if (err) continue;
      const int status = offer_arc(t, m, p, c, std::fabs(r), [&](Element2D* arc) {
        BreakElementAt2D(line.e, t.x, t.y, 0);
        drop_piece_toward_undo(arc, t.x, t.y);
      });
      if (status != 0) return status;
    }
    if (!beyond || !is_free(line.e)) break;
  }
  return 0;
}

int point_arc(const PairObject& arc_object, const Point2D& p, double r) {
  for (int v = 0; v < 4; ++v) {
    ArcGeom2D g = arc_geom(arc_object.e);
    if (v >= 2) std::swap(g.s, g.e);
    Point2D nc, nm;
    if (zor2d::arc_point_arc_tangent(p, &g, r, v % 2 == 0 ? 1 : -1, &nc, &nm)) continue;
    const Point2D t = g.e;
    const int status = offer_arc(t, nm, p, nc, std::fabs(r), [&](Element2D* arc) {
      BreakElementAt2D(arc_object.e, t.x, t.y, 0);
      drop_piece_toward_undo(arc, t.x, t.y);
    });
    if (status != 0) return status;
  }
  return 0;
}

// Fillets of two lines in the four directions; `beyond` notes a result
// beyond the ends.
int line_line_pass(Element2D* a, Element2D* b, const Point2D la[2][2], const Point2D lb[2][2], double r,
                   bool* beyond) {
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      zor2d::Fillet2D f;
      const int err = zor2d::fillet_line_line(la[i][0], la[i][1], lb[j][0], lb[j][1], r, &f);
      if (err == zor2d::kArcOutsideSegment) *beyond = true;
      if (err) continue;
      const int status = offer_arc(f.t1, f.m, f.t2, f.c, std::fabs(r), [&](Element2D* arc) {
        FilletElementPairAt2D(a, f.t1.x, f.t1.y, 0, b, f.t2.x, f.t2.y, 0, arc);
      });
      if (status != 0) return status;
    }
  return 0;
}

int line_line(Element2D* a, Element2D* b, double r) {
  const Point2D a1 = start_of(a), a2 = end_of(a), b1 = start_of(b), b2 = end_of(b);
  const Point2D la[2][2] = {{a1, a2}, {a2, a1}}, lb[2][2] = {{b1, b2}, {b2, b1}};
  bool beyond = false;
  const int status = line_line_pass(a, b, la, lb, r, &beyond);
  if (status != 0 || !beyond || !is_free(a) || !is_free(b)) return status;
  // The lines run on to their crossing: each from one of its ends to it.
  Point2D x;
  if (!IntersectLines2D(a1, a2, b1, b2, &x)) return 0;
  const Point2D xa[2][2] = {{a1, x}, {a2, x}}, xb[2][2] = {{b1, x}, {b2, x}};
  bool unused = false;
  return line_line_pass(a, b, xa, xb, r, &unused);
}

// The arc touching an arc (first) and a line (second).
int arc_line(Element2D* arc_element, Element2D* line, double r) {
  for (int v = 0; v < 4; ++v) {
    ArcGeom2D g = arc_geom(arc_element);
    Point2D l1 = start_of(line), l2 = end_of(line);
    if (v >= 2) std::swap(l1, l2);
    Point2D nc, nm;
    if (zor2d::arc_line_arc_tangent(l1, &l2, &g, r, v % 2 == 0 ? 1 : 2, &nc, &nm)) continue;
    const Point2D ta = g.e, tl = l2;
    const int status = offer_arc(ta, nm, tl, nc, std::fabs(r), [&](Element2D* arc) {
      FilletElementPairAt2D(arc_element, ta.x, ta.y, 0, line, tl.x, tl.y, 0, arc);
    });
    if (status != 0) return status;
  }
  return 0;
}

int arc_arc(Element2D* a, Element2D* b, double r) {
  double sol[10][6];
  const int mask = zor2d::arcs_tangent_to_two_arcs(arc_geom(a), arc_geom(b), r, sol);
  for (int i = 0; i < 10; ++i) {
    if (!(mask & (1 << i))) continue;
    const Point2D t1{sol[i][0], sol[i][2]}, t2{sol[i][1], sol[i][3]}, c{sol[i][4], sol[i][5]};
    Point2D m;
    if (zor2d::arc_mid_point_by_centre(c, t1, t2, 1, &m)) continue;
    const int status = offer_arc(t1, m, t2, c, std::fabs(r), [&](Element2D* arc) {
      const ArcData2D& gb = b->geom.arc;
      const bool end_on_b = std::fabs(std::hypot(t2.x - gb.cx, t2.y - gb.cy) - gb.r) < 0.001;
      if (end_on_b) FilletElementPairAt2D(a, t1.x, t1.y, 0, b, t2.x, t2.y, 0, arc);
      else FilletElementPairAt2D(a, t2.x, t2.y, 0, b, t1.x, t1.y, 0, arc);
    });
    if (status != 0) return status;
  }
  return 0;
}

// The arcs through a point touching a spline, a batch of one span at a
// time.
int point_spline(Element2D* spline, const Point2D& p, double r) {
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
      status = offer_arc(t, m, p, c, std::fabs(r), [&](Element2D* arc) {
        BreakElementAt2D(spline, t.x, t.y, param);
        drop_piece_toward_undo(arc, t.x, t.y);
      });
    }
    free_spline_arc_records(records);
    if (status != 0) return status;
  }
}

// A line or arc as the nodes of a Bezier spline, for the spline fillet.
struct TemporarySpline {
  SplineData2D data{};
  SplineNode2D nodes[13]{};
  explicit TemporarySpline(const Element2D* e) {
    const Point2D s = start_of(e), t = end_of(e);
    const Point2D m = e->type == kElemArc ? Point2D{e->geom.arc.inner_x, e->geom.arc.inner_y}
                                          : Point2D{(s.x + t.x) / 2, (s.y + t.y) / 2};
    arc_to_bezier(s.x, s.y, m.x, m.y, t.x, t.y, &data, nodes);
  }
};

// The corner arcs of a line, arc or spline (first) and a spline, searched
// from the pick position.
int spline_fillet(Element2D* a, Element2D* b, double r, const Point2D& from) {
  TemporarySpline ta(a), tb(b);
  const SplineData2D* sa = a->type == kElemSpline ? &a->geom.spline : &ta.data;
  const SplineData2D* sb = b->type == kElemSpline ? &b->geom.spline : &tb.data;
  SplineFillet2D f{};
  for (int restart = 1; next_spline_fillet(sa, sb, restart, from.x, from.y, r, &f); restart = 0) {
    const Point2D c{f.cx, f.cy}, t1{f.t1x, f.t1y}, t2{f.t2x, f.t2y};
    Point2D m;
    if (zor2d::arc_mid_point_by_centre(c, t1, t2, 1, &m)) continue;
    const double p1 = a->type == kElemSpline ? f.param1 : 0, p2 = b->type == kElemSpline ? f.param2 : 0;
    const int status = offer_arc(t1, m, t2, c, std::fabs(r), [&](Element2D* arc) {
      FilletElementPairAt2D(a, t1.x, t1.y, p1, b, t2.x, t2.y, p2, arc);
    });
    if (status != 0) return status;
  }
  return 0;
}

// Orders the pair so that each type combination reaches one construction
// and runs it: the status.
int construct_pair(PairObject first, PairObject second, double r, const Point2D& pick) {
  auto rank = [](int t) { return t == kElemMarker ? 0 : t == kElemLine ? 1 : t == kElemArc ? 2 : 3; };
  const int a = rank(first.type), b = rank(second.type);
  // (point, line), (arc, point), (line or spline, arc), (spline, point)
  // and (spline, line) are exchanged.
  if ((a == 0 && b == 1) || (a == 2 && b == 0) || ((a == 1 || a == 3) && b == 2) || (a == 3 && b <= 1))
    std::swap(first, second);
  const int ta = first.type, tb = second.type;
  if (ta == kElemMarker && tb == kElemMarker) return ArcPointPointRadius2D(first.p, second.p, r);
  if (ta == kElemLine && tb == kElemMarker) return point_line(first, second.p, r);
  if (ta == kElemMarker && tb == kElemArc) return point_arc(second, first.p, r);
  if (ta == kElemLine && tb == kElemLine) return line_line(first.e, second.e, r);
  if (ta == kElemArc && tb == kElemLine) return arc_line(first.e, second.e, r);
  if (ta == kElemArc && tb == kElemArc) return arc_arc(first.e, second.e, r);
  if (ta == kElemMarker && tb == kElemSpline) return point_spline(second.e, first.p, r);
  if ((ta == kElemLine || ta == kElemArc || ta == kElemSpline) && tb == kElemSpline)
    return spline_fillet(first.e, second.e, r, pick);
  return 0;
}

// The radius; false when the dialog was cancelled. A point first needs a
// radius above the tolerance: a sharp corner needs two objects.
bool ask_radius(bool point_first) {
  for (;;) {
    if (zor_edit_params(0, kRadius, &V().radius) != 1) return false;
    if (!point_first || V().radius > get_Zor_epsilon_2d()) return true;
    zor_error_message(kRadiusTooSmall);
  }
}

// Tries the picked pair, then the combinations of contour members: the
// status of the last construction.
int walk_pair(const ObjectRef2D& first, const PairObject* point, const ObjectRef2D& second, double r) {
  std::vector<PairObject> firsts;
  if (point) firsts.push_back(*point);
  else if (Element2D* e = element_of(first)) firsts.push_back(object_of(e));
  Element2D* picked_second = element_of(second);
  if (!picked_second || firsts.empty()) return 0;
  const Point2D pick{second.x, second.y};
  int status = construct_pair(firsts[0], object_of(picked_second), r, pick);
  if (status != 0) return status;
  if (!point && first.kind == kKindContour) {
    firsts.clear();
    for (Element2D* e : members_of(first)) firsts.push_back(object_of(e));
  }
  if (firsts.size() <= 1 && second.kind != kKindContour) return 0;
  for (const PairObject& a : firsts)
    for (Element2D* b : members_of(second)) {
      if (a.e == b || (a.e == firsts[0].e && b == picked_second)) continue;
      status = construct_pair(a, object_of(b), r, pick);
      if (status != 0 || zor_esc_hit()) return status;
    }
  return 0;
}

void tangent_arcs(int mode) {
  TangentArcValues& v = V();
  const int choice = zor_get_alternative(kTrimQuestion, kTrimAlternatives, 2, v.trim);
  if (choice < 1) return;
  v.trim = choice;
  set_trim_mode(choice);
  for (;;) {
    ObjectRef2D first{}, second{};
    PairObject point;
    if (mode == 1) {
      if (pick_point(kPointPrompt, &point.p.x, &point.p.y) < 1) return;
      AddTempPoint2D(point.p.x, point.p.y);
    } else if (PickObject2D(0, 31, &first) < 1) {
      return;
    }
    do {
      if (PickObject2D(kSecondPrompt, 31, &second) < 1) return;
    } while (mode == 0 && element_of(second) == element_of(first));
    if (!ask_radius(mode == 1)) return;
    if (v.radius <= get_Zor_epsilon_2d()) {
      CornerElementPair2D(v.trim, &first, &second);
      continue;
    }
    if (walk_pair(first, mode == 1 ? &point : nullptr, second, v.radius) < 0) return;
  }
}

}  // namespace

int ArcPointPointRadius2D(const Point2D& p1, const Point2D& p2, double r) {
  const double d = std::hypot(p2.x - p1.x, p2.y - p1.y);
  if (d < get_Zor_epsilon_2d()) return 1;
  for (int variant = 1; variant <= 2; ++variant) {
    const double signed_r = variant == 1 ? r : -r;
    Point2D c, m;
    double radius = std::fabs(r);
    if (std::fabs(d - 2 * r) >= get_Zor_epsilon_2d()) {
      if (zor2d::arc_through_two_points(p2, p1, signed_r, 1, &c, &m)) continue;
    } else {
      // The half circle on the two points.
      radius = d / 2;
      c = {(p1.x + p2.x) / 2, (p1.y + p2.y) / 2};
      const Point2D h{(p1.x - p2.x) / 2, (p1.y - p2.y) / 2};
      m = variant == 1 ? Point2D{c.x + h.y, c.y - h.x} : Point2D{c.x - h.y, c.y + h.x};
    }
    const int status = offer_arc(p2, m, p1, c, radius, [](Element2D*) {});
    if (status != 0) return status;
  }
  return 0;
}

extern "C" int ArcOnObjects2D(int mode) {
  tangent_arcs(mode);
  return 0;
}
