// The dimension commands: the values of linear dimensions, the text of a
// coordinate label, the diameter sign in the text dialog, the text size
// of the first dimension, and the style, move and restyle of dimensions.
#include <cmath>
#include <iterator>

#include "lib2d/alloc2d.h"
#include "lib2d/dimension_build2d.h"
#include "lib2d/dimension_commands2d.h"
#include "lib2d/dimension_placement2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/undo2d.h"
#include "drafting_fixture.h"

namespace {

using DimensionCommands = DraftingTest;

// The same two points give three values: selector 1 measures the 40 in y, selector 2 the 30 in x,
// and selector 0 the true distance, the root of 900 + 1600, which is 50.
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

// With a tolerance of 0.1 both values keep one decimal: 12.345 becomes 12.3 and -3.21 becomes
// -3.2.
TEST_F(DimensionCommands, CoordinateLabelRoundsToTheDraftingTolerance) {
  settings2d().draft_tolerance = 0.1;
  EXPECT_EQ(coordinate_label_text(12.345, -3.21), "(X12.3 Y-3.2)");
}

// The sign is stored as the single character 130 and shown as D. A lower-case d is accepted on the
// way back, and a text without the letter gains no sign.
TEST_F(DimensionCommands, DiameterSignIsEditedAsD) {
  const std::string stored = std::string(1, static_cast<char>(130)) + "20";
  EXPECT_EQ(dimension_text_for_edit(stored, false), "D20");
  EXPECT_EQ(dimension_text_from_edit("d25", false), std::string(1, static_cast<char>(130)) + "25");
  EXPECT_EQ(dimension_text_from_edit("25", false), "25");
}

TEST_F(DimensionCommands, FirstDimensionTakesAHeightOfAView) {
  // The reset derives the text height from the view: 100 here gives 5.
  d_->window[2] = 100;
  reset_dimension_text_size();
  EXPECT_DOUBLE_EQ(settings2d().dim_text_height, 5);
}

// Two clicks give the measured points and the third the place of the dimension; the -1 ends the
// command. The points differ by 30 and 40, hence the text 50.
TEST_F(DimensionCommands, LinearCommandRecordsEachDimension) {
  push_click(10, 10);
  push_click(40, 50);
  push_click(60, 30);
  push_status(-1);
  LinearDimensionCommand(0);
  ASSERT_NE(d_->first_dimension, nullptr);
  EXPECT_STREQ(d_->first_dimension->text.string, "50");
  Undo_undo();
  // Undo may unlink the dimension or merely hide it with a level of 0 or less, and either counts
  // as gone.
  EXPECT_TRUE(d_->first_dimension == nullptr || d_->first_dimension->level <= 0);
}

}  // namespace

namespace {

TEST_F(DimensionCommands, TextEditedAsDStoresTheDiameterSignInOneStep) {
  Dimension2D* d = build_linear_dimension(0, {10, 10}, {110, 10}, {60, 30});
  ASSERT_NE(d, nullptr);
  // The dimension owns its string, so the old one is released and the new one made with the
  // library's own allocator before the command gets to replace it.
  free2d(d->text.string);
  const std::string diameter = std::string(1, static_cast<char>(130)) + "20";
  d->text.string = dup_text2d(diameter.c_str(), diameter.size());
  push_click(60, 30);
  push_status(1);
  plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, "d25"}}, 1});
  push_status(-1);
  EditDimensionTextCommand();
  // The edit may leave the replaced dimension in the list, so the one with a positive level is
  // looked for instead of taking the first.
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

// ---- Style, move and restyle ----

