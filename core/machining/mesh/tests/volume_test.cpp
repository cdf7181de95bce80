#include "mesh/volume.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "base/entry_table.h"
#include "mesh_test_support.h"
#include "model/ent_list.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "platform/ui_driver.h"
#include "surface_fixtures.h"

namespace zor::mesh {
namespace {

struct Ten {
  double v[10] = {};
};

int Calculate(double step, const char* file, Ten& r) {
  return VolumeCalculation(step, &r.v[0], &r.v[1], &r.v[2], &r.v[3], &r.v[4], &r.v[5], &r.v[6], &r.v[7], &r.v[8],
                           &r.v[9], file);
}

// A work file of triangle records.
class WorkFile {
 public:
  explicit WorkFile(const std::vector<std::array<double, 9>>& triangles) {
    // One file per test process: ctest runs the cases side by side.
    path_ = testing::TempDir() + "volume_work_" + std::to_string(::getpid()) + ".bin";
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    for (const auto& t : triangles) std::fwrite(t.data(), sizeof(double), 9, f);
    std::fclose(f);
  }
  ~WorkFile() { std::remove(path_.c_str()); }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// The unit square at height z as two triangles sharing the diagonal.
void Square(std::vector<std::array<double, 9>>& t, double z) {
  t.push_back({0, 0, z, 1, 0, z, 1, 1, z});
  t.push_back({0, 0, z, 1, 1, z, 0, 1, z});
}

class VolumeTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::ui::reset(); }
  void TearDown() override {
    model::set_person_entries(saved_);
    plat::ui::reset();
  }
  model::PersonEntries saved_ = model::person();
};

// The step gives the count of cells per side, not their size: a 100 mm
// part at step 0.01 gets 100 x 100 cells, not a million.
TEST_F(VolumeTest, GridCountFollowsTheStepAlone) {
  struct Case {
    double step;
    int cells;
  };
  for (const Case& c : {Case{0.25, 4}, Case{0.0001, 1000}, Case{1.0, 2}, Case{0.1, 10}, Case{0.01, 100}, Case{3, 2},
                        Case{0, 1000}})
    EXPECT_EQ(VolumeGridCells(c.step), c.cells) << c.step;
}

TEST_F(VolumeTest, StretchesBetweenCrossingsAndDownToTheFloor) {
  struct Case {
    const char* what;
    std::vector<double> heights;
    double v, sz;
  };
  const std::vector<Case> cases = {
      {"faces at 1 and 3", {1, 3}, 2, 4},
      {"one face at 2 closes at z = 0", {2}, 2, 2},
      {"four faces", {0, 1, 2, 3}, 2, 3},
  };
  for (const Case& c : cases) {
    std::vector<std::array<double, 9>> t;
    for (double z : c.heights) Square(t, z);
    WorkFile f(t);
    for (double step : {0.25, 0.1, 1.0}) {
      Ten r;
      ASSERT_EQ(Calculate(step, f.path(), r), 1);
      EXPECT_NEAR(r.v[0], c.v, 1e-12) << c.what << " step " << step;
      EXPECT_NEAR(r.v[3], c.sz, 1e-12) << c.what << " step " << step;
      EXPECT_NEAR(r.v[1], c.v * 0.5, 1e-12) << c.what;  // centroid x = 0.5
    }
  }
}

TEST_F(VolumeTest, LinesThroughASharedEdgeCrossOneOfItsTriangles) {
  // Squares away from the origin, cut along either diagonal: many lines
  // pass through the diagonal, and each must cross exactly one triangle of
  // every square whatever the rounding.
  struct Case {
    double x0, y0, size, step;
    bool other_diagonal;
  };
  const std::vector<Case> cases = {
      {1, 0, 2, 0.01, false}, {1, 0, 2, 0.01, true}, {-3.7, 12.1, 0.3, 0.001, false}, {0.1, 0.2, 0.7, 0.0023, true}};
  for (const Case& c : cases) {
    std::vector<std::array<double, 9>> t;
    const double a = c.x0, b = c.y0, e = c.x0 + c.size, f = c.y0 + c.size;
    for (double z : {0.0, 2.0}) {
      if (c.other_diagonal) {
        t.push_back({a, b, z, e, b, z, a, f, z});
        t.push_back({e, b, z, e, f, z, a, f, z});
      } else {
        t.push_back({a, b, z, e, b, z, e, f, z});
        t.push_back({a, b, z, e, f, z, a, f, z});
      }
    }
    WorkFile w(t);
    Ten r;
    ASSERT_EQ(Calculate(c.step, w.path(), r), 1);
    EXPECT_NEAR(r.v[0], 2 * c.size * c.size, 1e-9) << c.x0 << " " << c.y0 << " " << c.size;
  }
}

TEST_F(VolumeTest, UnopenableWorkFileSaysWhere) {
  Ten r;
  r.v[0] = 7;
  EXPECT_EQ(Calculate(0.25, "/nonexistent-folder/VOL123", r), 0);
  EXPECT_EQ(r.v[0], 0.0);
  EXPECT_TRUE(plat::ui::was_shown(" при вычислении объема"));
}

TEST_F(VolumeTest, FlatPartHasNoVolume) {
  WorkFile f({{0, 0, 0, 1, 0, 0, 1, 0, 1}});  // a vertical triangle only
  Ten r;
  EXPECT_EQ(Calculate(0.25, f.path(), r), 1);
  EXPECT_EQ(r.v[0], 0.0);
}

// The plane through three corners: (u, v) -> o + u a + v b.
Obj3D* Face(Point3d o, Point3d a, Point3d b) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfRuled;
  s->u_range = s->v_range = 1;
  const auto line = [](Point3d p, Point3d d) {
    CurveRecord* r = model::new_curve_record(4);
    for (int i = 0; i < 4; ++i) r->points[i] = Point3d{p.x + d.x * i / 3, p.y + d.y * i / 3, p.z + d.z * i / 3};
    return r;
  };
  s->h.ruled.first = line(o, a);
  s->h.ruled.second = line(Point3d{o.x + b.x, o.y + b.y, o.z + b.z}, a);
  return e;
}

