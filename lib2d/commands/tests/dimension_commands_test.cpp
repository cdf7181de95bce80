// The dimension commands: the values of linear dimensions, the text of a
// coordinate label, the diameter sign in the text dialog and the text size
// of the first dimension.
#include "lib2d/alloc2d.h"
#include "lib2d/dimension_commands2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "drafting_fixture.h"

namespace {

using DimensionCommands = DraftingTest;

TEST_F(DimensionCommands, LinearDimensionsOfOneDiagonal) {
  struct Case {
    int selector;
    const char* text;
  };
  for (const Case& c : {Case{1, "40"}, Case{2, "30"}, Case{0, "50"}}) {
    Dimension2D* d = build_linear_dimension(c.selector, {0, 0}, {30, 40}, {50, 20});
    ASSERT_NE(d, nullptr) << c.selector;
    EXPECT_STREQ(d->text.string, c.text) << c.selector;
  }
}

TEST_F(DimensionCommands, CoordinateLabelRoundsToTheDraftingTolerance) {
  settings2d().draft_tolerance = 0.1;
  EXPECT_EQ(coordinate_label_text(12.345, -3.21), "(X12.3 Y-3.2)");
}

TEST_F(DimensionCommands, DiameterSignIsEditedAsD) {
  const std::string stored = std::string(1, static_cast<char>(130)) + "20";
  EXPECT_EQ(dimension_text_for_edit(stored, false), "D20");
  EXPECT_EQ(dimension_text_from_edit("d25", false), std::string(1, static_cast<char>(130)) + "25");
  EXPECT_EQ(dimension_text_from_edit("25", false), "25");
}

TEST_F(DimensionCommands, FirstDimensionTakesAHeightOfAView) {
  d_->window[2] = 100;
  reset_dimension_text_size();
  EXPECT_DOUBLE_EQ(settings2d().dim_text_height, 5);
}

TEST_F(DimensionCommands, LinearCommandRecordsEachDimension) {
  push_click(10, 10);
  push_click(40, 50);
  push_click(60, 30);
  push_status(-1);
  LinearDimensionCommand(0);
  ASSERT_NE(d_->first_dimension, nullptr);
  EXPECT_STREQ(d_->first_dimension->text.string, "50");
  Undo_undo();
  EXPECT_TRUE(d_->first_dimension == nullptr || d_->first_dimension->level <= 0);
}

}  // namespace

namespace {

TEST_F(DimensionCommands, TextEditedAsDStoresTheDiameterSignInOneStep) {
  Dimension2D* d = build_linear_dimension(0, {10, 10}, {110, 10}, {60, 30});
  ASSERT_NE(d, nullptr);
  free2d(d->text.string);
  const std::string diameter = std::string(1, static_cast<char>(130)) + "20";
  d->text.string = dup_text2d(diameter.c_str(), diameter.size());
  push_click(60, 30);
  push_status(1);
  plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, "d25"}}, 1});
  push_status(-1);
  EditDimensionTextCommand();
  Dimension2D* shown = nullptr;
  for (Dimension2D* k = d_->first_dimension; k; k = k->next)
    if (k->level > 0) shown = k;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::string(shown->text.string), std::string(1, static_cast<char>(130)) + "25");
  Undo_undo();
  for (Dimension2D* k = d_->first_dimension; k; k = k->next)
    if (k->level > 0) shown = k;
  EXPECT_EQ(std::string(shown->text.string), diameter);
}

}  // namespace