namespace {

using FV = plat::ui::FieldValue;

// Adds cleanup for the orientation and the command state, which are global and would otherwise
// carry over into the next test.
class DimensionEdits : public DimensionCommands {
 protected:
  void TearDown() override {
    set_dimension_orientation(0);
    reset_dimension_commands2d();
    DimensionCommands::TearDown();
  }
  // The one dimension shown (the replaced ones are kept hidden for undo).
  Dimension2D* shown() const {
    // The search runs to the end of the list, so if several dimensions were live the last would be
    // returned.
    Dimension2D* found = nullptr;
    for (Dimension2D* k = d_->first_dimension; k; k = k->next)
      if (k->level > 0) found = k;
    return found;
  }
  // Gives a directly built dimension an undo step of its own, so that one undo after a command
  // takes back the command and leaves the dimension.
  static void record(Dimension2D* d) {
    Undo_beginStep();
    Undo_createD(d);
    Undo_closeStep();
  }
};

TEST_F(DimensionEdits, StyleDialogSetsTheNewDimensions) {
  settings2d().dim_text_height = 3;
  // Field 1059 is the height and 1061 the width, where 0 means the same as the height. Check 1065
  // switches the slant between 0 and 15 degrees, and 1063 sets orientation 1.
  plat::ui::push_dialog({"DIM",
                         {{1061, FV::Kind::Text, "0"}, {1059, FV::Kind::Text, "4"}, {1063, FV::Kind::Check, "", 1},
                          {1065, FV::Kind::Check, "", 1}},
                         1});
  DimensionStyleCommand();
  EXPECT_DOUBLE_EQ(settings2d().dim_text_height, 4);
  EXPECT_DOUBLE_EQ(settings2d().dim_text_size2, 4) << "no width: as wide as high";
  EXPECT_DOUBLE_EQ(settings2d().dim_text_slant, 15);
  EXPECT_EQ(dimension_orientation(), 1);
  Dimension2D* d = build_linear_dimension(0, {0, 0}, {30, 0}, {15, 10});
  ASSERT_NE(d, nullptr);
  EXPECT_DOUBLE_EQ(d->text.height, 4);
  EXPECT_DOUBLE_EQ(d->text.slant, 15);
  EXPECT_DOUBLE_EQ(d->text.angle, 0);
  // A width of its own; Cancel keeps every value, italic too.
  plat::ui::push_dialog({"DIM", {{1061, FV::Kind::Text, "2.5"}, {1065, FV::Kind::Check, "", 0}}, 1});
  DimensionStyleCommand();
  EXPECT_DOUBLE_EQ(settings2d().dim_text_size2, 2.5);
  EXPECT_DOUBLE_EQ(settings2d().dim_text_slant, 0);
  EXPECT_DOUBLE_EQ(build_linear_dimension(0, {0, 0}, {30, 0}, {15, 10})->text.width, 2.5);
  plat::ui::push_dialog({"DIM", {{1061, FV::Kind::Text, "7"}}, 2});
  DimensionStyleCommand();
  EXPECT_DOUBLE_EQ(settings2d().dim_text_size2, 2.5);
  EXPECT_DOUBLE_EQ(settings2d().dim_text_height, 4);
}

// A view of 100 would give the first dimension a text height of 5. Confirming the style dialog
// with 3 beforehand must keep the command from replacing that choice.
TEST_F(DimensionEdits, ChosenStyleHoldsForTheFirstDimension) {
  d_->window[2] = 100;
  plat::ui::push_dialog({"DIM", {{1061, FV::Kind::Text, "0"}, {1059, FV::Kind::Text, "3"}}, 1});
  DimensionStyleCommand();
  push_click(10, 10);
  push_click(40, 10);
  push_click(25, 30);
  push_status(-1);
  LinearDimensionCommand(2);
  ASSERT_NE(shown(), nullptr);
  EXPECT_DOUBLE_EQ(shown()->text.height, 3) << "not the view's 5";
}

TEST_F(DimensionEdits, MovedTextTakesTheDimensionLineAlongInOneStep) {
  settings2d().dim_text_height = 2;
  Dimension2D* d = build_linear_dimension(2, {10, 10}, {40, 10}, {25, 30});
  ASSERT_NE(d, nullptr);
  // A colour set by hand shows whether the replacement takes over the properties of its source.
  d->colour = d->text.colour = 5;
  record(d);
  push_click(25, 30);
  push_status(1);
  push_click(30, 60);
  push_status(-1);
  MoveDimensionCommand();
  Dimension2D* moved = shown();
  ASSERT_NE(moved, nullptr);
  ASSERT_NE(moved, d);
  EXPECT_DOUBLE_EQ(moved->text.x, 30);
  EXPECT_DOUBLE_EQ(moved->text.y, 60);
  EXPECT_DOUBLE_EQ(moved->pts[2].y, 59.4);
  EXPECT_DOUBLE_EQ(moved->pts[3].y, 59.4);
  EXPECT_DOUBLE_EQ(moved->pts[0].y, 10) << "the measured points stay";
  EXPECT_STREQ(moved->text.string, "30");
  EXPECT_EQ(moved->colour, 5) << "replaced in place: its colour kept";
  Undo_undo();
  // Undo brings back the very same object, not an equal copy, with its line still at 29.4.
  EXPECT_EQ(shown(), d);
  EXPECT_DOUBLE_EQ(d->pts[2].y, 29.4);
}

// Each kind in each placement mode: laid out again with its size and
// mode unchanged, a dimension stays where it is, however often.
TEST_F(DimensionEdits, RestyleInPlaceKeepsEveryKindWhereItIs) {
  settings2d().dim_text_height = 2;
  using Build = Dimension2D* (*)();
  // Lambdas without captures convert to the plain function pointer type, so the builders fit in
  // one array. The cases include reversed points and an angle in the opposite quadrant.
  const Build builds[] = {
      [] { return build_linear_dimension(0, {10, 10}, {40, 30}, {20, 40}); },
      [] { return build_linear_dimension(0, {40, 30}, {10, 10}, {30, 0}); },
      [] { return build_linear_dimension(1, {10, 10}, {40, 30}, {60, 20}); },
      [] { return build_linear_dimension(2, {10, 10}, {40, 30}, {20, 50}); },
      [] { return create_angular_dimension({0, 0}, {20, 0}, {0, 20}, {15, 15}); },
      [] { return create_angular_dimension({0, 0}, {-20, 0}, {0, -20}, {-15, -12}); },
      [] { return create_radius_dimension({10, 0}, {0, 0}, {20, 5}, 10); },
      [] { return create_diameter_dimension({10, 0}, {-10, 0}, {20, 5}, 10); },
      [] { return create_leader_dimension({10, 0}, {30, 20}, "A"); },
  };
  for (int mode = 0; mode <= 2; ++mode) {
    set_dimension_orientation(mode);
    for (size_t i = 0; i < std::size(builds); ++i) {
      Dimension2D* d = builds[i]();
      ASSERT_NE(d, nullptr) << i;
      // The anchor is compared rather than the text position, because in some modes the text
      // stands beside its point and moves when its size changes.
      const Point2D anchor = dimension_text_anchor(*d);
      // A second round catches an offset that is added again at each layout, which a single pass
      // could miss.
      for (int round = 0; round < 2; ++round) {
        restyle_dimension(d, std::fabs(d->text.height), std::fabs(d->text.width), d->orientation, d->text.slant);
        const Point2D again = dimension_text_anchor(*d);
        EXPECT_NEAR(again.x, anchor.x, 1e-9) << "mode " << mode << " case " << i << " round " << round;
        EXPECT_NEAR(again.y, anchor.y, 1e-9) << "mode " << mode << " case " << i << " round " << round;
      }
      // A copy of the structure that shares the string pointer; just its numbers are compared
      // after the layout.
      const Text2D before = d->text;
      const Point2D p2 = d->pts[2], p4 = d->pts[4];
      relayout_dimension(d, &d->text);
      // Text and line positions are compared for orientation 0 alone; for the others the anchor
      // check above has to do.
      if (d->orientation == 0) {
        EXPECT_NEAR(d->text.x, before.x, 1e-9) << "mode " << mode << " case " << i;
        EXPECT_NEAR(d->text.y, before.y, 1e-9) << "mode " << mode << " case " << i;
        EXPECT_NEAR(d->pts[2].x, p2.x, 1e-9) << "mode " << mode << " case " << i;
        EXPECT_NEAR(d->pts[4].y, p4.y, 1e-9) << "mode " << mode << " case " << i;
        EXPECT_NEAR(d->text.angle, before.angle, 1e-9) << "mode " << mode << " case " << i;
      }
    }
  }
}

TEST_F(DimensionEdits, RestyledTextStaysBesideItsPoint) {
  settings2d().dim_text_height = 2;
  set_dimension_orientation(1);
  Dimension2D* d = build_linear_dimension(0, {10, 10}, {40, 10}, {25, 30});
  ASSERT_NE(d, nullptr);
  const Point2D anchor = dimension_text_anchor(*d);
  EXPECT_NEAR(anchor.x, 25, 1e-9);
  EXPECT_NEAR(anchor.y, 30, 1e-9);
  // Taller text moves further aside: half its new length and two widths
  // (to the left, as the point lies 90 degrees from the dimension line).
  restyle_dimension(d, 5, 0, 1, 0);
  EXPECT_DOUBLE_EQ(d->text.width, 5);
  EXPECT_NEAR(d->text.x, 25 - 2 * 5 - d->text.laid_length / 2, 1e-9);
  EXPECT_NEAR(d->pts[4].y, 30 - 1.5, 1e-9);
  // Along the dimension again: the text stands at its point.
  restyle_dimension(d, 5, 5, 0, 15);
  EXPECT_NEAR(d->text.x, 25, 1e-9);
  EXPECT_DOUBLE_EQ(d->text.slant, 15);
}

// The dialog's width of 0 follows the height, so both become 3. The style goes to a new object
// while the source keeps its height of 2, ready for undo.
TEST_F(DimensionEdits, RestyleCommandReplacesEachDimensionInItsOwnStep) {
  settings2d().dim_text_height = 2;
  Dimension2D* d = build_linear_dimension(2, {10, 10}, {40, 10}, {25, 30});
  ASSERT_NE(d, nullptr);
  record(d);
  push_click(25, 30);
  push_status(0);
  plat::ui::push_dialog({"DIM", {{1059, FV::Kind::Text, "3"}, {1061, FV::Kind::Text, "0"}, {1065, FV::Kind::Check, "", 1}}, 1});
  push_status(0);
  RestyleDimensionsCommand();
  Dimension2D* copy = shown();
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, d);
  EXPECT_DOUBLE_EQ(copy->text.height, 3);
  EXPECT_DOUBLE_EQ(copy->text.width, 3);
  EXPECT_DOUBLE_EQ(copy->text.slant, 15);
  // The picked state must not pass to the replacement, or it would stay marked after the command.
  EXPECT_EQ(copy->selected, 0);
  EXPECT_DOUBLE_EQ(copy->text.y, 30);
  // One undo is enough, as the dimension was recorded in an earlier step of its own.
  Undo_undo();
  EXPECT_EQ(shown(), d);
  EXPECT_DOUBLE_EQ(d->text.height, 2);
}

}  // namespace
