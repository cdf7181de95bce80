/*
 * Gives a manager test its own folder tree and drives the window by messages, so the real dialog
 * procedure handles what a test does. SetUp clears the state that outlives a test: the settings
 * key, the queued answers and the manager. A test then writes its files, calls open() and presses
 * buttons, and TearDown removes the window and the tree.
 */
#pragma once
// A program folder with its script folder and a work folder that is the
// current one, clean settings and manager, and the manager window opened
// modeless so that a test can look at its controls and press its buttons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "manager.h"
#include "platform/dialog.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/ui_driver.h"
#include "settings_key.h"

struct PostzorTest : ::testing::Test {
  std::filesystem::path dir;
  std::filesystem::path old_cwd;
  HWND dialog = nullptr;

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("postzor_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    for (const char* sub : {"bin", "post", "work", "nc"}) std::filesystem::create_directories(dir / sub);
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir / "work");
    RegDeleteKeyA(HKEY_CURRENT_USER, postzor::kSettingsKey);
    plat::ui::reset();
    postzor::ResetManager();
    // The script folder is found as the sibling of bin, so this path leads the manager to
    // dir/post.
    postzor::manager().program_file = (dir / "bin" / "postzor").string();
  }
  void TearDown() override {
    if (dialog) DestroyWindow(dialog);
    postzor::ResetManager();
    std::filesystem::current_path(old_cwd);
    std::filesystem::remove_all(dir);
  }
  void open() {
    dialog = CreateDialogParamA(plat::res::instance("postzor"), "POSTZOR", nullptr, postzor::ManagerDialogProc, 0);
    // A failed ASSERT returns from open() only; the calling test goes on with a null dialog.
    ASSERT_NE(dialog, nullptr);
  }
  // The high word 0 is BN_CLICKED, and SendMessage returns only after the handler has run.
  void press(int id) { SendMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0); }
  std::string path(const std::string& rel) const { return (dir / rel).string(); }
  // The temporary stream closes at the end of the statement, so the file is complete on return;
  // binary mode keeps CR LF as given.
  static void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> items(int id) const { return plat::list_items(GetDlgItem(dialog, id)); }
  int selection(int id) const { return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0)); }
  int bar(int id) const { return static_cast<int>(SendDlgItemMessageA(dialog, id, PBM_GETPOS, 0, 0)); }
};
