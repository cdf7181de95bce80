// The current font chosen with its character table, texts refonted and
// given new parameters, characters of a text dragged apart, and texts
// turned into their strokes.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../../view/tests/selection_fixture.h"
#include "lib2d/settings2d.h"
#include "lib2d/text_anchor2d.h"
#include "lib2d/text_commands2d.h"
#include "lib2d/text_draw2d.h"
#include "lib2d/text_fonts.h"
#include "lib2d/text_layout2d.h"
#include "lib2d/undo2d.h"
#include "shown_errors.h"

namespace {

namespace fs = std::filesystem;
using FV = plat::ui::FieldValue;
constexpr int kConfirmNo = 3182;  // the "No" button of the yes-or-no question

// Two copies of the shipped standard font under two names: the font list
// sorts them ROMAN (row 0), STANDART (row 1).
class TextFontCommands : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    const fs::path shipped = fs::path(fonts_folder()) / "STANDART.zkf";
    folder_ = fs::path(path("FONTS"));
    fs::create_directories(folder_);
    fs::copy_file(shipped, folder_ / "STANDART.zkf");
    fs::copy_file(shipped, folder_ / "ROMAN.zkf");
    set_fonts_folder(folder_.string());
    Settings2D& st = settings2d();
    st.font_truetype = 0;
    st.font_name = stroke_font_path("STANDART");
    TextParams2D& tp = st.text;
    tp.layout = 1, tp.height = 10, tp.width = 10, tp.spacing1 = 0.2, tp.spacing2 = 0.1, tp.angle = 0;
    tp.alignment = 0, tp.per_char_flag = 0;
  }
  void TearDown() override {
    SetFontPreview2D(nullptr, 0);
    Undo_freeJournal();
    set_fonts_folder("");
    SelectionTest::TearDown();
  }
  static void choose_font(int row) { plat::ui::push_dialog({"GETLIST", {{3200, FV::Kind::Select, "", row}}, 1}); }
  // A window over the whole view takes every text; the right button ends.
  static void push_select_all() {
    push_click(1, 1);
    push_click(199, 149);
    push_status(0);
  }
  static std::string font_file(const Text2D* t) { return fs::path(t->font->name).filename().string(); }
  static std::vector<Text2D*> texts() {
    std::vector<Text2D*> out;
    for (Text2D* t = current_detail()->first_text; t; t = t->next)
      if (t->level > 0) out.push_back(t);
    return out;
  }
  fs::path folder_;
};

TEST_F(TextFontCommands, TheTableReplacesTheDrawingUntilTheFontIsTaken) {
  const View2D before = view2d();
  SetFontPreview2D(stroke_font_path("ROMAN").c_str(), 0);
  EXPECT_GT(segments_drawn([] { RedrawDetail(); }), 500) << "the character table over an empty detail";
  view2d().xmin = -500;  // the window moved while shown
  SetFontPreview2D(stroke_font_path("ROMAN").c_str(), 0);
  SetFontPreview2D(nullptr, 0);
  EXPECT_EQ(FontPreviewShown2D(), 0);
  EXPECT_DOUBLE_EQ(view2d().xmin, before.xmin) << "the drawing's window comes back";
  EXPECT_DOUBLE_EQ(view2d().width, before.width);

  // Declined, the list comes again; confirmed, the font is current.
  choose_font(1);
  push_status(0);
  choose_font(0);
  push_status(1);
  zor2d::ChooseFontCommand();
  EXPECT_EQ(fs::path(settings2d().font_name).filename().string(), "ROMAN.zkf");
  EXPECT_EQ(FontPreviewShown2D(), 0);
  EXPECT_EQ(plat::ui::pending(), 0u);
  // Esc at the table keeps the font; so does a cancelled list.
  choose_font(1);
  push_status(-1);
  zor2d::ChooseFontCommand();
  plat::ui::push_dialog({"GETLIST", {}, 2});
  zor2d::ChooseFontCommand();
  EXPECT_EQ(fs::path(settings2d().font_name).filename().string(), "ROMAN.zkf");
  EXPECT_EQ(FontPreviewShown2D(), 0);
}

TEST_F(TextFontCommands, SelectedTextsTakeTheChosenFontWithoutAnUndoStep) {
  Text2D* a = zor2d::CreateTextFromParams("AB", 20, 50, 0, nullptr);
  Text2D* b = zor2d::CreateTextFromParams("CD", 20, 100, 0, nullptr);
  ASSERT_TRUE(a && b);
  const double length = a->laid_length;
  set_detail_changed(0);
  push_select_all();
  choose_font(0);
  zor2d::ChangeTextFontCommand();
  EXPECT_EQ(font_file(a), "ROMAN.zkf");
  EXPECT_EQ(font_file(b), "ROMAN.zkf");
  EXPECT_EQ(a->selected, 0);
  EXPECT_NEAR(a->laid_length, length, 1e-9) << "laid out again in the (same-shaped) font";
  EXPECT_EQ(detail_changed(), 1);
  Undo_undo();
  EXPECT_EQ(font_file(a), "ROMAN.zkf") << "no undo step";
  // Nothing selected ends the command before the list.
  push_status(0);
  zor2d::ChangeTextFontCommand();
  EXPECT_EQ(plat::ui::pending(), 0u);
}

