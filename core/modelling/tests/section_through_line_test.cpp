// Sections by the plane through a line perpendicular to the work plane:
// degenerate planes, planes that miss, cuts across each axis the patch is
// laid over, a shell, and the section points against OpenCASCADE's surface.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <cmath>
#include <vector>

#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "modelling/section_through_line.h"
#include "occt_geometry.h"
#include "projection_fixture.h"

namespace zor::model::test {
namespace {

class SectionThroughLineTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    set_global_tolerance(0.05);
  }
  static Obj3D* shown(Obj3D* e) {
    build_surface_display(e);
    Obj3D_UpdateExtent(e);
    return e;
  }
};

double wave(double x, double y) { return std::sin(x / 2) * std::cos(y / 3); }

struct Cut {
  const char* name;
  double p[3], d[3], n[3];
  int curves;        // -1: at least one
  double reach[2];   // the sections' extent along the line's direction
};

// Every point of every section lies on the sheet and in the plane; the
// sections together reach from one edge of the sheet to the other.
void check_cut(Obj3D* sheet, const Cut& c, EntListNode* list) {
  const double m[3] = {c.d[1] * c.n[2] - c.d[2] * c.n[1], c.d[2] * c.n[0] - c.d[0] * c.n[2],
                       c.d[0] * c.n[1] - c.d[1] * c.n[0]};
  const double ml = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  const double dl = std::sqrt(c.d[0] * c.d[0] + c.d[1] * c.d[1] + c.d[2] * c.d[2]);
  Handle(Geom_BSplineSurface) ref = occt_surface(SurfaceOf(sheet));
  double off_plane = 0, off_surface = 0, lo = 1e30, hi = -1e30;
  int count = 0;
  for (EntListNode* r = list; r; r = r->next, ++count)
    for (int i = 0; i <= 40; ++i) {
      double q[3];
      Obj3D_EvalPoint(r->entity, i / 40.0, q, nullptr, nullptr);
      const double rel[3] = {q[0] - c.p[0], q[1] - c.p[1], q[2] - c.p[2]};
      off_plane = std::max(off_plane, std::fabs(rel[0] * m[0] + rel[1] * m[1] + rel[2] * m[2]) / ml);
      const double along = (rel[0] * c.d[0] + rel[1] * c.d[1] + rel[2] * c.d[2]) / dl;
      lo = std::min(lo, along);
      hi = std::max(hi, along);
      GeomAPI_ProjectPointOnSurf proj(gp_Pnt(q[0], q[1], q[2]), ref);
      ASSERT_GT(proj.NbPoints(), 0);
      off_surface = std::max(off_surface, proj.LowerDistance());
    }
  if (c.curves >= 0) { EXPECT_EQ(count, c.curves); }
  EXPECT_GE(count, 1);
  EXPECT_LT(off_plane, 0.05);
  EXPECT_LT(off_surface, 0.05);
  EXPECT_NEAR(lo, c.reach[0], 0.05);
  EXPECT_NEAR(hi, c.reach[1], 0.05);
}

TEST_F(SectionThroughLineTest, CutsAcrossEachAxis) {
  const Cut cuts[] = {
      // Work plane XY, a line along x: the plane y = 3 (laid across y).
      {"along x in XY", {0, 3, 0}, {1, 0, 0}, {0, 0, 1}, 1, {0, 8}},
      // A line along y: the plane x = 5 (laid across x).
      {"along y in XY", {5, 0, 0}, {0, 2, 0}, {0, 0, 1}, 1, {0, 6}},
      // Work plane YZ, a line along y: the plane z = 0.3 (laid across z).
      {"along y in YZ", {0, 0, 0.3}, {0, 1, 0}, {1, 0, 0}, -1, {0, 6}},
      // A slanted line whose chord starts outside the sheet.
      {"diagonal in XY", {-2, -2, 0}, {1, 1, 0}, {0, 0, 1}, 1, {2 * std::sqrt(2.0), 8 * std::sqrt(2.0)}},
  };
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.name);
    Obj3D* sheet = shown(make_bezier_sheet(4, 3, 8, 6, wave));
    EntListNode* list = SectionThroughLine(sheet, c.p, c.d, c.n);
    ASSERT_NE(list, nullptr);
    check_cut(sheet, c, list);
    EntList_Free(&list);
  }
}

TEST_F(SectionThroughLineTest, NoSection) {
  struct Case {
    const char* name;
    double p[3], d[3], n[3];
  } cases[] = {
      {"line along the work normal", {2, 2, 0}, {0, 0, 5}, {0, 0, 1}},
      {"zero direction", {2, 2, 0}, {0, 0, 0}, {0, 0, 1}},
      {"zero normal", {2, 2, 0}, {1, 0, 0}, {0, 0, 0}},
      {"plane beside the sheet", {0, 20, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj3D* sheet = shown(make_bezier_sheet(4, 3, 8, 6, wave));
    EntListNode* list = SectionThroughLine(sheet, c.p, c.d, c.n);
    EXPECT_EQ(list, nullptr);
    EntList_Free(&list);
  }
  const double p[3] = {0, 0, 0}, d[3] = {1, 0, 0}, n[3] = {0, 0, 1};
  EXPECT_EQ(SectionThroughLine(nullptr, p, d, n), nullptr);
}

TEST_F(SectionThroughLineTest, ShellIsCutThroughEveryMember) {
  Obj3D* low = shown(make_flat_sheet(2, 2, 4, 4, 0));
  Obj3D* high = shown(make_bezier_sheet(2, 2, 4, 4, [](double x, double) { return 2 + x / 4; }));
  Obj3D* shell = make_shell({low, high});
  Obj3D_UpdateExtent(shell);
  const double p[3] = {0, 1, 0}, d[3] = {3, 0, 0}, n[3] = {0, 0, 1};
  EntListNode* list = SectionThroughLine(shell, p, d, n);
  int count = 0;
  double zmin = 1e30, zmax = -1e30;
  for (EntListNode* r = list; r; r = r->next, ++count)
    for (double t : {0.0, 1.0}) {
      double q[3];
      Obj3D_EvalPoint(r->entity, t, q, nullptr, nullptr);
      EXPECT_NEAR(q[1], 1, 0.05);
      zmin = std::min(zmin, q[2]);
      zmax = std::max(zmax, q[2]);
    }
  EXPECT_EQ(count, 2);
  EXPECT_NEAR(zmin, 0, 0.05);
  EXPECT_NEAR(zmax, 3, 0.05);
  EntList_Free(&list);
}

}  // namespace
}  // namespace zor::model::test
