// The y of a curve at an x and its x at a y: lines, arcs, splines, points
// and contours, a line that misses, points on the border of the extents,
// and the contour's member order deciding between several crossings.
#include <gtest/gtest.h>

#include "lib2d/create2d.h"
#include "lib2d/curve_values2d.h"
#include "selection_fixture.h"

namespace {

class CurveValues : public SelectionTest {
 protected:
  static ObjectRef2D ref_of(int kind, void* object) { return ObjectRef2D{kind, object, nullptr, 0, 0, 0, 0}; }
  // A contour of lines through the points in order.
  Contour2D* polyline(std::initializer_list<std::pair<double, double>> pts) {
    Contour2D* c = new_contour();
    const std::pair<double, double>* prev = nullptr;
    for (const auto& p : pts) {
      if (prev) add_contour_element(c, line(prev->first, prev->second, p.first, p.second));
      prev = &p;
    }
    return c;
  }
};

TEST_F(CurveValues, TableOfCurves) {
  Element2D* slope = line(0, 0, 10, 5);
  Element2D* upper = arc(10, 0, 0, 10, -10, 0, 0, 0, 10);  // over the top, centre (0, 0)
  const double xs[4] = {0, 1, 2, 3}, ys[4] = {0, 1, 1, 0};
  Element2D* spline = create_spline_nodraw(4, xs, ys);
  Element2D* point = marker(3, 4);
  // The top side comes first, then the left and the bottom one.
  Contour2D* square = polyline({{10, 10}, {0, 10}, {0, 0}, {10, 0}});
  // The bottom side comes first here: the lower crossing decides.
  Contour2D* reversed = polyline({{10, 0}, {0, 0}, {0, 10}, {10, 10}});
  ASSERT_TRUE(spline && square->first && reversed->first);
  struct Case {
    const char* what;
    ObjectRef2D ref;
    bool vertical;
    double at;
    int found;
    double want;
  };
  const Case cases[] = {
      {"line, inside", ref_of(kKindElement, slope), true, 4, 1, 2},
      {"line, x at a y", ref_of(kKindElement, slope), false, 1, 1, 2},
      {"line, end point on the border", ref_of(kKindElement, slope), true, 10, 1, 5},
      {"line, start point on the lower border", ref_of(kKindElement, slope), false, 0, 1, 0},
      {"line, missed: 0", ref_of(kKindElement, slope), true, 11, 0, 0},
      {"arc, y at an x", ref_of(kKindElement, upper), true, 6, 1, 8},
      {"arc, the first meeting along the line", ref_of(kKindElement, upper), false, 6, 1, -8},
      {"arc, tangent at the top border", ref_of(kKindElement, upper), false, 10, 1, 0},
      {"arc, missed below", ref_of(kKindElement, upper), false, -1, 0, 0},
      // The four points are one Bezier piece: x = 3t, so x = 1 is t = 1/3.
      {"spline, y at an x", ref_of(kKindElement, spline), true, 1, 1, 2.0 / 3},
      {"spline, missed beside it", ref_of(kKindElement, spline), true, -0.5, 0, 0},
      {"point", ref_of(kKindElement, point), true, 3, 1, 4},
      {"contour, the first member decides", ref_of(kKindContour, square), true, 4, 1, 10},
      {"contour, reversed order", ref_of(kKindContour, reversed), true, 4, 1, 0},
      {"contour, x at a y", ref_of(kKindContour, square), false, 3, 1, 0},
      {"contour, missed", ref_of(kKindContour, square), true, 50, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int found = -1;
    const double got = c.vertical ? zor2d::CurveYAtX(&c.ref, c.at, &found) : zor2d::CurveXAtY(&c.ref, c.at, &found);
    EXPECT_EQ(found, c.found);
    EXPECT_NEAR(got, c.want, 1e-6);
  }
}

TEST_F(CurveValues, NoCurveGivesZero) {
  Element2D* slope = line(0, 0, 10, 5);
  Contour2D* empty = new_contour();
  Text2D block{};
  block.kind = kKindText;
  Text2D* text = new_text(&block);
  const ObjectRef2D refs[] = {ref_of(kKindText, text), ref_of(kKindContour, empty), ref_of(kKindElement, nullptr)};
  for (const ObjectRef2D& r : refs) {
    int found = -1;
    EXPECT_EQ(zor2d::CurveYAtX(&r, 0, &found), 0.0);
    EXPECT_EQ(found, 0);
  }
  EXPECT_EQ(zor2d::CurveXAtY(nullptr, 1), 0.0);
  const ObjectRef2D r = ref_of(kKindElement, slope);
  EXPECT_EQ(zor2d::CurveYAtX(&r, 4), 2.0) << "found may be left out";
}

}  // namespace
