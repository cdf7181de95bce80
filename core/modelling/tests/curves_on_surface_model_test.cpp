// The model of the host run of the curves on surfaces: the half cylinder
// of radius 15 about the line y 75, z -5 from x 60 to 110 (u along the
// axis, v around it from y 60 over the top to y 90) with the hole u, v in
// [0.4, 0.6] round its top, the plane z 0 over [15, 55] x [15, 50], the
// planar curves to wrap (the line y 30 from x 62 to 108 and a spline
// below it), the polyline to offset on the plane, the line to offset in
// the work plane, and the points (10, 10) and (110, 110) that fix the
// fitted view. The saved model must equal tests/data/curves_on_surface.dsw
// (ZOR_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "../../model/tests/model_fixture.h"
#include "intersection_surfaces.h"
#include "saved_model.h"
#include "model/model_document.h"
#include "model/model_file.h"
#include "model/undo.h"

namespace {

namespace fs = std::filesystem;
using namespace intersection_test;
using namespace saved_model_test;

class CurvesOnSurfaceModel : public zor::model::test::ModelTest {};

SplineNet half_cylinder() {
  SplineNet n;
  n.du = 1, n.nu = 2, n.dv = 2, n.nv = 5;
  const double h = std::sqrt(0.5), r = 15, yc = 75, zc = -5;
  const double arc[5][3] = {{-r, 0, 1}, {-r, r, h}, {0, r, 1}, {r, r, h}, {r, 0, 1}};
  for (double x : {60.0, 110.0})
    for (const auto& a : arc) n.add(x, yc + a[0], zc + a[1], a[2]);
  n.ku = {0, 0, 1, 1};
  n.kv = {0, 0, 0, 1, 1, 2, 2, 2};
  return n;
}

Obj3D* polyline(std::initializer_list<double> xyz) {
  return Obj3D_PolylineFromPoints(std::data(xyz), static_cast<int>(xyz.size() / 3));
}

TEST_F(CurvesOnSurfaceModel, HostModelIsTheFixture) {
  CreateBasePlanes();
  Obj3D* cyl = make_surface(half_cylinder());
  const double hole[] = {0.4, 0.4, 0, 0.6, 0.4, 0, 0.6, 0.6, 0, 0.4, 0.6, 0, 0.4, 0.4, 0};  // counter-clockwise
  const double outer[] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0};                    // clockwise
  Obj3D_AttachToSurface(Obj3D_PolylineFromPoints(hole, 5), cyl);
  Obj3D_AttachToSurface(Obj3D_PolylineFromPoints(outer, 5), cyl);
  cyl->type |= kTypeTrimmed;
  commit(cyl);
  const double po[] = {15, 15, 0}, pa[] = {40, 0, 0}, pb[] = {0, 35, 0};
  commit(make_surface(plane(po, pa, pb)));
  const double a[3] = {62, 30, 0}, b[3] = {108, 30, 0};
  commit(Obj3D_CreateLine(a, b));
  // One smooth span with the four points as its control points.
  Obj3D* wave = polyline({62, 18, 0, 68, 14, 0, 74, 14, 0, 78, 18, 0});
  Obj3D_SetType(wave, kTypeSpline);
  commit(wave);
  commit(polyline({20, 20, 0, 40, 20, 0, 40, 40, 0}));
  const double c[3] = {15, 55, 0}, d[3] = {50, 55, 0};
  commit(Obj3D_CreateLine(c, d));
  commit(Obj3D_CreatePoint(10, 10, 0));
  commit(Obj3D_CreatePoint(110, 110, 0));
  expect_saved_model_is(ZOR_MODELLING_TEST_DATA, "curves_on_surface.dsw");
}

}  // namespace
