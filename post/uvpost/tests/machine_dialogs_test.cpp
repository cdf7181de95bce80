/*
 * Each test queues scripted answers with push_dialog, opens a dialog function and then checks its
 * return value and the machine parameters or settings it left behind. An answer holds the field
 * values and the closing button, and must be queued before the call that consumes it. A dialog
 * that stays open after a refused field needs one more answer to close it.
 */
#include "platform/registry.h"
#include "shown_errors.h"
#include "uvpost/machine_dialogs.h"
#include "uvpost_fixture.h"

namespace {

using namespace uvpost;
using plat::ui::DialogAnswer;
using plat::ui::FieldValue;

FieldValue text(int id, const char* t) { return FieldValue{id, FieldValue::Kind::Text, t, 0, 0}; }
FieldValue check(int id, int v) { return FieldValue{id, FieldValue::Kind::Check, "", v, 0}; }

TEST_F(UvpostTest, MachineParametersGoToTheRegistryOnlyWhenConfirmed) {
  // Closed with button 2, so the typed values are dropped and dx still reads 500; the same fields
  // closed with 1 are stored.
  plat::ui::push_dialog(DialogAnswer{"DNCSTANOK", {text(3231, "2*300"), check(3233, 1), check(3235, 1)}, 2});
  EXPECT_EQ(S_Params(nullptr), 0);
  int draw, base;
  double dx, dy;
  Get_stanok_params(&draw, &base, &dx, &dy);
  EXPECT_EQ(dx, 500);
  plat::ui::push_dialog(DialogAnswer{"DNCSTANOK", {text(3231, "2*300"), check(3233, 1), check(3235, 1)}, 1});
  EXPECT_EQ(S_Params(nullptr), 1);
  Get_stanok_params(&draw, &base, &dx, &dy);
  // The field takes an expression: 2*300 is stored as 600.
  EXPECT_EQ(dx, 600);
  EXPECT_EQ(dy, 350);
  EXPECT_EQ(draw, 1);
  EXPECT_EQ(base, 1);
}

TEST_F(UvpostTest, StockBlockOriginFollowsItsMode) {
  // Mode 0: the block is centred on the origin whatever was typed.
  plat::ui::push_dialog(DialogAnswer{"ZAG", {text(1207, "100"), text(1208, "60"), text(1209, "20"), check(1205, 1)}, 1});
  EXPECT_EQ(SetBlock(nullptr), 1);
  EXPECT_EQ(settings().block_origin_mode, 0);
  // Minus half the size on each axis: 100 gives -50 and 20 gives -10.
  EXPECT_EQ(settings().block_origin[0], -50);
  EXPECT_EQ(settings().block_origin[2], -10);
  // Mode 2 and button 3: the typed origin, and the request for the drawing.
  plat::ui::push_dialog(
      DialogAnswer{"ZAG", {check(1036, 1), text(1037, "5"), text(1038, "6"), text(1039, "7")}, 3});
  EXPECT_EQ(SetBlock(nullptr), 2);
  EXPECT_EQ(settings().block_origin[1], 6);
  // A refused field keeps the dialog open; Cancel then changes nothing.
  plat::ui::push_dialog(DialogAnswer{"ZAG", {text(1207, "abc")}, 1});
  plat::ui::push_dialog(DialogAnswer{"ZAG", {}, 2});
  EXPECT_EQ(SetBlock(nullptr), 0);
  EXPECT_EQ(settings().block_size[0], 100);
  ASSERT_EQ(errors_shown().size(), 1u);
  EXPECT_NE(errors_shown()[0].title.find("763"), std::string::npos);
}

}  // namespace
