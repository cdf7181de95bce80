// The designer's model: grid, counters, identifiers and property checks.
#include <gtest/gtest.h>

#include "design_model.h"

using namespace dlgbuild;

namespace {

// On a grid of 7 the middle between 7 and 14 is 10.5, so 10 goes down and 11 goes up; on 10 the
// exact half 15 goes down. A grid of 0 leaves the value alone. Below zero the expected values lean
// toward zero: -6 gives 0 and -16 gives -10.
TEST(DesignModel, SnapsToTheNearestGridLineRoundingHalvesDown) {
  const struct {
    int grid, in, out;
  } cases[] = {{7, 10, 7}, {7, 11, 14}, {10, 15, 10}, {10, 16, 20}, {12, 6, 0},  {12, 7, 12},
               {0, 13, 13}, {10, -4, 0}, {10, -6, 0}, {10, -16, -10}, {7, 0, 0}, {10, 20, 20}};
  for (const auto& c : cases) EXPECT_EQ(snap(c.in, c.grid), c.out) << c.in << " on " << c.grid;
  // Each side snaps by itself, so the size can change: the width grows from 15 to 20.
  const RECT r = snap(RECT{11, 15, 26, 34}, 10);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 30);
}

// The check box is numbered from its own 7001 but also uses up a push button number, so the next
// button is 3, not 2. The edit text still starts at 3001.
TEST(DesignModel, CheckBoxesAndRadioButtonsUsePushButtonNumbers) {
  DesignerState s;
  const DesignControl b1 = make_control(Kind::PushButton, s);
  const DesignControl c1 = make_control(Kind::CheckBox, s);
  const DesignControl b2 = make_control(Kind::PushButton, s);
  EXPECT_EQ(b1.symbol, "ID_BUTTON_1");
  EXPECT_EQ(b1.number, 2001);
  EXPECT_EQ(b1.caption, "Моя кнопка 1");
  EXPECT_EQ(c1.symbol, "ID_CHECK_1");
  EXPECT_EQ(c1.number, 7001);
  EXPECT_EQ(b2.symbol, "ID_BUTTON_3");
  EXPECT_EQ(b2.number, 2003);
  const DesignControl e = make_control(Kind::EditText, s);
  EXPECT_EQ(e.caption, "");
  EXPECT_EQ(e.number, 3001);
  const Design d1 = make_design(s, 600, 360), d2 = make_design(s, 600, 360);
  EXPECT_EQ(d1.symbol, "IDD_MAIN_DIALOG_1");
  EXPECT_EQ(d1.number, 1001);
  EXPECT_EQ(d2.number, 1002);
}

// With grid 10 in 600 by 360 a rectangle may span 10 to 590 and 10 to 350. Without a grid one unit
// still has to remain at the edges.
TEST(DesignModel, RectanglesKeepAGridStepFromTheEdges) {
  EXPECT_TRUE(allowed(RECT{10, 10, 590, 350}, 10, 600, 360));
  EXPECT_FALSE(allowed(RECT{0, 10, 50, 50}, 10, 600, 360));
  EXPECT_FALSE(allowed(RECT{10, 10, 595, 50}, 10, 600, 360));
  EXPECT_TRUE(allowed(RECT{1, 1, 599, 359}, 0, 600, 360));
  EXPECT_FALSE(allowed(RECT{0, 1, 599, 359}, 0, 600, 360));
  const RECT n = normalized(RECT{50, 40, 10, 20});
  EXPECT_EQ(n.left, 10);
  EXPECT_EQ(n.bottom, 40);
}

// Zones 1 to 4 are left, top, right and bottom, and 0 is the inside. In a corner the left edge
// wins: (1, 1) and (2, 18) both give 1.
TEST(DesignModel, BorderZonesInTheirOrder) {
  const RECT c{0, 0, 80, 20};
  const struct {
    int x, y, zone;
  } cases[] = {{1, 1, 1}, {40, 2, 2}, {78, 10, 3}, {40, 18, 4}, {40, 10, 0}, {2, 18, 1}};
  for (const auto& k : cases) EXPECT_EQ(border_zone(c, k.x, k.y), k.zone) << k.x << "," << k.y;
}

// The steps share one registry and build on each other, so their order matters: an accepted
// identifier stays taken for the later calls.
TEST(DesignModel, PropertyChecks) {
  IdRegistry ids;
  Properties p;
  p.symbol = "ID_BUTTON_1";
  p.dx = 20;
  p.dy = 10;
  EXPECT_EQ(accept_properties(p, "ID_BUTTON_1", true, 10, ids), std::nullopt);
  EXPECT_FALSE(ids.is_free("ID_BUTTON_1"));
  // The same identifier for another new control is refused; an unchanged one passes.
  EXPECT_EQ(accept_properties(p, "ID_BUTTON_2", true, 10, ids), "Элемент с таким идентификатором уже существует");
  EXPECT_EQ(accept_properties(p, "ID_BUTTON_1", false, 10, ids), std::nullopt);
  p.symbol = "ID_OK";
  // Accepting a changed identifier frees the old one and takes the new one.
  EXPECT_EQ(accept_properties(p, "ID_BUTTON_1", false, 10, ids), std::nullopt);
  EXPECT_TRUE(ids.is_free("ID_BUTTON_1"));
  EXPECT_FALSE(ids.is_free("ID_OK"));
  p.symbol = "";
  EXPECT_EQ(accept_properties(p, "ID_OK", false, 10, ids), "Необходимо ввести идентификатор элемента");
  p.symbol = "ID_SMALL";
  p.dx = 9;
  EXPECT_EQ(accept_properties(p, "", true, 10, ids), "Указанный размер слишком мал!");  // 90 < 100
  p.dx = 0;
  EXPECT_EQ(accept_properties(p, "", true, 0, ids), "Указанный размер слишком мал!");  // 0 < 1 without grid
  p.dx = 1, p.dy = 1;
  // This passes as a new control because the two refusals above did not register ID_SMALL.
  EXPECT_EQ(accept_properties(p, "", true, 0, ids), std::nullopt);
}

}  // namespace
