// The drawing of a work plane as twins among the core's entities: what
// reaches the core's three twin entries for each kind of object.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "detail_fixture.h"
#include "lib2d/core_entries2d.h"
#include "lib2d/exchange/core_objects.h"

namespace {

struct Call {
  char kind;  // 'p' point, 'l' line, 's' spline
  const void* object;
  std::vector<double> points;  // x, y, z per point
};
std::vector<Call>& calls() {
  static std::vector<Call> c;
  return c;
}

Obj3D* RecordPoint(double x, double y, double z, void* object, Obj3D*) {
  calls().push_back({'p', object, {x, y, z}});
  return nullptr;
}
Obj3D* RecordLine(const double p[3], const double q[3], void* object, Obj3D*) {
  calls().push_back({'l', object, {p[0], p[1], p[2], q[0], q[1], q[2]}});
  return nullptr;
}
Obj3D* RecordSpline(const double* pts, int n, void* object, Obj3D*) {
  calls().push_back({'s', object, std::vector<double>(pts, pts + 3 * n)});
  return nullptr;
}
const zor2d::CoreTwinSink kRecorder{&RecordPoint, &RecordLine, &RecordSpline};

class CoreTwins : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    calls().clear();
    zor2d::set_core_twin_sink(&kRecorder);
    set_plane_frame(0, 0, 1, 1, 0, 0, 0, 0, 0);
  }
  void TearDown() override {
    zor2d::set_core_twin_sink(nullptr);
    DetailTest::TearDown();
  }
  static Element2D* Line(double x1, double y1, double x2, double y2) {
    return new_element(kElemLine, nullptr, create_point(x1, y1), create_point(x2, y2));
  }
  static Element2D* Arc(double x1, double y1, double xm, double ym, double x2, double y2) {
    ElementGeometry2D g{};
    g.arc.inner_x = xm;
    g.arc.inner_y = ym;
    return new_element(kElemArc, &g, create_point(x1, y1), create_point(x2, y2));
  }
  static void ExpectPoint(const Call& c, int i, double x, double y, double z) {
    ASSERT_LT(3 * i + 2, static_cast<int>(c.points.size()));
    EXPECT_NEAR(c.points[3 * i], x, 1e-9) << "point " << i;
    EXPECT_NEAR(c.points[3 * i + 1], y, 1e-9) << "point " << i;
    EXPECT_NEAR(c.points[3 * i + 2], z, 1e-9) << "point " << i;
  }
  static int Count(const Call& c) { return static_cast<int>(c.points.size() / 3); }
};

// Each kind of free element: which entry, how many points, first and last.
TEST_F(CoreTwins, FreeElementsReachTheirEntries) {
  ElementGeometry2D circle{};
  circle.radius = 2;
  ElementGeometry2D none{};
  struct Case {
    const char* name;
    Element2D* e;
    char kind;
    int points;
    double first[2], last[2];
  } cases[] = {
      {"marker", new_element(kElemMarker, &none, create_point(3, 4), nullptr), 'p', 1, {3, 4}, {3, 4}},
      {"line", Line(0, 0, 10, 0), 'l', 2, {0, 0}, {10, 0}},
      {"quarter arc", Arc(5, 0, 5 * std::sqrt(0.5), 5 * std::sqrt(0.5), 0, 5), 's', 10, {5, 0}, {0, 5}},
      // two halves of six spans each, the joint at (cx - r, cy) once
      {"circle", new_element(kElemCircle, &circle, create_point(1, 1), create_point(1, 1)), 's', 37, {3, 1}, {3, 1}},
  };
  for (const Case& c : cases) {
    calls().clear();
    zor2d::begin_core_conversion(nullptr);
    zor2d::convert_element_to_core(c.e, nullptr);
    zor2d::end_core_conversion();
    ASSERT_EQ(calls().size(), 1u) << c.name;
    const Call& k = calls()[0];
    EXPECT_EQ(k.kind, c.kind) << c.name;
    EXPECT_EQ(k.object, c.e) << c.name;
    EXPECT_EQ(Count(k), c.points) << c.name;
    ExpectPoint(k, 0, c.first[0], c.first[1], 0);
    ExpectPoint(k, Count(k) - 1, c.last[0], c.last[1], 0);
  }
  // The circle's joint of its halves is the point opposite its start.
  calls().clear();
  zor2d::begin_core_conversion(nullptr);
  zor2d::convert_element_to_core(cases[3].e, nullptr);
  zor2d::end_core_conversion();
  ExpectPoint(calls()[0], 18, -1, 1, 0);
}

