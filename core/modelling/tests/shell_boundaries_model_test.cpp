// The model of the cutter-boundary host run, and the check of its result.
// Shells: a floor z = 0 over [30, 50] x [20, 40] and a wall x = 30 over
// y [15, 45], z [0, 10] (both facing the cutter); a floor z = 0 of two
// planes over [60, 100] x [60, 70] and [60, 100] x [70, 80] crossed by a
// wall x = 80 over y [55, 85], z [-5, 5]; the points (10, 10) and
// (110, 110) fix the fitted view. The saved model must equal
// tests/data/shell_boundaries.dsw (ZOR_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "../../model/tests/model_fixture.h"
#include "model/entity_extent.h"
#include "model/eval_services.h"
#include "model/model_document.h"
#include "model/model_file.h"
#include "model/obj3d.h"
#include "model/undo.h"
#include "modelling/surface_isolines.h"
#include "saved_model.h"
#include "trimmed_test_surfaces.h"

namespace {

namespace fs = std::filesystem;
using fillet_test::plane_entity;
using saved_model_test::read_all;

const fs::path kData = ZOR_MODELLING_TEST_DATA;

Obj3D* shell_of(std::initializer_list<Obj3D*> surfaces) {
  Obj3D* shell = Obj3D_CreateShell();
  for (Obj3D* s : surfaces) {
    EXPECT_EQ(BuildSurfaceIsoLines(s), 1);
    Obj3D_ShellAddSurface(shell, s, 0);
  }
  Obj3D_UpdateExtent(shell);
  return shell;
}

class ShellBoundariesModel : public zor::model::test::ModelTest {};

TEST_F(ShellBoundariesModel, HostModelIsTheFixture) {
  zor::model::set_global_tolerance(0.05);  // the model tolerance a new model starts with
  CreateBasePlanes();
  const double fo[] = {30, 20, 0}, fa[] = {20, 0, 0}, fb[] = {0, 20, 0};
  const double wo[] = {30, 15, 0}, wa[] = {0, 30, 0}, wb[] = {0, 0, 10};
  const double f1[] = {60, 60, 0}, f2[] = {60, 70, 0}, ga[] = {40, 0, 0}, gb[] = {0, 10, 0};
  const double vo[] = {80, 55, -5}, va[] = {0, 30, 0}, vb[] = {0, 0, 10};
  Undo_CommitEntity(shell_of({plane_entity(fo, fa, fb)}), 1);
  Undo_CommitEntity(shell_of({plane_entity(wo, wa, wb)}), 1);
  Undo_CommitEntity(shell_of({plane_entity(f1, ga, gb), plane_entity(f2, ga, gb)}), 1);
  Undo_CommitEntity(shell_of({plane_entity(vo, va, vb)}), 1);
  Undo_CommitEntity(Obj3D_CreatePoint(10, 10, 0), 1);
  Undo_CommitEntity(Obj3D_CreatePoint(110, 110, 0), 1);
  Undo_Clear();
  const fs::path dir = fs::temp_directory_path() / "zor_shell_boundaries_model";
  fs::create_directories(dir);
  const fs::path out = dir / "shell_boundaries.dsw";
  ASSERT_EQ(SaveModel3D(out.string().c_str()), 1);
  if (std::getenv("ZOR_UPDATE_GOLDEN")) fs::copy_file(out, kData / "shell_boundaries.dsw", fs::copy_options::overwrite_existing);
  const bool same = read_all(out) == read_all(kData / "shell_boundaries.dsw");
  EXPECT_TRUE(same) << "compare " << out << " with the stored model";
  if (same) fs::remove_all(dir);
}

// The curves the host run saved: for R = 2, D = 10 the floor curve x = 35,
// z = 0 and the wall curve x = 30, z = 2 over y [20, 40] (the cutter's axis
// at x = 35, its corner circle at height 2 touching the wall); for R = 0
// one curve x = 80, z = 0 over y [60, 80] joined across both floor planes.
TEST_F(ShellBoundariesModel, HostResultTouchesBothShells) {
  ASSERT_EQ(LoadModel3D((kData / "shell_boundaries_expected.dsw").string().c_str(), 0), 1);
  struct Line {
    double x, z, y0, y1;
    int found = 0;
  } lines[] = {{35, 0, 20, 40}, {30, 2, 20, 40}, {80, 0, 60, 80}};
  int curves = 0;
  for (Obj3D* e = zor::model::model_list().head; e; e = e->next) {
    const CurveRecord* c = CurveOf(e);
    if (!c) continue;
    ++curves;
    for (Line& l : lines) {
      if (std::fabs(c->points[0].x - l.x) > 0.1 || std::fabs(c->points[0].z - l.z) > 0.1) continue;
      ++l.found;
      double lo = 1e9, hi = -1e9;
      for (int i = 0; i < c->count; ++i) {
        EXPECT_NEAR(c->points[i].x, l.x, 1e-3);
        EXPECT_NEAR(c->points[i].z, l.z, 1e-3);
        lo = std::min(lo, c->points[i].y), hi = std::max(hi, c->points[i].y);
      }
      EXPECT_NEAR(lo, l.y0, 1e-3);
      EXPECT_NEAR(hi, l.y1, 1e-3);
    }
  }
  EXPECT_EQ(curves, 3);
  for (const Line& l : lines) EXPECT_EQ(l.found, 1) << l.x << " " << l.z;
}

}  // namespace
