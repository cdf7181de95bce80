// The model of the host run of the between-two-lines and single-surface
// spiral strategies, written from its generator: a wavy B-spline floor
// with two guide lines over it, and a wavy tube round a line parallel to
// x with two rings round it. ZOR_UPDATE_GOLDEN=1 writes the file anew.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "contour5x_fixture.h"
#include "model/eval_services.h"
#include "model/model_file.h"
#include "projection_fixture.h"

namespace zor::fiveaxis {
namespace {

namespace fs = std::filesystem;
using model::test::ModelTest;

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void commit(Obj3D* e) {
  if (SurfaceOf(e)) model::build_surface_display(e);
  e->state |= kStateVisible | kStatePickable;
  e->colour = SurfaceOf(e) ? 12 : 8;
  Obj3D_Commit(e);
  model::update_extent(e);
}

// Moves every control point of a spline or patch grid by d.
void shift(Obj3D* e, const Point3d& d) {
  if (CurveRecord* c = CurveOf(e))
    for (int i = 0; i < c->count; ++i) c->points[i] = model::operator+(c->points[i], d);
  if (SurfaceData* s = SurfaceOf(e)) {
    BezierGridPart& g = s->h.bezier;
    for (int i = 0; i < g.n * g.m; ++i) g.points[i] = model::operator+(g.points[i], d);
  }
}

TEST(StrategiesModel, MatchesItsGenerator) {
  model::test::reset_model();
  model::ToleranceScope tolerance(0.05);
  commit(model::test::make_bezier_sheet(3, 3, 100, 100,
                                         [](double x, double y) { return 3 * std::sin(x / 15) * std::cos(y / 20); }));
  std::vector<Point3d> k1, k2;
  for (int i = 0; i <= 4; ++i) {
    const double s = i / 4.0, x = 20 + 60 * s, y = 30 + 40 * s + 6 * std::sin(M_PI * s);
    k1.push_back({x, y, 60});
    k2.push_back({x + 8, y - 8, 25});
  }
  commit(test::make_guide(k1));
  commit(test::make_guide(k2));
  const Point3d centre{0, -60, 0};
  Obj3D* tube = test::make_tube(8, 2, 60, [](double a, double x) { return 20 + std::sin(2 * a) * std::cos(x / 20); });
  shift(tube, centre);
  commit(tube);
  for (double x : {15.0, 45.0}) {
    Obj3D* ring = test::make_ring(20, x);
    shift(ring, centre);
    commit(ring);
  }
  const fs::path out = fs::current_path() / "strategies_model_out.dsw";
  ASSERT_EQ(SaveModel3D(out.string().c_str()), 1);
  const fs::path golden = fs::path(FIVEAXIS_DATA) / "strategies_model.dsw";
  if (std::getenv("ZOR_UPDATE_GOLDEN")) fs::copy_file(out, golden, fs::copy_options::overwrite_existing);
  EXPECT_EQ(read_all(out), read_all(golden));
  fs::remove(out);
  model::test::reset_model();
}

}  // namespace
}  // namespace zor::fiveaxis
