#pragma once
// A program folder of its own for each test: the scripts go to its POST
// folder, the shared file and the templates lie in POST/LIB.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/shell_state.h"
#include "platform/codepage.h"
#include "platform/ui_driver.h"
#include "ptable/table_post_script.h"
#include "ptable/table_post_settings.h"
#include "shown_errors.h"

namespace ptable_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// The error numbers shown, in order (the caption carries the number).
inline std::vector<std::string> error_titles() {
  std::vector<std::string> out;
  for (const auto& s : errors_shown()) out.push_back(s.title + " " + s.text);
  return out;
}

class PtableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("ptable_" + std::string(info->test_suite_name()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "POST" / "LIB");
    ZorSetExePath((dir_ / "bin" / "zor").string().c_str());
    ptable::reset_table_post_settings();
    plat::ui::reset();
  }
  void TearDown() override {
    plat::ui::reset();
    ptable::reset_table_post_settings();
    fs::remove_all(dir_);
  }
  fs::path post(const std::string& file) const { return dir_ / "POST" / file; }
  fs::path lib(const std::string& file) const { return dir_ / "POST" / "LIB" / file; }
  // The library files with one line each (LF, as an editor may leave them).
  void put_library() {
    write_file(lib("defdim.pss"), "DIM X(10)\n");
    write_file(lib("shablon.pss"), "' template\nCALL MAIN\n");
  }
  // The script's text as UTF-8 with LF line ends.
  std::string script_utf8(const std::string& name) const {
    std::string bytes = read_file(post(name + ".pss"));
    std::string out;
    for (char c : bytes)
      if (c != '\r') out += c;
    return plat::cp1251_to_utf8(out);
  }

  fs::path dir_;
};

}  // namespace ptable_test
