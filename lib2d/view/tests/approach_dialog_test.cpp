// The dialog "PDOTH" of the lead elements.
#include "lib2d/approach_dialog2d.h"
#include "shown_errors.h"
#include "view_fixture.h"

namespace {

using ApproachDialogTest = ViewTest;
using plat::ui::FieldValue;

TEST_F(ApproachDialogTest, OkHandsBackTheKindSizesAndBox) {
  double a = 10, b = 10, r = 20, d = 60;
  int kind = 0, both = 1;
  // An angle out of range keeps the dialog open with its message.
  plat::ui::push_dialog({"PDOTH", {{1141, FieldValue::Kind::Check, "", 1}, {1146, FieldValue::Kind::Text, "400"}}, 1});
  plat::ui::push_dialog({"PDOTH",
                         {{1143, FieldValue::Kind::Text, "4"},
                          {1145, FieldValue::Kind::Text, "12.5"},
                          {1146, FieldValue::Kind::Text, "-90"},
                          {1147, FieldValue::Kind::Check, "", 0}},
                         1});
  ASSERT_EQ(ApproachDialog(&a, &b, &r, &d, &kind, &both), 1);
  EXPECT_TRUE(error_was_shown(767));
  EXPECT_EQ(kind, 2);
  EXPECT_DOUBLE_EQ(a, 4);
  EXPECT_DOUBLE_EQ(b, 10);  // disabled for the kind, handed back as it was
  EXPECT_DOUBLE_EQ(r, 12.5);
  EXPECT_DOUBLE_EQ(d, -90);
  EXPECT_EQ(both, 0);
}

TEST_F(ApproachDialogTest, CancelLeavesTheVariables) {
  double a = 1, b = 2, r = 3, d = 4;
  int kind = 5, both = 0;
  plat::ui::push_dialog({"PDOTH", {{1143, FieldValue::Kind::Text, "99"}}, 2});
  EXPECT_EQ(ApproachDialog(&a, &b, &r, &d, &kind, &both), 0);
  EXPECT_DOUBLE_EQ(a, 1);
  EXPECT_EQ(kind, 5);
}

}  // namespace