// Points go to 3D through the plane frame: a plane tilted about the x axis
// and moved, so that y of the drawing runs along model z.
TEST_F(CoreTwins, PointsMapThroughATiltedPlane) {
  set_plane_frame(0, -1, 0, 1, 0, 0, 10, 20, 30);  // normal -y, x axis x: y axis = n x x = +z
  Element2D* l = Line(1, 2, 4, 6);
  zor2d::begin_core_conversion(nullptr);
  zor2d::convert_element_to_core(l, nullptr);
  zor2d::end_core_conversion();
  ASSERT_EQ(calls().size(), 1u);
  ExpectPoint(calls()[0], 0, 11, 20, 32);
  ExpectPoint(calls()[0], 1, 14, 20, 36);
}

// A contour is one spline in its running direction at its height: the
// second member is stored backwards, every joint is written once, and the
// members are not converted on their own.
TEST_F(CoreTwins, ContourIsOneContinuousSplineAtItsHeight) {
  Element2D* a = Line(0, 0, 10, 0);
  Element2D* b = Line(10, 10, 10, 0);  // runs from its end to its start in the contour
  Element2D* c = Arc(10, 10, 5, 15, 0, 10);
  Contour2D* k = new_contour();
  ASSERT_TRUE(k);
  ASSERT_TRUE(add_contour_element(k, a));
  ASSERT_TRUE(add_contour_element(k, b));
  ASSERT_TRUE(add_contour_element(k, c));
  k->height = 2.5;
  zor2d::convert_detail_to_core(current_detail(), nullptr);
  ASSERT_EQ(calls().size(), 1u) << "members of a contour have no twins of their own";
  const Call& s = calls()[0];
  EXPECT_EQ(s.kind, 's');
  EXPECT_EQ(s.object, k);
  // 4 + 3 for the lines, half circle of six spans: 18 more
  ASSERT_EQ(Count(s), 4 + 3 + 18);
  ExpectPoint(s, 0, 0, 0, 2.5);
  ExpectPoint(s, 3, 10, 0, 2.5);
  ExpectPoint(s, 6, 10, 10, 2.5);
  ExpectPoint(s, 24, 0, 10, 2.5);
  for (int i = 1; i < Count(s); ++i) {
    const double dx = s.points[3 * i] - s.points[3 * i - 3], dy = s.points[3 * i + 1] - s.points[3 * i - 2];
    EXPECT_LT(std::hypot(dx, dy), 5.0) << "the chain jumps at point " << i;
  }
}

// A free spline of two spans, and a deleted element that has no twin.
TEST_F(CoreTwins, FreeSplineAndDeletedElement) {
  const double p[3][2] = {{0, 0}, {3, 3}, {6, 0}};
  SplineNode2D* first = nullptr;
  SplineNode2D* prev = nullptr;
  for (const auto& q : p) {
    SplineNode2D* n = new_bezier_node(q, q, q);
    ASSERT_TRUE(n);
    if (prev) prev->next = n; else first = n;
    prev = n;
  }
  ElementGeometry2D g{};
  g.spline = SplineData2D{0, 2, 3, first};
  Element2D* s = new_element(kElemSpline, &g, create_point(0, 0), create_point(6, 0));
  Element2D* gone = Line(0, 0, 1, 1);
  gone->level = ~gone->level;  // deleted, kept for undo
  zor2d::convert_detail_to_core(current_detail(), nullptr);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].object, s);
  EXPECT_EQ(Count(calls()[0]), 7);
  ExpectPoint(calls()[0], 3, 3, 3, 0);
  ExpectPoint(calls()[0], 6, 6, 0, 0);
}

