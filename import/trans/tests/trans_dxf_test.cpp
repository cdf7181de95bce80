// The DXF translator: the entities of a drawing merge into the model as
// points, lines, polylines and splines through the drawing's geometry;
// blocks are placed by their INSERTs; bad input is reported and leaves no
// output.
#include <gtest/gtest.h>

#include <ElCLib.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/curve_eval.h"
#include "trans_fixture.h"

namespace zor::model::test {
namespace {

// A drawing of the entity groups given as "code value" pairs.
std::string drawing(const std::vector<std::string>& entities, const std::vector<std::string>& blocks = {}) {
  std::string t = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n";
  if (!blocks.empty()) {
    t += "0\nSECTION\n2\nBLOCKS\n";
    for (const std::string& b : blocks) t += b;
    t += "0\nENDSEC\n";
  }
  t += "0\nSECTION\n2\nENTITIES\n";
  for (const std::string& e : entities) t += e;
  return t + "0\nENDSEC\n0\nEOF\n";
}

class TransDxfTest : public TranslatorTest {
 protected:
  std::vector<Obj3D*> read(const std::string& text) {
    std::ofstream(path("in.dxf"), std::ios::binary) << text;
    return imported(TransDXF, path("in.dxf"));
  }
};

std::vector<Point3d> points_of(Obj3D* e) {
  if (PointNode* p = PointOf(e)) return {p->point};
  CurveRecord* c = CurveOf(e);
  return c ? std::vector<Point3d>(c->points, c->points + c->count) : std::vector<Point3d>{};
}

// The middle of a spline's span (its control points 3k .. 3k + 3).
Point3d span_middle(Obj3D* e, int k) {
  const Point3d* p = CurveOf(e)->points + 3 * k;
  return {(p[0].x + 3 * p[1].x + 3 * p[2].x + p[3].x) / 8, (p[0].y + 3 * p[1].y + 3 * p[2].y + p[3].y) / 8,
          (p[0].z + 3 * p[1].z + 3 * p[2].z + p[3].z) / 8};
}

TEST_F(TransDxfTest, EntitiesKeepTheirPoints) {
  struct Case {
    const char* what;
    std::string groups;
    uint32_t type;
    std::vector<Point3d> points;
  };
  const Case cases[] = {
      {"line", "0\nLINE\n8\n0\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n", kTypeLine, {{1, 2, 3}, {4, 5, 6}}},
      {"point", "0\nPOINT\n10\n1.5\n20\n-2\n30\n7\n", kTypePoint, {{1.5, -2, 7}}},
      {"light polyline, closed", "0\nLWPOLYLINE\n90\n3\n70\n1\n38\n2\n10\n0\n20\n0\n10\n4\n20\n0\n10\n4\n20\n3\n",
       kTypePolyline, {{0, 0, 2}, {4, 0, 2}, {4, 3, 2}, {0, 0, 2}}},
      {"3D polyline", "0\nPOLYLINE\n66\n1\n70\n8\n0\nVERTEX\n10\n0\n20\n0\n30\n1\n70\n32\n0\nVERTEX\n10\n1\n20\n1\n30\n2\n"
       "70\n32\n0\nVERTEX\n10\n2\n20\n0\n30\n3\n70\n32\n0\nSEQEND\n",
       kTypePolyline, {{0, 0, 1}, {1, 1, 2}, {2, 0, 3}}},
      // Extrusion (0, 0, -1): x and z change sign.
      {"light polyline, extruded down", "0\nLWPOLYLINE\n90\n2\n38\n1\n10\n1\n20\n2\n10\n3\n20\n2\n210\n0\n220\n0\n230\n-1\n",
       kTypeLine, {{-1, 2, -1}, {-3, 2, -1}}},
      // A cubic B-spline of four poles on clamped knots is one Bezier span.
      {"spline", "0\nSPLINE\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1\n"
       "10\n0\n20\n0\n30\n0\n10\n1\n20\n2\n30\n0\n10\n2\n20\n2\n30\n0\n10\n3\n20\n0\n30\n0\n",
       kTypeSpline, {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}}},
  };
  for (const Case& c : cases) {
    reset_model();
    const std::vector<Obj3D*> got = read(drawing({c.groups}));
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(got[0]->type & kTypeBits, c.type) << c.what;
    const std::vector<Point3d> p = points_of(got[0]);
    ASSERT_EQ(p.size(), c.points.size()) << c.what;
    for (size_t i = 0; i < p.size(); ++i) EXPECT_LT(gap(p[i], c.points[i]), 1e-9) << c.what << " " << i;
  }
  EXPECT_EQ(g_errors, std::vector<int>{});
}

// Arcs, circles and bulges are splines of cubic spans on their circles.
TEST_F(TransDxfTest, ArcsAreSplinesOnTheirCircles) {
  const std::vector<Obj3D*> got = read(drawing({
      "0\nARC\n10\n5\n20\n5\n30\n1\n40\n2\n50\n0\n51\n90\n",
      "0\nCIRCLE\n10\n0\n20\n0\n30\n0\n40\n3\n",
      // Bulge 1 between (0, 0) and (2, 0): a half circle through (1, -1).
      "0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n42\n1\n10\n2\n20\n0\n",
  }));
  ASSERT_EQ(got.size(), 3u);
  struct Circle {
    Point3d centre;
    double radius;
    Point3d first, last;
  };
  const Circle circles[] = {{{5, 5, 1}, 2, {7, 5, 1}, {5, 7, 1}}, {{0, 0, 0}, 3, {3, 0, 0}, {3, 0, 0}},
                            {{1, 0, 0}, 1, {0, 0, 0}, {2, 0, 0}}};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(got[i]->type & kTypeBits, kTypeSpline) << i;
    CurveRecord* c = CurveOf(got[i]);
    ASSERT_EQ((c->count - 1) % 3, 0) << i;
    EXPECT_LT(gap(c->points[0], circles[i].first), 1e-9) << i;
    EXPECT_LT(gap(c->points[c->count - 1], circles[i].last), 1e-9) << i;
    for (int k = 0; k < (c->count - 1) / 3; ++k)
      EXPECT_NEAR(gap(span_middle(got[i], k), circles[i].centre), circles[i].radius, 1e-4 * circles[i].radius) << i;
  }
  // The half circle passes (1, -1) at its middle.
  CurveRecord* half = CurveOf(got[2]);
  const int spans = (half->count - 1) / 3;
  double best = 1e300;
  for (int k = 0; k < spans; ++k) best = std::min(best, gap(span_middle(got[2], k), {1, -1, 0}));
  for (int k = 0; k < half->count; k += 3) best = std::min(best, gap(half->points[k], {1, -1, 0}));
  EXPECT_LT(best, 1e-9);
}

