// The text parameter dialog over the current text defaults: what OK
// takes, the range checks, and the font kind that changes at once.
#include <cstring>
#include <filesystem>
#include <string>

#include "lib2d/settings2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/text_params_dialog2d.h"
#include "lib2d/undo2d.h"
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

// The angle is typed once the layout along a line enables it; along an
// arc it has none.
TEST_F(TextParamsDialogTest, OkTakesTheFieldsAndTheKinds) {
  plat::ui::push_dialog({"TXTPAR", {click(1001)}, 1});
  EXPECT_EQ(TextParamsDialog(0), 1);
  EXPECT_EQ(settings2d().text.layout, 2);
  plat::ui::push_dialog({"TXTPAR", {text(1012, "30")}, 1});
  EXPECT_THROW(TextParamsDialog(0), plat::ui::AnswerMismatch) << "the angle is disabled along an arc";
  plat::ui::reset();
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
  EXPECT_EQ(t.layout, 1) << "a straight baseline";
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

// Two picked texts and a line: the first text's values are shown, each
// text is replaced by its edited copy in an undo step of its own, the line
// is passed over; a refused field changes no text.
TEST_F(TextParamsDialogTest, PickedTextsTakeTheValuesEachAsAnUndoStep) {
  auto text_at = [](double x, const char* s) {
    Text2D tb{};
    tb.font = get_font(stroke_font_path("STANDART").c_str(), 0);
    tb.string = dup_text2d(s, static_cast<int>(std::strlen(s)));
    tb.layout = 1, tb.x = x, tb.y = 10, tb.height = 5, tb.width = 4, tb.angle = 0, tb.arc_r = -1, tb.level = 1;
    return new_text(&tb);
  };
  Text2D* a = text_at(10, "AB");
  Text2D* b = text_at(60, "CD");
  Element2D* e = line(0, 0, 10, 0);
  ObjectList2D* list = nullptr;
  for (void* o : {static_cast<void*>(b), static_cast<void*>(e), static_cast<void*>(a)}) {
    list = Undo_newRecord(list);
    ASSERT_NE(list, nullptr);
    list->ref->kind = o == e ? kKindElement : kKindText;
    list->ref->object = o;
  }
  const int steps = undo_journal2d().position;
  plat::ui::push_dialog({"TXTPAR", {text(1010, "50")}, 1});
  plat::ui::push_dialog({"TXTPAR", {}, 2});
  EXPECT_EQ(EditTextParamsDialog(list), 0);
  EXPECT_EQ(undo_journal2d().position, steps) << "nothing changed";
  EXPECT_EQ(a->height, 5);

  set_detail_changed(0);
  plat::ui::push_dialog({"TXTPAR", {text(1005, "8"), text(1012, "15"), click(1004)}, 1});
  EXPECT_EQ(EditTextParamsDialog(list), 1);
  EXPECT_EQ(undo_journal2d().position, steps + 2);
  EXPECT_EQ(detail_changed(), 1);
  int edited = 0;
  for (Text2D* t = d_->first_text; t; t = t->next) {
    if (t->level <= 0) continue;
    ++edited;
    EXPECT_EQ(t->height, 8);
    EXPECT_EQ(t->angle, 15);
    EXPECT_EQ(t->width, 4) << "the first text's width, kept";
    EXPECT_EQ(t->alignment, 2);
  }
  EXPECT_EQ(edited, 2);
  Undo_freeStep(&list);
  Undo_freeJournal();
}

}  // namespace
