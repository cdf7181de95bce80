// The wire EDM dialogs and the two-axis command's checks before picking.
#include "lib2d/machining/edm_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "cutter_fixture.h"
#include "lib2d/machining/contour_pages.h"
#include "platform/dialog.h"

namespace {

using namespace cutter_test;
using ::EdmStrategy2D;

// Runs the real dialogs on scripted answers. Each call of answer queues one reply, and a dialog
// that stays open takes the next one, so the replies must be queued in order before the dialog is
// run.
class EdmDialogs : public CutterFolders {
 protected:
  // The strategy tables and corner angles are global and OK writes into them, so each test starts
  // by putting them back to their defaults.
  void SetUp() override {
    CutterFolders::SetUp();
    ::edm2d_strategy() = {};
    ::edm4d_strategy() = {};
    zor2d::OffsetCornerAngles() = {};
  }
  void TearDown() override {
    // A reply still queued means a dialog closed earlier than the test expected.
    EXPECT_EQ(plat::ui::pending(), 0u) << "answers left unused";
    CutterFolders::TearDown();
  }
  // The stored text of every line of the parameter file that holds `prefix`.
  std::vector<std::string> stored(const std::string& prefix) {
    std::ifstream in(root_ / "bin" / "zorparam.ini");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
      if (l.find(prefix) != std::string::npos) lines.push_back(l);
    return lines;
  }
  // The value is searched for only behind the key on the same line, so a digit within the key
  // itself, like the 2 of "/Z2", cannot pass for the value.
  static bool holds(const std::vector<std::string>& lines, const std::string& key, const std::string& value) {
    for (const std::string& l : lines)
      if (l.find(key) != std::string::npos && l.find(value, l.find(key) + key.size()) != std::string::npos)
        return true;
    return false;
  }
};

TEST_F(EdmDialogs, Erroz4dStoreWritesEveryRowKeepingThoseItDoesNotShow) {
  EdmStrategy2D& table = ::edm4d_strategy();
  // These values differ from the defaults in v. If the store took the rows it does not show from v
  // instead of the table, the checks on Mode, E1 and Sp below would fail.
  table.mode = 1, table.e1 = 0.75, table.auto_point = 0, table.end_point = 0, table.pick = 0, table.sp = 1;
  EdmStrategy2D v;  // the command's working values: mode 0, e1 0.125, ...
  int wire = 1;
  // Button 3 stores and leaves the dialog open, so a second reply is needed to close it.
  answer("ERROZ4D", 3, {text(1192, "0.1"), text(1191, "3"), check(1236, 1), text(1196, "20")});
  answer("ERROZ4D", IDCANCEL);
  EXPECT_EQ(zor2d::RunErroz4dDialog(v, wire), 0);
  EXPECT_EQ(v.en, 0.0) << "cancel after store leaves the caller's values";
  const auto lines = stored("Sys/2D/EDM4D/Strateg/");
  EXPECT_EQ(lines.size(), 23u);
  EXPECT_TRUE(holds(lines, "/EN", "0.1"));
  // The dialog shows the number of passes, 3, while the key holds the passes after the first, 2.
  EXPECT_TRUE(holds(lines, "/Num_Eq", "2"));
  EXPECT_TRUE(holds(lines, "/Param", "1"));
  EXPECT_TRUE(holds(lines, "/Z2", "20"));
  EXPECT_TRUE(holds(lines, "/Mode", "1"));
  EXPECT_TRUE(holds(lines, "/E1", "0.75"));
  EXPECT_TRUE(holds(lines, "/Sp", "1"));
}

TEST_F(EdmDialogs, Erroz4dOkHandsBackAndRefusedFieldStaysOpen) {
  EdmStrategy2D v;
  int wire = 1;
  // A pass count of 0 is refused: the field shows 1 and the dialog stays.
  answer("ERROZ4D", IDOK, {text(1191, "0"), check(1225, 0)});
  // The count is not typed again: the refused field already shows 1, which comes back as num_eq 1
  // - 1 = 0.
  answer("ERROZ4D", IDOK, {check(1329, 1), text(1146, "45"), check(1233, 1), check(1259, 1), check(1225, 0)});
  ASSERT_EQ(zor2d::RunErroz4dDialog(v, wire), 1);
  // Fields for index 1 exist only if the dialog asked a second time, that is, if the first OK did
  // not close it.
  EXPECT_FALSE(dialog_fields_shown("ERROZ4D", 1).empty()) << "the refused count kept the dialog open";
  EXPECT_EQ(v.num_eq, 0);
  EXPECT_EQ(v.rbp, 0);
  EXPECT_EQ(v.alfa, 45);
  EXPECT_EQ(v.inter, 2);
  EXPECT_EQ(v.otr, 1);
  EXPECT_EQ(wire, 0);
  // OK updates the global table as well as the caller's copy.
  EXPECT_EQ(::edm4d_strategy().alfa, 45);
}

TEST_F(EdmDialogs, Erroz2dPassCountRangeAndAutomaticEndPoint) {
  EdmStrategy2D v = ::edm2d_strategy();
  answer("ERROZ2D", IDOK, {text(1191, "0")});  // refused: at least one pass
  answer("ERROZ2D", IDOK, {text(1191, "1"), check(1222, 0), check(1228, 1), check(1230, 1), text(1068, "170")});
  ASSERT_EQ(zor2d::RunErroz2dDialog(v), 1);
  EXPECT_EQ(v.num_eq, 0);
  EXPECT_EQ(v.end_point, 0);
  EXPECT_EQ(v.auto_point, 0) << "one pass without an end point has no automatic end point";
  EXPECT_EQ(v.mode, 1);
  EXPECT_EQ(::edm2d_strategy().mode, 1);
  EXPECT_EQ(zor2d::OffsetCornerAngles().rolling, 170);
  // Store: 17 keys.
  answer("ERROZ2D", 3, {text(1190, "0.3")});
  // Cancel makes the call return 0, but what button 3 wrote before it stays in the parameter file.
  answer("ERROZ2D", IDCANCEL);
  EXPECT_EQ(zor2d::RunErroz2dDialog(v), 0);
  const auto lines = stored("Sys/2D/EDM2D/Strateg/");
  EXPECT_EQ(lines.size(), 17u);
  EXPECT_TRUE(holds(lines, "/Ediam", "0.3"));
}

// A person can change a field only while it is enabled: the driver
// refuses an answer that touches a disabled one.
TEST_F(EdmDialogs, LeadKindAndModeDisableTheirFields) {
  struct Case {
    const char* dialog;
    int choose;  // the radio button clicked first
    int control;
    bool enabled;
  };
  const Case cases[] = {
      {"ERROZ4D", 1328, 1143, false}, {"ERROZ4D", 1328, 1145, false}, {"ERROZ4D", 1328, 1146, false},
      {"ERROZ4D", 1330, 1143, true},  {"ERROZ4D", 1330, 1145, true},  {"ERROZ4D", 1330, 1146, false},
      {"ERROZ4D", 1329, 1146, true},  {"ERROZ2D", 1230, 1223, false}, {"ERROZ2D", 1230, 1224, false},
      {"ERROZ2D", 1230, 1226, false}, {"ERROZ2D", 1230, 1193, false}, {"ERROZ2D", 1229, 1193, true},
      {"ERROZ2D", 1229, 1226, true},  {"ERROZ2D", 1328, 1145, false}, {"ERROZ2D", 1328, 1146, false},
      {"ERROZ2D", 1328, 1143, true},
  };
  // These controls are buttons and need a check; the others in the table are text fields and need
  // a text. The wrong kind of reply would blur what the case tests.
  const int buttons[] = {1223, 1224, 1226};
  for (const Case& c : cases) {
    const bool button = std::find(std::begin(buttons), std::end(buttons), c.control) != std::end(buttons);
    // The radio button comes first in the reply, because its click decides whether the control
    // after it is enabled.
    answer(c.dialog, IDCANCEL, {check(c.choose, 1), button ? check(c.control, 1) : text(c.control, "1")});
    EdmStrategy2D v;
    int wire = 1;
    auto run = [&] { return std::string(c.dialog) == "ERROZ4D" ? zor2d::RunErroz4dDialog(v, wire) : zor2d::RunErroz2dDialog(v); };
    if (c.enabled) {
      EXPECT_EQ(run(), 0) << c.dialog << " " << c.choose << " " << c.control;
    } else {
      EXPECT_THROW(run(), plat::ui::AnswerMismatch) << c.dialog << " " << c.choose << " " << c.control;
      // The exception leaves the dialog half answered, so the driver is cleared before the next
      // case and before the check in TearDown.
      plat::ui::reset();
    }
  }
}

TEST(Edm2AxisChecks, ValuesRefusedBeforePicking) {
  struct Case {
    double ediam, r, alfa, lr;
    int rbp, numEq, endPoint, autoPoint;
    int message;
  };
  // A message of 0 means the values are accepted. The arc length is the radius times the angle in
  // radians: 0.3 * 30 degrees gives 0.157 and passes, 0.3 * 4 degrees gives 0.0209 and is refused
  // with 405.
  const Case cases[] = {
      {0.25, 0.3, 30, 0.3, 0, 0, 1, 1, 0},      // lead arc 0.157, not below 0.025
      {0.25, 0.3, 4, 0.3, 0, 0, 1, 1, 405},     // lead arc 0.0209
      {0.005, 0.3, 30, 0.3, 0, 0, 1, 1, 404},   // wire below the tolerance
      {0.25, 0.1, 30, 0.3, 0, 0, 1, 1, 405},    // lead radius below the wire
      {0.25, 0.1, 30, 0.3, 1, 0, 1, 1, 0},      // perpendicular lead: no radius needed
      {0.25, 0.1, 30, 0.3, 4, 0, 1, 1, 0},
      {0.25, 0.3, 4, 0.3, 2, 0, 1, 1, 0},       // tangent lead ending at the automatic point
      {0.25, 0.3, 4, 0.3, 2, 1, 1, 1, 405},     // ... but not with two passes ending at E
      {0.25, 0.3, 30, 0.01, 0, 0, 1, 1, 406},   // lead too short
      {0.25, 0.3, 30, 0.01, 4, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    EdmStrategy2D s;
    s.ediam = c.ediam, s.r = c.r, s.alfa = c.alfa, s.lr = c.lr, s.rbp = c.rbp, s.num_eq = c.numEq;
    s.end_point = c.endPoint, s.auto_point = c.autoPoint;
    // The 0.01 is the tolerance, so a wire of 0.005 falls below it, and a lead of exactly 0.01 is
    // already too short where the lead kind checks it.
    EXPECT_EQ(zor2d::Edm2AxisValueCheck(s, 0.01), c.message)
        << "ediam " << c.ediam << " r " << c.r << " alfa " << c.alfa << " lr " << c.lr << " rbp " << c.rbp;
  }
}

// auto_point stays 1 throughout. It gives 2 only for a single pass with an end point; a second
// pass turns that into 1, and without an end point the result is 0 whatever auto_point says.
TEST(Edm2AxisChecks, PointRule) {
  EdmStrategy2D s;
  s.auto_point = 1, s.end_point = 1, s.num_eq = 0;
  EXPECT_EQ(zor2d::Edm2AxisPointRule(s), 2);
  s.num_eq = 1;
  EXPECT_EQ(zor2d::Edm2AxisPointRule(s), 1);
  s.end_point = 0;
  EXPECT_EQ(zor2d::Edm2AxisPointRule(s), 0);
}

}  // namespace
