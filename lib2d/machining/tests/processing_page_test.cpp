// The common processing page "PAROBRC": the postprocessor's feeds and
// heights shown with their markers and read back.
#include "lib2d/machining/processing_page.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "shown_errors.h"
#include "base/entry_table.h"
#include "cutter_fixture.h"
#include "platform/dialog.h"
#include "platform/window.h"

namespace {

using namespace cutter_test;

// The postprocessor's technology settings as the stand-in keeps them.
std::array<double, 8> g_feeds;
// The value -100000 is a marker for a height that is not set; the page shows it as "-".
std::array<double, 4> g_heights;
// Travels differently each way: get_heights returns it, while set_heights takes it as the last
// argument.
int g_switch = 0;

int get_heights(double* a, double* b, double* c, double* d) {
  *a = g_heights[0], *b = g_heights[1], *c = g_heights[2], *d = g_heights[3];
  return g_switch;
}
void set_heights(const double* a, const double* b, const double* c, const double* d, int on) {
  g_heights = {*a, *b, *c, *d};
  g_switch = on;
}
int get_feeds(double* a, double* b, double* c, double* d, double* e, double* f, double* g, double* h) {
  double* out[] = {a, b, c, d, e, f, g, h};
  for (int i = 0; i < 8; ++i) *out[i] = g_feeds[i];
  return 0;
}
void set_feeds(const double* a, const double* b, const double* c, const double* d, const double* e, const double* f,
               const double* g, const double* h) {
  g_feeds = {*a, *b, *c, *d, *e, *f, *g, *h};
}

// Puts the four functions above into the entry table, so the page talks to these globals. The
// direction is easy to mistake: SetTabParamsParobrc fetches from the postprocessor into the page
// state, and GetTabParamsParobrc sends the state back.
class ProcessingPage : public CutterFolders {
 protected:
  void SetUp() override {
    CutterFolders::SetUp();
    // The cast to void* hides the signature from the compiler, so the parameters here must be kept
    // in step by hand with what the caller expects.
    ZorRegisterEntry("Get_heights", reinterpret_cast<void*>(&get_heights));
    ZorRegisterEntry("Set_heights", reinterpret_cast<void*>(&set_heights));
    ZorRegisterEntry("Get_feedrates", reinterpret_cast<void*>(&get_feeds));
    ZorRegisterEntry("Set_feedrates", reinterpret_cast<void*>(&set_feeds));
    // The -1 is the marker shown as RAPID; the other feeds all differ, so two swapped fields would
    // be noticed.
    g_feeds = {10, -1, 30, 40, 50, 60, 70, 80};
    g_heights = {1, 2, -100000, 4};
    g_switch = 1;
    zor2d::ProcessingPage() = {};
  }
  void TearDown() override {
    if (page_ && IsWindow(page_)) DestroyWindow(page_);
    // The table outlives the fixture; clearing the names keeps later tests from reaching these
    // functions.
    for (const char* name : {"Get_heights", "Set_heights", "Get_feedrates", "Set_feedrates"})
      ZorRegisterEntry(name, nullptr);
    CutterFolders::TearDown();
  }
  std::string field(int id) {
    char buf[64] = {};
    GetDlgItemTextA(page_, id, buf, sizeof buf);
    return buf;
  }
  HWND page_ = nullptr;
};

TEST_F(ProcessingPage, MarkersShownAndReadBackAndHiddenFeedsPassThrough) {
  zor2d::SetTabParamsParobrc();
  page_ = zor2d::CreateDlgParobrc(nullptr);
  ASSERT_TRUE(page_);
  EXPECT_EQ(field(3144), "RAPID");
  EXPECT_EQ(field(3044), "-");
  EXPECT_EQ(field(3145), "30");
  // Ids and places do not run in step: 3146 shows f[4], which is 50, and 3147 shows f[3], which is
  // 40.
  EXPECT_EQ(field(3146), "50");
  EXPECT_EQ(field(3147), "40");
  EXPECT_EQ(IsDlgButtonChecked(page_, 1222), 1u);
  // Wiped once the page has its copy, so the values found below must have been sent back by the
  // page, including places 0 and 5 to 7, which no field above was checked for.
  g_feeds.fill(0);
  EXPECT_EQ(zor2d::TabSaveDlgParobrc(page_), 1);
  zor2d::GetTabParamsParobrc();
  EXPECT_EQ(g_feeds, (std::array<double, 8>{10, -1, 30, 40, 50, 60, 70, 80}));
  EXPECT_EQ(g_heights, (std::array<double, 4>{1, 2, -100000, 4}));
  EXPECT_EQ(g_switch, 1);
}

TEST_F(ProcessingPage, TheFirstRefusedFieldStopsTheReading) {
  zor2d::SetTabParamsParobrc();
  page_ = zor2d::CreateDlgParobrc(nullptr);
  // The -5 is refused, so the 99 and the cleared box are not read but stay in the window.
  plat::apply_dialog_answer(page_, press("PAROBRC", IDOK, {text(3145, "-5"), text(3027, "99"), check(1222, 0)}));
  EXPECT_EQ(zor2d::TabSaveDlgParobrc(page_), 0);
  EXPECT_EQ(zor2d::ProcessingPage().h[0], 1) << "fields after the refused one are not read";
  EXPECT_EQ(zor2d::ProcessingPage().heights_switch, 1);
  // Only the feed needs correcting: the 99 and the cleared box from the first attempt are still in
  // the window and are read now. The marker is accepted in small letters too and becomes -1.
  plat::apply_dialog_answer(page_, press("PAROBRC", IDOK, {text(3145, "35"), text(3144, "rapid"), text(3044, "7")}));
  EXPECT_EQ(zor2d::TabSaveDlgParobrc(page_), 1);
  EXPECT_EQ(zor2d::ProcessingPage().f[2], 35);
  EXPECT_EQ(zor2d::ProcessingPage().f[1], -1);
  EXPECT_EQ(zor2d::ProcessingPage().h[0], 99);
  EXPECT_EQ(zor2d::ProcessingPage().h[2], 7);
  EXPECT_EQ(zor2d::ProcessingPage().heights_switch, 0);
}

}  // namespace
