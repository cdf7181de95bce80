/*
 * Checks the geometry built for the stock: the block outline, circles and closed outlines as
 * splines, the extent of a list, and the preview with its edges and shaded faces. Results are
 * compared with coordinates worked out by hand, or with properties such as closure, direction and
 * distance from a circle. New entities join a pending list shared by the process, and the shown
 * box and stock record are shared too, so the fixture clears them after each test. The last test
 * ties the record and box to the model header.
 */
#include "toolpath/stock_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_file.h"
#include "toolpath/stock_block.h"

namespace {

using zor::toolpath::circle_through_points;
using zor::toolpath::outline_orientation;
using zor::toolpath::stock_outline_of;

class StockShapes : public ::testing::Test {
 protected:
  void SetUp() override { ResetStockBlock(); }
  void TearDown() override {
    DeletePendingEntities();
    zor::toolpath::set_shown_stock_box(nullptr, nullptr);
    ResetStockBlock();
  }
};

// The cast reads the points as one run of doubles, so Point3d must stay exactly three doubles
// without padding.
Obj3D* polyline(const std::vector<Point3d>& p) {
  return Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(p.data()), static_cast<int>(p.size()));
}

TEST_F(StockShapes, BlockOutlineRunsRoundTheBottomAtZeroHeight) {
  const double min[3] = {1, 2, 3}, max[3] = {4, 5, 6};
  Obj3D* e = BlockOutline(min, max);
  const CurveRecord* c = CurveOf(e);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->count, 5);
  // The fifth point repeats the first to close the outline. Seen from above it runs clockwise, and
  // z is 0 although the box starts at z = 3.
  const double want[5][2] = {{1, 2}, {1, 5}, {4, 5}, {4, 2}, {1, 2}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(c->points[i].x, want[i][0]) << i;
    EXPECT_EQ(c->points[i].y, want[i][1]) << i;
    EXPECT_EQ(c->points[i].z, 0) << i;
  }
}

TEST_F(StockShapes, ListExtentIsTheUnionOfTheStoredExtents) {
  double min[3] = {-9, -9, -9}, max[3] = {9, 9, 9};
  EXPECT_EQ(ListExtent(nullptr, min, max), 0);
  // An empty list leaves the caller's values untouched.
  EXPECT_EQ(min[0], -9);
  EntListNode* list = nullptr;
  EntList_Prepend(&list, polyline({{0, 0, 0}, {2, 3, 1}}));
  EntList_Prepend(&list, polyline({{-1, 1, 5}, {1, 2, 6}}));
  ASSERT_EQ(ListExtent(list, min, max), 1);
  // The -9 and 9 passed in don't take part in the union, or they would remain. The z range joins 0
  // from one polyline with 6 from the other.
  const double want_min[3] = {-1, 0, 0}, want_max[3] = {2, 3, 6};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(min[i], want_min[i]);
    EXPECT_EQ(max[i], want_max[i]);
  }
  FreeStockEntities(&list);
  EXPECT_EQ(list, nullptr);
}

TEST_F(StockShapes, CircleThroughThreePointsIsAClosedSplineOnTheCircle) {
  const struct {
    Point3d a, b, c;
    bool made;
    Point3d centre;
    double radius;
  } cases[] = {
      {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, true, {5, 5, 0}, std::sqrt(50.0)},
      {{1, 0, 2}, {0, 1, 2}, {-1, 0, 2}, true, {0, 0, 2}, 1},
      {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, false, {}, 0},  // collinear
      {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, false, {}, 0},  // two points the same
  };
  for (const auto& c : cases) {
    Obj3D* e = circle_through_points(&c.a.x, &c.b.x, &c.c.x);
    ASSERT_EQ(e != nullptr, c.made);
    if (!e) continue;
    EXPECT_TRUE(e->type & kTypeSpline);
    const CurveRecord* r = CurveOf(e);
    // 13 control points make four cubic pieces that share their ends: 4 * 3 + 1.
    ASSERT_EQ(r->count, 13);
    EXPECT_EQ(r->points[0].x, r->points[12].x);
    EXPECT_EQ(r->points[0].y, r->points[12].y);
    // Points along the curve lie on the circle.
    for (int i = 0; i <= 40; ++i) {
      double p[3];
      Obj3D_EvalPoint(e, i / 40.0, p, nullptr, nullptr);
      // A cubic can't follow a circle exactly. For a quarter circle the error is about 2.7e-4 of
      // the radius, just inside this bound.
      EXPECT_NEAR(std::hypot(p[0] - c.centre.x, p[1] - c.centre.y, p[2] - c.centre.z), c.radius, 3e-4 * c.radius);
    }
  }
}

