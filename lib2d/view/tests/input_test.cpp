/*
 * Plays scripted clicks and answers into the pickers and confirmations of the 2D input and checks
 * what they return, mark or leave behind. A test queues its events with push_click and push_status
 * before the call, because the input takes them from that queue while it runs, in the order they
 * were pushed. A result of 1 stands for a given point or a yes, 0 and -1 for the ways of
 * declining. The last test leaves the mouse aside and loads stored parameters into variables of
 * the caller.
 */
#include <cstring>

#include "lib2d/input2d.h"
#include "selection_fixture.h"
#include "shown_errors.h"
#include "utils/param_store.h"

namespace {

using PickInput = SelectionTest;

TEST_F(PickInput, PickObjectRefusesKindsTheDetailDoesNotHold) {
  line(0, 50, 100, 50);
  ObjectRef2D ref{};
  EXPECT_EQ(PickObject2D(0, 16, &ref), -1) << "no contour";
  EXPECT_TRUE(error_was_shown(502));
  EXPECT_EQ(PickObject2D(0, 64, &ref), -1) << "no text";
  plat::ui::reset();
  push_click(50, 50);
  push_status(1);
  EXPECT_EQ(PickObject2D(0, 2, &ref), 1);
  EXPECT_EQ(ref.kind, kKindElement);
  EXPECT_EQ(ref.selected, 1);
  EXPECT_EQ(MemberPicking2D(), 0) << "member picking is off again";
}

TEST_F(PickInput, PickObjectForDimensionsOpensThePickerOnAnEmptyDetail) {
  ObjectRef2D ref{};
  push_status(0);
  EXPECT_EQ(PickObject2D(0, 128, &ref), 0) << "the right button ends the picker";
  EXPECT_FALSE(error_was_shown(502));
}

TEST_F(PickInput, PointOnElementIsTheFootOfThePerpendicular) {
  Element2D* e = line(0, 50, 100, 50);
  ObjectRef2D ref{};
  // The click lies one unit above the line, so y must come back as 50 and not 51.
  push_click(50, 51);
  push_status(1);
  EXPECT_EQ(PickPointOnElement2D(&ref), 1);
  EXPECT_EQ(ref.object, e);
  EXPECT_NEAR(ref.x, 50, 1e-9);
  EXPECT_NEAR(ref.y, 50, 1e-9);
  push_click(50, 52);
  push_status(0);  // not this point: asked again
  push_status(-1);
  EXPECT_EQ(PickPointOnElement2D(&ref), -1);
}

TEST_F(PickInput, ConfirmationsAskAndEraseTheShape) {
  push_status(1);
  EXPECT_EQ(ConfirmLine2D(0, 0, 10, 10), 1);
  EXPECT_EQ(CurrentHighlightShape2D().kind, 0);
  push_status(0);
  EXPECT_EQ(ConfirmArc3P2D(0, 0, 5, 5, 10, 0), 0);
  EXPECT_EQ(CurrentHighlightShape2D().kind, 0);
  AddTempPoint2D(3, 3);
  push_status(1);
  EXPECT_EQ(ConfirmTempPoints2D(), 1);
  EXPECT_EQ(TempPointColour2D(), 15);
}

TEST_F(PickInput, CrossingOfTwoLinesNearTheClick) {
  line(0, 50, 100, 50);
  line(50, 0, 50, 100);
  double x = 0, y = 0;
  // The click misses the crossing by 2 in both directions; the result must be the computed
  // intersection (50, 50).
  push_click(52, 52);
  EXPECT_EQ(PickCrossingPoint2D(0, &x, &y), 1);
  EXPECT_NEAR(x, 50, 1e-9);
  EXPECT_NEAR(y, 50, 1e-9);
}

TEST_F(PickInput, ParamBlockCopiesStoredTextsIntoTheCallersBuffer) {
  ZPRM_Set("Sys/2D/Test/Count", ZPRM_INT, 7);
  ZPRM_Set("Sys/2D/Test/Name", ZPRM_TEXT, "Kontur");
  int count = 0;
  char buffer[ZDP_TEXT_BUF_SIZE] = "old";
  char* name = buffer;
  // The text entry takes the address of the pointer, not of the buffer. Loading has to write
  // through that pointer and leave it aimed at the buffer, which is checked apart from the text.
  ZdpParam block[] = {{"Sys/2D/Test/Count", ZDP_INT, &count}, {"Sys/2D/Test/Name", ZDP_TEXT_PTR, &name}};
  EXPECT_EQ(LoadParamBlock(block, 2), 1);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(name, buffer);
  EXPECT_STREQ(buffer, "Kontur");
}

}  // namespace
