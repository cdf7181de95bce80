// The stroke-font chooser: the list from the fonts folder, cached for the
// day in "font.ini", and the errors of an empty folder and a font gone.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib2d/input2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/text_fonts.h"
#include "selection_fixture.h"
#include "shown_errors.h"

namespace {

namespace fs = std::filesystem;
using FV = plat::ui::FieldValue;

class FontChooser : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    folder_ = fs::path(path("FONTS"));
    fs::create_directories(folder_);
    set_fonts_folder(folder_.string());
    settings2d().font_truetype = 0;
  }
  void TearDown() override {
    set_fonts_folder("");
    SelectionTest::TearDown();
  }
  // A font file head: version, description length, description.
  void font(const std::string& name, const std::string& description, int version = 5,
            const std::string& extension = ".zkf") {
    std::ofstream f(folder_ / (name + extension), std::ios::binary);
    const int n = static_cast<int>(description.size());
    const char head[4] = {static_cast<char>(version), 0, static_cast<char>(n), 0};
    f.write(head, 4);
    f << description;
  }
  std::string cache_text() const {
    std::ifstream in(folder_ / "font.ini");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void choose(int row) { plat::ui::push_dialog({"GETLIST", {{3200, FV::Kind::Select, "", row}}, 1}); }
  fs::path folder_;
};

TEST_F(FontChooser, AStaleCacheIsRebuiltFromTheFontFiles) {
  font("standart", "Standard");
  font("gost", "GOST 2.304");
  std::ofstream(folder_ / "font.ini") << "1 - old\nold\nold font\n";
  fs::last_write_time(folder_ / "font.ini", fs::file_time_type::clock::now() - std::chrono::hours(48));
  char chosen[260] = "standart.zkf";
  choose(0);
  EXPECT_EQ(ChooseStrokeFont2D(chosen), 1);
  EXPECT_EQ(fs::path(chosen).filename().string(), "gost.zkf") << "sorted: gost first";
  const std::string cache = cache_text();
  EXPECT_EQ(cache.substr(0, cache.find('\n')), "2 - число шрифтов в директории");
  EXPECT_NE(cache.find("gost\nGOST 2.304\n"), std::string::npos);
}

TEST_F(FontChooser, NoFontAndAFontGoneAreSaid) {
  char chosen[260] = "";
  EXPECT_EQ(ChooseStrokeFont2D(chosen), -1);
  EXPECT_TRUE(error_was_shown(520));
  // Today's cache names a font whose file was deleted afterwards.
  font("standart", "Standard");
  std::ofstream(folder_ / "font.ini") << "2 - число шрифтов в директории\nstandart\nStandard\nzzz\nGone\n";
  choose(1);
  plat::ui::push_dialog({"GETLIST", {}, 2});
  EXPECT_EQ(ChooseStrokeFont2D(chosen), -1);
  EXPECT_TRUE(error_was_shown(804));
}

// A font file spelt in upper case is listed and can be chosen: the chosen
// path is the folder's own spelling of it.
TEST_F(FontChooser, AnUpperCaseFontFileCanBeChosen) {
  font("ISO", "ISO 3098", 5, ".ZKF");
  char chosen[260] = "";
  choose(0);
  EXPECT_EQ(ChooseStrokeFont2D(chosen), 1);
  EXPECT_EQ(fs::path(chosen).filename().string(), "ISO.ZKF");
  EXPECT_FALSE(error_was_shown(804));
}

}  // namespace
