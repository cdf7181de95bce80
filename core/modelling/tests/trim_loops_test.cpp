// Trimming loops: classification of parameter points, trimming by closed
// and open curves, and the wireframe of trimmed surfaces.
#include "modelling/trim_loops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bilinear_sheet.h"
#include "command_fixture.h"
#include "model/entity_ops.h"
#include "modelling/surface_isolines.h"
#include "modelling/trimmed_isolines.h"
#include "platform/fault_injection.h"

namespace {

using modelling_test::CommandTest;
using zor::model::global_tolerance;
using zor::model::param_set_int;

// The flat sheet 100·(u, v, 0) over the unit parameter square.
Obj3D* flat_sheet() {
  const double pts[] = {0, 0, 0, 0, 100, 0, 100, 0, 0, 100, 100, 0};
  const double w[] = {1, 1, 1, 1};
  return modelling_test::make_bilinear_sheet(pts, w);
}

Obj3D* uv_polyline(std::vector<Point3d> pts) {
  return Obj3D_PolylineFromPoints(&pts[0].x, static_cast<int>(pts.size()));
}

// Clockwise (an outer loop) and counter-clockwise (a hole) squares.
std::vector<Point3d> square(double a, double b, bool clockwise) {
  if (clockwise) return {{a, a, 0}, {a, b, 0}, {b, b, 0}, {b, a, 0}, {a, a, 0}};
  return {{a, a, 0}, {b, a, 0}, {b, b, 0}, {a, b, 0}, {a, a, 0}};
}

std::vector<Obj3D*> loops_of(Obj3D* surface) {
  std::vector<Obj3D*> out;
  for (EntListNode* n = SurfaceOf(surface)->curves; n; n = n->next) out.push_back(n->entity);
  return out;
}

class TrimLoops : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    param_set_int("Sys/Main/NU_Lines", 12);
    param_set_int("Sys/Main/NV_Lines", 12);
    param_set_int("Sys/Main/NU_Points", 40);
    param_set_int("Sys/Main/NV_Points", 40);
  }
};

TEST_F(TrimLoops, ClassifyUVPoint) {
  Obj3D* sheet = flat_sheet();
  const SurfaceData* s = SurfaceOf(sheet);
  for (bool clockwise : {true, false}) {
    const std::vector<Point3d> loop = square(0.2, 0.8, clockwise);
    const struct {
      double u, v;
      int plain, with_surface;
    } cases[] = {
        {0.2, 0.2, 0, 0},       // vertex
        {0.8, 0.5, 0, 0},       // edge
        {0.5, 0.2, 0, 0},       // edge
        {0.5, 0.5, 1, 1},       // inside
        {0.9, 0.5, -1, -1},     // outside
        {0.8004, 0.5, -1, 0},   // 0.04 from the edge in space (tolerance 0.05)
        {0.8006, 0.5, -1, -1},  // 0.06
        {0.1, 0.1, -1, -1},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.u << "," << c.v << (clockwise ? " cw" : " ccw"));
      EXPECT_EQ(ClassifyUVPointPlain(c.u, c.v, loop.data(), 5), c.plain);
      EXPECT_EQ(ClassifyUVPoint(nullptr, c.u, c.v, loop.data(), 5), c.plain);
      EXPECT_EQ(ClassifyUVPoint(s, c.u, c.v, loop.data(), 5), c.with_surface);
    }
  }
}

TEST_F(TrimLoops, OrientationNearestPointAndNesting) {
  Obj3D* cw = uv_polyline(square(0.2, 0.8, true));
  Obj3D* ccw = uv_polyline(square(0.3, 0.7, false));
  EXPECT_EQ(LoopOrientation(cw), 1);
  EXPECT_EQ(LoopOrientation(ccw), -1);
  EXPECT_EQ(LoopOrientationIfOnSurface(cw), 0);
  EXPECT_EQ(LoopInsideLoop(ccw, cw), 1);
  EXPECT_EQ(LoopInsideLoop(cw, ccw), 0);
  const std::vector<Point3d> pts = square(0.2, 0.8, true);
  double u = 0.5, v = 0.95;
  int seg = -1;
  EXPECT_NEAR(NearestPointOnUVPolyline(&u, &v, 5, pts.data(), &seg), 0.15, 1e-12);
  EXPECT_EQ(seg, 1);
  EXPECT_DOUBLE_EQ(u, 0.5);
  EXPECT_DOUBLE_EQ(v, 0.8);
}

