// Surface wireframes on the display settings, and normals that step off
// degenerate points.
#include "platform/fault_injection.h"
#include "modelling/surface_isolines.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../../model/tests/model_fixture.h"
#include "bilinear_sheet.h"
#include "model/spline_surface.h"
#include "model/surface_eval.h"
#include "model/views.h"

namespace {

using zor::model::param_set_int;
using zor::model::test::ModelTest;

// A NURBS surface entity: a bilinear sheet z = u·v over [0, 2] x [0, 1]
// with one weight 2, on the unit parameter square.
Obj3D* make_nurbs_sheet() {
  const double pts[] = {0, 0, 0, 0, 1, 0, 2, 0, 0, 2, 1, 2};
  const double w[] = {1, 1, 1, 2};
  return modelling_test::make_bilinear_sheet(pts, w);
}

class IsoLines : public ModelTest {};

TEST_F(IsoLines, CountsAndOrderOfTheStoredPoints) {
  param_set_int("Sys/Main/NU_Lines", 3);
  param_set_int("Sys/Main/NU_Points", 32);
  param_set_int("Sys/Main/NV_Lines", 5);
  param_set_int("Sys/Main/NV_Points", 32);
  Obj3D* e = make_nurbs_sheet();
  ASSERT_EQ(BuildSurfaceIsoLines(e), 1);
  const SurfaceData* s = SurfaceOf(e);
  EXPECT_EQ(SurfaceDisplayCount(e), 256);
  EXPECT_EQ(s->vline_count, 3);
  EXPECT_EQ(s->pts_per_vline, 32);
  EXPECT_EQ(s->uline_count, 5);
  EXPECT_EQ(s->pts_per_uline, 32);
  // Point 0 of u-line 1 (v = 0.5) and the last point of the last v-line.
  double P[3];
  GeomQuery(s, 0, 0.5, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(s->display[32].y, P[1]);
  GeomQuery(s, 1, 1, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(s->display[255].x, P[0]);
  EXPECT_DOUBLE_EQ(s->display[255].z, P[2]);
  // v-line 2 (u = 0.5) starts at point 96 + 64.
  GeomQuery(s, 0.5, 0, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(s->display[160].x, P[0]);
}

TEST_F(IsoLines, CountsBelowTwoAreRaisedAndTrimmedSurfacesGetLineStarts) {
  param_set_int("Sys/Main/NU_Lines", 0);
  param_set_int("Sys/Main/NU_Points", 1);
  param_set_int("Sys/Main/NV_Lines", 2);
  param_set_int("Sys/Main/NV_Points", 3);
  Obj3D* e = make_nurbs_sheet();
  ASSERT_EQ(BuildSurfaceIsoLines(e), 1);
  const SurfaceData* s = SurfaceOf(e);
  EXPECT_EQ(s->vline_count, 2);
  EXPECT_EQ(s->pts_per_vline, 2);
  EXPECT_EQ(SurfaceDisplayCount(e), 2 * 2 + 2 * 3);
  for (int i = 0; i < SurfaceDisplayCount(e); ++i) EXPECT_TRUE(std::isfinite(s->display[i].z));
  // A trimmed surface shows only its interior lines cut by its loops: with
  // two lines of each family and no loops there are none, and no display is
  // kept (a trimmed layout of no line beside grid counts had the drawing
  // walk the grid through points that were not there).
  e->type |= kTypeTrimmed;
  ASSERT_EQ(BuildSurfaceIsoLines(e), 1);
  EXPECT_FALSE(s->trim_starts);
  EXPECT_FALSE(s->display);
  EXPECT_EQ(s->trim_count, 0);
  EXPECT_EQ(SurfaceDisplayCount(e), 0);
  EXPECT_EQ(DrawSurfaceIsoLines(s), 1);
}

TEST_F(IsoLines, NoMemoryKeepsTheOldPoints) {
  Obj3D* e = make_nurbs_sheet();
  ASSERT_EQ(BuildSurfaceIsoLines(e), 1);
  Point3d* old = SurfaceOf(e)->display;
  zor::model::clear_errors();
  plat::fault::fail_after(plat::fault::Point::allocation, 0, plat::fault::Repeat::always);
  EXPECT_EQ(BuildSurfaceIsoLines(e), 0);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1);
  EXPECT_EQ(zor::model::last_error(), 201);
  EXPECT_EQ(SurfaceOf(e)->display, old);
}

TEST_F(IsoLines, NormalStepsOffADegenerateCorner) {
  // Collapse the edge v = 0 to one point: S_u vanishes there.
  const double pts[] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0};
  const double w[] = {1, 1, 1, 1};
  const double knots[] = {0, 0, 1, 1};
  SurfaceData* s = SurfaceOf(modelling_test::make_bilinear_sheet(pts, w));
  double n[3], p[3];
  EXPECT_EQ(SurfaceNormalEval(s, 0.5, 0.0, p, n), 1);
  EXPECT_GT(n[2], 0);
  EXPECT_EQ(p[0], 0.0);  // the caller's point stays that of (u, v)
  // A sheet collapsed to a line has no normal anywhere.
  const double line[] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0};
  zor::model::delete_spline_surface(s->h.spline.surface);
  s->h.spline.surface = zor::model::make_spline_surface(line, w, knots, 1, 2, knots, 1, 2);
  EXPECT_EQ(SurfaceNormal(s, 0.5, 0.5, n), 0);
}

}  // namespace