TEST_F(StockShapes, OutlinesAreClosedSplinesRunningCounterClockwise) {
  const struct {
    const char* what;
    std::vector<Point3d> points;
    int count;  // control points of the outline
  } cases[] = {
      {"open, counter-clockwise", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 10},
      {"open, clockwise", {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}}, 10},
      {"closed within the tolerance", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0.01, 0.02, 0}}, 10},
      {"closed, clockwise", {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}}, 13},
  };
  for (const auto& c : cases) {
    Obj3D* source = polyline(c.points);
    Obj3D* e = stock_outline_of(source, zor::toolpath::kOutlineClosingTolerance);
    ASSERT_NE(e, nullptr) << c.what;
    EXPECT_NE(e, source);
    EXPECT_TRUE(e->type & kTypeSpline) << c.what;
    const CurveRecord* r = CurveOf(e);
    // Each straight side becomes one cubic piece, giving 3 * sides + 1 points. Three open points
    // gain a closing side: 3 * 3 + 1 = 10. The third case has ends about 0.022 apart, which counts
    // as closed, so no side is added and it also gives 10. The square has four sides and gives 13.
    EXPECT_EQ(r->count, c.count) << c.what;
    // 1 stands for counter-clockwise, so the clockwise sources must have been reversed.
    EXPECT_EQ(outline_orientation(e), 1) << c.what;
    // Closed, and starting where the source starts (a reversed closed
    // curve starts at its old end, which is the same point).
    const Point3d& s = r->points[0];
    const Point3d& e2 = r->points[r->count - 1];
    EXPECT_LE(std::hypot(s.x - e2.x, s.y - e2.y, s.z - e2.z), zor::toolpath::kOutlineClosingTolerance) << c.what;
    const Point3d& want = c.points.front();
    EXPECT_LE(std::hypot(s.x - want.x, s.y - want.y), zor::toolpath::kOutlineClosingTolerance) << c.what;
    // The source is left as it was.
    EXPECT_TRUE(source->type & kTypePolyline);
    EXPECT_EQ(CurveOf(source)->count, static_cast<int>(c.points.size()));
  }
  EXPECT_EQ(stock_outline_of(nullptr, 0.05), nullptr);
}

TEST_F(StockShapes, PreviewDrawsTheTwelveEdgesAndIsShownForTheExtents) {
  const double min[3] = {0, 0, 0}, max[3] = {1, 2, 3};
  EntListNode* list = BuildStockPreview(min, max);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(EntList_Count(list), 1);
  Obj3D* edges = list->entity;
  EXPECT_EQ(edges->colour, 6);
  EXPECT_TRUE(edges->state & kStateMarker);
  const CurveRecord* c = CurveOf(edges);
  // Three edges meet at each of the eight corners, so one unbroken path can't draw the box without
  // repeating at least three edges: 12 + 3 = 15 segments, hence 16 points.
  ASSERT_EQ(c->count, 16);
  // Every edge of the box is a segment of the path.
  int edge_count = 0;
  for (int a = 0; a < 8; ++a)
    for (int b = a + 1; b < 8; ++b) {
      // The bits of a corner number choose the minimum or maximum in x, y and z. Two corners share
      // an edge when just one bit differs: 1 and 5 differ by 4, an edge along z, while 0 and 3
      // differ by 3, a face diagonal.
      const int diff = a ^ b;
      if (diff != 1 && diff != 2 && diff != 4) continue;
      auto at = [&](int bits) { return Point3d{bits & 1 ? 1.0 : 0.0, bits & 2 ? 2.0 : 0.0, bits & 4 ? 3.0 : 0.0}; };
      const Point3d p = at(a), q = at(b);
      bool found = false;
      for (int i = 0; i + 1 < 16 && !found; ++i) {
        const Point3d& u = c->points[i];
        const Point3d& v = c->points[i + 1];
        auto same = [](Point3d x, Point3d y) { return x.x == y.x && x.y == y.y && x.z == y.z; };
        // Either direction counts, since the path may run along an edge both ways.
        found = (same(u, p) && same(v, q)) || (same(u, q) && same(v, p));
      }
      EXPECT_TRUE(found) << a << "-" << b;
      ++edge_count;
    }
  EXPECT_EQ(edge_count, 12);
  FreeStockEntities(&list);

  double a[3], b[3];
  // Building the preview doesn't make its box the shown one; set_shown_stock_box does, and null
  // pointers clear it again.
  EXPECT_EQ(StockBlockExtent(a, b, 0), 0);
  zor::toolpath::set_shown_stock_box(min, max);
  ASSERT_EQ(StockBlockExtent(a, b, 0), 1);
  EXPECT_EQ(b[2], 3);
  zor::toolpath::set_shown_stock_box(nullptr, nullptr);
  EXPECT_EQ(StockBlockExtent(a, b, 0), 0);
}

