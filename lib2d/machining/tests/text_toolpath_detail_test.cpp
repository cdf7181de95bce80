/*
 * Checks the text toolpath writer and the selection check on a real detail. Each test starts from
 * fresh settings and a new detail, puts elements or a plane into it, and looks at return codes or
 * at the text read back from a scratch file. The writer keeps its file open between calls, so
 * creating, writing and closing must follow in that order, and the file is read only once closed.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib2d/alloc2d.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/settings2d.h"
#include "base/shell_state.h"
#include "test_files.h"
#include "lib2d/machining/text_toolpath.h"

namespace zor2d {
namespace {

using testing::ReadAll;
using testing::ScratchDir;

class TextToolpathDetailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings are global, so a tolerance set by one test would otherwise reach the next.
    settings2d() = Settings2D{};
    InitLevel();
    zor::shell::set_mode(2);
    d_ = create_detail("part");
    new_detail(d_);
  }
  void TearDown() override {
    // Closes a file that a test left open when it ended early. The current detail is cleared last,
    // so that it does not go on pointing to the freed d_.
    CloseTextToolpath();
    delete_detail(d_);
    free2d(d_);
    set_current_detail(nullptr);
  }
  Element2D* Line(double x1, double y1, double x2, double y2) {
    return new_element(kElemLine, nullptr, create_point(x1, y1), create_point(x2, y2));
  }
  std::string Written(const Contour2D* c, const DetailPoint* from) {
    int err = 0;
    std::string path = dir_.file("path.tmp");
    CreateTextToolpath(path.c_str(), &err);
    EXPECT_EQ(WriteContourPolyline(c, from), 1);
    EXPECT_EQ(CloseTextToolpath(), 0);
    std::string text = ReadAll(path), xs;
    // Finds a line ending in 0 followed by one that starts with a blank. Skipping 3 characters
    // passes the 0 and the CR LF, and the next 32 hold x and y, 16 each.
    for (size_t p = text.find("0\r\n "); p != std::string::npos; p = text.find("0\r\n ", p + 1))
      xs += text.substr(p + 3, 32) + ";";
    return xs;
  }
  Detail* d_ = nullptr;
  ScratchDir dir_;
};

TEST_F(TextToolpathDetailTest, ContourPolylineWalksFromEitherEnd) {
  Contour2D* c = new_contour();
  ASSERT_NE(c, nullptr);
  ASSERT_NE(add_contour_element(c, Line(0, 0, 10, 0)), 0);
  ASSERT_NE(add_contour_element(c, Line(10, 0, 10, 5)), 0);
  const std::string p00 = "  0.0000000e+00   0.0000000e+00 ", p100 = "  1.0000000e+01   0.0000000e+00 ",
                    p105 = "  1.0000000e+01   5.0000000e+00 ";
  // The joint (10, 0) belongs to both lines but is written once, so two lines give three points.
  EXPECT_EQ(Written(c, c->start), p00 + ";" + p100 + ";" + p105 + ";");
  EXPECT_EQ(Written(c, c->end), p105 + ";" + p100 + ";" + p00 + ";");
  // Without a starting point the walk begins at the contour's end.
  EXPECT_EQ(Written(c, nullptr), p105 + ";" + p100 + ";" + p00 + ";");
}

TEST_F(TextToolpathDetailTest, NothingSelected) {
  EXPECT_EQ(CheckNothingSelected2D(), 2);
  Element2D* marker = new_element(kElemMarker, nullptr, create_point(1, 1), nullptr);
  Element2D* l = Line(0, 0, 1, 0);
  marker->selected = 1;  // points do not count
  EXPECT_EQ(CheckNothingSelected2D(), 2);
  l->selected = -1;  // reversed counts
  EXPECT_EQ(CheckNothingSelected2D(), 0);
  l->selected = 0;
  Contour2D* c = new_contour();
  c->selected = 1;
  EXPECT_EQ(CheckNothingSelected2D(), 0);
  c->level = ~c->level;  // deleted: absent
  EXPECT_EQ(CheckNothingSelected2D(), 2);
  set_current_detail(nullptr);
  EXPECT_EQ(CheckNothingSelected2D(), 2);
  set_current_detail(d_);
}

TEST_F(TextToolpathDetailTest, HeaderTakesTheCurrentDetailsPlaneAndTolerance) {
  // The values 1 to 9 make each row of the plane recognisable in the file: 1 2 3 first, 7 8 9
  // last.
  for (int i = 0; i < 9; ++i) d_->plane[i] = i + 1;
  set_Zor_epsilon_2d(0.5);
  int err = 0;
  std::string path = dir_.file("path.tmp");
  CreateTextToolpath(path.c_str(), &err);
  WriteToolpathHeader();
  WritePathPointIfMoved(1, 1);
  WritePathPointIfMoved(1.4, 1);  // within the tolerance
  ASSERT_EQ(CloseTextToolpath(), 0);
  std::string text = ReadAll(path);
  // rfind from position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(text.rfind("1000\r\n1000   1.0000000e+00   2.0000000e+00   3.0000000e+00\r\n1001\r\n", 0), 0u);
  EXPECT_NE(text.find("1002   7.0000000e+00   8.0000000e+00   9.0000000e+00\r\n"), std::string::npos);
  EXPECT_EQ(text.find("1.4000000e+00"), std::string::npos);
}

}  // namespace
}  // namespace zor2d
