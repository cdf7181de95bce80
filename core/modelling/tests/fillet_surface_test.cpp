// The fillet surface from section arcs: the sections chosen, the span
// count of the arcs, the failures, the tolerance kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "../../model/tests/model_fixture.h"
#include "fillet_engine_fixture.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/vec3.h"
#include "modelling/fillet_entities.h"
#include "modelling/fillet_surface.h"

namespace {

using namespace zor::modelling;
using fillet_test::points_of;
using zor::model::len;
using zor::model::operator-;
using zor::model::operator+;
using zor::model::operator*;

struct Triple {
  Obj3D* c[3];
};

// A chain triple of n positions from the position function.
Triple triple(int n, const std::function<void(int, Point3d[3])>& at) {
  Triple t{{Obj3D_CreateChain(), Obj3D_CreateChain(), Obj3D_CreateChain()}};
  for (int i = 0; i < n; ++i) {
    Point3d p[3];
    at(i, p);
    for (int k = 0; k < 3; ++k) Obj3D_ChainAddPoint(t.c[k], p[k].x, p[k].y, p[k].z);
  }
  return t;
}

// Straight quarter-circle fillet of the floor z = 0 and the wall x = 0.
Triple straight(int n, double step = 1) {
  return triple(n, [step](int i, Point3d p[3]) {
    const double y = i * step;
    p[0] = {2, y, 0}, p[1] = {0, y, 2}, p[2] = {2, y, 2};
  });
}

class FilletSurface : public fillet_test::FilletEngineTest {
 protected:
  void SetUp() override {
    FilletEngineTest::SetUp();
    zor::model::clear_errors();
  }
};

TEST_F(FilletSurface, StraightFilletOfTwentyPositionsTakesFourSections) {
  Triple t = straight(20);
  FilletRows rows;
  ASSERT_EQ(ThinChainTriple(t.c, &rows), 1);
  ASSERT_EQ(rows.size(), 20);
  EntListNode *sections, *longitudinal;
  Obj3D *k1, *k2;
  int ns, nl;
  ASSERT_EQ(BuildFilletNet(rows, &sections, &longitudinal, &k1, &k2, &ns, &nl, 2, 0, 0.05), 1);
  ASSERT_EQ(ns, 4);
  EXPECT_EQ(nl, 5);  // 90 degrees at 0.05: 3 + 1 spans, so five longitudinal curves
  const double want[] = {0, 3, 6, 19};
  int i = 0;
  for (EntListNode* n = sections; n; n = n->next, ++i) EXPECT_NEAR(CurveOf(n->entity)->points[0].y, want[i], 1e-9);
  // The contact curves run along the contact lines.
  for (const Point3d& p : points_of(k1)) {
    EXPECT_NEAR(p.x, 2, 1e-6);
    EXPECT_NEAR(p.z, 0, 1e-6);
  }
  for (const Point3d& p : points_of(k2)) EXPECT_NEAR(p.z, 2, 1e-6);
  // The curves belong to the model's pending list; the lists are ours.
  EntList_Free(&sections);
  EntList_Free(&longitudinal);
}

// Only the sections the net goes through become entities, each the arc
// entity of its position bit for bit; the arcs of the other positions take
// ids and give them back in order as entities made and deleted would, so
// that what comes after is numbered as ever.
TEST_F(FilletSurface, SectionsAreTheArcsOfTheirPositionsAndTheOthersGiveTheirIdsBack) {
  // A fillet turning a quarter round a cylinder: sections along the turn.
  const int n = 40;
  Triple t = triple(n, [](int i, Point3d p[3]) {
    const double a = 0.5 * M_PI * i / (n - 1), c = std::cos(a), s = std::sin(a);
    p[0] = {12 * c, 12 * s, 0}, p[1] = {10 * c, 10 * s, 2}, p[2] = {12 * c, 12 * s, 2};
  });
  FilletRows rows;
  ASSERT_EQ(ThinChainTriple(t.c, &rows), 1);
  Obj3D* probe = Obj3D_CreatePoint(0, 0, 0);
  const int first_id = probe->id + 1;
  EntListNode *sections, *longitudinal;
  Obj3D *k1, *k2;
  int ns, nl;
  ASSERT_EQ(BuildFilletNet(rows, &sections, &longitudinal, &k1, &k2, &ns, &nl, 2, 0, 0.05), 1);
  // The arcs took the next ids first; the last one given back comes first.
  Obj3D* next = Obj3D_CreatePoint(0, 0, 0);
  EXPECT_EQ(next->id, first_id + rows.size() - 1);
  ASSERT_GT(ns, 2);
  for (EntListNode* node = sections; node; node = node->next) {
    const Obj3D* e = node->entity;
    const CurveRecord* c = CurveOf(node->entity);
    // The position whose contact point the section starts at (up to the
    // rounding of the arc's turn into the XY plane and back).
    int i = 0;
    for (int j = 1; j < rows.size(); ++j)
      if (len(rows.row[0][j] - c->points[0]) < len(rows.row[0][i] - c->points[0])) i = j;
    ASSERT_LT(len(rows.row[0][i] - c->points[0]), 1e-9);
    const Point3d C = rows.row[2][i], a = rows.row[0][i] - C, b = rows.row[1][i] - C, m = a + b;
    const Point3d pts[3] = {rows.row[0][i], C + (len(a) / len(m)) * m, rows.row[1][i]};
    Obj3D* arc = ArcCurveThroughPoints(pts, nl - 1);
    ASSERT_NE(arc, nullptr);
    const CurveRecord* r = CurveOf(arc);
    ASSERT_EQ(c->count, r->count);
    EXPECT_EQ(std::memcmp(c->points, r->points, sizeof(Point3d) * c->count), 0) << i;
    EXPECT_EQ(std::memcmp(e->ext_min, arc->ext_min, sizeof e->ext_min), 0) << i;
    EXPECT_EQ(std::memcmp(e->ext_max, arc->ext_max, sizeof e->ext_max), 0) << i;
    EXPECT_EQ(e->type, arc->type);
    EXPECT_EQ(e->style, arc->style);
    Obj3D_Delete(arc);
  }
  EntList_Free(&sections);
  EntList_Free(&longitudinal);
}

TEST(FilletSectionSpans, OneSpanPerThirtyDegreesAndOneOrTwoMore) {
  const double q = M_PI / 2;
  EXPECT_EQ(FilletSectionSpans(q, 0.05), 4);
  EXPECT_EQ(FilletSectionSpans(q, 0.005), 5);
  EXPECT_EQ(FilletSectionSpans(M_PI / 3, 0.05), 3);
  EXPECT_EQ(FilletSectionSpans(2 * M_PI, 0.05), 13);  // at most 12 + 1
}

TEST_F(FilletSurface, NinetyDegreeSectionsHaveFourSpansAtTheModelTolerance) {
  for (double tol : {0.05, 0.005}) {
    zor::model::set_global_tolerance(tol);
    Triple t = straight(20);
    Obj3D *k1, *k2;
    int status = 7;
    Obj3D* s = FilletSurfaceFromCurves(t.c[0], t.c[1], t.c[2], &k1, &k2, &status, 2, 0, 1);
    ASSERT_NE(s, nullptr) << tol;
    EXPECT_EQ(status, 7);  // written only on failure
    EXPECT_DOUBLE_EQ(zor::model::global_tolerance(), tol);
    const SurfaceData* sd = SurfaceOf(s);
    ASSERT_EQ(sd->kind, kSurfBezierGrid);
    const int spans = tol > 0.009 ? 4 : 5;
    EXPECT_TRUE(sd->h.bezier.m == 3 * spans + 1 || sd->h.bezier.n == 3 * spans + 1) << tol;
    // Every point of the surface lies on the quarter cylinder about (2, y, 2).
    for (int i = 0; i <= 10; ++i)
      for (int j = 0; j <= 10; ++j) {
        double P[3];
        GeomQuery(sd, sd->u_range * i / 10, sd->v_range * j / 10, P, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NEAR(std::hypot(P[0] - 2, P[2] - 2), 2, 1e-3);
      }
    ASSERT_NE(k1, nullptr);
    ASSERT_NE(k2, nullptr);
    // The chains stay as they were.
    EXPECT_EQ(points_of(t.c[0]).size(), 20u);
  }
}

TEST_F(FilletSurface, HalfCircleSectionsFailTheNetWithoutAMessage) {
  Triple t = triple(20, [](int i, Point3d p[3]) { p[0] = {2, 1.0 * i, 0}, p[1] = {-2, 1.0 * i, 0}, p[2] = {0, 1.0 * i, 0}; });
  Obj3D *k1, *k2;
  int status = 7;
  EXPECT_EQ(FilletSurfaceFromCurves(t.c[0], t.c[1], t.c[2], &k1, &k2, &status, 2, 0, 1), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(k1, nullptr);
  EXPECT_EQ(k2, nullptr);
  EXPECT_EQ(zor::model::error_count(), 0);
  EXPECT_DOUBLE_EQ(zor::model::global_tolerance(), 0.05);
}

TEST_F(FilletSurface, WithoutSurfaceOnlyTheContactCurves) {
  Triple t = straight(20);
  Obj3D *k1, *k2;
  int status = 7;
  EXPECT_EQ(FilletSurfaceFromCurves(t.c[0], t.c[1], t.c[2], &k1, &k2, &status, 2, 0, 0), nullptr);
  ASSERT_NE(k1, nullptr);
  ASSERT_NE(k2, nullptr);
  EXPECT_TRUE(k1->type & kTypeSpline);
  EXPECT_NEAR(CurveOf(k1)->points[0].y, 0, 1e-9);
  EXPECT_EQ(status, 7);
}

TEST_F(FilletSurface, ThinningKeepsPositionsApart) {
  // Positions 0.01 apart at tolerance 0.05: e = 0.01 (a step of 0.1).
  Triple t = straight(101, 0.01);
  FilletRows rows;
  ASSERT_EQ(ThinChainTriple(t.c, &rows), 1);
  EXPECT_EQ(rows.size(), 11);
  EXPECT_NEAR(rows.row[0].back().y, 1, 1e-12);
  // Too short a chain to keep three positions apart.
  Triple s = straight(3, 0.01);
  EXPECT_EQ(ThinChainTriple(s.c, &rows), 0);
  // A closed triple loses the last kept position next to its end.
  Triple ring = triple(13, [](int i, Point3d p[3]) {
    const double a = i == 11 ? 2 * M_PI - 0.005 : 2 * M_PI * i / 12;
    p[0] = {12 * std::cos(a), 12 * std::sin(a), 0};
    p[1] = {10 * std::cos(a), 10 * std::sin(a), 2};
    p[2] = {12 * std::cos(a), 12 * std::sin(a), 2};
  });
  ASSERT_EQ(ThinChainTriple(ring.c, &rows), 1);
  EXPECT_EQ(rows.size(), 12);  // 0..10 and 12, position 11 lay next to 12
}

TEST_F(FilletSurface, NearestSectionSearchesFromItsStart) {
  Triple t = straight(20);
  FilletRows rows;
  ASSERT_EQ(ThinChainTriple(t.c, &rows), 1);
  Obj3D* line = zor::model::test::make_polyline({{2, 0, 0}, {2, 19.0 / 3, 0}, {2, 38.0 / 3, 0}, {2, 19, 0}});
  Obj3D_SetType(line, kTypeSpline);
  const CurveRecord* c = CurveOf(line);
  EXPECT_EQ(NearestSectionIndex(c, 0.5, rows, 20, 0), 9);  // (2, 9.5, 0): the earlier of two
  EXPECT_EQ(NearestSectionIndex(c, 0.1, rows, 20, 5), 5);
  EXPECT_EQ(NearestSectionIndex(c, 0.1, rows, 20, 20), -1);
}

}  // namespace
