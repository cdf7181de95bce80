// The print command of the 2D File menu: the window between two clicked
// corners, given in either order, drawn onto the framed page; a restart
// asks for the job again and Esc ends it, neither leaving a page behind.
#include <filesystem>
#include <string>

#include "../../view/tests/selection_fixture.h"
#include "lib2d/clipboard_text2d.h"
#include "lib2d/create2d.h"
#include "lib2d/view2d.h"
#include "platform/gdi.h"
#include "platform/ui_driver.h"
#include "shell/about_box.h"

namespace {

namespace fs = std::filesystem;

class PrintWindow : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    dir_ = fs::temp_directory_path() / ("print_window_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    SelectionTest::TearDown();
  }
  std::string file(const char* name) const { return (dir_ / name).string(); }
  // The page of the window (x, y), w x h drawn straight onto a framed job.
  plat::gdi::Image page_of(double x, double y, double w, double h) {
    plat::ui::push_file(file("direct.png"));
    int width = 0, height = 0;
    HDC dc = ZorStartPrinter(&width, &height);
    EXPECT_NE(dc, nullptr);
    Rectangle(dc, 0, 0, width, height);
    DrawDetailToDC2D(dc, width, height, x, y, w, h);
    EXPECT_EQ(ZorStopPrinter(dc), 1);
    plat::gdi::Image image;
    EXPECT_TRUE(plat::gdi::read_png(file("direct.png"), image));
    return image;
  }
  fs::path dir_;
};

TEST_F(PrintWindow, CornersInEitherOrderPrintTheWindowBetweenThem) {
  create_line_nodraw(5, 3, 9, 19);
  create_line_nodraw(50, 50, 150, 100);
  plat::ui::push_file(file("page.png"));
  push_click(10, 20);
  push_click(4, 2);
  ASSERT_EQ(PrintDetailWindow2D(), 1);
  EXPECT_EQ(plat::ui::pending(), 0u);
  plat::gdi::Image printed;
  ASSERT_TRUE(plat::gdi::read_png(file("page.png"), printed));
  const plat::gdi::Image expected = page_of(4, 2, 6, 18);
  EXPECT_EQ(printed.width, expected.width);
  EXPECT_TRUE(printed.pixels == expected.pixels) << "the window (4, 2), 6 x 18";
  // The same corners taken as given (the first one as the origin) would
  // print another picture.
  EXPECT_FALSE(printed.pixels == page_of(10, 20, -6, -18).pixels);
  EXPECT_FALSE(printed.pixels == page_of(0, 0, 200, 150).pixels);
}

TEST_F(PrintWindow, ARestartAsksForTheJobAgainAndEscEndsIt) {
  create_line_nodraw(5, 3, 9, 19);
  plat::ui::push_file(file("first.png"));
  push_click(1, 1);
  push_status(0);  // the right button at the second corner: again
  plat::ui::push_file(file("second.png"));
  push_click(4, 2);
  push_click(10, 20);
  EXPECT_EQ(PrintDetailWindow2D(), 1);
  EXPECT_FALSE(fs::exists(file("first.png")));
  EXPECT_TRUE(fs::exists(file("second.png")));
  plat::ui::push_file(file("third.png"));
  push_status(-1);
  EXPECT_EQ(PrintDetailWindow2D(), 0);
  EXPECT_FALSE(fs::exists(file("third.png")));
  // A cancelled printer dialog ends it before any corner is asked.
  plat::ui::push_file_cancel();
  EXPECT_EQ(PrintDetailWindow2D(), 0);
  EXPECT_EQ(plat::ui::pending(), 0u);
}

}  // namespace
