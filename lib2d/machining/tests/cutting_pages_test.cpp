// The cutting dialog "REZKA", its four pages and its 42-row table.
#include "lib2d/machining/cutting_pages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cutter_fixture.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "shown_errors.h"

namespace {

using namespace cutter_test;
using namespace zor2d;

// The page counts from 0, and 1388 is the tab control of the cutting dialog. Control ids repeat
// between its pages, so a field answer must follow the tab answer that brings its page up.
FieldValue cutting_tab(int page) { return tab(page, 1388); }

// Gives a row's value as text, so integer and real rows can be compared alike. std::to_string
// writes reals with six decimals: 180 becomes "180.000000". A key that is not in the table gives
// "missing" and the key, which fails the comparison and names the culprit.
std::string value_of(CuttingParams* p, const std::string& key) {
  for (const ParamRow& r : CuttingTable(p))
    if (r.key == key)
      return r.type == kParamInt ? std::to_string(*static_cast<int*>(r.address))
                                 : std::to_string(*static_cast<double*>(r.address));
  return "missing " + key;
}

// One "key=value" string per row, in table order, so a single comparison of two results covers the
// whole block and a failure prints the row that differs. Reals that differ only beyond the sixth
// decimal count as equal.
std::vector<std::string> values_of(CuttingParams* p) {
  std::vector<std::string> out;
  for (const ParamRow& r : CuttingTable(p)) out.push_back(r.key + "=" + value_of(p, r.key));
  return out;
}

// What the parameter store holds now.
CuttingParams store_now() {
  CuttingParams p;
  p.correct.shift = -1;  // every row must come from the store
  // The rows hold addresses inside p, so the values read from the store land directly in the local
  // block.
  ParamRowsGet(CuttingTable(&p));
  return p;
}

class CuttingPages : public CutterFolders {
 protected:
  // Writes the default block to the store before the test body, so that no test depends on values
  // another one left there.
  void SetUp() override {
    CutterFolders::SetUp();
    CuttingParams defaults;
    ASSERT_EQ(ParamRowsSet(CuttingTable(&defaults)), 1);
  }
};

TEST_F(CuttingPages, TheTableHas42DistinctRowsInBlockOrder) {
  CuttingParams p;
  const auto rows = CuttingTable(&p);
  ASSERT_EQ(rows.size(), 42u);
  std::set<std::string> keys;
  for (const ParamRow& r : rows) keys.insert(r.key);
  // Two rows with one key would share a single store entry, and the later write would replace the
  // earlier. The set drops such duplicates, so its size must equal the row count. The index checks
  // below then pin the order, up to the last row, 41.
  EXPECT_EQ(keys.size(), 42u) << "the two radii live in different blocks";
  EXPECT_EQ(rows[0].key, "Sys/2D/Cutting/AppRet/normal");
  EXPECT_EQ(rows[16].key, "Sys/2D/Cutting/Correct/yes_no");
  EXPECT_EQ(rows[26].key, "Sys/2D/Cutting/Pathtracing/oder");
  EXPECT_EQ(rows[41].key, "Sys/2D/Cutting/Cutting/usepoint");
  EXPECT_EQ(value_of(&p, "Sys/2D/Cutting/Correct/MAObk"), "180.000000");
  EXPECT_EQ(value_of(&p, "Sys/2D/Cutting/Pathtracing/arch_thickness"), "0.200000");
}

TEST_F(CuttingPages, DefaultsCheckEveryApproachBox) {
  CuttingAppRet b;
  // The block is handed over before the window is made, because the page fills its controls from
  // it.
  SetTabParamsRPo(&b);
  HWND page = CreateDlgRPo(nullptr);
  ASSERT_NE(page, nullptr);
  for (int id : {1318, 1319, 1320, 1321, 1322}) EXPECT_TRUE(IsDlgButtonChecked(page, id)) << id;
  DestroyWindow(page);
}

// The default block with yes_no at 1 starts with both groups of controls disabled. Clearing 1324
// and checking 1396 enables the nine of them, and the save then yields 0 for both flags.
TEST_F(CuttingPages, EnablingRules) {
  CuttingCorrect c;
  c.yes_no = 1;
  SetTabParamsRKorr(&c);
  HWND korr = CreateDlgRKorr(nullptr);
  for (int id : {1397, 1398, 1403, 1399, 1400}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(korr, id))) << id;
  for (int id : {1418, 1419, 1420, 1421}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(korr, id))) << id;
  plat::apply_dialog_answer(korr, press("R_KORR", IDOK, {check(1324, 0), check(1396, 1)}));
  for (int id : {1397, 1398, 1403, 1399, 1400, 1418, 1419, 1420, 1421})
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(korr, id))) << id;
  // The save moves the controls into the page's own block, and only then does GetTabParamsRKorr
  // hand out what was entered.
  ASSERT_EQ(TabSaveDlgRKorr(korr), 1);
  GetTabParamsRKorr(&c);
  EXPECT_EQ(c.yes_no, 0);
  EXPECT_EQ(c.no_equidistant, 0);
  DestroyWindow(korr);

  CuttingPathtracing t;
  t.ignor = 1;
  SetTabParamsRSeq(&t);
  HWND seq = CreateDlgRSeq(nullptr);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(seq, 1406)));
  plat::apply_dialog_answer(seq, press("R_SEQ", IDOK, {check(1410, 1)}));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(seq, 1406)));
  ASSERT_EQ(TabSaveDlgRSeq(seq), 1);
  GetTabParamsRSeq(&t);
  EXPECT_EQ(t.detail, 1);
  EXPECT_EQ(t.ignor, 1) << "a disabled box is still read as it shows";
  DestroyWindow(seq);
}

