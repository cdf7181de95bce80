/*
 * Gives each test a clean start: default settings, an empty program, a reset UI driver and an
 * empty folder, which ZORINI names while the test runs. The folder's name holds the process number
 * and the test's name, so test programs running side by side do not share files. The file helpers
 * work in binary, so line ends are compared as written.
 */
#pragma once
// A fresh settings record, program and temporary folder for each test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ui_driver.h"
#include "uvpost/program_file.h"
#include "uvpost/technology_settings.h"

class UvpostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("uvpost_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // No ini file: the defaults come from the record alone.
    ::setenv("ZORINI", dir_.c_str(), 1);
    uvpost::reset_settings();
    uvpost::reset_program();
    // This only sets the path; the file itself does not exist until a test writes it.
    uvpost::current_detail_path() = path("part.det");
    plat::ui::reset();
  }
  void TearDown() override {
    ::unsetenv("ZORINI");
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void spit(const std::string& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
  }
  // Lines count from 1: for "a\nb", 2 gives "b"; 0 gives an empty string.
  static std::string line(const std::string& text, int n) {
    std::istringstream in(text);
    std::string l;
    for (int i = 0; i < n && std::getline(in, l); ++i) {
    }
    return l;
  }
  std::filesystem::path dir_;
};