// An ELLIPSE runs counter-clockwise from its start parameter to its end,
// one turn at most, whatever numbers the file gives: a start a trillion
// radians above the end is the arc from the angle it comes to.
TEST_F(TransDxfTest, AnEllipseSpansOneTurnAtMost) {
  const double start = std::fmod(1e12, 2 * M_PI);
  const std::vector<Obj3D*> got = read(drawing({
      "0\nELLIPSE\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n40\n0.5\n41\n4.71238898038469\n42\n"
      "1.5707963267948966\n",
      "0\nELLIPSE\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n40\n0.5\n41\n1e12\n42\n0\n",
  }));
  ASSERT_EQ(got.size(), 2u);
  const Point3d ends[2][2] = {{{0, -5, 0}, {0, 5, 0}}, {{10 * std::cos(start), 5 * std::sin(start), 0}, {10, 0, 0}}};
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(got[i]->type & kTypeBits, kTypeSpline) << i;
    CurveRecord* c = CurveOf(got[i]);
    EXPECT_LT(gap(c->points[0], ends[i][0]), 1e-6) << i;
    EXPECT_LT(gap(c->points[c->count - 1], ends[i][1]), 1e-6) << i;
    for (int k = 0; k < c->count; k += 3) {
      EXPECT_NEAR(c->points[k].x * c->points[k].x / 100 + c->points[k].y * c->points[k].y / 25, 1, 1e-4) << i;
      if (i == 0) {
        EXPECT_GE(c->points[k].x, -1e-6) << k;  // the right half
      }
    }
  }
}