// A refused field keeps the page on it, and the fields after it unread.
TEST_F(CuttingPages, ARefusedFieldKeepsThePage) {
  // The save reads the fields in order. The -1 in 1411 is refused with message 766, so the 7 in
  // 1415 and the tick in 1323 are not taken yet, and handcutting still has its default 2. The
  // refusal also replaces the -1 by the limit 0, so the second save passes and takes all three: 0,
  // 7 and 1.
  CuttingTransitions k;
  SetTabParamsRPerVr(&k);
  HWND page = CreateDlgRPerVr(nullptr);
  plat::apply_dialog_answer(page, press("R_PER_VR", IDOK, {text(1411, "-1"), text(1415, "7"), check(1323, 1)}));
  EXPECT_EQ(TabSaveDlgRPerVr(page), 0);
  EXPECT_TRUE(error_was_shown(766));
  EXPECT_EQ(GetFocus(), GetDlgItem(page, 1411));
  GetTabParamsRPerVr(&k);
  EXPECT_EQ(k.handcutting, 2.0);
  EXPECT_EQ(k.startpoint, 0);
  EXPECT_EQ(TabSaveDlgRPerVr(page), 1) << "the field now shows its limit";
  GetTabParamsRPerVr(&k);
  EXPECT_EQ(k.minlength, 0);
  EXPECT_EQ(k.handcutting, 7);
  EXPECT_EQ(k.startpoint, 1);
  DestroyWindow(page);

  // In the dialog OK does not close on it.
  CuttingParams p;
  // The refused -3 keeps the dialog open after OK, so it goes on to take the second queued answer,
  // Cancel.
  answer("REZKA", IDOK, {cutting_tab(0), text(1394, "-3")});
  answer("REZKA", IDCANCEL);
  EXPECT_EQ(CuttingDialog(&p), 0);
  CuttingParams now = store_now(), defaults;
  EXPECT_EQ(values_of(&now), values_of(&defaults)) << "Cancel writes nothing";
}

