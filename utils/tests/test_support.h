#pragma once
// Shared test fixture: a scratch folder and a recorder of numbered messages
// and dialog fields standing in for the window layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "utils/ui_hooks.h"

namespace utils_test {

struct ShownMessage {
  int id;
  std::string arg;
  bool operator==(const ShownMessage&) const = default;
};

// What the fake window layer holds and what it was asked to show.
struct FakeUi {
  std::vector<ShownMessage> messages;
  std::map<std::pair<utils::WindowRef, int>, std::string> fields;
  std::map<std::pair<utils::WindowRef, int>, int> checks;
  std::map<utils::WindowRef, std::string> windows;
  std::map<int, std::string> message_table;
  std::vector<std::pair<utils::WindowRef, int>> focus;
  std::vector<std::string> boxes;      // texts of the message boxes shown
  std::vector<int> box_answers;        // answers given in turn
};

FakeUi& fake_ui();

class UtilsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path dir() const { return dir_; }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::vector<int> message_ids() const;
  static std::string read_file(const std::string& path);
  static void write_file(const std::string& path, const std::string& text);

 private:
  std::filesystem::path dir_;
  utils::UiHooks old_;
};

}  // namespace utils_test
