// The model of the surface-UV host run, made from the test surfaces: a
// bicubic dome of 2 x 2 patches over [15, 55]^2 rising to 10 in the middle,
// z = 10 (1 - a^2)(1 - b^2) with a = (x - 35) / 20 and b = (y - 35) / 20,
// trimmed by its whole domain (the outer loop) and a round hole of radius
// 0.3 about (u, v) = (1.1, 0.9), i.e. 6 about (37, 33); a shell of two
// bicubic patches over [65, 85] x [15, 55] and [85, 105] x [15, 55], the
// saddle z = 8 - 0.02 (x - 85)^2 + 0.005 (y - 35)^2 joined smoothly at
// x = 85; the points (10, 10) and (110, 110) fix the fitted view. The saved
// model must equal tests/data/dome.dsw (ZOR_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "../../../model/tests/model_fixture.h"
#include "../../../model/tests/projection_fixture.h"
#include "../../../modelling/tests/saved_model.h"
#include "model/entity_extent.h"
#include "model/model_document.h"
#include "model/model_file.h"
#include "model/undo.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;
using namespace zor::model::test;
using saved_model_test::read_all;

// A sheet of make_bezier_sheet moved by (dx, dy) in plan.
Obj3D* moved(Obj3D* sheet, double dx, double dy) {
  BezierGridPart& g = SurfaceOf(sheet)->h.bezier;
  for (int i = 0; i < g.n * g.m; ++i) g.points[i].x += dx, g.points[i].y += dy;
  return sheet;
}

// The round hole: a counter-clockwise polygon of 24 sides in (u, v).
std::vector<Point3d> round_hole(double uc, double vc, double r) {
  std::vector<Point3d> p;
  for (int i = 0; i <= 24; ++i) {
    const double t = 2 * M_PI * (i % 24) / 24;
    p.push_back({uc + r * std::cos(t), vc + r * std::sin(t), 0});
  }
  return p;
}

class DomeModel : public ModelTest {};

TEST_F(DomeModel, HostModelIsTheShippedOne) {
  CreateBasePlanes();
  Obj3D* dome = moved(make_bezier_sheet(2, 2, 40, 40,
                                        [](double x, double y) {
                                          const double a = (x - 20) / 20, b = (y - 20) / 20;
                                          return 10 * (1 - a * a) * (1 - b * b);
                                        }),
                      15, 15);
  add_loop(dome, uv_square(0, 2, true));
  add_loop(dome, round_hole(1.1, 0.9, 0.3));
  dome->colour = 5;
  ASSERT_EQ(BuildSurfaceIsoLines(dome), 1);
  Obj3D_UpdateExtent(dome);
  Undo_CommitEntity(dome, 1);
  auto saddle = [](double x0) {
    return [x0](double x, double y) {
      return 8 - 0.02 * (x + x0 - 85) * (x + x0 - 85) + 0.005 * (y + 15 - 35) * (y + 15 - 35);
    };
  };
  std::vector<Obj3D*> patches;
  for (const double x0 : {65.0, 85.0}) {
    Obj3D* p = moved(make_bezier_sheet(1, 1, 20, 40, saddle(x0)), x0, 15);
    p->colour = 5;
    ASSERT_EQ(BuildSurfaceIsoLines(p), 1);
    Obj3D_UpdateExtent(p);
    patches.push_back(p);
  }
  Obj3D* shell = make_shell(patches);
  Obj3D_UpdateExtent(shell);
  Undo_CommitEntity(shell, 1);
  Undo_CommitEntity(Obj3D_CreatePoint(10, 10, 0), 1);
  Undo_CommitEntity(Obj3D_CreatePoint(110, 110, 0), 1);
  Undo_Clear();
  const fs::path dir = plat::make_temp_folder("dome");
  ASSERT_EQ(SaveModel3D((dir / "dome.dsw").string().c_str()), 1);
  const fs::path golden = fs::path(ZOR_STRATEGIES_TEST_DATA) / "dome.dsw";
  if (std::getenv("ZOR_UPDATE_GOLDEN")) fs::copy_file(dir / "dome.dsw", golden, fs::copy_options::overwrite_existing);
  EXPECT_EQ(read_all(dir / "dome.dsw"), read_all(golden));
  fs::remove_all(dir);
}

}  // namespace
