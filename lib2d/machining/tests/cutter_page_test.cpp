/*
 * Drives the cutter page both through its parameter calls and as a live window. A record goes in
 * with SetTabParamsGr3Freza5, is adjusted to its shape and held in the shared CutterPage state;
 * the window edits that state, and GetTabParamsGr3Freza5 hands it back. The record is therefore
 * set before the page is opened. Other tests follow the values on into the depth page, the cutter
 * database and the table of entries registered by name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cutter_fixture.h"
#include "lib2d/settings2d.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "shell/command_handlers.h"
#include "lib2d/machining/cone_geometry.h"
#include "lib2d/machining/engraving_pages.h"
#include "lib2d/machining/machining_params.h"
#include "toolpath/cutter_record.h"

namespace {

using namespace cutter_test;
using namespace zor2d;

// The arguments after type are diameter, corner radius, length, taper, tip diameter and greatest
// length. Teeth 3, position 7 and identifier 42 are fixed, and the tests below expect these teeth
// and position values back.
Freza5Record cutter(int type, double d, double r, double l, double k, double tip, double lmax, const char* name) {
  Freza5Record f;
  f.Type = type;
  f.Diametr = d;
  f.Radius = r;
  f.Length = l;
  f.Konus = k;
  f.Min_diametr = tip;
  f.Length_max = lmax;
  f.Numteeth = 3;
  f.Position = 7;
  f.Uidentificator = 42;
  std::snprintf(f.Name, sizeof f.Name, "%s", name);
  return f;
}

// A cone whose length is the one its diameter gives (sizing mode 0).
Freza5Record cone() {
  // Radius 2 is half the diameter of 4, so the length is (2 - 0.05) / tan(30 degrees) = 3.3775. It
  // is kept unrounded because the round trip below compares bytes, and a rounded length would no
  // longer agree with the diameter.
  const double length = ConeLengthAt({0.1, 0.0, 30.0, 0.0}, 2.0, get_Zor_epsilon_2d());
  return cutter(3, 4.0, 0.0, length, 30.0, 0.1, 20.0, "V30");
}

class CutterPageTest : public CutterFolders {
 protected:
  // The window goes first, while the driver and the folders still exist; the base then resets and
  // removes them. IsWindow covers tests that destroyed the page themselves.
  void TearDown() override {
    if (page_ && IsWindow(page_)) DestroyWindow(page_);
    CutterFolders::TearDown();
  }
  // Only the latest window is remembered, so a test that opens a second page destroys the first
  // one itself.
  HWND open_page() { return page_ = CreateDlgGr3Freza5(nullptr); }
  // The person fills fields, then clicks into the name field: the last
  // field loses the focus (the page has no button that does nothing).
  void act(std::vector<FieldValue> fields) {
    // The page is a live window, so the answer is applied to it directly and not queued as for a
    // modal dialog.
    plat::apply_dialog_answer(page_, press("GR3_INSTR", IDOK, std::move(fields)));
    SetFocus(GetDlgItem(page_, 1059));
  }
  // Gives -1 when the field holds no number, which none of the expected values equals.
  double field(int id) {
    char t[64] = {};
    GetDlgItemTextA(page_, id, t, sizeof t);
    double v = -1;
    std::sscanf(t, "%lg", &v);
    return v;
  }
  HWND page_ = nullptr;
};

TEST_F(CutterPageTest, CuttersThatKeepThePagesRulesComeBackByteForByte) {
  std::string long_name(255, 'n');
  const Freza5Record cases[] = {
      cutter(0, 6, 0, 10, 0, 6, 30, "Flat6"),  cutter(1, 8, 1, 12, 0, 6, 40, "Torus8"),
      cutter(2, 6, 3, 10, 0, 0, 0, "Ball6"),   cone(),
      cutter(2, 10, 5, 20, 0, 0, 25, long_name.c_str()),
  };
  for (const auto& c : cases) {
    std::uint8_t before[kFreza5RecordSize], after[kFreza5RecordSize];
    PackFreza5Record(c, before);
    const Freza5Record in = UnpackFreza5Record(before);
    SetTabParamsGr3Freza5(&in);
    // Starts from the same bytes because the getter leaves the identifier to the caller; an empty
    // record would differ there.
    Freza5Record out = UnpackFreza5Record(before);
    GetTabParamsGr3Freza5(&out);
    PackFreza5Record(out, after);
    EXPECT_EQ(std::memcmp(before, after, kFreza5RecordSize), 0) << c.Name;
  }
  // Through the page itself for the shapes whose fields show every digit.
  for (int i = 0; i < 3; ++i) {
    std::uint8_t before[kFreza5RecordSize], after[kFreza5RecordSize];
    PackFreza5Record(cases[i], before);
    const Freza5Record in = UnpackFreza5Record(before);
    SetTabParamsGr3Freza5(&in);
    open_page();
    ASSERT_TRUE(page_);
    EXPECT_EQ(TabSaveDlgGr3Freza5(page_), 1);
    DestroyWindow(page_);
    Freza5Record out = UnpackFreza5Record(before);
    GetTabParamsGr3Freza5(&out);
    PackFreza5Record(out, after);
    EXPECT_EQ(std::memcmp(before, after, kFreza5RecordSize), 0) << cases[i].Name;
  }
}

TEST_F(CutterPageTest, TypeRulesOnTheWayIn) {
  // The shape decides which sizes survive. With D 6 and R 2 the torus gets the tip 6 - 2 * 2 = 2,
  // the ball gets the corner 6 / 2 = 3 and the tip 0, and the cylinder gets the corner 0 and the
  // tip 6. A cone keeps what it was given.
  const struct {
    Freza5Record in;
    int type;
    double radius, tip, konus;
  } cases[] = {
      {cutter(0, 6, 2, 10, 5, 1, 0, "a"), 3, 2, 1, 5},  // a taper above 1 degree makes a cone
      {cutter(7, 6, 2, 10, 0, 1, 0, "b"), 3, 2, 1, 0},  // an unknown type too
      {cutter(0, 6, 2, 10, 0.5, 1, 0, "c"), 0, 0, 6, 0},
      {cutter(1, 6, 2, 10, 0, 1, 0, "d"), 1, 2, 2, 0},
      {cutter(2, 6, 2, 10, 0, 1, 0, "e"), 2, 3, 0, 0},
  };
  for (const auto& c : cases) {
    SetTabParamsGr3Freza5(&c.in);
    EXPECT_EQ(CutterPage().type, c.type) << c.in.Name;
    EXPECT_EQ(CutterPage().cutter.Radius, c.radius) << c.in.Name;
    EXPECT_EQ(CutterPage().cutter.Min_diametr, c.tip) << c.in.Name;
    EXPECT_EQ(CutterPage().cutter.Konus, c.konus) << c.in.Name;
  }
  // The identifier is the caller's.
  Freza5Record out = cutter(0, 1, 1, 1, 1, 1, 1, "x");
  out.Uidentificator = 9;
  GetTabParamsGr3Freza5(&out);
  EXPECT_EQ(out.Uidentificator, 9);
  // The loop's last record, the ball "e", is still on the page.
  EXPECT_EQ(out.Type, 2);
  EXPECT_EQ(GetCutterPageLength(), 10);
}

TEST_F(CutterPageTest, SwitchingShapesKeepsEachShapesValues) {
  const Freza5Record c = cone();
  SetTabParamsGr3Freza5(&c);
  open_page();
  // The buffer is static so that the pointer stays valid after the lambda returns.
  EXPECT_STREQ([&] { static char t[16]; GetDlgItemTextA(page_, 1362, t, sizeof t); return t; }(), "FR_CON");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page_, 1055)));
  act({check(1368, 1)});
  EXPECT_EQ(CutterPage().type, 0);
  EXPECT_EQ(field(1027), 6.0);  // the cylinder's own memory
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page_, 1055)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page_, 1053)));
  act({check(1359, 1)});
  EXPECT_EQ(CutterPage().type, 3);
  EXPECT_EQ(field(1055), 30.0);
  EXPECT_EQ(field(1054), 0.1);
  EXPECT_EQ(field(1027), 4.0);
}

TEST_F(CutterPageTest, ATypeWithoutADatabaseKindHasNoButton) {
  const Freza5Record c = cutter(0, 6, 0, 10, 0, 6, 30, "f");
  // Indexed by cutter type: the cylinder uses kind 1, the torus has 0 and so loses its button
  // 1357, the ball uses 4 and the cone 2.
  const std::int32_t kinds[4] = {1, 0, 4, 2};
  SetTabParamsKindsGr3Freza5(&c, kinds);
  open_page();
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(page_, 1368)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(page_, 1357)));
  EXPECT_EQ(CutterDatabaseKind(), 1);
  act({check(1359, 1)});
  EXPECT_EQ(CutterDatabaseKind(), 2);
  double tip = 0, length = 0;
  GetCutterPageTipAndLength(&tip, &length);
  EXPECT_EQ(tip, 0.1);
  // The cone came from its memory (D 4, L 3); in mode 0 the page made the
  // diameter fit the length, so the length comes back as it was.
  EXPECT_NEAR(length, 3.0, 1e-9);
  // Half the tip plus the flank's widening over the length, doubled: 2 * (0.05 + 3 * 0.57735) =
  // 3.5641.
  EXPECT_NEAR(CutterPage().cutter.Diametr, 2 * (0.05 + 3 * std::tan(30 * kDegree)), 1e-9);
}

TEST_F(CutterPageTest, ATorusCornerIsLimitedToHalfTheDiameter) {
  const Freza5Record c = cutter(1, 6, 1, 10, 0, 4, 0, "t");
  SetTabParamsGr3Freza5(&c);
  open_page();
  // Half of D 6 is 3, so the typed 5 is cut down both in the held record and in the field itself.
  act({text(1053, "5")});
  EXPECT_EQ(CutterPage().cutter.Radius, 3.0);
  EXPECT_EQ(field(1053), 3.0);
}

TEST_F(CutterPageTest, TheDepthPageFollowsTheCutter) {
  const Freza5Record c = cutter(3, 4, 0, 3, 30, 0.4, 20, "v");
  SetTabParamsGr3Freza5(&c);
  MillPage() = MillPageValues{};
  // 12 differs from the cutter's length of 3 and from the 2 typed later, so the last check can
  // pass only if the page wrote the depth.
  MillPage().Depth = 12;
  open_page();
  act({text(1054, "0.4")});
  // The expected step is half the tip diameter of 0.4.
  EXPECT_EQ(MillPage().Step, 0.2);
  // In mode 1 the length is the entered size and the diameter follows, so the typed 2 stands and
  // reaches the depth page.
  CutterPage().mode = 1;
  act({check(1148, 1), text(1056, "2")});
  EXPECT_EQ(MillPage().Depth, 2.0);
}

TEST_F(CutterPageTest, StoreAndLoadThroughTheDatabase) {
  const Freza5Record ball = cutter(2, 8, 4, 16, 0, 0, 30, "ball8");
  SetTabParamsGr3Freza5(&ball);
  open_page();
  act({});
  plat::apply_dialog_answer(page_, press("GR3_INSTR", 1161));
  // The lines are kind, position, diameter, length, teeth and greatest length. The corner radius
  // is not stored; the 4 expected after loading is half the diameter.
  EXPECT_EQ(stored(4, "ball8"), "4\n7\n8\n16\n3\n30\n");
  // Another ball, then the stored one again.
  const Freza5Record other = cutter(2, 2, 1, 5, 0, 0, 9, "ball2");
  SetTabParamsGr3Freza5(&other);
  DestroyWindow(page_);
  open_page();
  // The row is queued before the press because the list opens and takes its answer while button
  // 1160 is being handled.
  choose_row(0);
  plat::apply_dialog_answer(page_, press("GR3_INSTR", 1160));
  Freza5Record out{};
  GetTabParamsGr3Freza5(&out);
  EXPECT_EQ(out.Diametr, 8);
  EXPECT_EQ(out.Radius, 4);
  EXPECT_EQ(out.Length, 16);
  EXPECT_EQ(out.Length_max, 30);
  EXPECT_EQ(out.Numteeth, 3);
  EXPECT_STREQ(out.Name, "ball8");
  EXPECT_FALSE(std::filesystem::exists(CutterHandoverPath()));
  // A cancelled choice changes nothing.
  SetTabParamsGr3Freza5(&other);
  cancel_list();
  plat::apply_dialog_answer(page_, press("GR3_INSTR", 1160));
  GetTabParamsGr3Freza5(&out);
  EXPECT_EQ(out.Diametr, 2);
  EXPECT_STREQ(out.Name, "ball2");
}

TEST_F(CutterPageTest, ARefusedFieldIsNotSaved) {
  const Freza5Record c = cutter(0, 6, 0, 10, 0, 6, 30, "f");
  SetTabParamsGr3Freza5(&c);
  open_page();
  SetDlgItemTextA(page_, 1058, "5000");
  // A refused field makes the save return 0, leaves the old position 7 in place and puts the focus
  // on the field to be corrected.
  EXPECT_EQ(TabSaveDlgGr3Freza5(page_), 0);
  EXPECT_EQ(CutterPage().cutter.Position, 7);
  EXPECT_EQ(GetFocus(), GetDlgItem(page_, 1058));
}

TEST_F(CutterPageTest, TheExportsAreRegisteredByName) {
  // Registration comes first, since the lookups below find the functions by name in the table.
  EXPECT_EQ(Zor2DRegisterCutterPageEntries(), 1);
  EXPECT_EQ(zor::shell::find_entry("CreateDlgGr3Freza5"), reinterpret_cast<void*>(&CreateDlgGr3Freza5));
  EXPECT_EQ(zor::shell::find_entry("TabSaveDlgGr3Freza5"), reinterpret_cast<void*>(&TabSaveDlgGr3Freza5));
  // The core reaches the page through the table with its own cutter record
  // (the 3D strategies' record, laid out as the page's).
  auto set = reinterpret_cast<void (*)(const CutterRecord*)>(zor::shell::find_entry("SetTabParamsGr3Freza5"));
  auto get = reinterpret_cast<void (*)(CutterRecord*)>(zor::shell::find_entry("GetTabParamsGr3Freza5"));
  ASSERT_NE(set, nullptr);
  ASSERT_NE(get, nullptr);
  const Freza5Record c = cutter(1, 9, 2, 11, 0, 5, 0, "via");
  CutterRecord r;
  // Copies as many bytes as a CutterRecord holds, so both types must agree in size and field
  // order; a field added to one alone would shift the values read below.
  std::memcpy(static_cast<void*>(&r), &c, sizeof r);
  set(&r);
  EXPECT_EQ(GetCutterPageLength(), 11);
  CutterRecord back;
  get(&back);
  EXPECT_EQ(back.L, 11);
  EXPECT_STREQ(back.name, "via");
}

}  // namespace
