// The tangent arcs of a radius and the corner arcs that touch arcs and
// splines, driven as a person would: every made arc is checked to have
// its radius and to run on smoothly from each element it joins (the
// element's direction into the joint opposite to the arc's), which is what
// tells a true fillet from an arc on the wrong side or an element left
// short.
#include <cmath>
#include <vector>

#include "lib2d/create2d.h"
#include "lib2d/drawing_commands2d.h"
#include "lib2d/element_split2d.h"
#include "lib2d/input2d.h"
#include "lib2d/undo2d.h"
#include "drafting_fixture.h"

namespace {

double dist(const Point2D& a, const Point2D& b) { return std::hypot(a.x - b.x, a.y - b.y); }
Point2D unit(double x, double y) {
  const double l = std::hypot(x, y);
  return {x / l, y / l};
}

// The spline's derivative at a parameter.
Point2D spline_derivative(const SplineData2D& s, double param) {
  int k = static_cast<int>(std::floor(param));
  if (k > s.node_count - 2) k = s.node_count - 2;
  if (k < 0) k = 0;
  const SplineNode2D* n = s.nodes;
  for (int i = 0; i < k; ++i) n = n->next;
  const SplineNode2D* m = n->next;
  const double t = param - k, u = 1 - t;
  auto d = [&](double p0, double p1, double p2, double p3) {
    return 3 * (u * u * (p1 - p0) + 2 * u * t * (p2 - p1) + t * t * (p3 - p2));
  };
  return {d(n->x, n->out_x, m->in_x, m->x), d(n->y, n->out_y, m->in_y, m->y)};
}

Point2D spline_point(const SplineData2D& s, double param) {
  int k = static_cast<int>(std::floor(param));
  if (k > s.node_count - 2) k = s.node_count - 2;
  const SplineNode2D* n = s.nodes;
  for (int i = 0; i < k; ++i) n = n->next;
  const SplineNode2D* m = n->next;
  const double t = param - k, u = 1 - t;
  auto b = [&](double p0, double p1, double p2, double p3) {
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
  };
  return {b(n->x, n->out_x, m->in_x, m->x), b(n->y, n->out_y, m->in_y, m->y)};
}

Point2D start(const Element2D* e) { return {e->start->x, e->start->y}; }
Point2D end(const Element2D* e) { return {e->end->x, e->end->y}; }

// The unit direction leaving the joint j into the element (j one of its ends).
Point2D into(const Element2D* e, const Point2D& j) {
  const bool at_start = dist(start(e), j) < dist(end(e), j);
  if (e->type == kElemLine) {
    const Point2D o = at_start ? end(e) : start(e);
    return unit(o.x - j.x, o.y - j.y);
  }
  if (e->type == kElemArc) {
    const ArcData2D& a = e->geom.arc;
    const Point2D s = start(e), t = end(e);
    const bool ccw = (t.x - s.x) * (a.inner_y - s.y) - (t.y - s.y) * (a.inner_x - s.x) < 0;
    Point2D v = unit(-(j.y - a.cy), j.x - a.cx);
    if (!ccw) v = {-v.x, -v.y};
    return at_start ? v : Point2D{-v.x, -v.y};
  }
  const SplineData2D& s = e->geom.spline;
  const Point2D d = spline_derivative(s, at_start ? s.first_param : s.last_param);
  const Point2D v = unit(d.x, d.y);
  return at_start ? v : Point2D{-v.x, -v.y};
}

class TangentArcs : public DraftingTest {
 protected:
  std::vector<Element2D*> live() const {
    std::vector<Element2D*> v;
    for (Element2D* e = d_->first_element; e; e = e->next)
      if (e->level > 0 && e->type != kElemMarker) v.push_back(e);
    return v;
  }
  // Picks the two objects (or the point and the object in mode 1), types
  // the radius, passes over `skip` arcs and takes the next.
  void run(int mode, const Point2D& first, const Point2D& second, double r, int skip = 0) {
    push_choice(1);
    push_click(first.x, first.y);
    if (mode == 0) push_status(1);
    push_click(second.x, second.y);
    push_status(1);
    push_value(std::to_string(r));
    for (int i = 0; i < skip; ++i) push_status(0);
    push_status(1);
    push_status(0);
    ArcOnObjects2D(mode);
  }
  // The made arc of radius r: one; its ends each joined smoothly by
  // `joints` elements (a point end of the point-first mode has none).
  const Element2D* check_fillet(double r, int joints) {
    const Element2D* made = nullptr;
    for (const Element2D* e : live())
      if (e->type == kElemArc && std::fabs(e->geom.arc.r - r) < 1e-9) {
        EXPECT_EQ(made, nullptr) << "two arcs of the radius";
        made = e;
      }
    if (!made) {
      ADD_FAILURE() << "no arc made";
      return nullptr;
    }
    const Point2D c{made->geom.arc.cx, made->geom.arc.cy};
    EXPECT_NEAR(dist(start(made), c), r, 1e-7);
    EXPECT_NEAR(dist(end(made), c), r, 1e-7);
    EXPECT_NEAR(dist({made->geom.arc.inner_x, made->geom.arc.inner_y}, c), r, 1e-7);
    int smooth = 0;
    for (const Point2D& j : {start(made), end(made)})
      for (const Element2D* e : live()) {
        if (e == made) continue;
        if (dist(start(e), j) > 1e-6 && dist(end(e), j) > 1e-6) continue;
        const Point2D a = into(made, j), b = into(e, j);
        EXPECT_NEAR(a.x * b.x + a.y * b.y, -1, 1e-6) << "the element does not run on into the arc at " << j.x
                                                      << ", " << j.y;
        ++smooth;
      }
    EXPECT_EQ(smooth, joints);
    return made;
  }
  // Deletes the live elements; the journal frees those it holds as deleted.
  void clear() {
    std::vector<Element2D*> all;
    for (Element2D* e = d_->first_element; e; e = e->next)
      if (e->level > 0) all.push_back(e);
    for (Element2D* e : all) delete_element(e);
    Undo_freeJournal();
  }
};

// Arcs on a circle from angle a0 to a1 (degrees; counter-clockwise when
// a1 > a0) and splines of one span.
class ArcMaker : public TangentArcs {
 protected:
  Element2D* arc_deg(const Point2D& c, double r, double a0, double a1) {
    const double k = 3.14159265358979323846 / 180, am = (a0 + a1) / 2;
    return arc(c.x + r * std::cos(a0 * k), c.y + r * std::sin(a0 * k), c.x + r * std::cos(am * k),
               c.y + r * std::sin(am * k), c.x + r * std::cos(a1 * k), c.y + r * std::sin(a1 * k), c.x, c.y, r);
  }
  Element2D* spline4(const double x[4], const double y[4]) { return create_bezier_spline(4, x, y); }
};

TEST_F(ArcMaker, FromAPointToAnArcEveryOfferRunsOnSmoothly) {
  // The point above the upper half of the circle about (100,75) r 30.
  for (int skip = 0; skip < 2; ++skip) {
    arc_deg({100, 75}, 30, 0, 180);
    run(1, {100, 125}, {100, 105}, 15, skip);
    const Element2D* made = check_fillet(15, 1);
    ASSERT_NE(made, nullptr);
    // The other end is the point.
    EXPECT_TRUE(dist(end(made), {100, 125}) < 1e-9 || dist(start(made), {100, 125}) < 1e-9);
    clear();
  }
}

TEST_F(ArcMaker, APointBeyondTheArcsStartLengthensIt) {
  // A quarter from 0 to 90 degrees about (100,75); the point lies below
  // its start, so the arc touching both lies past that start.
  arc_deg({100, 75}, 30, 0, 90);
  run(1, {150, 50}, {128, 86}, 20, 1);
  const Element2D* made = check_fillet(20, 1);
  ASSERT_NE(made, nullptr);
  // The given arc now reaches below its old start (y 75).
  double lowest = 1e9;
  for (const Element2D* e : live())
    if (e != made) lowest = std::min({lowest, e->start->y, e->end->y});
  EXPECT_LT(lowest, 75 - 1e-3);
}

TEST_F(ArcMaker, BetweenAnArcAndALine) {
  // The lower half of the circle about (100,60) r 30, 10 above the line y 20.
  arc_deg({100, 60}, 30, 180, 360);
  line(20, 20, 180, 20);
  run(0, {79, 39}, {150, 20}, 8);
  check_fillet(8, 2);
}

TEST_F(ArcMaker, AnArcAndALineShortOfTheirCrossingAreLengthened) {
  // The upper half of the circle about (100,60) r 30 and a line on y 40
  // from x 140: neither reaches the crossing at (122.36,40).
  Element2D* a = arc_deg({100, 60}, 30, 0, 180);
  Element2D* l = line(140, 40, 180, 40);
  TangentCircles2D first_pass;
  EXPECT_EQ(FilletCandidates2D(a, l, 5, 0, 0, &first_pass), 0);
  run(0, {130, 60}, {150, 40}, 5);
  check_fillet(5, 2);
  // Their far ends stay: each was lengthened at its end near the crossing
  // nearer to the picks.
  bool line_end = false, arc_end = false;
  for (const Element2D* e : live()) {
    for (const Point2D& p : {start(e), end(e)}) {
      line_end = line_end || (e->type == kElemLine && dist(p, {180, 40}) < 1e-9);
      arc_end = arc_end || (e->type == kElemArc && e->geom.arc.r == 30 && dist(p, {70, 60}) < 1e-9);
    }
  }
  EXPECT_TRUE(line_end);
  EXPECT_TRUE(arc_end);
}

TEST_F(ArcMaker, BetweenTwoArcs) {
  arc_deg({60, 75}, 30, -90, 90);
  arc_deg({140, 75}, 30, 90, 270);
  run(0, {90, 75}, {110, 75}, 15);
  check_fillet(15, 2);
}

TEST_F(ArcMaker, TwoArcsShortOfTheirCrossingTakeTheSecondPass) {
  // Circles about (60,75) and (110,75) of radius 30 cross at (85,58.42);
  // the arcs stop at -60 and 240 degrees, short of it.
  Element2D* a = arc_deg({60, 75}, 30, -90, -60);
  Element2D* b = arc_deg({110, 75}, 30, 240, 270);
  TangentCircles2D first_pass;
  EXPECT_EQ(FilletCandidates2D(a, b, 4, 0, 0, &first_pass), 0);
  run(0, {75, 49}, {95, 49}, 4);
  check_fillet(4, 2);
}

TEST_F(ArcMaker, LineArcAndSplineWithASpline) {
  const double x[4] = {40, 70, 130, 160}, y[4] = {10, 120, 120, 10};
  struct Case {
    const char* name;
    int kind;  // 0 a line, 1 an arc, 2 a spline
  };
  for (const Case& k : {Case{"line", 0}, Case{"arc", 1}, Case{"spline", 2}}) {
    SCOPED_TRACE(k.name);
    spline4(x, y);
    if (k.kind == 0) line(10, 30, 190, 30);
    if (k.kind == 1) arc_deg({100, -170}, 200, 120, 60);
    if (k.kind == 2) {
      const double x2[4] = {10, 60, 140, 190}, y2[4] = {40, 20, 20, 40};
      spline4(x2, y2);
    }
    const Point2D second = k.kind == 0 ? Point2D{20, 30} : k.kind == 1 ? Point2D{100, 30} : Point2D{20, 36};
    run(0, {45, 25}, second, 6);
    check_fillet(6, 2);
    clear();
  }
}

TEST_F(ArcMaker, SplineCornerCandidatesTouchBothElements) {
  const double x[4] = {40, 70, 130, 160}, y[4] = {10, 120, 120, 10};
  Element2D* s = spline4(x, y);
  Element2D* l = line(10, 30, 190, 30);
  TangentCircles2D list;
  ASSERT_GT(FilletCandidates2D(l, s, 6, 20, 30, &list), 0);
  for (const TangentCircle2D& c : list) {
    EXPECT_NEAR(c.p1.y, 30, 1e-7);      // on the line
    EXPECT_NEAR(std::fabs(c.c.y - 30), 6, 1e-7);
    const Point2D on = spline_point(s->geom.spline, c.param2);
    EXPECT_NEAR(dist(on, c.p3), 0, 1e-6);
    EXPECT_NEAR(dist(c.p3, c.c), 6, 1e-6);
    const Point2D d = spline_derivative(s->geom.spline, c.param2);
    // The radius square to the spline's direction.
    EXPECT_NEAR(((c.p3.x - c.c.x) * d.x + (c.p3.y - c.c.y) * d.y) / (6 * std::hypot(d.x, d.y)), 0, 1e-5);
  }
}

TEST_F(ArcMaker, ACornerCandidateWithAPointIsOfferedAtOnce) {
  Element2D* p = marker(100, 40);
  Element2D* l = line(20, 20, 180, 20);
  push_status(1);
  TangentCircles2D list;
  EXPECT_EQ(FilletCandidates2D(p, l, 15, 0, 0, &list), 0);
  EXPECT_TRUE(list.empty());
  check_fillet(15, 1);
}

}  // namespace
