// The operation back ends: the blocks loaded from the store, written to
// and read back from an ini file, edited in the dialog (a cancel keeps
// them), the sub-commands that do nothing, the geometry pick that is not
// needed, and the generation that keeps the toolpath under the detail's
// next name (and keeps nothing when it fails).
#include "lib2d/machining/operation_back_ends.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "cutter_fixture.h"
#include "../../view/tests/selection_fixture.h"
#include "lib2d/machining/engraving_core.h"
#include "lib2d/machining/machining_params.h"
#include "lib2d/view2d.h"

namespace {

using namespace zor2d;
using cutter_test::answer;
using cutter_test::text;

// Sends numbered sub-commands through Dispatch_Operation for operation kinds 0 and 2 and looks at
// what each leaves in the request and on disk. One OperationRequest carries the state: its
// strategy and cutter byte blocks are input for some sub-commands and output for others, so tests
// pack records into them beforehand and compare or unpack them afterwards. Dialog answers, clicks
// and statuses must be queued before the call that uses them. The text here is the input of the
// generation test, with the corners of a 40 by 20 rectangle.
constexpr const char* kGeometry =
    "part engraving                          17-12-12617-12-126\n12\nColors 1 2 3 4 5 6 7\n30\n0 0\n40 0\n40 20\n"
    "0 20\n/\n1\n11 1\n1 2\n1\n11 1\n2 3\n1\n11 1\n3 4\n1\n11 1\n4 1\n20\n  8 1 0 0\n1 1\n1\n2\n3\n4\n/\n90\n";

class BackEnds : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    char cwd[4096];
    // An empty old_ records that getcwd failed; TearDown then skips the change back.
    old_ = getcwd(cwd, sizeof cwd) ? cwd : "";
    // From here on relative file names resolve inside the test's own directory.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ZorSetPath(path("part.mdl").c_str());
    SetDetailPath2D(path("part.det").c_str());
    spit(path("geometry.det"), kGeometry);
    set_Zor_epsilon_2d(0.01);
    // The clearing has to come before the name buffer is attached, since it would wipe that
    // pointer as well.
    std::memset(&r_, 0, sizeof r_);
    r_.toolpath_name = name_;
  }
  void TearDown() override {
    FreeMillCoreContours();
    SetDetailPath2D(nullptr);
    if (!old_.empty()) { EXPECT_EQ(chdir(old_.c_str()), 0); }
    SelectionTest::TearDown();
  }
  int Run(int kind, int sub, const std::string& file = "") {
    r_.kind = kind, r_.sub_command = sub;
    // The request holds only a pointer to the name, so the text is kept in a member that outlives
    // the call; a temporary passed by a test would otherwise leave file_name dangling after Run
    // returns.
    file_ = file;
    r_.file_name = file_.c_str();
    return Dispatch_Operation(&r_);
  }
  // The request stores raw bytes, not records, so a later change to p or c has no effect until the
  // blocks are packed again.
  void SetBlocks(const Engraving3dParams& p, const Freza5Record& c) {
    PackEngraving3dParams(p, r_.strategy);
    PackFreza5Record(c, r_.cutter);
  }
  OperationRequest r_{};
  char name_[kRequestNameSize] = {};
  std::string file_, old_;
};

TEST_F(BackEnds, StoredBlocksGoThroughAnIniFileAndBack) {
  for (int kind : {0, 2}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(Run(kind, 2), 1);
    unsigned char strategy[152], cutter[320];
    std::memcpy(strategy, r_.strategy, sizeof strategy);
    std::memcpy(cutter, r_.cutter, sizeof cutter);
    const std::string ini = path("caller" + std::to_string(kind) + ".ini");
    ASSERT_EQ(Run(kind, 4, ini), 1);
    EXPECT_TRUE(std::filesystem::exists(ini));
    // The filler makes sure that the bytes compared below were really put there by sub-command 5
    // and are not left over from the load.
    std::memset(r_.strategy, 0x5a, sizeof r_.strategy);
    std::memset(r_.cutter, 0x5a, sizeof r_.cutter);
    ASSERT_EQ(Run(kind, 5, ini), 1);
    EXPECT_EQ(std::memcmp(strategy, r_.strategy, sizeof strategy), 0);
    EXPECT_EQ(std::memcmp(cutter, r_.cutter, sizeof cutter), 0);
  }
}

