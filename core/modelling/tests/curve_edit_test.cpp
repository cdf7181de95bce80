// Curves joined, divided, extended and reversed, and the choice among
// candidate entities, driven through the UI driver where the person acts.
#include "modelling/curve_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>

#include "command_fixture.h"
#include "model/curve_eval.h"
#include "model/ent_list.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"
#include "modelling/panel_handlers.h"

namespace {

using modelling_test::CommandTest;
using zor::model::model_list;
using zor::model::test::make_polyline;
using zor::model::test::make_spline;
using namespace zor::model;

class CurveEdit : public modelling_test::GroupSelectionTest {
 protected:
  static void edit_length(const char* value) {
    plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, value}}, 1});
  }
};

Point3d pt(Obj3D* e, int i) { return CurveOf(e)->points[i]; }
int count(Obj3D* e) { return CurveOf(e)->count; }
void expect_near(Point3d a, Point3d b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
  EXPECT_NEAR(a.z, b.z, 1e-9);
}

// A 2-span spline from (3, 0, 0).
Obj3D* two_span_spline() {
  return make_spline({{3, 0, 0}, {4, 1, 0}, {5, 1, 0}, {6, 0, 0}, {7, -1, 0}, {8, -1, 0}, {9, 0, 0}});
}

TEST_F(CurveEdit, JoinEngine) {
  struct Case {
    const char* name;
    std::function<Obj3D*()> a, b;
    uint32_t type;
    std::vector<Point3d> points;  // the result's points checked (all when the count matches)
    int count;
  } cases[] = {
      {"a line and a 2-span spline: the line's inner points at thirds",
       [] {
         const double p[3] = {0, 0, 0}, q[3] = {3, 0, 0};
         return Obj3D_CreateLine(p, q);
       },
       two_span_spline, kTypeSpline, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 10},
      {"polylines meeting start to start share the point once",
       [] { return make_polyline({{0, 0, 0}, {10, 0, 0}}); }, [] { return make_polyline({{0, 0, 0}, {0, 10, 0}}); },
       kTypePolyline, {{10, 0, 0}, {0, 0, 0}, {0, 10, 0}}, 3},
      {"end to start keeps both directions",
       [] { return make_polyline({{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}); },
       [] { return make_polyline({{5, 5, 0}, {0, 5, 0}}); }, kTypePolyline,
       {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj3D* a = c.a();
    Obj3D* b = c.b();
    const int na = CurveOf(a)->count;
    Obj3D* j = JoinTwoCurves(a, b);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->type & kTypeBits, c.type);
    ASSERT_EQ(count(j), c.count);
    for (size_t i = 0; i < c.points.size(); ++i) expect_near(pt(j, static_cast<int>(i)), c.points[i]);
    EXPECT_EQ(CurveOf(a)->count, na) << "the inputs stay as they are";
  }
}

// Operation 3: the same curve (315) and ends apart (511) keep it waiting;
// a curve that meets is joined in one undo step.
TEST_F(CurveEdit, JoinCommandRefusesAndJoins) {
  Obj3D* a = shown(make_polyline({{20, 100, 0}, {100, 100, 0}}));
  shown(make_polyline({{20, 20, 0}, {60, 20, 0}}));
  shown(make_polyline({{100, 100, 0}, {100, 180, 0}}));
  click(60, 100), input(1);                 // the first curve
  click(60, 100), input(1);                 // itself: 315
  click(40, 20), input(1);                  // apart: 511
  click(100, 140), input(1);                // joined
  input(-1);
  zor::model::clear_errors();
  EXPECT_EQ(M3D_ModCrv(3), 0);
  EXPECT_EQ(zor::model::error_count(), 2);
  EXPECT_EQ(zor::model::last_error(), 511);
  auto polys = of_type(model_list(), kTypePolyline);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(std::count(polys.begin(), polys.end(), a), 0);
  EXPECT_EQ(Undo_Current(), 1);
  // An operation outside 1..10: error 703.
  EXPECT_EQ(M3D_ModCrv(11), 0);
  EXPECT_EQ(zor::model::last_error(), 703);
}

TEST_F(CurveEdit, SplitParts) {
  struct Case {
    const char* name;
    std::function<Obj3D*()> make;
    double t;
    int first, second;  // point counts, 0 for no part
  } cases[] = {
      {"3-span spline at 1.5",
       [] {
         return make_spline({{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}, {4, -2, 0}, {5, -2, 0}, {6, 0, 0}, {7, 2, 1},
                             {8, 2, 1}, {9, 0, 0}});
       },
       1.5, 7, 7},
      {"4-vertex polyline at its second vertex",
       [] { return make_polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}); }, 1, 2, 3},
      {"at the start: only the second part", [] { return make_polyline({{0, 0, 0}, {1, 0, 0}}); }, 0, 0, 2},
      {"at the end: only the first part", [] { return make_polyline({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}); }, 2, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj3D* e = c.make();
    Obj3D *a = nullptr, *b = nullptr;
    ASSERT_EQ(SplitCurve(e, c.t, &a, &b), 1);
    EXPECT_EQ(a ? count(a) : 0, c.first);
    EXPECT_EQ(b ? count(b) : 0, c.second);
    if (a) {
      EXPECT_EQ(a->type, e->type);
    }
    if (a && b) {
      // Both parts meet at the curve's point of t.
      double p[3];
      const CurveRecord* r = CurveOf(e);
      const int k = (e->type & kTypeSpline) ? (r->count - 1) / 3 : r->count - 1;
      Obj3D_EvalPoint(e, c.t / k, p, nullptr, nullptr);
      expect_near(pt(a, count(a) - 1), P3(p));
      expect_near(pt(b, 0), P3(p));
    }
  }
}

// The sub-spans of a spline's parts lie on the divided curve.
TEST_F(CurveEdit, SplineSubSpansFollowTheCurve) {
  Obj3D* e = make_spline({{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}, {4, -2, 0}, {5, -2, 0}, {6, 0, 0}});
  Obj3D *a = nullptr, *b = nullptr;
  ASSERT_EQ(SplitCurve(e, 0.4, &a, &b), 1);
  for (double s : {0.25, 0.5, 0.75}) {
    double p[3], q[3];
    Obj3D_EvalPoint(a, s, p, nullptr, nullptr);
    Obj3D_EvalPoint(e, s * 0.4 / 2, q, nullptr, nullptr);
    expect_near(P3(p), P3(q));
    // The second part's first span is [0.4, 1] of the curve, its second
    // span the curve's second.
    const double u = 2 * s;
    Obj3D_EvalPoint(b, s, p, nullptr, nullptr);
    curve_eval(CurveOf(e), u < 1 ? 0.4 + 0.6 * u : u, q);
    expect_near(P3(p), P3(q));
  }
}

TEST_F(CurveEdit, SnapToSpanJoint) {
  const double eps = std::ldexp(1.0, -23);
  struct Case {
    double t, snapped;
  } cases[] = {{1 + eps / 2, 1}, {2 - eps / 2, 2}, {1.5, 1.5}, {1 + 2 * eps, 1 + 2 * eps}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(SnapToSpanJoint(c.t), c.snapped) << c.t;
}

// Division by a point off the curve divides at the nearest curve point;
// the curve itself as divider is refused.
TEST_F(CurveEdit, DivideByPoint) {
  Obj3D* e = make_polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  Obj3D_Commit(e);
  Obj3D* x = Obj3D_CreatePoint(4, 3, 0);
  Obj3D *a = nullptr, *b = nullptr;
  EXPECT_EQ(DivideCurve(e, e, &a, &b), 0);
  ASSERT_EQ(DivideCurve(e, x, &a, &b), 1);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(count(a), 2);
  EXPECT_EQ(count(b), 3);
  expect_near(pt(a, 1), {4, 0, 0});
}

// Command 40548: a point given, its marker accepted, the curve replaced by
// its parts in one undo step.
TEST_F(CurveEdit, DivideAtGivenPoint) {
  shown(make_polyline({{20, 100, 0}, {100, 100, 0}, {100, 180, 0}}));
  click(60, 100), input(1);  // the curve
  click(50, 104);            // the point
  input(1);                  // its marker accepted
  input(-1);                 // the next pick ends
  EXPECT_EQ(M3D_ModCrv(10), 0);
  auto polys = of_type(model_list(), kTypePolyline);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(Undo_Current(), 1);
  Undo_Undo();
  EXPECT_EQ(of_type(model_list(), kTypePolyline).size(), 1u);
}

TEST_F(CurveEdit, ExtendSpans) {
  const double x[4] = {0, 1, 2, 3}, y[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0};
  double ox[4], oy[4], oz[4];
  ExtendSpanByLength(x, y, z, 6, ox, oy, oz);
  EXPECT_DOUBLE_EQ(ox[0], 3);
  EXPECT_DOUBLE_EQ(ox[1], 5);
  EXPECT_NEAR(ox[3], 9, 1e-12) << "a straight span continues by the length";
  // After a zero-chord span the tangent point lies at a third of the way.
  const double cx[4] = {1, 2, 2, 1}, cy[4] = {1, 0, 2, 1}, cz[4] = {0, 0, 0, 0};
  ExtendSpanToPoint(cx, cy, cz, 7, 4, 0, ox, oy, oz);
  EXPECT_DOUBLE_EQ(ox[1], 3);
  EXPECT_DOUBLE_EQ(oy[1], 2);
  EXPECT_DOUBLE_EQ(ox[3], 7);
  EXPECT_DOUBLE_EQ(ox[2], 5);
}

TEST_F(CurveEdit, ExtendByLength) {
  struct Case {
    const char* length;
    Point3d last;
  } cases[] = {{"10", {30, 20, 0}}, {"-10", {10, 20, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Obj3D* poly = make_polyline({{0, 0, 0}, {0, 20, 0}, {20, 20, 0}});
    edit_length(c.length);
    EXPECT_EQ(ExtendCurveByLength(poly), poly);
    ASSERT_EQ(count(poly), 3);
    expect_near(pt(poly, 2), c.last);
  }
  // A spline gains one span along its end tangent.
  Obj3D* spline = make_spline({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}});
  edit_length("2");
  Obj3D* r = ExtendCurveByLength(spline);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(count(r), 7);
  const Point3d t = pt(r, 4) - pt(r, 3);
  EXPECT_GT(t.x, 0);
  EXPECT_NEAR(t.y, 0, 1e-12);
  // A negative length for a spline: error 312, the curve unchanged.
  Obj3D* other = make_spline({{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}});
  edit_length("-1");
  EXPECT_EQ(ExtendCurveByLength(other), other);
  EXPECT_EQ(zor::model::last_error(), 312);
  EXPECT_EQ(count(other), 4);
}

// ChooseFromEntList of three answered No, No, No, Yes: the first, index 0.
TEST_F(CurveEdit, ChooseWrapsAround) {
  EntListNode* list = nullptr;
  Obj3D* e[3];
  for (int i = 2; i >= 0; --i) EntList_Prepend(&list, e[i] = Obj3D_CreatePoint(i, 0, 0));
  input(0), input(0), input(0), input(1);
  int index = -1;
  EXPECT_EQ(ChooseFromEntListIndex(list, 284, &index), e[0]);
  EXPECT_EQ(index, 0);
  input(0), input(1);
  EXPECT_EQ(ChooseFromEntList(list), e[1]);
  input(-1);
  EXPECT_EQ(ChooseFromEntList(list), nullptr);
  EntList_Reverse(&list);
  EXPECT_EQ(list->entity, e[2]);
  EXPECT_EQ(list->next->next->entity, e[0]);
  EntList_Free(&list);
  EntList_Reverse(&list);
  EXPECT_EQ(list, nullptr);
}

// Operation 5: an odd number of reversals kept with Enter; undone by Esc.
TEST_F(CurveEdit, ReverseCurves) {
  struct Case {
    const char* name;
    std::vector<int> answers;
    bool reversed;
    int result;
  } cases[] = {
      {"once, Enter", {0, 1}, true, 1},
      {"twice, Enter", {0, 0, 1}, false, 1},
      {"once, Esc", {0, -1}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj3D* poly = shown(make_polyline({{0, 0, 0}, {10, 0, 0}}));
    selection = {poly};
    for (int a : c.answers) input(a);
    EXPECT_EQ(ReverseCurvesCommand(), c.result);
    EXPECT_EQ(pt(poly, 0).x, c.reversed ? 10 : 0);
    EXPECT_EQ(zor::modelling::arrow_count(), 0);
  }
}

// Operation 9: three identical polylines leave one, in one undo step; one
// that differs in the last bit of a coordinate stays.
TEST_F(CurveEdit, DuplicatesRemoved) {
  std::vector<Obj3D*> same;
  for (int i = 0; i < 3; ++i) same.push_back(shown(make_polyline({{0, 0, 0}, {10, 0, 0}})));
  Obj3D* near = shown(make_polyline({{0, 0, 0}, {std::nextafter(10.0, 11.0), 0, 0}}));
  selection = {same[0], same[1], near, same[2]};
  EXPECT_EQ(M3D_ModCrv(9), 1);
  auto polys = of_type(model_list(), kTypePolyline);
  EXPECT_EQ(polys.size(), 2u);
  EXPECT_EQ(std::count(polys.begin(), polys.end(), near), 1);
  EXPECT_EQ(Undo_Current(), 1);
  Undo_Undo();
  EXPECT_EQ(of_type(model_list(), kTypePolyline).size(), 4u);
  selection.clear();
  EXPECT_EQ(RemoveDuplicateEntities(), 0);
}

// Moving one control point of a 2-span spline (joints 0, 3, 6).
TEST_F(CurveEdit, MoveControlPoint) {
  struct Case {
    const char* name;
    int i;
    Point3d q;
    int smooth;
    std::vector<int> moved;
    std::vector<Point3d> after;  // points 0..6 afterwards
  } cases[] = {
      {"a joint with smoothing carries both tangent points", 3, {3, 2, 0}, 1, {3, 2, 4},
       {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 2, 0}, {4, 2, 0}, {5, 1, 0}, {6, 0, 0}}},
      {"the first point carries only its tangent point", 0, {0, -1, 0}, 1, {0, 1},
       {{0, -1, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0}, {6, 0, 0}}},
      {"a tangent point turns the opposite one onto the line through the joint", 2, {2, 2, 0}, 1, {2, 4},
       {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 1, 0}, {3 + 1 / std::sqrt(2.0), 1 - 1 / std::sqrt(2.0), 0},
        {5, 1, 0}, {6, 0, 0}}},
      {"a tangent point next to an end moves alone", 5, {5, 5, 0}, 1, {5},
       {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 5, 0}, {6, 0, 0}}},
      {"without smoothing a joint moves alone", 3, {3, 2, 0}, 0, {3},
       {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 2, 0}, {4, 1, 0}, {5, 1, 0}, {6, 0, 0}}},
      {"an index outside the points moves nothing", 7, {0, 0, 0}, 1, {},
       {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0}, {6, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Point3d> p = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {5, 1, 0}, {6, 0, 0}};
    int moved[3];
    const int n = MoveControlPoint(p.data(), 7, c.i, &c.q.x, c.smooth, moved);
    EXPECT_EQ(std::vector<int>(moved, moved + n), c.moved);
    for (int k = 0; k < 7; ++k) expect_near(p[k], c.after[k]);
  }
}

// Operation 1: the middle vertex of a polyline at z 5 moved in the XY view
// and kept with the right button (one undo step, the work depth back as it
// was); Esc drops the edit.
TEST_F(CurveEdit, EditControlPointsCommand) {
  struct Case {
    const char* name;
    int end;  // the answer that ends the marker picks
    bool kept;
  } cases[] = {{"right button keeps", 0, true}, {"Esc drops", -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj3D* poly = shown(make_polyline({{20, 20, 5}, {60, 20, 5}, {100, 20, 5}}));
    click(40, 20), input(1);  // the curve, confirmed
    click(60, 20);            // its middle marker
    click(60, 50);            // the new place
    input(c.end);
    EXPECT_EQ(M3D_ModCrv(1), c.kept ? 1 : 0);
    auto polys = of_type(model_list(), kTypePolyline);
    ASSERT_EQ(polys.size(), 1u);
    Obj3D* r = polys[0];
    EXPECT_EQ(r != poly, c.kept);
    EXPECT_EQ(Undo_Current(), c.kept ? 1 : 0);
    // The new place lies at the depth of the moved point.
    expect_near(pt(r, 1), c.kept ? Point3d{60, 50, 5} : Point3d{60, 20, 5});
    EXPECT_EQ(GetWorkDepth(), 0);
    Undo_Clear();
    ClearModel();
  }
}

// Operation 7: after a join, the only curve touching the chain's end is
// taken by itself; where two touch, the person picks one; a pick that
// meets no end is passed over.
TEST_F(CurveEdit, ChainCurves) {
  Obj3D* a = shown(make_polyline({{20, 100, 0}, {60, 100, 0}}));
  shown(make_polyline({{60, 100, 0}, {60, 140, 0}}));
  shown(make_polyline({{60, 140, 0}, {100, 140, 0}}));
  shown(make_polyline({{100, 140, 0}, {140, 140, 0}}));
  shown(make_polyline({{100, 140, 0}, {100, 180, 0}}));
  click(40, 100), input(1);   // the first curve
  click(120, 140), input(1);  // touches no end: passed over
  click(60, 120), input(1);   // the second; the third follows by itself
  click(100, 170), input(1);  // of the two that touch, the upward one
  input(-1);                  // the chain ends
  EXPECT_EQ(M3D_ModCrv(7), 1);
  auto polys = of_type(model_list(), kTypePolyline);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(std::count(polys.begin(), polys.end(), a), 0);
  Obj3D* chain = polys[1];
  ASSERT_EQ(count(chain), 5);
  expect_near(pt(chain, 4), {100, 180, 0});
  EXPECT_EQ(Undo_Current(), 1);
  Undo_Undo();
  EXPECT_EQ(of_type(model_list(), kTypePolyline).size(), 5u);
  // Nothing joined: no undo step.
  Undo_Redo();
  click(120, 140), input(1);
  input(-1);
  EXPECT_EQ(ChainCurvesCommand(), 0);
  EXPECT_EQ(Undo_Current(), 1);
  // A curve touching only the first one's start turns the first round.
  Obj3D* f = shown(make_polyline({{20, 20, 0}, {60, 20, 0}}));
  shown(make_polyline({{20, 60, 0}, {20, 20, 0}}));
  click(40, 20), input(1);
  click(20, 40), input(1);
  input(-1);
  EXPECT_EQ(ChainCurvesCommand(), 1);
  Obj3D* turned = model_list().tail;
  ASSERT_NE(turned, f);
  ASSERT_EQ(count(turned), 3);
  expect_near(pt(turned, 0), {60, 20, 0});
  expect_near(pt(turned, 2), {20, 60, 0});
}

}  // namespace
