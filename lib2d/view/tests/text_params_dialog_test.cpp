// The text parameter dialog over the current text defaults: what OK
// takes, the range checks, and the font kind that changes at once.
#include <filesystem>
#include <string>

#include "lib2d/settings2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/text_params_dialog2d.h"
#include "selection_fixture.h"
#include "shown_errors.h"

namespace {

using FV = plat::ui::FieldValue;

class TextParamsDialogTest : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    reset_text_params_dialog2d();
    settings2d().font_name = stroke_font_path("STANDART");
    settings2d().font_truetype = 0;
  }
  static FV text(int id, const std::string& t) { return {id, FV::Kind::Text, t}; }
  static FV click(int id) { return {id, FV::Kind::Check, "", 1}; }
  static std::string font_file() { return std::filesystem::path(settings2d().font_name).filename().string(); }
};

// The angle is typed once the layout along a line enables it.
TEST_F(TextParamsDialogTest, OkTakesTheFieldsAndTheKinds) {
  plat::ui::push_dialog({"TXTPAR",
                         {text(1007, "7"), text(1005, "2*2"), click(1000), text(1012, "30"), click(1004), click(1015),
                          text(1009, "-0.5")},
                         1});
  EXPECT_EQ(TextParamsDialog(0), 1);
  const TextParams2D& t = settings2d().text;
  EXPECT_EQ(t.width, 7);
  EXPECT_EQ(t.height, 4);
  EXPECT_EQ(t.angle, 30);
  EXPECT_EQ(t.spacing1, -0.5);
  EXPECT_EQ(t.layout, 0);
  EXPECT_EQ(t.alignment, 2);
  EXPECT_EQ(t.per_char_flag, 1);
  EXPECT_EQ(settings2d().font_truetype, 0);
  EXPECT_EQ(font_file(), "STANDART.zkf") << "the font shown is kept as its file";
}

TEST_F(TextParamsDialogTest, ASlantBeyondTheLimitStaysOpenAtTheLimit) {
  plat::ui::push_dialog({"TXTPAR", {text(1010, "50"), text(1008, "-1")}, 1});
  plat::ui::push_dialog({"TXTPAR", {text(1008, "0.3")}, 1});
  plat::ui::push_dialog({"TXTPAR", {}, 1});
  EXPECT_EQ(TextParamsDialog(0), 1);
  EXPECT_TRUE(error_was_shown(766)) << "the second spacing is not negative";
  EXPECT_TRUE(error_was_shown(767));
  EXPECT_EQ(settings2d().text.slant, 45);
  EXPECT_EQ(settings2d().text.spacing2, 0.3);
}

TEST_F(TextParamsDialogTest, TheFontKindChangesAtOnceEvenWhenCancelled) {
  const TextParams2D before = settings2d().text;
  plat::ui::push_dialog({"TXTPAR", {click(1016), text(1007, "99")}, 2});
  EXPECT_EQ(TextParamsDialog(0), 0);
  EXPECT_EQ(settings2d().font_truetype, 1);
  EXPECT_EQ(settings2d().font_name, "Times");
  EXPECT_EQ(settings2d().text.width, before.width) << "Cancel keeps the values";
  // And back: the stroke kind starts from the standard font.
  plat::ui::push_dialog({"TXTPAR", {click(1017)}, 1});
  EXPECT_EQ(TextParamsDialog(0), 1);
  EXPECT_EQ(settings2d().font_truetype, 0);
  EXPECT_EQ(font_file(), "STANDART.zkf");
}

}  // namespace
