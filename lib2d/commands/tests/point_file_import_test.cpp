// The import of point files: what each group of lines becomes, the
// keywords, the coordinate modes and the refusals.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "detail_fixture.h"
#include "lib2d/point_file_import2d.h"
#include "shown_errors.h"

namespace {

// Writes a text to a file, imports it and counts what arrives in the current detail, or calls the
// line parser alone. The import returns 0 or the number of the error it also shows, so the refusal
// tests check both. The counters ask for the current detail each time they run, because an import
// of points in space can make another detail current.
class PointFileImport : public DetailTest {
 protected:
  int Import(const std::string& text, int mode, int spline) {
    const std::string file = path("points.txt");
    // Binary mode keeps the \r\n of some texts as written. The stream is a temporary, so the file
    // is closed at the end of this statement, before the import opens it.
    std::ofstream(file, std::ios::binary) << text;
    return zor2d::ImportPointFile(file.c_str(), mode, spline);
  }
  static std::vector<const Element2D*> Elements(int type) {
    std::vector<const Element2D*> out;
    for (const Element2D* e = current_detail()->first_element; e; e = e->next)
      if (e->type == type) out.push_back(e);
    return out;
  }
  // Contour members are also in the detail's element list, so a contour of two lines shows up as
  // {2} here and as two lines in Elements.
  static std::vector<int> ContourSizes() {
    std::vector<int> out;
    for (const Contour2D* c = current_detail()->first_contour; c; c = c->next) {
      int n = 0;
      for (const ContourLink* l = c->first; l; l = l->next) ++n;
      out.push_back(n);
    }
    return out;
  }
};

TEST_F(PointFileImport, GroupsBecomeObjects) {
  // Four bare points make three lines in one contour, which is not closed for them. In the marker
  // text the blank line and the lone 7 give no point, so three markers remain.
  struct Case {
    const char* text;
    int spline;
    int markers, lines, arcs, splines;
    std::vector<int> contours;
  } cases[] = {
      {"ARC\n0 0\n5 5 0 5 5\n10 0\n", 1, 0, 0, 1, 0, {}},
      {"CONTOUR\n0 0\n10 0\nLINE\n10 0\n10 10\nEND_CONTOUR\n", 1, 0, 2, 0, 0, {2}},
      {"0 0\r\n10 0\r\n10 10\r\n0 10\r\n", 0, 0, 3, 0, 0, {3}},
      {"SPLINE\n0 0\n10 5\n20 0\n30 5\n", 0, 0, 0, 0, 1, {}},
      {"MARKER\n1 2\n\n3 4\n7\n5 6\n", 0, 3, 0, 0, 0, {}},
      // Lines without numbers are passed over wherever they stand.
      {"0 0\nx\n10 0\n", 0, 0, 1, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(Import(c.text, 0, c.spline), 0);
    EXPECT_EQ(Elements(kElemMarker).size(), size_t(c.markers));
    EXPECT_EQ(Elements(kElemLine).size(), size_t(c.lines));
    EXPECT_EQ(Elements(kElemArc).size(), size_t(c.arcs));
    EXPECT_EQ(Elements(kElemSpline).size(), size_t(c.splines));
    // Compares number and sizes at once; an empty list demands that no contour was made.
    EXPECT_EQ(ContourSizes(), c.contours);
    while (current_detail()->first_contour) delete_contour(current_detail()->first_contour);
    while (current_detail()->first_element) delete_element(current_detail()->first_element);
  }
}

TEST_F(PointFileImport, ArcPassesThroughItsThreePoints) {
  ASSERT_EQ(Import("ARC\n0 0\n5 5 0 5 5\n10 0\n", 0, 0), 0);
  const auto arcs = Elements(kElemArc);
  ASSERT_EQ(arcs.size(), 1u);
  // The point (5, 0) is 5 away from each of (0,0), (5,5) and (10,0). The middle row has five
  // numbers, and the first two are its point.
  EXPECT_NEAR(arcs[0]->geom.arc.cx, 5, 1e-9);
  EXPECT_NEAR(arcs[0]->geom.arc.cy, 0, 1e-9);
  EXPECT_NEAR(arcs[0]->geom.arc.r, 5, 1e-9);
}

TEST_F(PointFileImport, ModesReadTheNumbersTheirWay) {
  // From three numbers mode 0 takes the first and second, mode 1 the first and third, mode 2 the
  // second and third. Rows of two or five give their first two in the cases here. Mode 4 reads
  // angle and radius: 90 and 2 give (0, 2).
  struct Case {
    int mode;
    const char* line;
    int count;
    double x, y;
  } cases[] = {
      {4, "90 2", 2, 0, 2},      {0, "1 2 3", 3, 1, 2},    {1, "1 2 3", 3, 1, 3},
      {2, "1 2 3", 3, 2, 3},     {1, "1 2", 2, 1, 2},      {2, "4 5 6 7 8", 5, 4, 5},
      {0, "x=1.5;y=-2e1", 2, 1.5, -20}, {0, "", 0, 0, 0}, {0, "7", 0, 0, 0},
      {0, "abc", -2, 0, 0},      {0, "END_CONTOUR", -9, 0, 0}, {0, "CONTOUR", -8, 0, 0},
      {0, "SPLINE", -13, 0, 0},  {0, "MARKER", -10, 0, 0},
  };
  for (const Case& c : cases) {
    double x = 0, y = 0, a = 0, b = 0, d = 0;
    EXPECT_EQ(zor2d::ParsePointLine(c.mode, c.line, &x, &y, &a, &b, &d), c.count) << c.line;
    // Zero means no point on the line, and a negative result is a keyword or other text, so there
    // are no coordinates to compare.
    if (c.count < 2) continue;
    EXPECT_NEAR(x, c.x, 1e-12) << c.mode << " " << c.line;
    EXPECT_NEAR(y, c.y, 1e-12) << c.mode << " " << c.line;
  }
}

TEST_F(PointFileImport, PointsInSpaceLandOnTheirPlane) {
  Detail* before = current_detail();
  ASSERT_EQ(Import("1 2 5\n4 2 5\n4 7 5\n1 7 5\n", 3, 0), 0);
  ASSERT_NE(current_detail(), before);
  EXPECT_STREQ(current_detail()->name, "1-1");
  // All four points have z = 5, so the plane is parallel to xy and the drawing keeps their x and y
  // unchanged.
  EXPECT_NEAR(current_detail()->plane[2], 5, 1e-12);
  const auto lines = Elements(kElemLine);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[0]->start->x, 1, 1e-9);
  EXPECT_NEAR(lines[0]->start->y, 2, 1e-9);
  EXPECT_NEAR(lines[1]->end->x, 4, 1e-9);
  EXPECT_NEAR(lines[1]->end->y, 7, 1e-9);
}

TEST_F(PointFileImport, RefusalsSayWhy) {
  // The first text has its three points on one straight line, which fixes no plane. The second has
  // a row of two numbers where mode 3 needs three.
  struct Case {
    const char* text;
    int mode;
    int error;
  } cases[] = {
      {"0 0 0\n1 1 1\n2 2 2\n", 3, 402},
      {"0 0 0\n1 1\n2 0 1\n", 3, 305},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Import(c.text, c.mode, 0), c.error) << c.text;
    EXPECT_EQ(error_numbers_shown().back(), c.error);
    // A refused import must leave nothing behind, not even the points read before the bad row.
    EXPECT_EQ(current_detail()->first_element, nullptr);
  }
  const std::string missing = path("missing.txt");
  EXPECT_EQ(zor2d::ImportPointFile(missing.c_str(), 0, 0), 110);
  EXPECT_EQ(error_numbers_shown().back(), 110);
  EXPECT_NE(last_error_shown()->text.find("missing.txt"), std::string::npos);
}

}  // namespace