TEST_F(TextFontCommands, ParametersApplyToSelectedTextsWhileTheDialogIsAccepted) {
  zor2d::CreateTextFromParams("AB", 20, 50, 0, nullptr);
  push_select_all();
  plat::ui::push_dialog({"TXTPAR", {{1005, FV::Kind::Text, "20"}, {1012, FV::Kind::Text, "30"}}, 1});
  push_select_all();
  plat::ui::push_dialog({"TXTPAR", {{1005, FV::Kind::Text, "5"}}, 2});
  zor2d::TextParametersCommand();
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_DOUBLE_EQ(texts()[0]->height, 20);
  EXPECT_DOUBLE_EQ(texts()[0]->angle, 30);
  EXPECT_EQ(plat::ui::pending(), 0u) << "a cancelled dialog ends the command";
  Undo_undo();
  ASSERT_EQ(texts().size(), 1u);
  EXPECT_DOUBLE_EQ(texts()[0]->height, 10);
}

// The characters' starts of a text anchored at its start.
std::vector<Point2D> starts_of(Text2D* t) {
  std::vector<Point2D> s;
  double x = t->x, y = t->y;
  zor2d::TextAnchorPoint(t, &x, &y);
  ReadZkfFont(t->font);
  walk_text_characters(t, t->string, 1.0, &x, &y, [&](const TextCharacter2D& ch, double* px, double* py, bool draw) {
    if (draw) s.push_back({*px, *py});
    advance_character(t->font, ch, px, py);
  });
  release_font(t->font);
  return s;
}

TEST_F(TextFontCommands, DraggingACharacterWidensTheGapBeforeItAndEscPutsAllBack) {
  settings2d().text.alignment = 1;  // anchored at its end: the start comes back through the anchor
  Text2D* t = zor2d::CreateTextFromParams("HIH", 150, 50, 1, nullptr);
  ASSERT_NE(t, nullptr);
  const double x = t->x, y = t->y, length = t->laid_length;
  const std::vector<Point2D> s = starts_of(t);
  ASSERT_EQ(s.size(), 3u);
  // The third character moved about half the width away from the second
  // (clicks land on whole pixels, one unit each): the second's code grows
  // by the grid height (84 in the standard font) times half the move in
  // widths.
  const double moved = std::floor(s[2].x + 5) - s[2].x;
  const int code = static_cast<int>(84 * moved / 10 / 2);
  ASSERT_GT(code, 10);
  push_click(t->x - 1, t->y + 3);  // the pick of the text
  push_status(1);
  push_click(s[2].x, s[2].y);  // its third mark
  push_status(1);
  push_click(s[2].x + 5, s[2].y + 3);  // the new place: only the part along the baseline counts
  push_status(0);  // done with this text
  push_status(0);  // no next text
  zor2d::AdjustCharacterSpacingCommand();
  ASSERT_NE(t->per_char, nullptr);
  EXPECT_EQ(t->per_char_flag, 1);
  EXPECT_EQ(t->per_char[0], 0);
  EXPECT_EQ(t->per_char[1], code);
  EXPECT_EQ(t->alignment, 1);
  const double wider = 2 * code * 10 / 84.0;  // a code is half a design unit
  EXPECT_NEAR(t->laid_length, length + wider, 1e-6);
  EXPECT_NEAR(t->x, x + wider, 1e-6) << "the start stays, the end moves on";
  EXPECT_NEAR(t->y, y, 1e-9);
  EXPECT_EQ(TempPointCount2D(), 0);

  // Moving the first mark moves the text; Esc puts back all of it.
  const double x2 = t->x;
  const std::vector<Point2D> s2 = starts_of(t);
  push_click(t->x - 1, t->y + 3);
  push_status(1);
  push_click(s2[0].x, s2[0].y);
  push_status(1);
  push_click(s2[0].x - 20, s2[0].y);
  push_status(-1);
  zor2d::AdjustCharacterSpacingCommand();
  EXPECT_NEAR(t->x, x2, 1e-9);
  EXPECT_EQ(t->per_char[1], code);
  EXPECT_EQ(t->alignment, 1);
}

TEST_F(TextFontCommands, TextsBecomeTheirStrokesAsOneUndoStep) {
  zor2d::CreateTextFromParams("LT", 20, 50, 0, nullptr);
  auto shown_contours = [] {
    int n = 0;
    for (const Contour2D* c = current_detail()->first_contour; c; c = c->next) n += c->level > 0;
    return n;
  };
  struct Case {
    int fate, labels;
    size_t shown_texts;  // the text itself and its labels
  } cases[] = {{1, 0, 0}, {3, 1, 3}, {2, 0, 0}};
  for (const Case& c : cases) {
    push_select_all();
    plat::ui::push_dialog({"GET_ALT4", {{3078 + c.fate, FV::Kind::Check, "", 1}}, 1});
    plat::ui::push_dialog({"GETCONFIRM", {}, c.labels ? IDOK : kConfirmNo});
    zor2d::TextsToGeometryCommand();
    EXPECT_EQ(shown_contours(), 4) << "L and T are two strokes each: fate " << c.fate;
    size_t shown = 0;
    for (const Text2D* t : texts()) shown += t->colour >= 0;
    EXPECT_EQ(shown, c.shown_texts) << "fate " << c.fate;
    if (c.labels) {
      ASSERT_EQ(texts().size(), 3u);
      EXPECT_STREQ(texts()[1]->string, "L");
      EXPECT_STREQ(texts()[2]->string, "T");
      EXPECT_DOUBLE_EQ(texts()[2]->height, 2) << "a fifth of the text's height";
    }
    if (c.fate == 2) break;  // hiding is no edit of the journal
    Undo_undo();
    EXPECT_EQ(shown_contours(), 0) << "the undo step takes the strokes back: fate " << c.fate;
    ASSERT_EQ(texts().size(), 1u) << "and the labels";
    EXPECT_GE(texts()[0]->colour, 0);
  }
  EXPECT_EQ(plat::ui::pending(), 0u);
}

}  // namespace
