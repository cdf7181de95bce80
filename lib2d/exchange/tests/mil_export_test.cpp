// The MIL export: the statements of a contour, the numbering on from a
// file's names, plain numbers, and contours that read back as they were.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../../model/tests/detail_fixture.h"
#include "lib2d/create2d.h"
#include "lib2d/exchange/mil_file.h"

namespace {

using zor2d::mil::MilNames;

// One element as the numbers that decide its shape, its ends in a fixed order.
struct Shape {
  int type;
  std::vector<double> v;
};

Shape shape_of(const Element2D* e) {
  double a[2] = {e->start->x, e->start->y}, b[2] = {e->end->x, e->end->y};
  if (a[0] > b[0] + 1e-6 || (std::fabs(a[0] - b[0]) <= 1e-6 && a[1] > b[1])) std::swap(a, b);
  Shape s{e->type, {a[0], a[1], b[0], b[1]}};
  if (e->type == kElemArc) {
    const ArcData2D& g = e->geom.arc;
    s.v.insert(s.v.end(), {g.cx, g.cy, g.r, g.inner_x, g.inner_y});
  }
  return s;
}

class MilExportTest : public DetailTest {
 protected:
  Contour2D* contour(std::initializer_list<Element2D*> members) {
    Contour2D* c = new_contour();
    for (Element2D* e : members) add_contour_element(c, e);
    return c;
  }
  static Element2D* arc(double x1, double y1, double xm, double ym, double x2, double y2, double cx, double cy) {
    return create_arc(x1, y1, xm, ym, x2, y2, cx, cy, std::hypot(x1 - cx, y1 - cy));
  }
  static std::vector<Shape> shapes(const Contour2D* c) {
    std::vector<Shape> all;
    for (ContourLink* l = c->first; l; l = l->next) all.push_back(shape_of(l->element));
    std::sort(all.begin(), all.end(), [](const Shape& a, const Shape& b) {
      return a.type != b.type ? a.type < b.type : a.v < b.v;
    });
    return all;
  }
  static void expect_same(const Contour2D* a, const Contour2D* b, const std::string& what) {
    const std::vector<Shape> sa = shapes(a), sb = shapes(b);
    ASSERT_EQ(sa.size(), sb.size()) << what;
    for (size_t i = 0; i < sa.size(); ++i) {
      ASSERT_EQ(sa[i].type, sb[i].type) << what << " " << i;
      for (size_t k = 0; k < sa[i].v.size(); ++k) EXPECT_NEAR(sa[i].v[k], sb[i].v[k], 1e-6) << what << " " << i;
    }
  }
};

TEST(MilNumbers, PlainDecimals) {
  const std::pair<double, const char*> cases[] = {{0, "0"},          {-0.0, "0"},       {2.5, "2.5"},
                                                  {1e-5, "0.00001"}, {1e7, "10000000"}, {-3.25, "-3.25"},
                                                  {1.0 / 3, "0.333333333"}, {123456.0000000001, "123456"}};
  for (const auto& [v, text] : cases) EXPECT_EQ(zor2d::mil::MilNumber(v), text) << v;
}

TEST(MilNames, NumberedOnFromTheFile) {
  const MilNames n = zor2d::mil::MilNamesOfText("P3 = X1 Y1\nW10 = 5\nS2 = VW10\nC4 = X0 Y0 1\nK2 = P1 T S2 P3 EK\n"
                                                "rem P99 = X1\n");
  EXPECT_EQ(n.p, 100);  // a remark's name still counts: no name is written twice
  EXPECT_EQ(n.w, 11);
  EXPECT_EQ(n.s, 3);
  EXPECT_EQ(n.c, 5);
  EXPECT_EQ(n.k, 3);
  const MilNames none = zor2d::mil::MilNamesOfText("K1 = P1 S1S2 P1 ek\n");
  EXPECT_EQ(none.p, 1);
  EXPECT_EQ(none.k, 2);
}

// The rectangle as the format's own files write it, each member with the
// side it runs along its line.
TEST_F(MilExportTest, RectangleStatements) {
  Contour2D* c = contour({create_line(0, 0, 100, 0), create_line(100, 0, 100, 50), create_line(100, 50, 0, 50),
                          create_line(0, 50, 0, 0)});
  MilNames names;
  std::string text;
  ASSERT_TRUE(zor2d::mil::MilContourStatements(*c, &names, &text));
  EXPECT_EQ(text,
            "P1 = X0 Y0\nW1 = 0\nS1 = HW1\nW2 = 100\nS2 = VW2\nW3 = 50\nS3 = HW3\nW4 = 0\nS4 = VW4\n"
            "K1 = P1 T S1 T S2 A S3 A S4 P1 EK\n");
  // An open contour names its end point as well and ends there.
  Contour2D* open = contour({create_line(0, 100, 10, 100), create_line(10, 100, 20, 120)});
  text.clear();
  ASSERT_TRUE(zor2d::mil::MilContourStatements(*open, &names, &text));
  EXPECT_EQ(text,
            "P2 = X0 Y100\nP3 = X20 Y120\nW5 = 100\nS5 = HW5\nS6 = X10 Y100 X20 Y120\nK2 = P2 T S5 T S6 P3 EK\n");
}

// Lines and arcs, tangent and not, closed and open, exported in two runs
// into one file and read back: the same elements.
TEST_F(MilExportTest, ContoursReadBackAsTheyWere) {
  const double h = std::sqrt(0.5);
  std::vector<Contour2D*> made = {
      // A plate with two rounded corners.
      contour({create_line(0, 0, 50, 0), arc(50, 0, 50 + 5 * h, 5 - 5 * h, 55, 5, 50, 5), create_line(55, 5, 55, 30),
               arc(55, 30, 50 + 5 * h, 30 + 5 * h, 50, 35, 50, 30), create_line(50, 35, 0, 35),
               create_line(0, 35, 0, 0)}),
      // A slot: two half arcs and two lines.
      contour({create_line(100, 0, 120, 0), arc(120, 0, 125, 5, 120, 10, 120, 5), create_line(120, 10, 100, 10),
               arc(100, 10, 95, 5, 100, 0, 100, 5)}),
      // An open chain with an arc that meets its lines at an angle, run clockwise.
      contour({create_line(0, 100, 10, 103), arc(10, 103, 15, 108, 20, 103, 15, 103), create_line(20, 103, 37, 91)}),
      // Two arcs whose circles cross twice, and a straight run in two pieces.
      contour({arc(200, 0, 205, -5, 210, 0, 205, 0), arc(210, 0, 210 + 3 * h, 3 - 3 * h, 213, 3, 210, 3),
               create_line(213, 3, 220, 3), create_line(220, 3, 230, 3)}),
  };
  const std::string file = path("PEPS.mil");
  for (int run = 0; run < 2; ++run)
    for (Contour2D* c : made) ASSERT_TRUE(zor2d::mil::AppendMilContour(file, *c));
  const std::string text = slurp(file);
  EXPECT_EQ(text.find("e-"), std::string::npos);
  EXPECT_EQ(text.find("e+"), std::string::npos);
  ASSERT_EQ(zor2d::mil::ReadMilText(text), 0) << text;
  std::vector<Contour2D*> read;
  for (Contour2D* c = d_->first_contour; c; c = c->next)
    if (std::find(made.begin(), made.end(), c) == made.end()) read.push_back(c);
  ASSERT_EQ(read.size(), 2 * made.size()) << text;
  for (size_t i = 0; i < read.size(); ++i) expect_same(made[i % made.size()], read[i], "contour " + std::to_string(i));
}

// A file that cannot be made is said; one that is there is appended to.
TEST_F(MilExportTest, AppendsAfterWhatTheFileHolds) {
  Contour2D* c = contour({create_line(0, 0, 1, 0)});
  EXPECT_FALSE(zor2d::mil::AppendMilContour(path("no/such/folder/PEPS.mil"), *c));
  const std::string file = path("PEPS.mil");
  spit(file, "P1 = X0 Y0");
  ASSERT_TRUE(zor2d::mil::AppendMilContour(file, *c));
  EXPECT_EQ(slurp(file), "P1 = X0 Y0\nP2 = X0 Y0\nP3 = X1 Y0\nW1 = 0\nS1 = HW1\nK1 = P2 T S1 P3 EK\n");
}

}  // namespace
