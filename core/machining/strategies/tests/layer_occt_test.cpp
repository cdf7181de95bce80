// The Z-level contour of a flat cutter against OpenCASCADE: the section of
// the hemisphere grown by the allowance (BRepOffsetAPI_MakeOffsetShape) cut
// by the plane the layer's moves are put at, its height plus the allowance
// (BRepAlgoAPI_Section), is where the cutter's rim touches; its centre
// must run D/2 off that section, within the accuracy and the chords.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../modelling/tests/intersection_occt.h"
#include "../../../modelling/tests/intersection_surfaces.h"
#include "base/shell_state.h"
#include "mesh/zlevel.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model_fixture.h"
#include "passes/path_tmp_writer.h"
#include "strategies/layer_engine.h"
#include "strategies/layer_support.h"
#include "test_util.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

namespace fs = std::filesystem;

class LayerOcct : public model::test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    before_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("zor_layer_occt_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    ZorGetTolerance(&tolerance_);
    ZorSetTolerance(kAccuracy);
    kept_ = toolpath::path_writer_settings();
    toolpath::path_writer_settings().D = kD;
    toolpath::path_writer_settings().R = 0.0;
  }
  void TearDown() override {
    LayerMillFree();
    toolpath::path_writer_settings() = kept_;
    ZorSetTolerance(tolerance_);
    fs::current_path(before_);
    fs::remove_all(dir_);
    ModelTest::TearDown();
  }
  static constexpr double kAccuracy = 0.05, kD = 6.0, kAllowance = 0.5;
  fs::path before_, dir_;
  double tolerance_ = 0.0;
  toolpath::PathWriterSettings kept_;
};

// The cutting points of "path.tmp": its points (records 0 and 1, not the
// rises) and along each arc (a record -1 holds its middle, the next its
// end) points every few degrees.
std::vector<std::pair<double, double>> path_points() {
  std::vector<std::pair<double, double>> out;
  std::ifstream in(kPathTempFileName);
  std::string line;
  int code = -2;
  bool have_mid = false;
  double mx = 0, my = 0;
  while (std::getline(in, line)) {
    double x, y, z;
    int k;
    if ((code == 0 || code == 1 || code == -1) && std::sscanf(line.c_str(), "%lg %lg %lg %d", &x, &y, &z, &k) == 4 &&
        k != 2) {
      if (code == -1) {
        mx = x, my = y, have_mid = !out.empty();
      } else if (have_mid) {
        // The circle through the arc's start, middle and end.
        const auto [ax, ay] = out.back();
        const double d = 2 * (ax * (my - y) + mx * (y - ay) + x * (ay - my));
        const double ux = ((ax * ax + ay * ay) * (my - y) + (mx * mx + my * my) * (y - ay) + (x * x + y * y) * (ay - my)) / d;
        const double uy = ((ax * ax + ay * ay) * (x - mx) + (mx * mx + my * my) * (ax - x) + (x * x + y * y) * (mx - ax)) / d;
        const double r = std::hypot(ax - ux, ay - uy);
        const double a0 = std::atan2(ay - uy, ax - ux), am = std::atan2(my - uy, mx - ux);
        double a1 = std::atan2(y - uy, x - ux);
        // Sweep through the middle point.
        auto norm = [](double a) { while (a < 0) a += 2 * M_PI; while (a >= 2 * M_PI) a -= 2 * M_PI; return a; };
        double sweep = norm(a1 - a0);
        if (norm(am - a0) > sweep) sweep -= 2 * M_PI;
        for (int i = 1; i < 16; ++i) {
          const double a = a0 + sweep * i / 16;
          out.push_back({ux + r * std::cos(a), uy + r * std::sin(a)});
        }
        have_mid = false;
      }
      if (code != -1) out.push_back({x, y});
    }
    int read = 0, end = 0;
    code = std::sscanf(line.c_str(), " %d %n", &read, &end) == 1 && line[end] == '\0' ? read : -2;
  }
  return out;
}

TEST_F(LayerOcct, FlatCutterContourFollowsTheOffsetSection) {
  const intersection_test::SplineNet net = intersection_test::hemisphere(20);
  Obj3D* dome = intersection_test::make_surface(net);
  ASSERT_NE(dome, nullptr);
  EntListNode* picked = nullptr;
  EntList_Append(&picked, dome);
  mesh::Zlevel grid;
  ASSERT_EQ(grid.Calculate_Setka(picked, nullptr, kAccuracy, kAllowance + kAccuracy, kD, 0.0, 0.0, 0.0, kD / 2, 1), 0);

  // The dome below its pole, where the offset is defined everywhere; the
  // layers lie lower.
  Handle(Geom_BSplineSurface) surface = intersection_test::occt_surface(net);
  double u0, u1, v0, v1;
  surface->Bounds(u0, u1, v0, v1);
  const bool v_up = surface->Value(u0, v1).Z() > surface->Value(u0, v0).Z();
  const double vl = v_up ? v0 : v0 + 0.1 * (v1 - v0), vh = v_up ? v1 - 0.1 * (v1 - v0) : v1;
  BRepOffsetAPI_MakeOffsetShape offset;
  try {
    offset.PerformBySimple(BRepBuilderAPI_MakeFace(surface, u0, u1, vl, vh, 1e-7).Face(), kAllowance);
  } catch (const Standard_Failure& e) {
    FAIL() << "offset: " << e.GetMessageString();
  }
  ASSERT_TRUE(offset.IsDone());
  // The chords of the engine's contours and of the grid's sections.
  const double tolerance = kAccuracy + 0.05;
  for (double z : {4.0, 10.0, 16.0}) {
    SCOPED_TRACE(z);
    // The layer's moves are put at its height plus the allowance: there the
    // cutter's rim meets the offset surface.
    BRepAlgoAPI_Section section(offset.Shape(), gp_Pln(gp_Pnt(0, 0, z + kAllowance), gp_Dir(0, 0, 1)));
    ASSERT_TRUE(section.IsDone());
    LayerMillSetup s;
    s.combine_tolerance = 2 * kAccuracy;
    s.flags = kLayerByRegions;
    s.mode = kLayerContour;
    s.step = kD / 2;
    s.boundary_allowance = 0.1 * s.step;
    s.entry_flags = 2;
    ASSERT_EQ(LayerMillSetParams(s), kLayerOk);
    ASSERT_EQ(LayerMillSetArea(nullptr, MakeRect(-40, -40, 40, 40)), kLayerOk);
    int status = 0;
    BCnt* part = ZLevelSectionContours(grid, z, &status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(part, nullptr);
    int exhausted = 0;
    ASSERT_EQ(LayerMillAddLayer(z, part, nullptr, nullptr, &exhausted), kLayerOk);
    double at = 0;
    ASSERT_EQ(ZLevelLayerDriver(&status, &at), kLayerOk);
    ASSERT_EQ(status, 0);
    const auto pts = path_points();
    ASSERT_GT(pts.size(), 20u);
    double worst = 0.0;
    for (auto [x, y] : pts) {
      BRepExtrema_DistShapeShape d(BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z + kAllowance)).Vertex(), section.Shape());
      ASSERT_TRUE(d.IsDone());
      // The cut runs along the section, never into the part.
      const double off = d.Value() - kD / 2;
      EXPECT_LE(std::fabs(off), tolerance) << x << " " << y;
      worst = std::max(worst, std::fabs(off));
    }
    std::printf("z %g: %zu points, worst distance from the section grown by D/2 %.4f\n", z, pts.size(), worst);
    LayerMillFree();
  }
  grid.Clear_Setka();
  EntList_Free(&picked);
}

}  // namespace
}  // namespace zor::strategies
