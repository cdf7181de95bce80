// The drawing export frame and the coordinate text of picks round by round.
#include "lib2d/exchange/drawing_export.h"

#include <filesystem>
#include <string>

#include "../../view/tests/selection_fixture.h"
#include "lib2d/view2d.h"
#include "shown_errors.h"

namespace {

class DrawingExport : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    SetDetailPath2D(path("part.det").c_str());
  }
  void TearDown() override {
    SetDetailPath2D(nullptr);
    SelectionTest::TearDown();
  }
};

// One line picked, the file asked with the extension ".txt": the picked
// line's record, its selection state cleared.
TEST_F(DrawingExport, CoordinateTextOfThePickedObjects) {
  Element2D* picked = line(10, 100, 60, 100);
  line(10, 20, 60, 20);
  push_click(30, 100);
  push_status(0);
  plat::ui::push_file(path("out.txt"));
  EXPECT_EQ(zor2d::ExportDrawing2D(3), 1);
  EXPECT_EQ(slurp(path("out.txt")), "LINE\n 10 100 \n 60 100 \n");
  EXPECT_EQ(picked->selected, 0);
}

// Nothing picked ends the command before the file is asked (no file answer
// is queued: a file dialog would fail the test).
TEST_F(DrawingExport, NothingPickedAsksNoFile) {
  line(10, 20, 60, 20);
  push_status(0);
  EXPECT_EQ(zor2d::ExportDrawing2D(3), 0);
  EXPECT_FALSE(std::filesystem::exists(path("part.txt")));
}

// A format without its writer is said before any pick (no input queued).
TEST_F(DrawingExport, AMissingWriterIsSaidFirst) {
  for (int format : {1, 2, 4, 5, 6}) {
    plat::ui::reset();
    EXPECT_EQ(zor2d::ExportDrawing2D(format), 0) << format;
    EXPECT_TRUE(error_was_shown(996)) << format;
  }
  plat::ui::reset();
  EXPECT_EQ(Form_eskiz2d(), nullptr);
  EXPECT_TRUE(error_was_shown(996));
}

// Round after round the picks go into one file, in picking order; a round
// cancelled with Esc keeps what the rounds before it picked.
TEST_F(DrawingExport, PickedRoundsToATextFile) {
  line(10, 100, 60, 100);
  line(10, 20, 60, 20);
  const std::string file = path("rounds.txt");
  plat::ui::push_file(file);
  push_click(30, 100);
  push_status(0);
  push_click(30, 20);
  push_status(0);
  push_status(0);
  EXPECT_EQ(WritePickedToTextFile2D(), 1);
  EXPECT_EQ(slurp(file), "LINE\n 10 100 \n 60 100 \nLINE\n 10 20 \n 60 20 \n");
  plat::ui::push_file(file);
  push_click(30, 20);
  push_status(0);
  push_status(-1);
  EXPECT_EQ(WritePickedToTextFile2D(), -1);
  EXPECT_EQ(slurp(file), "LINE\n 10 20 \n 60 20 \n");
  plat::ui::push_file_cancel();
  EXPECT_EQ(WritePickedToTextFile2D(), 0);
}

}  // namespace
