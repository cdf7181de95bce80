// The model of the intersection command's host run, made from the test
// surfaces: the cylinder r 10 about (35, 75) from z 0 to 20, the plane z 10
// over [20, 50] x [60, 90], the plate z 5 over [60, 100] x [20, 50] with the
// hole [76, 84] x [32, 38], the wall x 80 over y [15, 55], z [0, 10], and
// the points (10, 10) and (110, 110) that fix the fitted view. The saved
// model must equal tests/data/intersection.dsw (ZOR_UPDATE_GOLDEN=1
// rewrites it).
#include <gtest/gtest.h>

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

class IntersectionModel : public zor::model::test::ModelTest {};

TEST_F(IntersectionModel, HostModelIsTheFixture) {
  CreateBasePlanes();
  SplineNet cyl = cylinder(10, 0, 20);
  for (size_t i = 0; i < cyl.poles.size(); i += 3) cyl.poles[i] += 35, cyl.poles[i + 1] += 75;
  commit(make_surface(cyl));
  const double po[] = {20, 60, 10}, pa[] = {30, 0, 0}, pb[] = {0, 30, 0};
  commit(make_surface(plane(po, pa, pb)));
  const double qo[] = {60, 20, 5}, qa[] = {40, 0, 0}, qb[] = {0, 30, 0};
  Obj3D* plate = make_surface(plane(qo, qa, qb));
  const double hole[] = {0.4, 0.4, 0, 0.6, 0.4, 0, 0.6, 0.6, 0, 0.4, 0.6, 0, 0.4, 0.4, 0};  // counter-clockwise
  const double outer[] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0};                    // clockwise
  Obj3D_AttachToSurface(Obj3D_PolylineFromPoints(hole, 5), plate);
  Obj3D_AttachToSurface(Obj3D_PolylineFromPoints(outer, 5), plate);
  plate->type |= kTypeTrimmed;
  commit(plate);
  const double wo[] = {80, 15, 0}, wa[] = {0, 40, 0}, wb[] = {0, 0, 10};
  commit(make_surface(plane(wo, wa, wb)));
  commit(Obj3D_CreatePoint(10, 10, 0));
  commit(Obj3D_CreatePoint(110, 110, 0));
  expect_saved_model_is(ZOR_MODELLING_TEST_DATA, "intersection.dsw");
}

}  // namespace
