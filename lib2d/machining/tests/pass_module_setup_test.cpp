// A run of the 2D library makes pass module A measure its smallest step
// against the user's working tolerance.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/shell_state.h"
#include "lib2d/core_entries2d.h"
#include "lib2d/core_link.h"
#include "lib2d/machining/pass_module_setup.h"
#include "lib2d/settings2d.h"
#include "passes/pass_module_a.h"
#include "passes/pass_module_c.h"

namespace {

double StepAfterInit(double step) {
  PassModuleAInit(16, 2, 0, 6.0, 0.0, 12.0, 0, 0.0, 0, 0, 0, 0, step, 0.0, 6.0);
  int flags, entry, dir, pos;
  double d, r, l, angle, ex, ey, sx, sy, raised, allowance, ed;
  PassModuleAGetParams(&flags, &entry, &dir, &d, &r, &l, &pos, &angle, &ex, &ey, &sx, &sy,
                       &raised, &allowance, &ed);
  return raised;
}

TEST(PassModuleSetup, TheStepFollowsTheUsersTolerance) {
  ASSERT_EQ(Zor2DRegisterEntries(), 1);  // what the host does after loading the library
  double saved = 0;
  ZorGetTolerance(&saved);
  struct Case {
    double tolerance, step, expected;
  } cases[] = {{0.2, 0.1, 0.6}, {0.2, 0.7, 0.7}, {0.001, 0.1, 0.1}, {0.001, 0.002, 0.003}};
  for (const Case& c : cases) {
    ZorSetTolerance(c.tolerance);
    EXPECT_NEAR(StepAfterInit(c.step), c.expected, 1e-12) << c.tolerance << " " << c.step;
  }
  ZorSetTolerance(saved);
}

}  // namespace

namespace {

// The 2D work file carries the header records after its start line, also
// without moves.
TEST(PassModuleSetup, TheWorkFileCarriesTheHeaderRecords) {
  const std::string name = ::testing::TempDir() + "zor2d_path_header.tmp";
  ASSERT_EQ(zor2d::WritePathTempFile2D(name.c_str(), nullptr, 0, 1, 2, 3, 0, 0, 0), 0);
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0].substr(0, 1), "C");
  EXPECT_NE(lines[1].find("1.0000000e+00"), std::string::npos);
  const char* heads[] = {"1000", "1000 ", "1001", "1001 ", "1002", "1002 ", "1003 ", "1003 "};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(lines[2 + i].substr(0, std::strlen(heads[i])), heads[i]) << i;
  std::remove(name.c_str());
}

}  // namespace

namespace {

// The core's tolerance 0.001 and the 2D tolerance 0.2 for a test; both put
// back after it.
struct TwoTolerances {
  double saved = 0, saved2d = get_Zor_epsilon_2d();
  TwoTolerances() {
    ZorGetTolerance(&saved);
    ZorSetTolerance(0.001);
    set_Zor_epsilon_2d(0.2);
  }
  ~TwoTolerances() {
    ZorSetTolerance(saved);
    set_Zor_epsilon_2d(saved2d);
  }
};

// The 2D library's instance: its own parameters, the 2D tolerance; the
// core's instance is as it was after the scope.
TEST(PassModuleSetup, TheTwoDInstanceKeepsItsOwnState) {
  ASSERT_EQ(Zor2DRegisterEntries(), 1);
  TwoTolerances tolerances;
  EXPECT_NEAR(StepAfterInit(2.0), 2.0, 1e-12);
  {
    zor2d::PassModules2DScope scope;
    EXPECT_NEAR(StepAfterInit(0.1), 0.6, 1e-12);  // three times the 2D tolerance
    {
      zor2d::PassModules2DScope nested;
      EXPECT_NEAR(StepAfterInit(5.0), 5.0, 1e-12);
    }
  }
  int flags, entry, dir, pos;
  double d, r, l, angle, ex, ey, sx, sy, step, allowance, ed;
  PassModuleAGetParams(&flags, &entry, &dir, &d, &r, &l, &pos, &angle, &ex, &ey, &sx, &sy, &step,
                       &allowance, &ed);
  EXPECT_NEAR(step, 2.0, 1e-12);
  EXPECT_NEAR(StepAfterInit(0.1), 0.1, 1e-12);  // the core's tolerance again
}

}  // namespace

namespace {

// Module C of each instance: the tolerance it reads and the 2D instance's
// own entry check and single lead pass.
TEST(PassModuleSetup, ModuleCReadsTheToleranceOfItsInstance) {
  ASSERT_EQ(Zor2DRegisterEntries(), 1);
  TwoTolerances tolerances;
  struct Case {
    const char* name;
    bool twoD;
    double tolerance;
    int options;
  } cases[] = {{"the core's instance", false, 0.001, 0},
               {"the 2D instance", true, 0.2, 1},
               {"the core's instance after the 2D one", false, 0.001, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<zor2d::PassModules2DScope> scope;
    if (c.twoD) scope.emplace();
    const PassModuleCState& s = GetPassModuleCState();
    ASSERT_NE(s.toleranceSource, nullptr);
    EXPECT_NEAR(s.toleranceSource(), c.tolerance, 1e-15);
    set_Zor_epsilon_2d(0.3);  // read at the time of the test
    ZorSetTolerance(0.002);
    EXPECT_NEAR(s.toleranceSource(), c.twoD ? 0.3 : 0.002, 1e-15);
    set_Zor_epsilon_2d(0.2);
    ZorSetTolerance(0.001);
    EXPECT_EQ(s.ownContoursOnly, c.options);
    EXPECT_EQ(s.singleLeadPass, c.options);
  }
}

}  // namespace
