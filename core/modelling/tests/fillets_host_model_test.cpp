// The model of the fillets host run (fillets_host.zui), and the check of
// what the run saved. In the XY view, fitted to the points (10, 10) and
// (110, 110):
// - a floor z = 0 over [20, 40] x [20, 40] and a wall x = 20 over y
//   [15, 45], z [0, 20] (the fillet surface, R 2, trimming both);
// - the same pair moved to x = 60 (the two-radius fillets, R1 2, R2 4);
// - a floor z = 0 over [20, 60] x [60, 100] with a cylinder of radius 10
//   about (40, 80) up to z = 15 (contact curves, R 2);
// - a floor z = 0 over [70, 100] x [60, 100] with the line (t, 80, 2) for
//   t in [75, 95] (the ball between a curve and a surface, R 5).
// The saved model must equal tests/data/fillets.dsw (ZOR_UPDATE_GOLDEN=1
// rewrites it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "../../model/tests/model_fixture.h"
#include "intersection_surfaces.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/eval_services.h"
#include "model/model_document.h"
#include "model/model_file.h"
#include "model/obj3d.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "saved_model.h"
#include "trimmed_test_surfaces.h"

namespace {

namespace fs = std::filesystem;
using fillet_test::plane_entity;
using saved_model_test::commit;
using saved_model_test::read_all;

const fs::path kData = ZOR_MODELLING_TEST_DATA;

Obj3D* cylinder_at(double cx, double cy, double r, double h) {
  intersection_test::SplineNet n = intersection_test::cylinder(r, 0, h);
  for (size_t i = 0; i < n.poles.size(); i += 3) n.poles[i] += cx, n.poles[i + 1] += cy;
  return intersection_test::make_surface(n);
}

class FilletsHostModel : public zor::model::test::ModelTest {};

TEST_F(FilletsHostModel, HostModelIsTheFixture) {
  zor::model::set_global_tolerance(0.05);
  CreateBasePlanes();
  const double up_a[] = {20, 0, 0}, up_b[] = {0, 20, 0}, wall_a[] = {0, 30, 0}, wall_b[] = {0, 0, 20};
  for (double x : {20.0, 60.0}) {
    const double fo[] = {x, 20, 0}, wo[] = {x, 15, 0};
    commit(plane_entity(fo, up_a, up_b));
    commit(plane_entity(wo, wall_a, wall_b));
  }
  const double co[] = {20, 60, 0}, ca[] = {40, 0, 0}, cb[] = {0, 40, 0};
  commit(plane_entity(co, ca, cb));
  commit(cylinder_at(40, 80, 10, 15));
  const double lo[] = {70, 60, 0}, la[] = {30, 0, 0}, lb[] = {0, 40, 0};
  commit(plane_entity(lo, la, lb));
  const double p[] = {75, 80, 2}, q[] = {95, 80, 2};
  commit(Obj3D_CreateLine(p, q));
  commit(Obj3D_CreatePoint(10, 10, 0));
  commit(Obj3D_CreatePoint(110, 110, 0));
  Undo_Clear();
  const fs::path dir = fs::temp_directory_path() / "zor_fillets_host_model";
  fs::create_directories(dir);
  const fs::path out = dir / "fillets.dsw";
  ASSERT_EQ(SaveModel3D(out.string().c_str()), 1);
  if (std::getenv("ZOR_UPDATE_GOLDEN")) fs::copy_file(out, kData / "fillets.dsw", fs::copy_options::overwrite_existing);
  const bool same = read_all(out) == read_all(kData / "fillets.dsw");
  EXPECT_TRUE(same) << "compare " << out << " with the stored model";
  if (same) fs::remove_all(dir);
}

}  // namespace
