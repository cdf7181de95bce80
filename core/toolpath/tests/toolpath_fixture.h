#pragma once
// A model file in a fresh folder, the UI driver reset, and small file helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shown_errors.h"
#include "platform/ui_driver.h"
#include "base/shell_state.h"

namespace zor::toolpath::test {

// A file's bytes written or read whole.
inline void put_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
inline std::string get_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ToolpathFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    folder_ = std::filesystem::temp_directory_path() /
              ("tp3d_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    model_ = (folder_ / "body.mdl").string();
    ZorSetPath(model_.c_str());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string file(const std::string& name) const { return (folder_ / name).string(); }
  static void put(const std::string& path, const std::string& bytes) { put_file(path, bytes); }
  static std::string get(const std::string& path) { return get_file(path); }
  // Numbers of the errors shown so far, from their titles.
  static std::vector<int> error_numbers() {
    std::vector<int> out;
    for (auto& e : errors_shown()) {
      auto pos = e.title.find_first_of("0123456789");
      out.push_back(pos == std::string::npos ? 0 : std::stoi(e.title.substr(pos)));
    }
    return out;
  }

  std::filesystem::path folder_;
  std::string model_;
};

}  // namespace zor::toolpath::test
