// The machining command groups: how M2D_Mill runs its commands around the
// toolpath names, and the work-tree command without its library.
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "../../view/tests/selection_fixture.h"
#include "base/entry_table.h"
#include "base/shell_state.h"
#include "lib2d/machining/machining_groups.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "shown_errors.h"

namespace {

using namespace zor2d;

// The scripted return values, taken from the front one by one. SetUp does not clear this list, so
// a test assigns the whole script before it runs the command.
std::vector<int>& results() {
  static std::vector<int> r;
  return r;
}
int& runs() {
  static int n = 0;
  return n;
}

// Writes a toolpath to "path.tmp" and gives the next scripted result.
int scripted_command(int) {
  // The toolpath is written before the result is looked up, so the runs that give 0 and -1 leave a
  // "path.tmp" as well.
  std::ofstream("path.tmp") << "C" << std::string(39, ' ') << "\r\n6 0 20 3\r\n0\r\n10 10 0 1\r\n0\r\n60 10 0 1\r\n";
  // A used-up script gives -1, the value that ends the repeat, so a list that is too short cannot
  // loop forever.
  const int r = results().empty() ? -1 : results().front();
  if (!results().empty()) results().erase(results().begin());
  ++runs();
  return r;
}

class MachiningGroups : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    char cwd[4096];
    old_cwd_ = getcwd(cwd, sizeof cwd) ? cwd : "";
    // The scripted command writes "path.tmp" by its relative name, so the process has to stand in
    // the test's own directory.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ZorSetPath(path("part.mdl").c_str());
    SetDetailPath2D(path("part.det").c_str());
    runs() = 0;
  }
  void TearDown() override {
    ZorRegisterEntry("LatheDrillingCommand", nullptr);
    SetDetailPath2D(nullptr);
    // Empty when getcwd failed; then there is no directory to go back to.
    if (!old_cwd_.empty()) {
      EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
    }
    SelectionTest::TearDown();
  }
  bool is_file(const std::string& name) const { return std::ifstream(path(name)).good(); }
  std::string old_cwd_;
};

TEST_F(MachiningGroups, LatheDrillingRepeatsUntilMinusOneAndSavesOnlyNonZeroRuns) {
  ZorRegisterEntry("LatheDrillingCommand", reinterpret_cast<void*>(&scripted_command));
  // The 1s are saved as part.1 and part.2 and use one queued answer each, the 0 is dropped, and -1
  // ends the loop: four runs in all.
  results() = {1, 0, 1, -1};
  push_status(1);  // the first toolpath is accepted
  push_status(1);  // and the second
  EXPECT_EQ(M2D_Mill(16), 0);
  EXPECT_EQ(runs(), 4);
  EXPECT_TRUE(is_file("part.1"));
  EXPECT_TRUE(is_file("part.2"));
  EXPECT_FALSE(is_file("part.3")) << "the run that gave 0 was not saved";
  EXPECT_FALSE(is_file("path.tmp"));
  EXPECT_EQ(plat::ui::pending(), 0u);
}

TEST_F(MachiningGroups, ACommandNotBuiltYetIsNamedAndTheWorkTreeNeedsItsLibrary) {
  // Rows 7, 17 and 18 run the engraving commands; a cancelled dialog keeps
  // no toolpath.
  for (int row : {7, 17, 18}) {
    plat::ui::DialogAnswer cancel;
    cancel.name = "GR3_TAB";
    cancel.button = IDCANCEL;
    plat::ui::push_dialog(cancel);
    EXPECT_EQ(M2D_Mill(row), 0) << row;
    EXPECT_FALSE(is_file("part.1")) << row;
  }
  // With a null entry, row 7 shows the command's name and still returns 0.
  ZorRegisterEntry("Engraving3dCommand", nullptr);
  EXPECT_EQ(M2D_Mill(7), 0);
  EXPECT_TRUE(plat::ui::was_shown("Engraving3dCommand"));
  EXPECT_EQ(M2D_Mill(21), 0);
  EXPECT_TRUE(error_was_shown(525));
  EXPECT_TRUE(plat::ui::was_shown("jobtree.dll"));
  EXPECT_EQ(M2D_Mill(22), 0) << "an unlisted sub-code runs nothing";
}

}  // namespace
