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

#include "base/entry_table.h"
#include "base/shell_state.h"
#include "platform/ui_driver.h"
#include "toolpath/path_records.h"
#include "utils/param_store.h"

namespace zor::shell {
namespace {

std::string g_toolpath;  // what the 2D library's choice answers

extern "C" int PrefraceStandIn(char* path, int*, int*) {
  if (g_toolpath.empty()) return 0;  // cancelled
  std::snprintf(path, kPathSize, "%s", g_toolpath.c_str());
  return 1;
}
extern "C" void SetStartStandIn(int, double, double, double) {}
extern "C" int MakeAptStandIn(const char* toolpath, char* apt, size_t) {
  std::ofstream(apt) << "PARTNO " << toolpath << "\n";
  return 1;
}

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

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

// In the 2D mode the toolpath the 2D library chose is handed over alone:
// its APT program, the stock around it and no design model. The simulator
// is a script that keeps a copy of the cfg list it is given.
TEST(SimulatorHandover, The2DModeHandsOverTheOneToolpathChosen) {
  plat::ui::reset();
  const auto dir = std::filesystem::temp_directory_path() / ("zor_sim2d_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  g_toolpath = (dir / "part.1").string();
  std::FILE* f = std::fopen(g_toolpath.c_str(), "w");
  ASSERT_NE(f, nullptr);
  WritePathHeader7(f, 10, 0, 50, 0, 5, 0);
  WritePathRecord(f, 0, 0, 0, -2, 1, 0, 0, 0);
  WritePathRecord(f, 0, 40, 30, -2, 1, 0, 0, 0);
  std::fclose(f);
  const std::string copy = (dir / "cfg.copy").string(), script = (dir / "sim.sh").string();
  std::ofstream(script) << "#!/bin/sh\ncp \"${1#/CFG /}\" \"" << copy << ".part\" && rm \"${1#/CFG /}\" && mv \""
                        << copy << ".part\" \"" << copy << "\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ZPRM_Set("Sys/Sim/Program", ZPRM_TEXT, script.c_str());
  ZorRegisterEntry("Prefrace", reinterpret_cast<void*>(&PrefraceStandIn));
  ZorRegisterEntry("Set_startpoint", reinterpret_cast<void*>(&SetStartStandIn));
  ZorRegisterEntry("MakeProgAPT_by_toolpath", reinterpret_cast<void*>(&MakeAptStandIn));
  set_mode(1);
  EXPECT_EQ(SimulateToolpaths(), 1);
  set_mode(0);
  for (int i = 0; i < 200 && !std::filesystem::exists(copy); ++i) ::usleep(50000);
  const std::vector<std::string> cfg = lines_of(copy);
  ASSERT_EQ(cfg.size(), 7u);
  EXPECT_EQ(cfg[0], "1");
  EXPECT_EQ(lines_of(cfg[1]), std::vector<std::string>{"PARTNO " + g_toolpath});
  EXPECT_EQ(cfg[2], "1");
  EXPECT_GT(std::filesystem::file_size(cfg[3]), 0u);  // the stock's STL
  EXPECT_EQ(cfg[4], "1");
  EXPECT_EQ(cfg[5], "");  // no design model
  EXPECT_EQ(cfg[6], "1");
  // The simulator deletes what it was handed; this one does not.
  for (const std::string& p : {cfg[1], cfg[3]}) std::filesystem::remove(p);
  // Cancelled in the 2D library: nothing is handed over.
  g_toolpath.clear();
  std::filesystem::remove(copy);
  set_mode(1);
  EXPECT_EQ(SimulateToolpaths(), 0);
  set_mode(0);
  ::usleep(200000);
  EXPECT_FALSE(std::filesystem::exists(copy));
  ZorRegisterEntry("Prefrace", nullptr);
  for (const char* name : {"Set_startpoint", "MakeProgAPT_by_toolpath"}) ZorRegisterEntry(name, nullptr);
  ZPRM_Set("Sys/Sim/Program", ZPRM_TEXT, "");
  std::filesystem::remove_all(dir);
  plat::ui::reset();
}

}  // namespace
}  // namespace zor::shell
