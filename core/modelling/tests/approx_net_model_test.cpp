// The model of the approximation and net surface host run: the trimmed
// plate z 5 over [60, 100] x [20, 50] with the hole [76, 84] x [32, 38],
// the x-curves y 65 and y 95 over x [20, 50] (bulging 5 up), the straight
// y-curves x 20 and x 50 over y [65, 95], and the points (10, 10) and
// (110, 110) that fix the fitted view. The saved model must equal
// tests/data/approx_net.dsw (ZOR_UPDATE_GOLDEN=1 rewrites it).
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

Obj3D* spline(const double (&p)[12]) {
  Obj3D* e = Obj3D_PolylineFromPoints(p, 4);
  Obj3D_SetType(e, kTypeSpline);
  return e;
}

class ApproxNetModel : public zor::model::test::ModelTest {};

TEST_F(ApproxNetModel, HostModelIsTheFixture) {
  CreateBasePlanes();
  const double qo[] = {60, 20, 5}, qa[] = {40, 0, 0}, qb[] = {0, 30, 0};
  Obj3D* plate = make_surface(plane(qo, qa, qb));
  const double hole[] = {0.4, 0.4, 0, 0.6, 0.4, 0, 0.6, 0.6, 0, 0.4, 0.6, 0, 0.4, 0.4, 0};
  const double outer[] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0};
  Obj3D_AttachToSurface(Obj3D_PolylineFromPoints(hole, 5), plate);
  Obj3D_AttachToSurface(Obj3D_PolylineFromPoints(outer, 5), plate);
  plate->type |= kTypeTrimmed;
  commit(plate);
  commit(spline({20, 65, 0, 30, 65, 5, 40, 65, 5, 50, 65, 0}));
  commit(spline({20, 95, 0, 30, 95, 5, 40, 95, 5, 50, 95, 0}));
  commit(spline({20, 65, 0, 20, 75, 0, 20, 85, 0, 20, 95, 0}));
  commit(spline({50, 65, 0, 50, 75, 0, 50, 85, 0, 50, 95, 0}));
  commit(Obj3D_CreatePoint(10, 10, 0));
  commit(Obj3D_CreatePoint(110, 110, 0));
  expect_saved_model_is(ZOR_MODELLING_TEST_DATA, "approx_net.dsw");
}

}  // namespace
