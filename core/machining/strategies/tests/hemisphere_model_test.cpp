// The model of the curve strategies' host run, made from the test
// surfaces: the hemisphere of radius 20 about (60, 60, 0) standing on the
// plate z = 0 over [20, 100]^2, the circle of radius 26 about the
// hemisphere's axis on the plate, the line from (30, 60, 30) to (90, 60, 30)
// over the hemisphere, the point (60, 60, 20) on its pole (a boundary that
// is a point) and the points (10, 10) and (110, 110) inside the stored
// view. Beside it the level toolpath hemisphere.1: a ball of D 6 at
// z = -1 along three passes across the model, y = 50, 60 and 70 from
// x = 30 to 90, each entered from and left to z = 10. The saved files must equal
// tests/data/hemisphere.dsw and hemisphere.1 (ZOR_UPDATE_GOLDEN=1 rewrites
// them).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "../../../model/tests/model_fixture.h"
#include "../../../modelling/tests/intersection_surfaces.h"
#include "../../../modelling/tests/saved_model.h"
#include "model/model_document.h"
#include "model/model_file.h"
#include "model/undo.h"
#include "platform/files.h"
#include "toolpath/path_records.h"

namespace {

namespace fs = std::filesystem;
using namespace intersection_test;
using namespace saved_model_test;

constexpr double kCentre = 60;

// The circle of radius r about the hemisphere's axis at height z as four
// cubic spans (13 control points), starting and ending at angle 0.
Obj3D* circle(double r, double z) {
  const double k = 0.5522847498307936 * r;
  double p[] = {r, 0, z,  r, k, z,  k, r, z,  0, r, z,  -k, r, z,  -r, k, z,  -r, 0, z,
                -r, -k, z, -k, -r, z, 0, -r, z, k, -r, z, r, -k, z, r, 0, z};
  for (int i = 0; i < 13; ++i) p[3 * i] += kCentre, p[3 * i + 1] += kCentre;
  Obj3D* e = Obj3D_PolylineFromPoints(p, 13);
  Obj3D_SetType(e, kTypeSpline);
  return e;
}

// The level toolpath: three passes at z = -1, each entered from z = 10 and
// left to it.
void write_level_toolpath(const fs::path& path) {
  std::FILE* f = std::fopen(path.string().c_str(), "w");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(WritePathHeader7(f, 6, 3, 60, 1, 10, 0), 1);
  const double z = -1;
  for (const double y : {50.0, 60.0, 70.0}) {
    WritePathRecord(f, 0, 30, y, 10, y == 50 ? 0 : 2, 0, 0, 1);
    WritePathRecord(f, 0, 30, y, z, 5, 0, 0, 1);
    WritePathRecord(f, 0, 90, y, z, 1, 0, 0, 1);
    WritePathRecord(f, 0, 90, y, 10, 2, 0, 0, 1);
  }
  ASSERT_EQ(std::fclose(f), 0);
}

class HemisphereModel : public zor::model::test::ModelTest {};

TEST_F(HemisphereModel, HostModelIsTheShippedOne) {
  CreateBasePlanes();
  const double po[] = {20, 20, 0}, pa[] = {80, 0, 0}, pb[] = {0, 80, 0};
  commit(make_surface(plane(po, pa, pb)));
  SplineNet dome = hemisphere(20);
  for (size_t i = 0; i < dome.poles.size(); i += 3) dome.poles[i] += kCentre, dome.poles[i + 1] += kCentre;
  commit(make_surface(dome));
  commit(circle(26, 0));
  const double a[] = {30, kCentre, 30}, b[] = {90, kCentre, 30};
  commit(Obj3D_CreateLine(a, b));
  commit(Obj3D_CreatePoint(kCentre, kCentre, 20));
  commit(Obj3D_CreatePoint(10, 10, 0));
  commit(Obj3D_CreatePoint(110, 110, 0));
  Undo_Clear();
  const fs::path dir = plat::make_temp_folder("hemisphere");
  ASSERT_EQ(SaveModel3D((dir / "hemisphere.dsw").string().c_str()), 1);
  write_level_toolpath(dir / "hemisphere.1");
  for (const char* name : {"hemisphere.dsw", "hemisphere.1"}) {
    const fs::path golden = fs::path(ZOR_STRATEGIES_TEST_DATA) / name;
    if (std::getenv("ZOR_UPDATE_GOLDEN")) fs::copy_file(dir / name, golden, fs::copy_options::overwrite_existing);
    EXPECT_EQ(read_all(dir / name), read_all(golden)) << name;
  }
  fs::remove_all(dir);
}

}  // namespace