// The drawings of tests/data as other programs write them.
std::string data_file(const std::string& name) {
  std::ifstream in(std::string(TRANS_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A rational SPLINE whose weights come as one run before the control
// points keeps them: a quarter of the circle of radius 10 at height 4.
TEST_F(TransDxfTest, ARationalSplineKeepsWeightsWrittenBeforeItsPoints) {
  const std::string text = data_file("spline_weights_first.dxf");
  ASSERT_FALSE(text.empty());
  const std::vector<Obj3D*> got = read(text);
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0]->type & kTypeBits, kTypeSpline);
  CurveRecord* c = CurveOf(got[0]);
  EXPECT_LT(gap(c->points[0], {10, 0, 4}), 1e-9);
  EXPECT_LT(gap(c->points[c->count - 1], {0, 10, 4}), 1e-9);
  for (int k = 0; k < (c->count - 1) / 3; ++k) EXPECT_NEAR(gap(span_middle(got[0], k), {0, 0, 4}), 10, 1e-4) << k;
  EXPECT_EQ(g_errors, std::vector<int>{});
}

// An ARC whose extrusion (0, 1, 1) is no unit vector lies where
// OpenCASCADE puts the same circle: centre x·X + y·Y + elevation·N over
// the unit normal N and the arbitrary axes X = (-1, 0, 0), Y = N × X.
TEST_F(TransDxfTest, AnArcWithALongExtrusionIsPlacedOnItsUnitNormal) {
  const std::vector<Obj3D*> got = read(data_file("arc_extrusion.dxf"));
  ASSERT_EQ(got.size(), 1u);
  const gp_Dir n(0, 1, 1), x(-1, 0, 0);
  const gp_Dir y = n.Crossed(x);
  const gp_XYZ centre = x.XYZ() * 10 + y.XYZ() * 5 + n.XYZ() * 3;
  const gp_Circ circle(gp_Ax2(gp_Pnt(centre), n, x), 2);
  const gp_Pnt first = ElCLib::Value(0, circle), last = ElCLib::Value(M_PI / 2, circle);
  CurveRecord* c = CurveOf(got[0]);
  EXPECT_LT(gap(c->points[0], {first.X(), first.Y(), first.Z()}), 1e-9);
  EXPECT_LT(gap(c->points[c->count - 1], {last.X(), last.Y(), last.Z()}), 1e-9);
  for (int k = 0; k < (c->count - 1) / 3; ++k)
    EXPECT_NEAR(gap(span_middle(got[0], k), {centre.X(), centre.Y(), centre.Z()}), 2, 1e-4) << k;
}

// An INSERT of 3 columns and 2 rows places its block six times, each copy
// offset by its column and row spacing; a block inside a block goes through
// both placements; a block that inserts itself ends.
TEST_F(TransDxfTest, InsertsPlaceTheirBlocks) {
  const std::string dot = "0\nBLOCK\n2\nDOT\n10\n1\n20\n1\n30\n0\n0\nPOINT\n10\n1\n20\n1\n30\n0\n0\nENDBLK\n";
  const std::string pair =
      "0\nBLOCK\n2\nPAIR\n10\n0\n20\n0\n30\n0\n0\nINSERT\n2\nDOT\n10\n5\n20\n0\n30\n0\n0\nPOINT\n10\n0\n20\n0\n30\n0\n"
      "0\nENDBLK\n";
  const std::string self = "0\nBLOCK\n2\nSELF\n0\nPOINT\n10\n9\n20\n9\n0\nINSERT\n2\nSELF\n0\nENDBLK\n";
  const std::vector<Obj3D*> grid =
      read(drawing({"0\nINSERT\n2\nDOT\n10\n100\n20\n0\n30\n0\n70\n3\n71\n2\n44\n10\n45\n20\n"}, {dot}));
  ASSERT_EQ(grid.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_LT(gap(points_of(grid[i])[0], {100.0 + 10 * (i % 3), 20.0 * (i / 3), 0}), 1e-9);
  reset_model();
  // PAIR at (0, 10) rotated 90 degrees, scaled 2: DOT's point lands at
  // (5, 0) in PAIR, then (0, 10) + 2 * (-0, 5) = (0, 20).
  const std::vector<Obj3D*> nested =
      read(drawing({"0\nINSERT\n2\nPAIR\n10\n0\n20\n10\n30\n0\n41\n2\n42\n2\n43\n2\n50\n90\n"}, {dot, pair}));
  ASSERT_EQ(nested.size(), 2u);
  EXPECT_LT(gap(points_of(nested[0])[0], {0, 20, 0}), 1e-9);
  EXPECT_LT(gap(points_of(nested[1])[0], {0, 10, 0}), 1e-9);
  reset_model();
  const std::vector<Obj3D*> endless = read(drawing({"0\nINSERT\n2\nSELF\n"}, {self}));
  EXPECT_EQ(endless.size(), 16u);  // one point per level of nesting
  EXPECT_EQ(g_errors, std::vector<int>{218});  // the insert too deep is counted
}

TEST_F(TransDxfTest, BadInputIsReportedAndWritesNothing) {
  struct Case {
    const char* what;
    std::string text;
    int message;
  };
  const Case cases[] = {{"no groups", "this is no drawing\n", 215},
                        {"empty", "", 215},
                        {"no entities section", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n", 215},
                        {"code without value", "0\nSECTION\n2\n", 215},
                        {"only texts", drawing({"0\nTEXT\n10\n0\n20\n0\n1\nhello\n"}), 216}};
  for (const Case& c : cases) {
    g_errors.clear();
    std::filesystem::remove(path("out.dsw"));
    std::ofstream(path("in.dxf"), std::ios::binary) << c.text;
    EXPECT_EQ(translate(TransDXF, path("in.dxf"), path("out.dsw")), 0) << c.what;
    EXPECT_EQ(g_errors, std::vector<int>{c.message}) << c.what;
    EXPECT_FALSE(std::filesystem::exists(path("out.dsw"))) << c.what;
  }
  g_errors.clear();
  EXPECT_EQ(translate(TransDXF, path("missing.dxf"), path("out.dsw")), 0);
  EXPECT_EQ(g_errors, std::vector<int>{215});
}

}  // namespace
}  // namespace zor::model::test
