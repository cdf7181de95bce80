/*
 * Plays scripted answers through the IGES import dialog and checks the program arguments it
 * builds, then the file filter texts and the handling of the model path. Each dialog test queues
 * its answers in the order the dialogs will ask for them, and only then calls DlgIGES_Params. The
 * model path test works on the shell state shared by the whole process, so it resets that state
 * before each path and again at its end.
 */
#include "shell/file_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/ui_driver.h"
#include "shell/iges_options.h"
#include "shell/shell_state.h"
#include "shown_errors.h"

namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

DialogAnswer press(const char* name, int button, std::vector<FieldValue> fields = {}) {
  DialogAnswer a;
  a.name = name;
  a.fields = std::move(fields);
  a.button = button;
  return a;
}

FieldValue check(int id, int state) { return {id, FieldValue::Kind::Check, "", state}; }

// One run of the import dialog: the answers to queue, the return value to expect and the options
// that must follow the program and the path.
struct IgesCase {
  const char* what;
  std::vector<DialogAnswer> settings;  // answers of the settings dialog, if opened
  int last_button;
  int result;
  std::vector<std::string> added;
};

// The rows depend on their order, because chosen settings outlive a call: the third row turns
// -b408 off, and the fourth still expects it to be missing.
TEST(IgesOptions, AppendsTheOptionsOfTheSettings) {
  const std::vector<std::string> tail = {"-b402", "-b408", "-b308"};
  const IgesCase cases[] = {
      {"start values", {}, IDOK, 1, tail},
      {"cancelled", {}, IDCANCEL, 0, {}},
      {"settings",
       {press("IMPORT_IGES_SET", IDOK,
              {check(3113, 1), check(3109, 0), check(3110, 0), check(3136, 0), check(3116, 1),
               {3117, FieldValue::Kind::Text, "0.5", 0}, check(3333, 1), check(3137, 1)})},
       IDOK,
       1,
       {"-ntf", "-b", "100", "186", "-r0.5", "-cxyz", "-b402", "-b308"}},
      // The settings are kept; a tolerance out of range keeps the dialog
      // open, and cancelling it drops what this opening chose.
      {"kept settings, cancelled",
       {press("IMPORT_IGES_SET", IDOK, {{3117, FieldValue::Kind::Text, "1e39", 0}}), press("IMPORT_IGES_SET", IDCANCEL)},
       IDOK,
       1,
       {"-b402", "-b308"}},
  };
  for (const auto& c : cases) {
    plat::ui::reset();
    char path[260] = "/parts/a.igs";
    // The first two slots hold program and path; the options are written behind them, so the array
    // needs room for kIgesMaxOptions more.
    std::vector<char*> args(2 + kIgesMaxOptions, nullptr);
    char program[] = "trans";
    args[0] = program;
    args[1] = path;
    int count = 2;
    plat::ui::push_file_cancel();  // the open dialog shown at once
    if (!c.settings.empty()) {
      // Button 3181 leads from the import dialog to its settings, and the press queued after the
      // loop then answers the import dialog itself.
      plat::ui::push_dialog(press("IMPORT_IGES", 3181));
      for (const auto& s : c.settings) plat::ui::push_dialog(s);
    }
    plat::ui::push_dialog(press("IMPORT_IGES", c.last_button));
    EXPECT_EQ(DlgIGES_Params(args.data(), &count), c.result) << c.what;
    EXPECT_EQ(plat::ui::pending(), 0u) << c.what;
    std::vector<std::string> added;
    // The call raises count by the options it added: from 2 to 5 for the start values, while a
    // cancel leaves it at 2.
    for (int i = 2; i < count; ++i) added.emplace_back(args[static_cast<size_t>(i)]);
    EXPECT_EQ(added, c.added) << c.what;
    EXPECT_STREQ(path, "/parts/a.igs");
  }
  // The driver is reset at the start of each case, so this error comes from the last one, whose
  // tolerance was 1e39.
  auto err = last_error_shown();
  ASSERT_TRUE(err);
  EXPECT_EQ(err->title, "Ошибка 767");
}

TEST(IgesOptions, AChosenFileReplacesThePath) {
  plat::ui::reset();
  auto file = std::filesystem::temp_directory_path() / "iges_options_test.igs";
  { FILE* f = std::fopen(file.string().c_str(), "w"); ASSERT_TRUE(f); std::fclose(f); }
  // The chosen name is written into this buffer through args[1], so it has to fit in 260 bytes.
  char path[260] = "";
  char program[] = "trans";
  std::vector<char*> args(2 + kIgesMaxOptions, nullptr);
  args[0] = program;
  args[1] = path;
  int count = 2;
  plat::ui::push_file(file.string());
  plat::ui::push_dialog(press("IMPORT_IGES", IDOK));
  EXPECT_EQ(DlgIGES_Params(args.data(), &count), 1);
  EXPECT_EQ(std::string(path), file.string());
  std::filesystem::remove(file);
}

TEST(FileDialogs, FilterTextsBecomeZeroSeparatedPairs) {
  // The length is given because the text has zeros inside: two pairs of 6 bytes and one closing
  // zero make 13.
  EXPECT_EQ(zor::shell::file_filter({"A\r*.a", "B\r*.b"}), std::string("A\0*.a\0B\0*.b\0\0", 13));
  EXPECT_EQ(zor::shell::file_filter({}), std::string("\0", 1));
  EXPECT_EQ(zor::shell::file_filter({std::string(2000, 'x')}).size(), 1023u);
}

TEST(ModelPath, UntitledDetailsAndCaption) {
  const struct {
    const char* given;
    const char* name;
    int mode;
  } cases[] = {{"", "UNTITLED", 0}, {"  ", "UNTITLED", 0}, {"plate.det", "plate.det", 2}, {"/m/part.dsw", "part.dsw", 0}};
  for (const auto& c : cases) {
    zor::shell::reset_state();
    ZorSetPath(c.given);
    EXPECT_EQ(std::filesystem::path(ZorGetPath()).filename(), c.name) << c.given;
    EXPECT_TRUE(std::filesystem::path(ZorGetPath()).is_absolute()) << c.given;
    EXPECT_EQ(IsMode2D(), c.mode) << c.given;
  }
  zor::shell::reset_state();
  // A plain static control is enough here, since the caption code needs only a window whose text
  // it can set.
  HWND main = CreateWindowExA(0, WC_STATIC, "", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  zor::shell::set_main_window(main);
  char caption[256];
  DoZorvaCaption("", "");
  GetWindowTextA(main, caption, sizeof caption);
  EXPECT_NE(std::string(caption).find("(UNTITLED)"), std::string::npos);
  DoZorvaCaption("/m/part.dsw", "Model");
  GetWindowTextA(main, caption, sizeof caption);
  EXPECT_NE(std::string(caption).find("/m/part.dsw Model"), std::string::npos);
  zor::shell::set_main_window(nullptr);
  DestroyWindow(main);
  zor::shell::reset_state();
}

}  // namespace
