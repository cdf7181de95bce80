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

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

// The entity records of a saved model from its first ":ENTITY" on, each
// record as its text.
std::vector<std::string> entity_records(const fs::path& p) {
  const std::string text = read_all(p);
  std::vector<std::string> out;
  for (size_t at = text.find(":ENTITY"); at != std::string::npos;) {
    const size_t next = text.find(":ENTITY", at + 1);
    out.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return out;
}

// Undo gives back the loaded entities; the untrimmed planes come back at
// the end of the model, so only the order differs.
TEST_F(FilletsHostModel, UndoneRunHoldsTheLoadedEntities) {
  std::vector<std::string> loaded = entity_records(kData / "fillets.dsw");
  std::vector<std::string> undone = entity_records(kData / "fillets_undone_expected.dsw");
  ASSERT_EQ(loaded.size(), 13u);
  EXPECT_NE(loaded, undone);
  std::sort(loaded.begin(), loaded.end());
  std::sort(undone.begin(), undone.end());
  EXPECT_EQ(loaded, undone);
}

// What a saved run holds: its trimmed surfaces, its Bezier nets (the
// fillet surfaces) and the two ends of each spline curve.
struct SavedRun {
  int trimmed = 0, nets = 0;
  std::vector<std::pair<Point3d, Point3d>> curves;
};
SavedRun load_run(const fs::path& p) {
  SavedRun r;
  if (LoadModel3D(p.string().c_str(), 0) != 1) return r;
  for (Obj3D* e = zor::model::model_list().head; e; e = e->next) {
    if (const SurfaceData* s = SurfaceOf(e)) {
      if (e->type & kTypeTrimmed) ++r.trimmed;
      if (s->kind == kSurfBezierGrid) ++r.nets;
      continue;
    }
    if (const CurveRecord* c = (e->type & kTypeBits) == kTypeSpline ? CurveOf(e) : nullptr)
      r.curves.emplace_back(c->points[0], c->points[c->count - 1]);
  }
  return r;
}

// What the run saved: the fillet surface of R 2 between the first floor
// and wall with its contact curves and both planes trimmed; the contact
// circles around the cylinder; the two-radius contact curves from R 2 to
// R 4 and that fillet as a surface; the ball's contact line and its fillet
// surface with its contact curve.
TEST_F(FilletsHostModel, HostResultHasEveryFillet) {
  const SavedRun run = load_run(kData / "fillets_expected.dsw");
  int circles = 0, floor_curve = 0, wall_curve = 0, radii_curves = 0, ball_curves = 0;
  for (const auto& [a, b] : run.curves) {
    const double rho = std::hypot(a.x - 40, a.y - 80);
    if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < 0.05 &&
        (std::fabs(rho - 12) < 0.05 || std::fabs(rho - 10) < 0.05))
      ++circles;
    else if (std::fabs(a.x - 22) < 0.05 && std::fabs(b.x - 22) < 0.05 && std::fabs(a.z) < 0.05)
      ++floor_curve;
    else if (std::fabs(a.x - 20) < 0.05 && std::fabs(a.z - 2) < 0.05)
      ++wall_curve;
    else if (a.x > 59 && a.x < 65 && std::fabs(std::fabs(a.y - b.y) - 18) < 0.5)
      ++radii_curves;
    else if (std::fabs(a.y - 76) < 0.05 && std::fabs(b.y - 76) < 0.05 && std::fabs(a.z) < 0.05)
      ++ball_curves;
  }
  EXPECT_EQ(run.trimmed, 3);  // both planes and the fillet cut back at its ends
  EXPECT_EQ(run.nets, 3);     // the two fillet surfaces and the ball's
  EXPECT_EQ(circles, 2);
  EXPECT_EQ(floor_curve, 1);
  EXPECT_EQ(wall_curve, 1);
  EXPECT_EQ(radii_curves, 2);
  EXPECT_EQ(ball_curves, 2);
}

// The run without trimming or extension (fillet_options_host.zui): one
// fillet surface and its two contact curves, x = 22 on the floor and z = 2
// on the wall; nothing trimmed.
TEST_F(FilletsHostModel, RunWithoutTrimOrExtensionHasItsFillet) {
  const SavedRun run = load_run(kData / "fillet_options_expected.dsw");
  int floor_curve = 0, wall_curve = 0;
  for (const auto& [a, b] : run.curves) {
    if (std::fabs(a.x - 22) < 0.05 && std::fabs(b.x - 22) < 0.05 && std::fabs(a.z) < 0.05 && std::fabs(b.z) < 0.05)
      ++floor_curve;
    else if (std::fabs(a.x - 20) < 0.05 && std::fabs(a.z - 2) < 0.05 && std::fabs(b.z - 2) < 0.05)
      ++wall_curve;
  }
  EXPECT_EQ(run.trimmed, 0);
  EXPECT_EQ(run.nets, 1);
  EXPECT_EQ(floor_curve, 1);
  EXPECT_EQ(wall_curve, 1);
}

}  // namespace
