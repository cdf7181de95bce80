// The hand-over to the simulator: the toolpath box, the stock around it
// and the cfg list.
#include "shell/simulator_handover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/ui_driver.h"
#include "toolpath/path_records.h"

namespace zor::shell {
namespace {

TEST(ExtendPathBox, RapidMovesDoNotGrowTheBox) {
  for (int feed = 0; feed <= 6; ++feed) {
    double min[3] = {0, 0, 0}, max[3] = {1, 1, 1};
    const double p[3] = {5, -5, 2};
    const bool grows = feed == 0 || feed == 1 || feed == 4 || feed == 5;
    EXPECT_EQ(ExtendPathBox(feed, p, min, max), grows ? 1 : 0) << feed;
    EXPECT_EQ(max[0], grows ? 5 : 1) << feed;
    EXPECT_EQ(min[1], grows ? -5 : 0) << feed;
  }
}

TEST(SimulatorHandover, AFlatToolpathGetsAStockTwoHighAroundIt) {
  plat::ui::reset();
  const std::string path =
      (std::filesystem::temp_directory_path() / ("zor_sim_" + std::to_string(::getpid()) + ".1")).string();
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  WritePathHeader7(f, 10, 0, 50, 0, 5, 0);
  WritePathRecord(f, 0, 100, 100, 7, 2, 0, 0, 0);  // the first point always counts
  WritePathRecord(f, 0, 0, 0, 7, 1, 0, 0, 0);
  WritePathRecord(f, 0, 30, 40, 7, 1, 0, 0, 0);
  WritePathRecord(f, 0, -500, 900, 7, 3, 0, 0, 0);  // a rapid move: not in the box
  std::fclose(f);
  PathBox box;
  ASSERT_TRUE(toolpath_box(path.c_str(), box));
  std::filesystem::remove(path);
  EXPECT_EQ(box.min[0], 0);
  EXPECT_EQ(box.max[1], 100);
  EXPECT_EQ(box.min[2], 7);
  EXPECT_EQ(box.max[2], 7);
  grow_path_box(box);
  const double m = 0.001 * std::sqrt(100.0 * 100 + 100 * 100 + 2 * 2);
  EXPECT_NEAR(box.min[0], -m, 1e-12);
  EXPECT_NEAR(box.max[1], 100 + m, 1e-12);
  EXPECT_NEAR(box.min[2], 7 - 1 - m, 1e-12);
  EXPECT_NEAR(box.max[2], 7 + 1, 1e-12);
  PathBox unreadable;
  EXPECT_FALSE(toolpath_box("/no/such/folder/part.1", unreadable));
  plat::ui::reset();
}

TEST(SimulatorHandover, TheCfgListNamesEveryFileWithItsFlag) {
  const std::string cfg = write_cfg_list({"/tmp/a.apt", "/tmp/b.apt"}, "/tmp/stock.stl", "");
  ASSERT_FALSE(cfg.empty());
  std::ifstream in(cfg);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(cfg);
  EXPECT_EQ(text.str(), "2\n/tmp/a.apt\n1\n/tmp/b.apt\n1\n/tmp/stock.stl\n1\n\n1\n");
  EXPECT_EQ(simulator_argument("/tmp/cfp1"), "/CFG //tmp/cfp1");
}

}  // namespace
}  // namespace zor::shell
