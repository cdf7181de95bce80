// The 3D mode's script menu: the folder ZSL3, script paths from typed
// names, list rows with the first line's description, deletion.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib2d/macros2d.h"
#include "macro_run_fixture.h"
#include "platform/ui_driver.h"

namespace {

namespace fs = std::filesystem;
using namespace macro_test;
using Field = plat::ui::FieldValue;

TEST_F(Macros, ScriptFolderAndPaths3D) {
  EXPECT_EQ(zor2d::ScriptFolderOf("C:\\X\\BIN", "ZSL3"), "C:\\X\\ZSL3\\");
  EXPECT_EQ(zor2d::ScriptFolderOf("/opt/zorva/bin/", "ZSL3"), "/opt/zorva/ZSL3/");
  const std::string folder = zor2d::ScriptFolder3D();
  struct Case {
    const char* typed;
    std::string path;
  } cases[] = {
      {"C:\\other\\name.txt", folder + "name.zsl"},
      {"../../etc/passwd", folder + "passwd.zsl"},
      {"a_long_script_name", folder + "a_long_script_name.zsl"},
      {"", ""},
      {"dir/", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(zor2d::ScriptPath3D(c.typed), c.path) << c.typed;
}

// Rows: name, CR, a blank, then what follows "REM" (case-sensitive), or
// five blanks.
TEST_F(Macros, ScriptRows3D) {
  fs::create_directories(zor2d::ScriptFolder3D());
  struct Case {
    const char* name;
    const char* first_line;
    const char* row;
  } cases[] = {
      {"ZM3ROWA", "REM My title\r\n", "ZM3ROWA\r  My title"},
      {"ZM3ROWB", "rem x\n", "ZM3ROWB\r      "},
      {"ZM3ROWC", "", "ZM3ROWC\r      "},
  };
  for (const Case& c : cases) std::ofstream(zor2d::ScriptPath3D(c.name), std::ios::binary) << c.first_line;
  const std::vector<std::string> rows = zor2d::ScriptList3D();
  for (const Case& c : cases) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), c.row), rows.end()) << c.name;
    fs::remove(zor2d::ScriptPath3D(c.name));
  }
  EXPECT_EQ(zor2d::ScriptDescription3D(zor2d::ScriptPath3D("ZM3NONE")), "     ");
}

// Delete: No keeps the script and lists again, Yes deletes it, a
// cancelled list ends.
TEST_F(Macros, DeletingA3DScriptAsksFirst) {
  fs::create_directories(zor2d::ScriptFolder3D());
  const std::string script = zor2d::ScriptPath3D("ZM3DEL");
  std::ofstream(script, std::ios::binary) << "REM to delete\n";
  const Field row{3200, Field::Kind::SelectText, "ZM3DEL\r  to delete", 0, 0};
  plat::ui::push_dialog({"GETLIST", {row}, 1});
  plat::ui::push_message_box(IDNO);
  plat::ui::push_dialog({"GETLIST", {row}, 1});
  plat::ui::push_message_box(IDYES);
  plat::ui::push_dialog({"GETLIST", {}, 2});
  ScriptMenu3D(4);
  EXPECT_FALSE(fs::exists(script));
  EXPECT_EQ(plat::ui::pending(), 0u);
}

}  // namespace
