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

// Every format: nothing picked ends the command before its file is asked,
// and no file is written (no file answer is queued).
TEST_F(DrawingExport, NothingPickedWritesNoFileInAnyFormat) {
  line(10, 20, 60, 20);
  for (int format : {1, 2, 4, 5, 6}) {
    push_status(0);
    EXPECT_EQ(zor2d::ExportDrawing2D(format), 0) << format;
  }
  push_status(0);
  EXPECT_EQ(Form_eskiz2d(), nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

// One line picked to a plot: the file asked, the sketch values asked, the
// plot over the line's extents.
TEST_F(DrawingExport, PlotOfThePickedLine) {
  line(10, 100, 60, 100);
  push_click(30, 100);
  push_status(0);
  plat::ui::push_file(path("out.plt"));
  plat::ui::DialogAnswer eskiz;
  eskiz.name = "ESKIZ";
  eskiz.button = 1;
  plat::ui::push_dialog(eskiz);
  EXPECT_EQ(zor2d::ExportDrawing2D(5), 1);
  EXPECT_EQ(slurp(path("out.plt")),
            " IN; \n SP1; \nPW 0.4; \n PA0,0; \n  PU   0.00,   0.00\n  PD   0.00,   0.00\n  PA10000.00,   0.00\n"
            "  PU10000.00,   0.00\nPW 0.2; \n PA0,0;\n SP0;\n");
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
