// The coordinate text of picked elements and contours.
#include "lib2d/exchange/coord_text_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "detail_fixture.h"
#include "lib2d/create2d.h"
#include "lib2d/undo2d.h"

namespace {

using CoordText = DetailTest;

// Writes the element alone and gives back the text.
std::string element_text(const Element2D* e, const std::string& file) {
  if (zor2d::CoordTextOpen(file.c_str()) != 1) return "(not opened)";
  zor2d::CoordTextElement(e);
  zor2d::CoordTextClose();
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(CoordText, ElementRecords) {
  const double xs[] = {0, 1, 2, 3, 4, 5, 6}, ys[] = {0, 0, 0, 0, 0, 0, 0};
  Element2D* spline = create_bezier_spline(7, xs, ys);
  ASSERT_NE(spline, nullptr);
  spline->geom.spline.first_param = 0.5;
  spline->geom.spline.last_param = 1.5;
  const struct {
    Element2D* element;
    const char* text;
  } cases[] = {
      {create_line_nodraw(0, 0, 10, 5), "LINE\n 0 0 \n 10 5 \n"},
      {create_marker_nodraw(123.456789, -2), "MARKER\n 123.457 -2 \n"},
      {create_arc_nodraw(10, 0, 15, 5, 10, 10, 10, 5, 5), "ARC\n 10 0 \n15 5 10 5 5\n 10 10 \n"},
      // The spline trimmed to 0.5 .. 1.5: its ends and the node between.
      {spline, "SPLINE\n 1.5 0 \n 3 0 \n 4.5 0 \n"},
      // A circle is two half arcs.
      {create_circle_nodraw(1, 2, 3), "ARC\n 4 2 \n1 5 1 2 3\n -2 2 \nARC\n -2 2 \n1 -1 1 2 3\n 4 2 \n"},
  };
  for (const auto& c : cases) {
    ASSERT_NE(c.element, nullptr);
    EXPECT_EQ(element_text(c.element, path("e.txt")), c.text);
  }
}

// The contour walks its members head to tail: the second one, stored
// from its far end, is listed backwards with its arc line unchanged; its
// members are not written again as free elements.
TEST_F(CoordText, ContourMembersInWalkingOrder) {
  Element2D* line = create_line_nodraw(0, 0, 10, 0);
  Element2D* arc = create_arc_nodraw(10, 10, 15, 5, 10, 0, 10, 5, 5);
  Contour2D* c = ZorCreCont2D();
  ASSERT_TRUE(line && arc && c);
  ASSERT_EQ(ZorAddElCont2D(c, line), 1);
  ASSERT_EQ(ZorAddElCont2D(c, arc), 1);
  ASSERT_EQ(zor2d::CoordTextOpen(path("c.txt").c_str()), 1);
  zor2d::CoordTextContour(c);
  zor2d::CoordTextElement(line);
  zor2d::CoordTextClose();
  EXPECT_EQ(slurp(path("c.txt")), "CONTOUR\nLINE\n 0 0 \n 10 0 \nARC\n 10 0 \n15 5 10 5 5\n 10 10 \nEND_CONTOUR\n");
}

// A picked list A -> B -> C is written C, B, A; texts are skipped and every
// written object's selection state is cleared.
TEST_F(CoordText, PickedListFromItsLastNode) {
  Element2D* a = create_line_nodraw(0, 0, 1, 0);
  Element2D* b = create_marker_nodraw(5, 5);
  Element2D* cc = create_line_nodraw(2, 2, 3, 3);
  ASSERT_TRUE(a && b && cc);
  a->selected = b->selected = cc->selected = 1;
  ObjectRef2D ra{kKindElement, a, nullptr, 1, 0, 0, 0}, rb{kKindElement, b, nullptr, 1, 0, 0, 0},
      rc{kKindElement, cc, nullptr, 1, 0, 0, 0}, rt{kKindText, nullptr, nullptr, 1, 0, 0, 0};
  ObjectList2D nc{nullptr, &rc, 0}, nt{&nc, &rt, 0}, nb{&nt, &rb, 0}, na{&nb, &ra, 0};
  ASSERT_EQ(zor2d::ExportCoordTextDrawing(path("l.txt").c_str(), &na), 1);
  EXPECT_EQ(slurp(path("l.txt")), "LINE\n 2 2 \n 3 3 \nMARKER\n 5 5 \nLINE\n 0 0 \n 1 0 \n");
  EXPECT_EQ(a->selected, 0);
  EXPECT_EQ(b->selected, 0);
  EXPECT_EQ(cc->selected, 0);
}

// A file that cannot be made: error 101, nothing written; a file that is
// there keeps its bytes until a whole new text replaces it.
TEST_F(CoordText, AFileThatCannotBeMadeGives101) {
  ObjectList2D empty{nullptr, nullptr, 0};
  EXPECT_EQ(zor2d::ExportCoordTextDrawing(path("no_folder/x.txt").c_str(), &empty), 0);
  EXPECT_TRUE(error_was_shown(101));
  EXPECT_FALSE(std::filesystem::exists(path("no_folder")));
  EXPECT_EQ(zor2d::CoordTextOpen(dir_.string().c_str()), 0);  // a folder
}

}  // namespace
