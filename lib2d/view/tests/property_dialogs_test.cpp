// The property dialogs: level and colour from their lists, the values of
// each kind with their ranges, and Cancel leaving the variables alone.
#include <string>

#include "lib2d/property_dialogs2d.h"
#include "selection_fixture.h"
#include "shown_errors.h"

namespace {

using FV = plat::ui::FieldValue;

// Scripts for these dialogs are built from the three helpers, which differ in how a field is
// operated: typed text, a chosen list row or a ticked box.
class PropertyDialogs : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    reset_property_dialogs2d();
  }
  static FV text(int id, const std::string& t) { return {id, FV::Kind::Text, t}; }
  static FV select(int id, int row) { return {id, FV::Kind::Select, "", row}; }
  static FV click(int id) { return {id, FV::Kind::Check, "", 1}; }
};

TEST_F(PropertyDialogs, LevelAndColourComeFromTheirLists) {
  int colour = 1, level = 1;
  // Rows count from 0. Levels begin at 1, so row 2 is level 3, while a colour equals its row, so
  // row 5 is colour 5.
  plat::ui::push_dialog({"EPROPERTY1", {select(3253, 2), select(3265, 5)}, 1});
  EXPECT_EQ(ElementPropertyDialog(&colour, &level), 1);
  EXPECT_EQ(level, 3);
  EXPECT_EQ(colour, 5);
  plat::ui::push_dialog({"EPROPERTY1", {select(3253, 0)}, 2});
  EXPECT_EQ(ElementPropertyDialog(&colour, &level), 0);
  EXPECT_EQ(level, 3) << "Cancel keeps the level";
}

TEST_F(PropertyDialogs, EachKindReadsItsValuesAfterLevelAndColour) {
  int colour = 2, level = 2;
  double v1 = 1, v2 = -4;
  // The -1 is refused and replaced by the limit 0, and the dialog opens again. The second script
  // changes nothing and accepts, which gives 0 and keeps the -7 typed the first time.
  plat::ui::push_dialog({"EPROPERTYC", {text(1359, "-1"), text(1360, "-7")}, 1});
  plat::ui::push_dialog({"EPROPERTYC", {}, 1});  // again at the limit 0
  EXPECT_EQ(ContourPropertyDialog(&colour, &level, &v1, &v2), 1);
  EXPECT_TRUE(error_was_shown(766));
  EXPECT_EQ(v1, 0);
  EXPECT_EQ(v2, -7) << "the second value may be negative";

  double h = 5, w = 4, slant = 0;
  plat::ui::push_dialog({"EPROPERTYTXT", {text(1365, "7"), text(1367, "15")}, 1});
  EXPECT_EQ(TextPropertyDialog(&colour, &level, &h, &w, &slant), 1);
  EXPECT_EQ(h, 7);
  // The script has no entry for the width, so OK must hand back the value passed in.
  EXPECT_EQ(w, 4);
  EXPECT_EQ(slant, 15);
  plat::ui::push_dialog({"EPROPERTYTXT", {text(1365, "9")}, 2});
  EXPECT_EQ(TextPropertyDialog(&colour, &level, &h, &w, &slant), 0);
  EXPECT_EQ(h, 7);

  int flag = 0;
  // Control numbers belong to their template: 1367 is a box to tick here but the slant field in
  // the text dialog. The values come in as 0 and -7 from the contour part.
  plat::ui::push_dialog({"EPROPERTYDIM", {click(1367), text(1369, "2.5")}, 1});
  EXPECT_EQ(DimensionPropertyDialog(&colour, &level, &v1, &v2, &flag), 1);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(v2, 2.5);
  EXPECT_EQ(level, 2);
}

}  // namespace
