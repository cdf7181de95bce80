#pragma once
// A program folder of its own for the cutter database tests (the databases
// lie in DBASE beside it), a work folder for "cutter.tmp", and short forms
// of the UI driver's answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui_driver.h"
#include "base/shell_state.h"
#include "lib2d/machining/cutter_database.h"
#include "lib2d/machining/cutter_dialogs.h"
#include "lib2d/machining/cutter_handover.h"
#include "lib2d/machining/cutter_page.h"
#include "lib2d/machining/param_store_access.h"
#include "lib2d/machining/record_library.h"
#include "lib2d/machining/work_folder.h"

namespace cutter_test {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

inline FieldValue text(int id, const std::string& t) { return {id, FieldValue::Kind::Text, t, 0}; }
inline FieldValue check(int id, int state) { return {id, FieldValue::Kind::Check, "", state}; }
inline FieldValue select(int id, int index) { return {id, FieldValue::Kind::Select, "", index}; }
inline FieldValue select(int id, const std::string& item) { return {id, FieldValue::Kind::SelectText, item, 0}; }

inline DialogAnswer press(const char* name, int button, std::vector<FieldValue> fields = {}) {
  DialogAnswer a;
  a.name = name;
  a.fields = std::move(fields);
  a.button = button;
  return a;
}

inline void answer(const char* name, int button, std::vector<FieldValue> fields = {}) {
  plat::ui::push_dialog(press(name, button, std::move(fields)));
}
// The question 843 ("replace?") answered yes or no.
inline void confirm(bool yes) { answer("GETCONFIRM", yes ? 1 : 3182); }
inline void choose_row(int row) { answer("GETLIST", 1, {select(3200, row)}); }
inline void cancel_list() { answer("GETLIST", 2); }

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The fields a dialog showed when the driver answered it the n-th time (from 0).
inline std::string dialog_fields_shown(const std::string& name, int n) {
  int i = 0;
  for (const auto& s : plat::ui::shown())
    if (s.kind == plat::ui::ShownKind::Dialog && s.title == name && i++ == n) return s.text;
  return {};
}

class CutterFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    root_ = std::filesystem::temp_directory_path() /
            ("cutter_test_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "bin");
    ZorSetExePath((root_ / "bin" / "zor").string().c_str());
    zor2d::SetMachiningWorkFolder(root_ / "work");
    zor2d::SetCutterDatabaseName("cutter");
    zor2d::ResetCutterDialogs();
    zor2d::ResetCutterPage();
  }
  void TearDown() override {
    EXPECT_EQ(plat::ui::pending(), 0u) << "answers left unused";
    EXPECT_TRUE(plat::ui::errors().empty()) << plat::ui::errors().front();
    plat::ui::reset();
    zor2d::SetMachiningWorkFolder({});
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path dbase() const { return root_ / "DBASE"; }

  // Stores a tool of kind from its hand-over text.
  int store(int kind, const char* name, const std::string& record) {
    zor2d::OpenCutterDatabase(kind);
    EXPECT_TRUE(zor2d::WriteCutterHandoverBytes(record));
    const int r = zor2d::StoreCutterInDatabase(name);
    zor2d::RemoveCutterHandover();
    return r;
  }
  // The stored record of a tool of kind, or "" when there is none.
  std::string stored(int kind, const char* name) {
    zor2d::OpenCutterDatabase(kind);
    if (zor2d::LoadCutterFromDatabase(name) != 1) return {};
    std::string bytes = read_file(zor2d::CutterHandoverPath());
    zor2d::RemoveCutterHandover();
    return bytes;
  }

  std::filesystem::path root_;
};

// Choosing a page of a tabbed dialog through its tab control.
inline FieldValue tab(int page, int control = 1359) {
  return {control, FieldValue::Kind::Tab, "", page};
}

// The values of a table's rows as texts, for comparing two records.
inline std::vector<std::string> values_of(const std::vector<zor2d::ParamRow>& rows) {
  std::vector<std::string> out;
  for (const zor2d::ParamRow& r : rows)
    out.push_back(r.key + "=" +
                  (r.type == zor2d::kParamInt ? std::to_string(*static_cast<int*>(r.address))
                                       : std::to_string(*static_cast<double*>(r.address))));
  return out;
}

}  // namespace cutter_test