TEST_F(BackEnds, TheDialogShowsTheCallersBlocksAndACancelKeepsThem) {
  Freza5Record c = DefaultFreza5Record(CutterDefaults::Milling);
  c.Length = 12.5;
  MillContEqwParams p = DefaultMillContEqwParams();
  PackMillContEqwParams(p, r_.strategy);
  PackFreza5Record(c, r_.cutter);
  unsigned char before[320];
  std::memcpy(before, r_.cutter, sizeof before);
  // The edit of field 1056 is made before the cancel, so the unchanged block shows that typed text
  // is discarded, not merely that nothing was typed.
  answer("GR3_TAB", IDCANCEL, {text(1056, "31.5")});
  EXPECT_EQ(Run(2, 3), 0);
  EXPECT_EQ(std::memcmp(before, r_.cutter, sizeof before), 0);
  EXPECT_NE(cutter_test::dialog_fields_shown("GR3_TAB", 0).find("12.5"), std::string::npos)
      << cutter_test::dialog_fields_shown("GR3_TAB", 0);
  answer("GR3_TAB", IDOK, {text(1056, "31.5")});
  EXPECT_EQ(Run(2, 3), 1);
  // The same edit closed with OK reaches the packed block, which has to be unpacked to read the
  // length.
  EXPECT_EQ(UnpackFreza5Record(r_.cutter).Length, 31.5);
}

TEST_F(BackEnds, OtherSubCommandsAndAReusedGeometryChangeNothing) {
  Engraving3dParams p = DefaultEngraving3dParams();
  // With this flag set, sub-command 6 returns 1 below without a pick and without creating
  // picked.det.
  p.UsePrevGeom = 1;
  SetBlocks(p, DefaultFreza5Record(CutterDefaults::Engraving3d));
  unsigned char before[sizeof r_.strategy];
  std::memcpy(before, r_.strategy, sizeof before);
  for (int sub : {1, 9, 0, 42}) {
    EXPECT_EQ(Run(0, sub), 1) << sub;
    EXPECT_EQ(Run(2, sub), 1) << sub;
  }
  // A file name longer than the request's buffers is cut, never overrun.
  EXPECT_EQ(Run(0, 4, path(std::string(400, 'n') + ".ini")), 1);
  EXPECT_EQ(Run(0, 6, path("picked.det")), 1);
  EXPECT_FALSE(std::filesystem::exists(path("picked.det")));
  EXPECT_EQ(std::memcmp(before, r_.strategy, sizeof before), 0);
  EXPECT_EQ(plat::ui::pending(), 0u);
}

// The geometry picked for a later generation: the picked line alone goes
// into the detail file; nothing picked writes nothing and still succeeds.
TEST_F(BackEnds, ThePickedGeometryIsWrittenAsADetailFile) {
  line(10, 10, 50, 10);
  line(10, 60, 50, 60);
  Engraving3dParams p = DefaultEngraving3dParams();
  p.Closed = 0, p.UsePrevGeom = 0;
  SetBlocks(p, DefaultFreza5Record(CutterDefaults::Engraving3d));
  // The point (30, 10) lies on the first line, midway between its ends, and 50 units from the
  // second line.
  push_click(30, 10);
  push_status(0);
  EXPECT_EQ(Run(0, 6, path("picked.det")), 1);
  ASSERT_TRUE(std::filesystem::exists(path("picked.det")));
  const std::string text = slurp(path("picked.det"));
  EXPECT_NE(text.find("10 10"), std::string::npos) << text;
  EXPECT_EQ(text.find("10 60"), std::string::npos) << text;
  // This time no click is queued, only the status.
  push_status(0);
  EXPECT_EQ(Run(0, 6, path("none.det")), 1);
  EXPECT_FALSE(std::filesystem::exists(path("none.det")));
}

TEST_F(BackEnds, TheGeneratedToolpathIsKeptUnderTheNextName) {
  Engraving3dParams p = DefaultEngraving3dParams();
  p.Depth = 1, p.Closed = 1;
  Freza5Record c = DefaultFreza5Record(CutterDefaults::Engraving3d);
  c.Diametr = 6, c.Length = 10, c.Konus = 30, c.Min_diametr = 0.3;
  SetBlocks(p, c);
  r_.comment = "from outside";
  // The answer is queued ahead of the run, which asks the question while it is working.
  push_status(1);  // question 261: keep it
  ASSERT_EQ(Run(0, 7, path("geometry.det")), 1);
  // The name arrives in the fixture's buffer through r_.toolpath_name; it takes the stem of
  // part.det and the first free number, 1.
  EXPECT_EQ(std::filesystem::path(name_).filename().string(), "part.1");
  EXPECT_TRUE(std::filesystem::exists(path("part.1")));
  EXPECT_FALSE(std::filesystem::exists(path("path.tmp")));
  // A failed generation keeps nothing and says so: no name, result 0.
  c.Konus = 0, c.Radius = 0;
  p.Order = 3;
  SetBlocks(p, c);
  // Without this the buffer would still hold the name from the first run, and the empty-name check
  // below could not tell a kept name from a new one.
  name_[0] = 0;
  EXPECT_EQ(Run(0, 7, path("geometry.det")), 0);
  EXPECT_STREQ(name_, "");
  // Since part.1 exists by now, 2 is the number a kept toolpath would have taken.
  EXPECT_FALSE(std::filesystem::exists(path("part.2")));
  EXPECT_TRUE(error_was_shown(806));
}

}  // namespace