// The core's points on a plane as 2D objects with their twins, by type.
TEST_F(CoreTwins, ObjectsFromTheCorePoints) {
  struct Case {
    const char* name;
    int type;
    std::vector<double> points;
    int elements, contours;
    std::vector<char> twins;
  } cases[] = {
      {"markers", 1, {1, 2, 0, 3, 4, 0}, 2, 0, {'p', 'p'}},
      {"line too short", 2, {0, 0, 0, 0.005, 0.005, 0}, 0, 0, {}},
      {"line", 2, {0, 0, 0, 5, 5, 0, 0.02, 0.02, 0}, 1, 0, {'l'}},
      {"polyline", 3, {0, 0, 1, 5, 0, 1, 5, 5, 1}, 2, 1, {'s'}},
      {"polyline of one point", 3, {0, 0, 0}, 0, 0, {}},
      {"bezier", 4, {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0, 4, -1, 0, 5, -1, 0, 6, 0, 0}, 1, 1, {'s'}},
      {"bezier of 6 points", 4, {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0, 4, -1, 0, 5, -1, 0}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    calls().clear();
    Detail* d = create_detail("plane");
    new_detail(d);
    EXPECT_EQ(Create_2D_Object(d, nullptr, static_cast<int>(c.points.size() / 3), c.points.data(), c.type), 1);
    int elements = 0, contours = 0;
    for (Element2D* e = d->first_element; e; e = e->next) ++elements;
    for (Contour2D* k = d->first_contour; k; k = k->next) ++contours;
    EXPECT_EQ(elements, c.elements) << c.name;
    EXPECT_EQ(contours, c.contours) << c.name;
    std::vector<char> kinds;
    for (const Call& k : calls()) kinds.push_back(k.kind);
    EXPECT_EQ(kinds, c.twins) << c.name;
    if (c.type == 4 && elements == 1) {
      const SplineData2D& s = d->first_element->geom.spline;
      EXPECT_EQ(s.node_count, 3);
      EXPECT_EQ(s.first_param, 0);
      EXPECT_EQ(s.last_param, 2);
      EXPECT_EQ(Count(calls()[0]), 7);
    }
    if (c.type == 3 && contours == 1) {
      EXPECT_EQ(d->first_contour->height, 1);
      ExpectPoint(calls()[0], 0, 0, 0, 1);
    }
    delete_detail(d);
    free2d(d);
  }
  set_current_detail(d_);
}

// The core deletes a twin's object by its kind; a contour member stays.
TEST_F(CoreTwins, DeleteObjectByKind) {
  Element2D* free_line = Line(0, 0, 1, 0);
  Element2D* member = Line(5, 5, 6, 5);
  Contour2D* k = new_contour();
  ASSERT_TRUE(add_contour_element(k, member));
  EXPECT_EQ(DeleteObject2D(nullptr, free_line), 0);
  EXPECT_EQ(DeleteObject2D(d_, nullptr), 0);
  set_current_detail(nullptr);
  auto elements = [&] {
    int n = 0;
    for (Element2D* e = d_->first_element; e; e = e->next) ++n;
    return n;
  };
  EXPECT_EQ(DeleteObject2D(d_, member), 1);
  EXPECT_EQ(elements(), 2) << "a contour member goes with its contour only";
  EXPECT_EQ(DeleteObject2D(d_, free_line), 1);
  EXPECT_EQ(elements(), 1);
  EXPECT_EQ(d_->first_element, member);
  EXPECT_EQ(DeleteObject2D(d_, k), 1);
  EXPECT_EQ(d_->first_contour, nullptr);
  EXPECT_EQ(current_detail(), nullptr) << "the caller's current detail stays";
  set_current_detail(d_);
}

}  // namespace