std::vector<Obj3D*> g_faces;

// The six faces of the unit cube, which the group pick chooses.
class UnitCubeTest : public VolumeTest {
 protected:
  void SetUp() override {
    VolumeTest::SetUp();
    const Point3d X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
    g_faces = {Face({0, 0, 0}, X, Y), Face({0, 0, 1}, X, Y), Face({0, 0, 0}, X, Z),
               Face({0, 1, 0}, X, Z), Face({0, 0, 0}, Y, Z), Face({1, 0, 0}, Y, Z)};
    choose([](int, int, int, EntListNode** group) {
      for (Obj3D* e : g_faces) EntList_Prepend(group, e);
      return 1;
    });
  }
  void TearDown() override {
    for (Obj3D* e : g_faces) Obj3D_Delete(e);
    g_faces.clear();
    VolumeTest::TearDown();
  }
  void choose(int (*select_group)(int, int, int, EntListNode**)) {
    model::PersonEntries entries = saved_;
    entries.select_group = select_group;
    model::set_person_entries(entries);
  }
};

TEST_F(UnitCubeTest, ClosedUnitCubeHasVolumeOne) {
  Ten r;
  ASSERT_EQ(CalcVolume(0.05, &r.v[0], &r.v[1], &r.v[2], &r.v[3], &r.v[4], &r.v[5], &r.v[6], &r.v[7], &r.v[8], &r.v[9]),
            1);
  const double tol = 1e-9;
  EXPECT_NEAR(r.v[0], 1.0, tol);
  for (int k : {1, 2, 3}) EXPECT_NEAR(r.v[k], 0.5, 0.01) << k;   // first moments: centroid (0.5, 0.5, 0.5)
  EXPECT_NEAR(r.v[9], 1.0 / 3, tol);                                // Szz
  EXPECT_NEAR(r.v[5], 0.25, 0.01);                                  // Sxy
}

TEST_F(UnitCubeTest, NothingChosenGivesNoVolume) {
  choose([](int, int, int, EntListNode**) { return -1; });
  Ten r;
  EXPECT_EQ(CalcVolume(0.1, &r.v[0], &r.v[1], &r.v[2], &r.v[3], &r.v[4], &r.v[5], &r.v[6], &r.v[7], &r.v[8], &r.v[9]),
            0);
}

// The table display as the shell offers it: the message and its ten values.
int g_table_message = 0;
std::vector<double> g_table;
int RecordTable(int message, ...) {
  va_list args;
  va_start(args, message);
  g_table_message = message;
  g_table.clear();
  for (int i = 0; i < 10; ++i) g_table.push_back(va_arg(args, double));
  va_end(args);
  return 1;
}

// The measuring command over the cube at the tolerance 0.05, its table recorded.
class MeasureVolumeTest : public UnitCubeTest {
 protected:
  void SetUp() override {
    UnitCubeTest::SetUp();
    kept_table_ = zor::shell::find_entry("zor_show_table");
    ZorRegisterEntry("zor_show_table", reinterpret_cast<void*>(&RecordTable));
    had_param_ = model::param_get_double("Sys/Main/Tolerance", &kept_param_);
    model::param_set_double("Sys/Main/Tolerance", 0.05);
    g_table_message = 0;
  }
  void TearDown() override {
    if (had_param_) model::param_set_double("Sys/Main/Tolerance", kept_param_);
    ZorRegisterEntry("zor_show_table", kept_table_);
    UnitCubeTest::TearDown();
  }
  void* kept_table_ = nullptr;
  double kept_param_ = 0;
  int had_param_ = 0;
  model::ToleranceScope tolerance_{0.05};
};

TEST_F(MeasureVolumeTest, ShowsTheVolumeAndMomentsRoundedToTheTolerance) {
  EXPECT_EQ(MeasureVolume(), 0);
  ASSERT_EQ(g_table_message, 446);
  ASSERT_EQ(g_table.size(), 10u);
  // V, the first moments (centroid at the middle), Sxx, Sxy, Sxz, Syy, Syz, Szz.
  const double expected[10] = {1, 0.5, 0.5, 0.5, 0.35, 0.25, 0.25, 0.35, 0.25, 0.35};
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(g_table[k], expected[k], 1e-9) << k;
}

TEST_F(MeasureVolumeTest, NothingChosenShowsNoTable) {
  choose([](int, int, int, EntListNode**) { return -1; });
  EXPECT_EQ(MeasureVolume(), 0);
  EXPECT_EQ(g_table_message, 0);
}

}  // namespace
}  // namespace zor::mesh
