#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "mesh/zlevel.h"
#include "mesh_models.h"
#include "plane_section_reference.h"
#include "zlevel_line_points.h"

namespace zor::mesh {
namespace {

using test::Triangles;

constexpr double kChord = 0.01;

// The global model holding the triangles with the tolerances a
// triangulation at chord accuracy kChord would give its mesh, and, as a
// triangulation has them, one vertex for every corner at one place.
EntMeshes& ModelOf(const Triangles& t) {
  EntMeshes& model = test::GlobalModelOf(t);
  SurfaceMesh& m = *model.Meshes[0];
  test::ShareVertices(m, t);
  m.ChordAccuracy = kChord;
  m.ChordTol10 = kChord / 10;
  m.LengthEps = 1e-7;
  return model;
}

std::vector<Point2> Dense(const ZLevelLine& l) { return test::DensePoints(l, 1e-5); }

struct Lines {
  int count = 0;
  Point2Array** lines = nullptr;
  IntArray flags;
  ~Lines() {
    for (int i = 0; i < count; ++i) delete lines[i];
    std::free(lines);
  }
};

TEST(FacetSections, AFacetInThePlaneStartsNoLine) {
  EntMeshes& model = ModelOf(test::Rectangle(-5, 5, -5, 5, 2));
  int count = 7;
  ZLevelLine* result = nullptr;
  ASSERT_EQ(model.MeshZLevelLines(2.0, &count, &result), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(result, nullptr);
  EntMeshes empty;
  ASSERT_EQ(empty.MeshZLevelLines(2.0, &count, &result), 0);
  EXPECT_EQ(count, 0);
}

TEST(FacetSections, AnOpenSectionIsTracedBothWays) {
  const Triangles t = test::Saddle(15, 30);
  EntMeshes& model = ModelOf(t);
  Lines l;
  ASSERT_EQ(model.Meshes[0]->Calc_Z_Lines(1.0, &l.count, &l.lines, &l.flags), 0);
  const auto reference = test::ReferenceSection(t, 1.0);
  ASSERT_EQ(l.count, 2);
  EXPECT_EQ(reference.size(), 2u);
  for (int i = 0; i < l.count; ++i) {
    const Point2Array& line = *l.lines[i];
    // From one border of the saddle to the other (x = +-15 at y = +-13.6).
    const Point2 a = line[0], b = line[line.count - 1];
    EXPECT_NEAR(std::fabs(a.u), 15, 1e-9);
    EXPECT_NEAR(std::fabs(b.u), 15, 1e-9);
    EXPECT_NEAR(std::fabs(a.v), std::sqrt(15 * 15 - 40.0), 0.01);
    EXPECT_LT(a.v * b.v, 0);
    for (int k = 0; k < line.count; ++k) EXPECT_LT(test::DistanceToPolylines(reference, line[k]), 1e-5);
  }
}

TEST(FacetSections, ClosedSectionsAgreeWithTheReference) {
  struct Case {
    const char* name;
    Triangles model;
    double z;
    int lines;
  };
  const double ring = 20 * std::cos(M_PI / 4);  // through the vertices of a ring
  const Case cases[] = {
      {"hemisphere", test::Hemisphere(20, 20, 60), 7.0, 1},
      {"through a ring of vertices", test::Hemisphere(20, 20, 60), ring, 1},
      {"two bumps", test::Hemisphere(8, 12, 40) + test::Shifted(test::Hemisphere(8, 12, 40), 30, 2), 3.0, 2},
      {"pyramid on a block", test::WalledPyramid(), 10.0, 1},
  };
  for (const Case& c : cases) {
    EntMeshes& model = ModelOf(c.model);
    int count = 0;
    ZLevelLine* result = nullptr;
    ASSERT_EQ(model.MeshZLevelLines(c.z, &count, &result), 0) << c.name;
    const auto reference = test::ReferenceSection(c.model, c.z);
    EXPECT_EQ(count, c.lines) << c.name;
    EXPECT_EQ(static_cast<int>(reference.size()), c.lines) << c.name;
    int n = 0;
    for (ZLevelLine* l = result; l; l = l->Next, ++n) {
      EXPECT_EQ(l->Z, c.z);
      EXPECT_NEAR(l->X[l->count], l->X[0], 0.01 * kChord) << c.name;
      EXPECT_NEAR(l->Y[l->count], l->Y[0], 0.01 * kChord) << c.name;
      const std::vector<Point2> pts = Dense(*l);
      EXPECT_LT(test::SignedArea(pts), 0) << c.name << ": the model above lies right of the line";
      // Vertices dropped within half the accuracy; an arc through the
      // points of a long run may stand off the chords between them by up to
      // twice the accuracy (the sagitta the fit allows such a run).
      for (const Point2& p : pts) EXPECT_LT(test::DistanceToPolylines(reference, p), 2 * kChord) << c.name;
    }
    EXPECT_EQ(n, count);
    delete result;
  }
}

TEST(FacetSections, AMeshThatGrowsGetsNewVisitedMarks) {
  EntMeshes& model = ModelOf(test::Hemisphere(20, 10, 30));
  SurfaceMesh& m = *model.Meshes[0];
  const int all = m.FacetCount;
  m.FacetCount = all / 2;
  {
    Lines l;
    ASSERT_EQ(m.Calc_Z_Lines(10.0, &l.count, &l.lines, &l.flags), 0);
  }
  EXPECT_EQ(m.ZLineVisitedCount, all / 2);
  m.FacetCount = all;
  Lines l;
  ASSERT_EQ(m.Calc_Z_Lines(10.0, &l.count, &l.lines, &l.flags), 0);
  EXPECT_EQ(m.ZLineVisitedCount, all);
  EXPECT_EQ(l.count, 1);
}

TEST(FacetSections, FacetsAroundAVertex) {
  EntMeshes& model = ModelOf(test::Hemisphere(20, 4, 6));
  const SurfaceMesh& m = *model.Meshes[0];
  // The pole: corner 0 of each of the six cap triangles.
  IntArray list;
  int count = 0;
  ASSERT_EQ(m.FacetsAroundCorner(0, 0, &count, &list), 0);
  EXPECT_EQ(count, 6);
  MeshPoint p{}, n{};
  int corner = 0, facet = 0;
  EXPECT_EQ(m.FacetCornerPoint(&corner, &facet, &p, &n), 0);
  EXPECT_NEAR(p.z, 20, 1e-5);
  corner = 3;
  EXPECT_EQ(m.FacetCornerPoint(&corner, &facet, &p, &n), 3);
  facet = m.FacetCount;
  EXPECT_EQ(m.FacetCornerPoint(&corner, &facet, &p, &n), 2);
  double tol = 1e-4;
  IntArray at;
  count = 0;
  ASSERT_EQ(m.FacetsAtPoint(&tol, &p, 0, &count, &at), 0);
  EXPECT_EQ(count, 6);
}

}  // namespace
}  // namespace zor::mesh
