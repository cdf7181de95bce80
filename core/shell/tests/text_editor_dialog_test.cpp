/*
 * Runs the text editor dialog through three scripted sessions on one temporary file: cancelling,
 * searching and saving, then replacing. Button presses and typed strings are queued before each
 * call, and the file's bytes are compared afterwards. The sessions build on each other, since the
 * third opens what the second saved.
 */
#include "shell/text_editor_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dialog.h"
#include "platform/ui_driver.h"

namespace {

using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

DialogAnswer press(int button, std::vector<FieldValue> fields = {}) {
  DialogAnswer a;
  a.name = "Editor";
  a.fields = std::move(fields);
  a.button = button;
  return a;
}

// Binary mode compares the bytes as written. A file that cannot be opened gives an empty string.
std::string read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TextEditorDialog, EditsSearchesAndSavesWithoutMakingFilesOnOpening) {
  plat::ui::reset();
  // The process id keeps test runs at the same time out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("text_editor_dialog_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "script.zsl";

  // Cancel before any edit: the missing file is not made.
  plat::ui::push_dialog(press(15));
  EXPECT_EQ(TextEditorDialog(file.string().c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(plat::ui::was_shown("Editor"));

  plat::ui::reset();
  // "bc" occurs at offsets 1 and 4: button 30 finds the first, 31 the second, and the next 31
  // fails. Button 12 saves, so closing asks nothing.
  plat::ui::push_dialog(press(30, {{200, FieldValue::Kind::Text, "abcabc", 0}}));
  plat::ui::push_text("bc");
  plat::ui::push_dialog(press(31));
  plat::ui::push_dialog(press(31));  // a third match does not exist
  plat::ui::push_dialog(press(12));
  plat::ui::push_dialog(press(15));
  EXPECT_EQ(TextEditorDialog(file.string().c_str()), 1);
  EXPECT_EQ(plat::ui::pending(), 0u);
  EXPECT_EQ(read(file), "abcabc");
  EXPECT_TRUE(plat::ui::was_shown("Text not found!"));

  // Replace takes the next match; closing with changes asks to save.
  plat::ui::reset();
  plat::ui::push_dialog(press(32));
  // The search text is queued first, then its replacement.
  plat::ui::push_text("bc");
  plat::ui::push_text("X");
  plat::ui::push_dialog(press(15));
  plat::ui::push_message_box(IDYES);
  EXPECT_EQ(TextEditorDialog(file.string().c_str()), 1);
  EXPECT_EQ(plat::ui::pending(), 0u);
  EXPECT_EQ(read(file), "aXabc");
  EXPECT_TRUE(plat::ui::was_shown("Save current changes in script.zsl?"));
  std::filesystem::remove_all(dir);
}

}  // namespace