// Each page's controls reach their rows of the store after OK.
TEST_F(CuttingPages, EveryPageReachesTheStore) {
  // The expected value is written as value_of prints it: "7.000000" for a real row, "2" for an
  // integer one. The page matters as much as the id: 1408 sets oder to 4 on page 2 but jumps to 2
  // on page 3.
  const struct {
    int page;
    FieldValue field;
    const char* key;
    const char* value;
  } cases[] = {
      {0, text(1390, "1.5"), "Sys/2D/Cutting/AppRet/lengthAppNorm", "1.500000"},
      {0, text(1394, "7"), "Sys/2D/Cutting/AppRet/lengthInclin", "7.000000"},
      {0, check(1322, 0), "Sys/2D/Cutting/AppRet/inclin", "0"},
      {0, check(1321, 0), "Sys/2D/Cutting/AppRet/noAppRet", "0"},
      {1, check(1401, 1), "Sys/2D/Cutting/Correct/yes_no", "1"},
      {1, check(1403, 1), "Sys/2D/Cutting/Correct/norm_tang", "2"},
      {1, text(1400, "0.25"), "Sys/2D/Cutting/Correct/length_off", "0.250000"},
      {1, check(1325, 0), "Sys/2D/Cutting/Correct/clearance", "0"},
      {2, check(1408, 1), "Sys/2D/Cutting/Pathtracing/oder", "4"},
      {2, check(1323, 1), "Sys/2D/Cutting/Pathtracing/right_left", "1"},
      {2, check(1324, 1), "Sys/2D/Cutting/Pathtracing/right_left", "2"},
      {2, text(1417, "0.5"), "Sys/2D/Cutting/Pathtracing/arch_thickness", "0.500000"},
      {2, check(1409, 1), "Sys/2D/Cutting/Pathtracing/fromin", "1"},
      {3, check(1408, 1), "Sys/2D/Cutting/Cutting/jumps", "2"},
      {3, check(1416, 1), "Sys/2D/Cutting/Cutting/cutvertslop", "2"},
      {3, check(1413, 1), "Sys/2D/Cutting/Cutting/cutautohand", "1"},
      {3, text(1415, "4"), "Sys/2D/Cutting/Cutting/handcutting", "4.000000"},
      {3, check(1324, 1), "Sys/2D/Cutting/Cutting/usepoint", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    CuttingParams defaults;
    // The dialog starts from the store, so without this reset a case would begin with the values
    // the previous case saved.
    ASSERT_EQ(ParamRowsSet(CuttingTable(&defaults)), 1);
    CuttingParams p;
    answer("REZKA", IDOK, {cutting_tab(c.page), c.field});
    ASSERT_EQ(CuttingDialog(&p), 1);
    EXPECT_EQ(value_of(&p, c.key), c.value);
    CuttingParams s = store_now();
    // The first comparison looks at the block the caller gets back, this one at what a fresh read
    // of the store gives.
    EXPECT_EQ(value_of(&s, c.key), c.value);
  }
}

TEST_F(CuttingPages, StoredValuesComeBackThroughEveryPage) {
  CuttingParams in;
  in.app_ret.tangent = 0, in.app_ret.angl = 33;
  in.correct.yes_no = 1, in.correct.no_equidistant = 0, in.correct.shift = 2.5;
  in.pathtracing.detail = 1, in.pathtracing.oder = 3, in.pathtracing.distance = 12;
  in.cutting.cutvertslop = 1, in.cutting.minlength = 0.75;
  ASSERT_EQ(ParamRowsSet(CuttingTable(&in)), 1);
  // This block holds defaults, so it can equal the stored one only if the dialog loads the store
  // into it.
  CuttingParams p;
  // Visiting the four tabs without an edit fills each page and reads it back, so a control tied to
  // the wrong row would change a value.
  answer("REZKA", IDOK, {cutting_tab(0), cutting_tab(1), cutting_tab(2), cutting_tab(3)});
  ASSERT_EQ(CuttingDialog(&p), 1);
  EXPECT_EQ(values_of(&p), values_of(&in));
  CuttingParams s = store_now();
  EXPECT_EQ(values_of(&s), values_of(&in));
  // Save as defaults keeps the dialog open; Cancel then leaves the store.
  answer("REZKA", 3, {cutting_tab(3), text(1411, "9")});
  // Button 3 does not end the dialog, so a second answer is needed. The 9 typed before it must not
  // turn up in the store afterwards.
  answer("REZKA", IDCANCEL);
  EXPECT_EQ(CuttingDialog(&p), 0);
  s = store_now();
  EXPECT_EQ(values_of(&s), values_of(&in));
}

}  // namespace
