#pragma once
// A program loaded from text, a scratch folder and whole-file helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ui_driver.h"
#include "toolpath/program_lines.h"

namespace zor::toolpath::test {

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::filesystem::path data_file(const std::string& name) {
  return std::filesystem::path(ZOR_TOOLPATH_TEST_DATA) / name;
}

// Compares bytes with a golden file (rewritten when ZOR_UPDATE_GOLDEN is set).
inline void expect_golden(const std::string& bytes, const std::string& name) {
  if (std::getenv("ZOR_UPDATE_GOLDEN")) write_bytes(data_file(name), bytes);
  std::string golden = read_bytes(data_file(name));
  ASSERT_FALSE(golden.empty()) << name;
  EXPECT_EQ(bytes, golden) << name;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    // A parameterised test's name holds a '/': kept, it would make a nested
    // folder and leave its parent behind after the test.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    folder_ = std::filesystem::temp_directory_path() / ("aptprog_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void load_apt(const std::string& text) { ASSERT_EQ(LoadProgramText(p_, text, ProgramKind::Apt), 1); }
  void load_nc(const std::string& text) { ASSERT_EQ(LoadProgramText(p_, text, ProgramKind::Nc), 1); }
  // The line with the zero-based index n.
  ProgramLine& line(int n) {
    ProgramLine* l = p_.first;
    while (n-- > 0) l = l->next;
    return *l;
  }
  std::string file(const std::string& name) const { return (folder_ / name).string(); }
  int run_count() const {
    int n = 0;
    for (PathRun* r = p_.firstRun; r != nullptr; r = r->next) ++n;
    return n;
  }

  AptProgram p_;
  std::filesystem::path folder_;
};

}  // namespace zor::toolpath::test