TEST_F(TrimLoops, ClosedCurvesKeepTheirInsideOrCutAHole) {
  const double tol = global_tolerance();
  // Counter-clockwise on an untrimmed surface: the rectangle comes first.
  Obj3D* sheet = flat_sheet();
  Obj3D* hole = uv_polyline(square(0.3, 0.7, false));
  ASSERT_EQ(TrimSurfaceByCurve(sheet, hole, 0, 0), 1);
  auto loops = loops_of(sheet);
  ASSERT_EQ(loops.size(), 2u);
  const CurveRecord* rect = CurveOf(loops[0]);
  ASSERT_EQ(rect->count, 5);
  EXPECT_DOUBLE_EQ(rect->points[1].y, 1);
  EXPECT_DOUBLE_EQ(rect->points[2].x, 1);
  EXPECT_EQ(loops[1], hole);
  EXPECT_TRUE(sheet->type & kTypeTrimmed);
  EXPECT_TRUE(hole->type & kTypeOnSurface);
  EXPECT_EQ(IsUVInsideTrim(0.5, 0.5, SurfaceOf(sheet)), 0);
  EXPECT_EQ(IsUVInsideTrim(0.3, 0.5, SurfaceOf(sheet)), 1) << "a hole's edge belongs to the region";
  EXPECT_EQ(IsUVInsideTrim(0.1, 0.5, SurfaceOf(sheet)), 1);
  EXPECT_EQ(LoopExcludingUV(0.5, 0.5, SurfaceOf(sheet)), hole);
  EXPECT_EQ(LoopExcludingUV(0.1, 0.5, SurfaceOf(sheet)), nullptr);

  // Clockwise around the hole: keeps its inside, the hole inside stays.
  Obj3D* outer = uv_polyline(square(0.1, 0.9, true));
  ASSERT_EQ(TrimSurfaceByCurve(sheet, outer, 0, 0), 1);
  loops = loops_of(sheet);
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_EQ(loops[0], outer);
  EXPECT_EQ(loops[1], hole);
  EXPECT_EQ(IsUVInsideTrim(0.05, 0.5, SurfaceOf(sheet)), 0);
  // Clockwise beside the hole: the hole goes.
  Obj3D* corner = uv_polyline(square(0.1, 0.25, true));
  ASSERT_EQ(TrimSurfaceByCurve(sheet, corner, 0, 0), 1);
  loops = loops_of(sheet);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_EQ(loops[0], corner);
  EXPECT_EQ(global_tolerance(), tol);
}

// An open curve across the sheet keeps one side; the person's answer
// chooses which, and Esc leaves the surface untouched.
TEST_F(TrimLoops, OpenCurvesCutAlongThemselves) {
  const double tol = global_tolerance();
  struct Case {
    std::vector<int> answers;
    int result;
    int left;  // the kept side: 1 left half, 0 right half, -1 nothing changed
  } cases[] = {{{1}, 1, -2}, {{0, 1}, 1, -3}, {{-1}, 0, -1}};
  int first_side = -1;
  for (const Case& c : cases) {
    Obj3D* sheet = flat_sheet();
    Obj3D* cut = uv_polyline({{0.5, 0, 0}, {0.5, 0.5, 0}, {0.5, 1, 0}});
    for (int a : c.answers) input(a);
    EXPECT_EQ(TrimSurfaceByCurve(sheet, cut, 0.5, 1), c.result);
    EXPECT_EQ(global_tolerance(), tol);
    const SurfaceData* s = SurfaceOf(sheet);
    if (c.result == 0) {
      EXPECT_EQ(s->curves, nullptr);
      EXPECT_FALSE(sheet->type & kTypeTrimmed);
      continue;
    }
    const int left = IsUVInsideTrim(0.25, 0.5, s), right = IsUVInsideTrim(0.75, 0.5, s);
    EXPECT_NE(left, right);
    if (first_side < 0)
      first_side = left;
    else
      EXPECT_NE(left, first_side) << "the second answer keeps the other side";
    ASSERT_EQ(loops_of(sheet).size(), 1u);
    EXPECT_EQ(LoopOrientation(loops_of(sheet)[0]), 1);
  }
  // Without a question: the side the curve's own direction gives.
  Obj3D* sheet = flat_sheet();
  ASSERT_EQ(TrimSurfaceByCurve(sheet, uv_polyline({{0.5, 0, 0}, {0.5, 1, 0}}), 0, 0), 1);
  EXPECT_EQ(loops_of(sheet).size(), 1u);
}

