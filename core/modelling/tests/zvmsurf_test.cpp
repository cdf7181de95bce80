// Kernel surfaces over the model: the composite Bezier surface, its way into
// the model as a patch grid, the entity adapter and iso-parameter curves.
#include "modelling/zvmsurf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../kernel/tests/report_capture.h"
#include "../../model/tests/model_fixture.h"
#include "kernel/gibezseg.h"
#include "kernel/giparcrv.h"
#include "model/surface_eval.h"

namespace {

using kernel_test::take_checks;
using kernel_test::Texts;
using zor::model::test::ModelTest;

double height(double x, double y) { return std::sin(0.7 * x) + 0.3 * y * y; }

// segs Bezier pieces per row (u over [0, segs]), spans patch rows in v over
// [0, spans]; control point (i, j) at (i, j, height).
std::unique_ptr<giBezSurf> make_bez_surf(int segs, int spans) {
  auto s = std::make_unique<giBezSurf>(spans);
  for (int j = 0; j <= 3 * spans; ++j) {
    giCompCurve row;
    for (int k = 0; k < segs; ++k) {
      Vector3 hull[4];
      for (int h = 0; h < 4; ++h) hull[h] = Vector3(3 * k + h, j, height(3 * k + h, j));
      row.append(giBezSeg(hull), k, k + 1);
    }
    if (j % 3 == 0)
      s->set_row(&row, j, j / 3);
    else
      s->set_row(&row, j);
  }
  return s;
}

class KernelSurfaces : public ModelTest {};

TEST_F(KernelSurfaces, BezSurfBecomesAPatchGridEntity) {
  take_checks();
  auto bez = make_bez_surf(2, 2);
  ASSERT_TRUE(bez->is_valid());
  Obj3D* e = giBezSurfToEntity(bez.get());
  ASSERT_TRUE(e);
  const SurfaceData* s = SurfaceOf(e);
  EXPECT_EQ(s->kind, kSurfBezierGrid);
  EXPECT_EQ(s->h.bezier.n, 7);
  EXPECT_EQ(s->h.bezier.m, 7);
  EXPECT_EQ(s->u_range, 2.0);
  EXPECT_EQ(s->v_range, 2.0);
  EXPECT_TRUE(s->display);  // it got its wireframe
  // Control point (6, j) is hull point 3 of segment 1 of row j.
  EXPECT_EQ(s->h.bezier.points[6 * 7 + 4].x, 6.0);
  EXPECT_EQ(s->h.bezier.points[6 * 7 + 4].y, 4.0);
  // The entity and the kernel surface are the same surface.
  for (double u : {0.0, 0.4, 1.0, 1.7, 2.0})
    for (double v : {0.0, 0.5, 1.0, 2.0}) {
      double p[3];
      GeomQuery(s, u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr);
      const Vector3 q = bez->value(u, v);
      EXPECT_NEAR(p[0], q.x(), 1e-12);
      EXPECT_NEAR(p[2], q.z(), 1e-12);
    }
  EXPECT_TRUE(take_checks().empty());
}

TEST_F(KernelSurfaces, AdapterPiecesAndDerivativeLayout) {
  auto bez = make_bez_surf(3, 1);
  Obj3D* e = giBezSurfToEntity(bez.get());
  ASSERT_TRUE(e);
  zvmSurface z(e);
  ASSERT_EQ(z.u_end(), 3.0);
  const struct {
    double u, start, end;
  } cases[] = {{2.5, 2, 3}, {2, 1, 3}, {3, 2, 3}, {0, 0, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(z.u_piece_start(c.u), c.start) << c.u;
    EXPECT_EQ(z.u_piece_end(c.u), c.end) << c.u;
  }
  take_checks();
  Vector3 d[10];
  z.derivs(d, 3, 1.3, 0.4);
  double P[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
  GeomQuery(SurfaceOf(e), 1.3, 0.4, P, Su, Sv, Suu, Svv, Suv);
  EXPECT_EQ(d[4].z(), Suv[2]);
  EXPECT_EQ(d[5].z(), Svv[2]);
  EXPECT_EQ(d[9].length(), 0.0);
  z.derivs(d, 0, 1.0, 0.5);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | invalid order"});
  // The iso-parameter curve u = 1.5 runs along v.
  giParametricCurve c(&z, 1.5, 0);
  EXPECT_EQ(c.u_end(), 1.0);
  EXPECT_NEAR(c.value(0.25).z(), z.value(1.5, 0.25).z(), 1e-14);
  Vector3 su, sv;
  z.deriv1(su, sv, 1.5, 0.25);
  EXPECT_NEAR(c.deriv1(0.25).z(), sv.z(), 1e-14);
  std::unique_ptr<giCurve> copy(c.clone());
  EXPECT_NEAR(copy->value(0.5).x(), 4.5, 1e-14);  // x = 3u
  // The normal is a unit vector across the tangents.
  const Vector3 n = z.normal(1.5, 0.25);
  EXPECT_NEAR(n.length(), 1.0, 1e-12);
  EXPECT_NEAR(n.dot(sv), 0.0, 1e-12);
}

TEST_F(KernelSurfaces, RefusedConstructionsAndNullOutputs) {
  take_checks();
  giBezSurf none(0);
  EXPECT_EQ(none.is_valid(), 0);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | too few patches"});
  zvmSurface nothing(nullptr);
  EXPECT_EQ(nothing.is_valid(), 0);
  EXPECT_TRUE(nothing.value(0, 0).is_invalid());
  EXPECT_EQ(take_checks(), Texts{"invalid argument | zero ptr"});
  auto bez = make_bez_surf(1, 1);
  double p[3], su[3], sv[3];
  bez->get_derivs(p, su, sv, nullptr, nullptr, nullptr, 0.5, 0.5);
  EXPECT_EQ(take_checks().size(), 3u);  // the three missing outputs
  EXPECT_NEAR(p[2], bez->value(0.5, 0.5).z(), 1e-14);
  // A replaced row is released (the sanitizer run sees a leak otherwise).
  giCompCurve row;
  Vector3 hull[4] = {Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(2, 1, 0), Vector3(3, 1, 0)};
  row.append(giBezSeg(hull), 0, 1);
  bez->set_row(&row, 1);
  EXPECT_TRUE(bez->is_valid());
}

}  // namespace
