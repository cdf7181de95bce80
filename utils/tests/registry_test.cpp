/*
 * Checks the functions that keep settings in the registry, using nested maps in memory in its
 * place. The hooks put a written value under its full key path and name and copy it back on a read
 * if it fits the buffer. Window placement goes through one global struct in the same way. The
 * fixture clears map and struct before each test and puts the former registry hooks back after it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "test_support.h"
#include "utils/registry.h"

namespace {

// An in-memory registry-shaped store.
std::map<std::string, std::map<std::string, std::vector<char>>>& store() {
  // Lives for the whole run and is shared by hooks and tests, so a test would see the values of
  // the one before if SetUp did not clear it.
  static std::map<std::string, std::map<std::string, std::vector<char>>> s;
  return s;
}

utils::RegistryHooks memory_registry() {
  utils::RegistryHooks h;
  h.write = [](const std::string& key, const std::string& name, const void* data, size_t size) {
    auto* p = static_cast<const char*>(data);
    // The bytes are copied, so the caller's variable may go away, and an older value is replaced
    // whole.
    store()[key][name].assign(p, p + size);
    return true;
  };
  h.read = [](const std::string& key, const std::string& name, void* buffer, size_t size) -> long {
    auto k = store().find(key);
    if (k == store().end()) return -1;
    auto v = k->second.find(name);
    // The size is compared before anything is copied, so a value too large leaves the buffer
    // untouched. An absent name gives the same -1.
    if (v == k->second.end() || v->second.size() > size) return -1;
    std::memcpy(buffer, v->second.data(), v->second.size());
    return static_cast<long>(v->second.size());
  };
  return h;
}

// Stands for every window: the placement hooks ignore which one they are given.
utils::WindowPlacement g_window;

class RegistryTest : public utils_test::UtilsTest {
 protected:
  void SetUp() override {
    UtilsTest::SetUp();
    store().clear();
    old_ = utils::set_registry_hooks(memory_registry());
    // Starts from the fake hooks that the base SetUp has just installed, so that call must come
    // first. Three entries are replaced and the rest kept.
    utils::UiHooks h = utils::ui_hooks();
    h.get_placement = [](utils::WindowRef, utils::WindowPlacement* p) {
      *p = g_window;
      return 1;
    };
    h.set_placement = [](utils::WindowRef, const utils::WindowPlacement* p) {
      g_window = *p;
      return 1;
    };
    h.screen_metrics = [](int* w, int* hh, int* iw, int* ih) {
      *w = 1024;
      *hh = 768;
      *iw = 32;
      *ih = 32;
    };
    utils::set_ui_hooks(h);
    g_window = {};
  }
  void TearDown() override {
    utils::set_registry_hooks(old_);
    // Puts back the UI hooks from before the base SetUp, which also removes the three replaced
    // here.
    UtilsTest::TearDown();
  }
  utils::RegistryHooks old_;
};

TEST_F(RegistryTest, ValuesLieUnderTheKeyAndItsSubkeys) {
  const int32_t scheme = 2;
  EXPECT_EQ(RegWriteValue("ColorScheme", "\\GKS", 4, &scheme), 1);
  EXPECT_EQ(store().count("Software\\Zorva Team\\Zorva-3D\\Version 7.0\\GKS"), 1u);
  int32_t got = 0;
  EXPECT_EQ(RegReadValue("ColorScheme", "\\GKS", 4, &got), 1);
  EXPECT_EQ(got, 2);
  EXPECT_EQ(RegReadValue("ColorScheme", "\\Menu", 4, &got), 0);
  EXPECT_EQ(RegReadValue("LineWidth", "\\GKS", 4, &got), 0);
  // sizeof counts the terminating zero, so 9 bytes are stored, more than the 4 offered below.
  const char panels[] = "MN_LINES";
  EXPECT_EQ(RegWriteValue("MenuL", "\\Menu3D", sizeof panels, panels), 1);
  char small[4];
  EXPECT_EQ(RegReadValue("MenuL", "\\Menu3D", sizeof small, small), 0);  // larger than the buffer
  const int32_t shade = 1;
  EXPECT_EQ(RegWriteRootValue("SHADEMODE", 4, &shade), 1);
  EXPECT_EQ(RegReadValue("SHADEMODE", "", 4, &got), 1);
  EXPECT_EQ(got, 1);

  // With hooks that have nothing set, reads and writes report 0. TearDown installs the former ones
  // again.
  utils::set_registry_hooks({});
  EXPECT_EQ(RegWriteRootValue("SHADEMODE", 4, &shade), 0);
  EXPECT_EQ(RegReadRootValue("SHADEMODE", 4, &got), 0);
}

TEST_F(RegistryTest, ProgramFoldersOfAptAndNcPrograms) {
  EXPECT_EQ(ZorSetDirectory(0, "C:\\apt"), 1);
  EXPECT_EQ(ZorSetDirectory(1, "/home/u/nc"), 1);
  EXPECT_EQ(ZorSetDirectory(2, "x"), 0);
  EXPECT_EQ(ZorSetDirectory(0, nullptr), 0);
  char buf[260];
  EXPECT_EQ(ZorGetDirectory(0, sizeof buf, buf), 1);
  EXPECT_STREQ(buf, "C:\\apt");
  EXPECT_EQ(ZorGetDirectory(1, sizeof buf, buf), 1);
  EXPECT_STREQ(buf, "/home/u/nc");
  EXPECT_EQ(ZorGetDirectory(5, sizeof buf, buf), 0);
  // The path has 6 characters; the seventh byte is the terminating zero, stored along with it.
  EXPECT_EQ((store()["Software\\Zorva Team\\Zorva-3D\\Version 7.0\\postzor"]["AptPath"].size()), 7u);
}

TEST_F(RegistryTest, WindowPlacementIsSavedAndRestoredOnlyWhenOnScreen) {
  // Its address serves as the window, since the hooks here never look at it.
  int window = 0;
  EXPECT_EQ(RestoreWindowState(&window), 0);  // nothing saved yet
  // The second member is show_cmd, followed by the rectangle from 10, 20 to 810, 620, which lies
  // inside the screen of 1024 by 768.
  g_window = {2, 3, 10, 20, 810, 620};
  EXPECT_EQ(SaveWindowState(&window), 1);
  g_window = {};
  EXPECT_EQ(RestoreWindowState(&window), 1);
  EXPECT_EQ(g_window.show_cmd, 3);
  EXPECT_EQ(g_window.right, 810);

  // The left edge at 1500 is past the screen width of 1024, so the restore has to refuse before it
  // sets any placement.
  const int32_t far_away[4] = {1500, 10, 2500, 600};
  RegWriteRootValue("rcNormal", 16, far_away);
  g_window = {0, 1, 5, 5, 100, 100};
  EXPECT_EQ(RestoreWindowState(&window), 0);
  EXPECT_EQ(g_window.left, 5);  // left as it was
}

}  // namespace