// An open curve with both ends on the edge v = 0 (run by the outer loop
// from (1,0) to (0,0)): when its end lies before its start along that edge
// the loop is the curve and the edge piece between them (the bump is kept);
// the other way round the loop goes round the rest of the sheet.
TEST_F(TrimLoops, AnOpenCurveWithBothEndsOnOneEdge) {
  const struct {
    double from, to;
    bool bump_kept;
    int loop_points;
  } cases[] = {{0.3, 0.7, true, 4}, {0.7, 0.3, false, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    Obj3D* sheet = flat_sheet();
    ASSERT_EQ(TrimSurfaceByCurve(sheet, uv_polyline({{c.from, 0, 0}, {0.5, 0.4, 0}, {c.to, 0, 0}}), 0.5, 0), 1);
    const auto loops = loops_of(sheet);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(CurveOf(loops[0])->count, c.loop_points);
    EXPECT_EQ(LoopOrientation(loops[0]), 1);
    const SurfaceData* s = SurfaceOf(sheet);
    EXPECT_EQ(IsUVInsideTrim(0.5, 0.1, s), c.bump_kept ? 1 : 0);
    EXPECT_EQ(IsUVInsideTrim(0.5, 0.8, s), c.bump_kept ? 0 : 1);
    EXPECT_EQ(IsUVInsideTrim(0.1, 0.1, s), c.bump_kept ? 0 : 1);
  }
}

// An end that stops a rounding short of a corner of the unit square, or
// lies on it, or just past it along the next edge, gives the same loop:
// the corner once, no point a rounding away from it.
TEST_F(TrimLoops, AnEndARoundingFromACornerIsTheCorner) {
  std::vector<std::vector<Point3d>> made;
  for (const Point3d end : {Point3d{1, 0, 0}, Point3d{1 - 4e-16, 0, 0}, Point3d{1, 3e-9, 0}, Point3d{1 - 2e-8, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << end.x << ", " << end.y);
    Obj3D* sheet = flat_sheet();
    ASSERT_EQ(TrimSurfaceByCurve(sheet, uv_polyline({{0, 0.4, 0}, {0.5, 0.3, 0}, end}), 0.5, 0), 1);
    const auto loops = loops_of(sheet);
    ASSERT_EQ(loops.size(), 1u);
    const CurveRecord* c = CurveOf(loops[0]);
    made.emplace_back(c->points, c->points + c->count);
    for (int i = 0; i + 1 < c->count; ++i)
      EXPECT_FALSE(c->points[i].x == c->points[i + 1].x && c->points[i].y == c->points[i + 1].y) << i;
  }
  for (size_t k = 1; k < made.size(); ++k) {
    ASSERT_EQ(made[k].size(), made[0].size()) << k;
    for (size_t i = 0; i < made[0].size(); ++i) {
      EXPECT_EQ(made[k][i].x, made[0][i].x) << k << " " << i;
      EXPECT_EQ(made[k][i].y, made[0][i].y) << k << " " << i;
    }
  }
}

// Ends that meet in space but lie 0.1 or more apart in the parameter plane
// make an open curve.
TEST_F(TrimLoops, EndsApartInTheParameterPlaneAreOpen) {
  // The edge u = 0 collapses to one point.
  const double pts[] = {0, 0, 0, 0, 0, 0, 100, 0, 0, 100, 100, 0};
  const double w[] = {1, 1, 1, 1};
  Obj3D* sheet = modelling_test::make_bilinear_sheet(pts, w);
  Obj3D* curve = uv_polyline({{0, 0.2, 0}, {0.5, 0.5, 0}, {0, 0.8, 0}});
  ASSERT_EQ(TrimSurfaceByCurve(sheet, curve, 0.5, 0), 1);
  auto loops = loops_of(sheet);
  ASSERT_EQ(loops.size(), 1u);
  const CurveRecord* outer = CurveOf(loops[0]);
  bool passes_curve = false;
  for (int i = 0; i < outer->count; ++i) passes_curve |= outer->points[i].x == 0.5 && outer->points[i].y == 0.5;
  EXPECT_TRUE(passes_curve) << "the new outer loop runs along the curve";
  EXPECT_GT(outer->count, 3);
}

// A failure at any allocation leaves the loops and the wireframe as they
// were; the first run that meets no failure trims.
TEST_F(TrimLoops, AFailureLeavesTheSurfaceAsItWas) {
  const double tol = global_tolerance();
  Obj3D* sheet = flat_sheet();
  ASSERT_EQ(TrimSurfaceByCurve(sheet, uv_polyline(square(0.1, 0.9, true)), 0, 0), 1);
  const SurfaceData* s = SurfaceOf(sheet);
  const std::vector<Obj3D*> before = loops_of(sheet);
  const Point3d* display = s->display;
  const int count = s->trim_count;
  int k = 0;
  for (;; ++k) {
    ASSERT_LT(k, 200);
    Obj3D* hole = uv_polyline(square(0.3, 0.7, false));
    plat::fault::fail_after(plat::fault::Point::allocation, k, plat::fault::Repeat::always);
    const int r = TrimSurfaceByCurve(sheet, hole, 0, 0);
    plat::fault::stop(plat::fault::Point::allocation);
    EXPECT_EQ(global_tolerance(), tol);
    if (r == 1) break;
    EXPECT_EQ(loops_of(sheet), before) << k;
    EXPECT_EQ(s->display, display) << k;
    EXPECT_EQ(s->trim_count, count) << k;
    EXPECT_FALSE(hole->type & kTypeOnSurface) << k;
    Obj3D_Delete(hole);
  }
  EXPECT_GT(k, 0);
  EXPECT_EQ(loops_of(sheet).size(), 2u);
}

// Every point of the wireframe of a surface with a hole lies in the kept
// region; lines cross on both sides of the hole.
TEST_F(TrimLoops, TheWireframeStaysInsideTheLoops) {
  Obj3D* sheet = flat_sheet();
  ASSERT_EQ(TrimSurfaceByCurve(sheet, uv_polyline(square(0.05, 0.95, true)), 0, 0), 1);
  ASSERT_EQ(TrimSurfaceByCurve(sheet, uv_polyline(square(0.3, 0.7, false)), 0, 0), 1);
  const SurfaceData* s = SurfaceOf(sheet);
  ASSERT_TRUE(s->trim_starts);
  const int total = s->trim_starts[s->trim_count];
  ASSERT_GT(total, 100);
  int left = 0, right = 0;
  for (int i = 0; i < total; ++i) {
    const double u = s->display[i].x / 100, v = s->display[i].y / 100;
    ASSERT_EQ(IsUVInsideTrim(u, v, s), 1) << u << " " << v;
    if (std::fabs(v - 5.0 / 11) < 1e-9) (u < 0.3 ? left : right)++;
  }
  EXPECT_GT(left, 2);
  EXPECT_GT(right, 2);
  // Pieces: interior lines cut around the hole plus the two outlines, the
  // last loop's outline first.
  EXPECT_DOUBLE_EQ(s->display[0].x, 30);
  EXPECT_DOUBLE_EQ(s->display[0].y, 30);
  for (int i = 0; i < s->trim_count; ++i) EXPECT_GE(s->trim_starts[i + 1] - s->trim_starts[i], 2);
  EXPECT_EQ(s->pts_per_vline, 40);
  EXPECT_EQ(s->vline_count, 12);
}

TEST_F(TrimLoops, WireframeOfAnEmptyLoopListAndFewLines) {
  param_set_int("Sys/Main/NU_Lines", 4);
  param_set_int("Sys/Main/NV_Lines", 2);
  Obj3D* sheet = flat_sheet();
  sheet->type |= kTypeTrimmed;
  ASSERT_EQ(BuildSurfaceIsoLines(sheet), 1);
  const SurfaceData* s = SurfaceOf(sheet);
  ASSERT_EQ(s->trim_count, 2) << "two interior lines of constant v, none of constant u, no outline";
  EXPECT_EQ(s->trim_starts[1], 40);
  EXPECT_DOUBLE_EQ(s->display[0].y, 200.0 / 3);
  // No memory: the old wireframe stays.
  const Point3d* old = s->display;
  zor::model::clear_errors();
  plat::fault::fail_after(plat::fault::Point::allocation, 0, plat::fault::Repeat::always);
  EXPECT_EQ(BuildTrimmedIsoLines(sheet), 0);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(zor::model::last_error(), 201);
  EXPECT_EQ(s->display, old);
}

TEST_F(TrimLoops, OccupancyGridAndLoopPoints) {
  const double tol = global_tolerance();
  Obj3D* sheet = flat_sheet();
  ASSERT_EQ(TrimSurfaceByCurve(sheet, uv_polyline(square(0.3, 0.7, false)), 0, 0), 1);
  const SurfaceData* s = SurfaceOf(sheet);
  unsigned char* cells = TrimOccupancyGrid(s, 11, 11);
  ASSERT_TRUE(cells);
  EXPECT_EQ(cells[5 * 11 + 5], 0);
  EXPECT_EQ(cells[1 * 11 + 1], 1);
  EXPECT_EQ(cells[3 * 11 + 5], 1) << "the hole's edge";
  zor::model::model_free(cells);
  EXPECT_EQ(global_tolerance(), tol);

  Point3d* pts = nullptr;
  int n = 0;
  EXPECT_EQ(CopyLoopPoints(s, nullptr, &pts, &n), s->curves);
  ASSERT_EQ(n, 5);
  EXPECT_DOUBLE_EQ(pts[2].x, 1);
  zor::model::model_free(pts);
  EXPECT_EQ(CopyLoopPoints(s, s->curves->next, &pts, &n), s->curves->next);
  EXPECT_DOUBLE_EQ(pts[1].x, 0.7);
  zor::model::model_free(pts);
  zor::model::clear_errors();
  plat::fault::fail_after(plat::fault::Point::allocation, 0, plat::fault::Repeat::always);
  EXPECT_EQ(CopyLoopPoints(s, nullptr, &pts, &n), nullptr);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(zor::model::last_error(), 201);
}

}  // namespace