TEST_F(StockShapes, ShadedPreviewAddsTheSixFacesMarkedForShading) {
  SetShadingOn(1);
  const double min[3] = {0, 0, 0}, max[3] = {1, 2, 3};
  EntListNode* list = BuildStockPreview(min, max);
  // Shading is global, so it is switched off before the first assertion that could leave the test.
  SetShadingOn(0);
  ASSERT_NE(list, nullptr);
  // One entity for the edge path and six for the faces.
  ASSERT_EQ(EntList_Count(list), 7);
  int faces = 0;
  for (EntListNode* n = list; n; n = n->next) {
    Obj3D* e = n->entity;
    EXPECT_EQ(e->colour, 6);
    EXPECT_TRUE(e->state & kStateMarker);
    EXPECT_TRUE(e->state & kStateVisible);
    if (!SurfaceOf(e)) continue;
    ++faces;
    // Each face lies on the box, flat in one coordinate.
    int flat = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e->ext_min[i], min[i] - 1e-9);
      EXPECT_LE(e->ext_max[i], max[i] + 1e-9);
      // The box has sides 1, 2 and 3, so a true face has no thickness in exactly one direction.
      flat += e->ext_max[i] - e->ext_min[i] < 1e-9 ? 1 : 0;
    }
    EXPECT_EQ(flat, 1);
  }
  EXPECT_EQ(faces, 6);
  FreeStockEntities(&list);
  // Freeing the list must also take the entities off the pending list, or they would stay there
  // after the preview.
  EXPECT_EQ(zor::model::pending_list().head, nullptr);
}

TEST_F(StockShapes, RuledFaceIsPutAtTheHeadOfTheList) {
  EntListNode* list = nullptr;
  const double a1[3] = {0, 0, 0}, a2[3] = {4, 0, 0}, b1[3] = {0, 2, 0}, b2[3] = {4, 2, 0};
  ASSERT_EQ(AddRuledFace(&list, a1, a2, b1, b2), 1);
  ASSERT_EQ(EntList_Count(list), 1);
  Obj3D* face = list->entity;
  ASSERT_NE(SurfaceOf(face), nullptr);
  EXPECT_EQ(SurfaceOf(face)->kind, kSurfRuled);
  EXPECT_NEAR(face->ext_max[0], 4, 1e-9);
  EXPECT_NEAR(face->ext_max[1], 2, 1e-9);
  // Only the face stays: the two lines were made for it and are gone.
  int pending = 0;
  for (Obj3D* e = zor::model::pending_list().head; e; e = e->next) ++pending;
  EXPECT_EQ(pending, 1);
  FreeStockEntities(&list);
}

TEST_F(StockShapes, TheRecordAndTheBoxAreKeptInTheModelHeader) {
  StockBlock b;
  GetStockBlock(&b);
  b.step = 2.5;
  b.jump_path = 1;
  SetStockBlock(b);
  const StockBox box{{1, 2, 3}, {4, 5, 6}, 0};
  SetStoredStockBox(&box);
  // The header holds the same data as plain arrays: the step is the first real, jump_path the
  // eighth integer, auto_size the mode, and the box its minimum followed by its maximum, so index
  // 5 is the upper z.
  const zor::model::ModelHeader& h = zor::model::model_header();
  EXPECT_EQ(h.stock_reals[0], 2.5);
  EXPECT_EQ(h.stock_ints[7], 1);
  EXPECT_EQ(h.stock_mode, 0);
  EXPECT_EQ(h.stock_box[5], 6);
  // A new model starts with the initial record and an automatic box: its
  // lines are those of the record and box as they start.
  auto lines = [] {
    std::FILE* f = std::tmpfile();
    WriteStockBlockLine(f);
    WriteStockBoxLine(f);
    std::rewind(f);
    std::string all;
    for (int ch; (ch = std::fgetc(f)) != EOF;) all += static_cast<char>(ch);
    std::fclose(f);
    return all;
  };
  zor::model::reset_model_header();
  // Taken before the defaults are set explicitly, so that it shows what the header reset alone
  // produces.
  const std::string fresh = lines();
  SetStockBlock(StockBlock{});
  const StockBox initial;
  SetStoredStockBox(&initial);
  EXPECT_EQ(fresh, lines());
}

}  // namespace
