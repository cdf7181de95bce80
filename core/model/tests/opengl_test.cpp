// The shaded display on the off-screen OpenGL context: switching shading
// on and off, the scene radius, the shaded picture of a small model
// against the picture kept beside the tests (ZOR_UPDATE_GOLDEN=1 writes it
// anew), the OpenGL selection, the choice among hits and the
// characteristic points of trimming loops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "base/entry_table.h"
#include "display_fixture.h"
#include "model/curve_tessellate.h"
#include "model/entity_extent.h"
#include "model/opengl_display.h"
#include "model/selection.h"
#include "platform/gdi.h"
#include "platform/report_sink.h"
#include "platform/ui_driver.h"

namespace zor::model::test {
namespace {

namespace fs = std::filesystem;

// Checks the shaded display from switching it on to picking with it. The base fixture clears the
// user-interface driver and the shading state around a test. Two derived fixtures build a small
// model by hand, set the view and switch shading on last, after which the tests redraw or select.
// A selection hands back records of four unsigned values, the last being a name: the entity's id,
// with a class bit on top for points and curves. Pick mode, masks and the rubber band entry live
// outside the fixtures, so the picking fixture puts them back.
class OpenGLTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    plat::ui::reset();
    reset_shading_for_tests();
    registry_write_int("SrfVisType0", "\\OpenGL", 1);
  }
  void TearDown() override {
    reset_shading_for_tests();
    plat::ui::reset();
    DisplayTest::TearDown();
  }
};

// The points are control points of joined cubic spans that share their ends, so n spans take 3n +
// 1 points: 4 for one span, 7 for the two spans of the half circle.
CurveRecord* Bezier(std::initializer_list<Point3d> pts) {
  CurveRecord* r = new_curve_record(static_cast<int>(pts.size()));
  int i = 0;
  for (const Point3d& p : pts) r->points[i++] = p;
  return r;
}

// A sphere of radius r round c: a half circle of two cubic spans turned
// round the vertical axis.
Obj3D* MakeSphere(double r, Point3d c) {
  // Handle length for a quarter circle: the middle of the first span lies (4r + 3k) / 8 = 0.7071r
  // from the axis, which is r / sqrt(2), so the cubic meets the circle there too.
  const double k = 0.5522847498 * r;
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfRevolution;
  // Matches the two spans of the seven-point profile below.
  s->u_range = 2;
  s->v_range = 1;
  RevolutionPart& rev = s->h.revolution;
  // The profile stays in the plane y = c.y and runs from the lowest point to the highest. Both
  // ends lie on the axis, so a full turn closes the sphere without holes.
  rev.curve = Bezier({{c.x, c.y, c.z - r}, {c.x + k, c.y, c.z - r}, {c.x + r, c.y, c.z - k}, {c.x + r, c.y, c.z},
                      {c.x + r, c.y, c.z + k}, {c.x + k, c.y, c.z + r}, {c.x, c.y, c.z + r}});
  rev.axis_dir[2] = 1;
  rev.axis_point[0] = c.x, rev.axis_point[1] = c.y, rev.axis_point[2] = c.z;
  rev.angle = 2 * M_PI;
  return e;
}

// The straight cubic span from a to b.
CurveRecord* Straight(Point3d a, Point3d b) {
  // Inner control points at the thirds make the parameter run evenly along the line: from x = 0 to
  // x = 3 they sit at 1 and 2, and x = 3t.
  return Bezier({a, {a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3, a.z + (b.z - a.z) / 3},
                 {a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3, a.z + 2 * (b.z - a.z) / 3}, b});
}

// The plane z = h over [x0, x0 + size] x [y0, y0 + size].
Obj3D* MakePlane(double x0, double y0, double h, double size = 1) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfRuled;
  s->u_range = s->v_range = 1;
  // Both rails run towards +x, so equal parameters face each other and the surface between them
  // does not twist.
  s->h.ruled.first = Straight({x0, y0, h}, {x0 + size, y0, h});
  s->h.ruled.second = Straight({x0, y0 + size, h}, {x0 + size, y0 + size, h});
  return e;
}

// The plane z = h over [x0, x0 + 1] x [y0, y0 + 1], trimmed to a triangle.
Obj3D* MakeTrimmedPlane(double x0, double y0, double h) {
  Obj3D* e = MakePlane(x0, y0, h);
  // The loop is given in the surface's parameters, 0 to 1 both ways, not in model coordinates. The
  // fourth point repeats the first to close the triangle.
  const double loop[12] = {0.05, 0.05, 0, 0.95, 0.05, 0, 0.5, 0.95, 0, 0.05, 0.05, 0};
  Obj3D* trim = Obj3D_PolylineFromPoints(loop, 4);
  Obj3D_AttachToSurface(trim, e);
  Obj3D_Unlink(trim);
  e->type |= kTypeTrimmed;
  return e;
}

// Sets by hand the extents and display attributes the tests rely on. The box must enclose the
// geometry: a sphere of radius 0.6 about (0.8, 0.8, 0.3) needs (0.2, 0.2, -0.3) to (1.4, 1.4,
// 0.9). A different colour has to be set after this call, which writes 3.
void Commit(Obj3D* e, Point3d lo, Point3d hi) {
  e->ext_min[0] = lo.x, e->ext_min[1] = lo.y, e->ext_min[2] = lo.z;
  e->ext_max[0] = hi.x, e->ext_max[1] = hi.y, e->ext_max[2] = hi.z;
  e->state |= kStateVisible;
  e->level = 1;
  e->colour = 3;
}

// With nothing to measure the radius must still be exactly 1, not 0.
TEST_F(OpenGLTest, EmptyModelHasRadiusOne) {
  compute_scene_radius();
  EXPECT_EQ(scene_radius(), 1.0);
}

// Both switches return 1 when they change the state and 0 when it was already so. The registry
// value follows the state; mode starts at -1 so that a read which stores nothing cannot pass for a
// mode.
TEST_F(OpenGLTest, ShadingSwitchesOnOnceAndKeepsItsModeInTheRegistry) {
  int mode = -1;
  ASSERT_EQ(ShadingOn(), 1);
  EXPECT_EQ(IsShadingOn(), 1);
  ASSERT_TRUE(registry_read_int("SHADEMODE", nullptr, &mode));
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(ShadingOn(), 0);
  EXPECT_EQ(ShadingOff(), 1);
  EXPECT_EQ(IsShadingOn(), 0);
  ASSERT_TRUE(registry_read_int("SHADEMODE", nullptr, &mode));
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(ShadingOff(), 0);
}

TEST_F(OpenGLTest, AMissingDisplayListIsLoggedNotShown) {
  ASSERT_EQ(ShadingOn(), 1);
  Obj3D* e = Obj3D_CreatePoint(1, 2, 3);
  // Claims a display list that was never made for this point, which is what the deletion has to
  // cope with.
  e->state |= kStateGlList;
  // Discards the reports gathered so far, so that the single one expected below comes from the
  // deletion.
  plat::take_reports();
  MakeGLCurrent(1);
  DeleteEntityDisplayList(e);
  MakeGLCurrent(0);
  // The bit is cleared although there was no list to delete, so the entity no longer claims one.
  EXPECT_FALSE(e->state & kStateGlList);
  const auto reports = plat::take_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].text, "DEL: NO List: " + std::to_string(e->id));
  EXPECT_FALSE(plat::ui::last_shown(plat::ui::ShownKind::MessageBox).has_value());
}

// The class of a hit decides first, and the minimum depth only within a class.
TEST_F(OpenGLTest, ChoosingAHitPrefersPointsThenCurvesAndKeepsTheFirstOfEqualOnes) {
  // The class sits in the high bits of the name; a name without either bit counts as a surface
  // here.
  const unsigned kPoint = 0x10000000u, kCurve = 0x20000000u;
  struct Case {
    const char* what;
    std::vector<unsigned> hits;  // {names, min depth, max depth, name} each
    int chosen;
  };
  // In the second case the curve at depth 10 loses to the point at 90. In the fourth the curve at
  // 1 is passed over and the point at 30 beats the one at 70. In the last both minimum depths are
  // 30, and the smaller maximum of the second record does not count.
  const std::vector<Case> cases = {
      {"one hit", {1, 50, 60, 7}, 0},
      {"point beats a nearer curve", {1, 10, 20, kCurve | 1, 1, 90, 95, kPoint | 2}, 1},
      {"curve beats a nearer surface", {1, 5, 6, 3, 1, 40, 50, kCurve | 4}, 1},
      {"nearest of two points", {1, 70, 80, kPoint | 5, 1, 30, 40, kPoint | 6, 1, 1, 2, kCurve | 7}, 1},
      {"nearest surface", {1, 70, 80, 5, 1, 30, 40, 6}, 1},
      {"tie keeps the first", {1, 30, 40, kCurve | 8, 1, 30, 35, kCurve | 9}, 0},
  };
  // A record is four values long, so a list of 8 values is passed as 2 hits.
  for (const Case& c : cases)
    EXPECT_EQ(GlChooseHitInBuffer(c.hits.data(), static_cast<int>(c.hits.size() / 4)), c.chosen) << c.what;
}

TEST_F(OpenGLTest, LoopPointsAreCornersOrCrossingsOfTheNearestLoop) {
  struct Case {
    const char* what;
    std::vector<double> points;
    std::vector<int> starts;
    Point3d query, expected;
  };
  // The first corner is repeated at the end, which closes the loop; a loop without that repeat
  // counts as open.
  const std::vector<double> square = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0, 0, 0, 0};
  std::vector<double> two = square;
  two.insert(two.end(), {5, -5, 0, 5, 5, 0});  // a second loop crossing the bottom side at (5, 0)
  // The starts hold one entry more than there are loops: {0, 5, 7} means points 0 to 4 and points
  // 5 to 6. For the query (3, 0.5) the bottom side is nearest and its corner at x = 0 is closer
  // than the one at x = 10. On the open straight loop the query (4, 1) comes back itself, not its
  // foot (4, 0).
  const std::vector<Case> cases = {
      {"near the bottom side: nearer corner", square, {0, 5}, {3, 0.5, 0}, {0, 0, 0}},
      {"near the right side: upper corner", square, {0, 5}, {9.5, 8, 0}, {10, 10, 0}},
      {"start corner of a closed loop", square, {0, 5}, {0.5, 0.2, 0}, {0, 0, 0}},
      {"open straight loop snaps to the query", {0, 0, 0, 5, 0, 0, 10, 0, 0}, {0, 3}, {4, 1, 0}, {4, 1, 0}},
      {"crossing of two loops", two, {0, 5, 7}, {5.5, 0.3, 0}, {5, 0, 0}},
  };
  for (const Case& c : cases) {
    const double q[3] = {c.query.x, c.query.y, c.query.z};
    double r[3] = {};
    ASSERT_EQ(NearestLoopPoint(c.points.data(), static_cast<int>(c.starts.size()) - 1, c.starts.data(), q, r), 1);
    EXPECT_NEAR(r[0], c.expected.x, 1e-9) << c.what;
    EXPECT_NEAR(r[1], c.expected.y, 1e-9) << c.what;
    EXPECT_NEAR(r[2], c.expected.z, 1e-9) << c.what;
  }
}

// Two pictures agree when no channel of any pixel differs by more than 2
// (Mesa versions may round the last bit differently) on almost every pixel.
void ExpectSamePicture(const plat::gdi::Image& a, const plat::gdi::Image& b) {
  // The sizes must agree before the loop uses one index for both pictures. A failed ASSERT leaves
  // this function only; the calling test runs on.
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  int off = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    const COLORREF p = a.pixels[i], q = b.pixels[i];
    if (std::abs(GetRValue(p) - GetRValue(q)) > 2 || std::abs(GetGValue(p) - GetGValue(q)) > 2 ||
        std::abs(GetBValue(p) - GetBValue(q)) > 2)
      ++off;
  }
  // One pixel in 500 may be off, rounded down: 38 of the 19200 in a picture of 160 by 120.
  EXPECT_LE(off, static_cast<int>(a.pixels.size() / 500)) << off << " pixels differ";
}

// A sphere and a trimmed plane side by side, with shading already on when the test body starts.
// Shading comes last in the set-up because the entities must exist and be visible by then; a
// failed ASSERT there keeps the test body from running.
class ShadedModelTest : public OpenGLTest {
 protected:
  void SetUp() override {
    OpenGLTest::SetUp();
    sphere_ = MakeSphere(0.6, {0.8, 0.8, 0.3});
    plane_ = MakeTrimmedPlane(-1.2, -0.6, 0);
    Commit(sphere_, {0.2, 0.2, -0.3}, {1.4, 1.4, 0.9});
    Commit(plane_, {-1.2, -0.6, 0}, {-0.2, 0.4, 0});
    SetView(0);
    // The arguments are the x range, then the y range. They leave a margin round both entities,
    // which together span -1.2 to 1.4 in x and -0.6 to 1.4 in y.
    ZoomToRect(-1.5, 1.6, -1.0, 1.6);
    ASSERT_EQ(ShadingOn(), 1);
    ASSERT_EQ(IsShadingOn(), 1);
  }
  Obj3D* sphere_ = nullptr;
  Obj3D* plane_ = nullptr;
};

TEST_F(ShadedModelTest, ShadedPictureMatchesTheKeptOne) {
  // Switching shading on must already have made the meshes, before the first redraw is asked for.
  ASSERT_NE(sphere_->mesh, nullptr);
  ASSERT_NE(plane_->mesh, nullptr);
  EXPECT_EQ(RedrawGL(), 1);
  const plat::gdi::Image shown = plat::gdi::window_image(window_);
  const fs::path golden = fs::path(ZOR_DISPLAY_GOLDEN_DIR) / "shaded_model.png";
  std::string error;
  // In update mode the new picture is written first and then read back below, so the comparison is
  // made against what was just drawn.
  if (const char* update = std::getenv("ZOR_UPDATE_GOLDEN"); update && *update == '1') {
    ASSERT_TRUE(plat::gdi::write_png(shown, golden, &error)) << error;
  }
  plat::gdi::Image kept;
  ASSERT_TRUE(plat::gdi::read_png(golden, kept, &error)) << error;
  ExpectSamePicture(shown, kept);
}

TEST_F(ShadedModelTest, SelectionAtTheSphereNamesIt) {
  RedrawGL();
  // The top of the sphere, 0.3 + 0.6 = 0.9 high, projects to the middle of its disc in the XY
  // view.
  const double top[3] = {0.8, 0.8, 0.9};
  double u = 0, v = 0;
  ProjectPointsToDevice(top, &u, &v, 1);
  int hits = 0;
  const unsigned* h = GlSelect(static_cast<int>(u), static_cast<int>(v), &hits);
  ASSERT_NE(h, nullptr);
  ASSERT_GE(hits, 1);
  // The name is the fourth value of the chosen record, hence 4 * index + 3. A surface's name is
  // its plain id.
  EXPECT_EQ(h[4 * GlChooseHitInBuffer(h, hits) + 3], static_cast<unsigned>(sphere_->id));
  // Far from both: nothing.
  h = GlSelect(2, 2, &hits);
  // The count still held the earlier hits, so the selection must write the zero itself.
  EXPECT_EQ(hits, 0);
}

// The rubber band as the shell would report it.
struct FakeBand {
  // Static because the entry table takes a plain function pointer. Mode 0 is no band, 1 a
  // rectangle and 2 a line; x and y are the corner where the drag began, the cursor being the
  // other one.
  static inline int mode = 0, x = 0, y = 0;
  static void get(int* m, int* ax, int* ay) { *m = mode, *ax = x, *ay = y; }
};

// A window showing [0, 10]² of the XY view (20 pixels a unit): two points
// 20 pixels apart, a line of colour 6 and a shell of one plane face.
class GlPickTest : public OpenGLTest {
 protected:
  void SetUp() override {
    OpenGLTest::SetUp();
    // Kept before it is replaced, so that TearDown can register the former entry again.
    kept_band_ = zor::shell::find_entry("GetRCursor");
    FakeBand::mode = 0;
    ZorRegisterEntry("GetRCursor", reinterpret_cast<void*>(&FakeBand::get));
    SetView(0);
    ZoomToRect(0, 10, 0, 10);
    a_ = Obj3D_CreatePoint(2, 2, 0);
    b_ = Obj3D_CreatePoint(3, 2, 0);
    Commit(a_, {2, 2, 0}, {2, 2, 0});
    Commit(b_, {3, 2, 0}, {3, 2, 0});
    const double p1[3] = {5, 5, 0}, p2[3] = {8, 5, 0};
    line_ = Obj3D_CreateLine(p1, p2);
    Commit(line_, {5, 5, 0}, {8, 5, 0});
    // Set after Commit, which would overwrite it with 3. The other entities keep 3, so a mask can
    // single out the line.
    line_->colour = 6;
    face_ = MakePlane(6, 6, 0, 3);
    Commit(face_, {6, 6, 0}, {9, 9, 0});
    shell_ = Obj3D_CreateShell();
    ASSERT_EQ(Obj3D_ShellAddSurface(shell_, face_, 0), 1);
    Commit(shell_, {6, 6, 0}, {9, 9, 0});
    ASSERT_EQ(ShadingOn(), 1);
  }
  // Undoes what a test may have left in the pick settings, so that a narrowed mask or the fake
  // band does not reach the next test.
  void TearDown() override {
    SetPickMode(0);
    SetPickEntMask(223);
    SetPickColorMask(65535);
    ZorRegisterEntry("GetRCursor", kept_band_);
    OpenGLTest::TearDown();
  }
  // The device pixel of a model point.
  static std::pair<int, int> Pixel(double x, double y) {
    // Rounds to the nearest pixel, since the projection yields fractions.
    const double p[3] = {x, y, 0};
    double u = 0, v = 0;
    ProjectPointsToDevice(p, &u, &v, 1);
    return {static_cast<int>(std::lround(u)), static_cast<int>(std::lround(v))};
  }
  // The names of the hit records of a selection at the pixel.
  static std::set<unsigned> Picked(std::pair<int, int> at) {
    // The set drops order and repeats, so the cases compare which entities were hit and not how
    // often. No buffer gives an empty set.
    int hits = 0;
    const unsigned* h = GlSelect(at.first, at.second, &hits);
    std::set<unsigned> names;
    for (int i = 0; h && i < hits; ++i) names.insert(h[4 * i + 3]);
    return names;
  }
  // These three build names as the selection reports them: class bit and id for points and curves,
  // the id alone for surfaces and shells.
  static unsigned Point(const Obj3D* e) { return static_cast<unsigned>(e->id) | 0x10000000u; }
  static unsigned Curve(const Obj3D* e) { return static_cast<unsigned>(e->id) | 0x20000000u; }
  static unsigned Plain(const Obj3D* e) { return static_cast<unsigned>(e->id); }
  void* kept_band_ = nullptr;
  Obj3D *a_ = nullptr, *b_ = nullptr, *line_ = nullptr, *face_ = nullptr, *shell_ = nullptr;
};

TEST_F(GlPickTest, PickAreaIsFourPixelsOrTheRubberBandRectangle) {
  struct Case {
    const char* what;
    int mode, ax, ay, x, y;
    PickArea area;
  };
  // The area is given as centre and size. From (10, 20) to (30, 25) the centre is (20, 22), as 45
  // / 2 is cut to 22, and the size 20 by 5; dragging the other way gives the same. An empty side
  // is widened to 1 so that the area never vanishes.
  const std::vector<Case> cases = {
      {"no band", 0, 0, 0, 50, 60, {50, 60, 4, 4}},
      {"a line band keeps four pixels", 2, 10, 10, 50, 60, {50, 60, 4, 4}},
      {"rectangle", 1, 10, 20, 30, 25, {20, 22, 20, 5}},
      {"rectangle dragged up and left", 1, 30, 25, 10, 20, {20, 22, 20, 5}},
      {"zero width is one pixel", 1, 10, 20, 10, 40, {10, 30, 1, 20}},
      {"zero height is one pixel", 1, 10, 20, 41, 20, {25, 20, 31, 1}},
  };
  for (const Case& c : cases) {
    FakeBand::mode = c.mode, FakeBand::x = c.ax, FakeBand::y = c.ay;
    const PickArea a = pick_area(c.x, c.y);
    EXPECT_EQ(a.cx, c.area.cx) << c.what;
    EXPECT_EQ(a.cy, c.area.cy) << c.what;
    EXPECT_EQ(a.width, c.area.width) << c.what;
    EXPECT_EQ(a.height, c.area.height) << c.what;
  }
  // The pick rectangle the projection writes for the polygon filter.
  FakeBand::mode = 1, FakeBand::x = 10, FakeBand::y = 20;
  double window[4];
  view_window(current_view(), window);
  int rect[4] = {};
  MakeGLCurrent(1);
  GlPickProjection(30, 25, window, 1.0, rect);
  MakeGLCurrent(0);
  // Worked back from centre and size: 20 - 10 and 20 + 10 in x, 22 - 2 and 22 + 2 in y. Half of
  // the odd height 5 is cut to 2, so the rectangle ends at 24 and not at the cursor's 25.
  EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{10, 20, 30, 24}));
}

TEST_F(GlPickTest, TheSelectionFindsWhatThePickAreaAndTheMasksAllow) {
  const auto [ax, ay] = Pixel(2, 2);
  const auto [lx, ly] = Pixel(6.5, 5);
  // Half a unit from either point is 10 pixels, well outside the four-pixel area.
  const auto mid = Pixel(2.5, 2);
  struct Case {
    const char* what;
    int band_mode, band_x, band_y;
    std::pair<int, int> at;
    int types, colours;
    std::set<unsigned> names;
  };
  // The rectangle reaches 15 pixels beyond both points, which are 20 apart. The same corners under
  // a line band leave four pixels round the cursor, 15 from the nearer point, so nothing is hit.
  // In the colour mask bit n stands for colour n, so 1 << 6 admits the line.
  const std::vector<Case> cases = {
      {"a point under the cursor", 0, 0, 0, {ax, ay}, 223, 65535, {Point(a_)}},
      {"ten pixels from both points", 0, 0, 0, mid, 223, 65535, {}},
      {"a rectangle round both points", 1, ax - 15, ay - 5, {ax + 35, ay + 5}, 223, 65535, {Point(a_), Point(b_)}},
      {"a line band keeps four pixels", 2, ax - 15, ay - 5, {ax + 35, ay + 5}, 223, 65535, {}},
      {"points outside the type mask", 0, 0, 0, {ax, ay}, 2 | 8 | 16, 65535, {}},
      {"65535 takes every type", 0, 0, 0, {ax, ay}, 65535, 65535, {Point(a_)}},
      {"a line", 0, 0, 0, {lx, ly}, 223, 65535, {Curve(line_)}},
      {"a line outside the colour mask", 0, 0, 0, {lx, ly}, 223, 65535 & ~(1 << 6), {}},
      {"a line of the only colour asked for", 0, 0, 0, {lx, ly}, 223, 1 << 6, {Curve(line_)}},
  };
  for (const Case& c : cases) {
    FakeBand::mode = c.band_mode, FakeBand::x = c.band_x, FakeBand::y = c.band_y;
    SetPickEntMask(c.types);
    SetPickColorMask(c.colours);
    EXPECT_EQ(Picked(c.at), c.names) << c.what;
  }
  // An entity on a level that is off, or not shown, is never picked.
  SetPickEntMask(223);
  SetPickColorMask(65535);
  // The masks are wide open again, so the missing visible bit alone must keep the point out.
  a_->state &= ~kStateVisible;
  EXPECT_EQ(Picked({ax, ay}), std::set<unsigned>{}) << "hidden point";
}

TEST_F(GlPickTest, PickingOneSurfaceTakesTheFacesOfShells) {
  const auto at = Pixel(7.5, 7.5);
  struct Case {
    const char* what;
    int mode, types, band_mode;
    std::set<unsigned> names;
  };
  // A face inside a shell can be named only when one surface is asked for, shells are not in the
  // mask and no rectangle is drawn. With 4 | 128 the same pixel yields the shell; with 4 alone it
  // yields the face.
  const std::vector<Case> cases = {
      {"surfaces and shells: the shell", 1, 4 | 128, 0, {Plain(shell_)}},
      {"one surface: the face", 1, 4, 0, {Plain(face_)}},
      {"a group of surfaces: no face", 2, 4, 0, {}},
      {"one surface in a rectangle: no face", 1, 4, 1, {}},
  };
  for (const Case& c : cases) {
    // The corner is set for all cases but matters only with band mode 1, where it spans three
    // pixels of the face.
    FakeBand::mode = c.band_mode, FakeBand::x = at.first - 3, FakeBand::y = at.second - 3;
    SetPickMode(c.mode);
    SetPickEntMask(c.types);
    EXPECT_EQ(Picked(at), c.names) << c.what;
  }
  // The face pass still asks for the shell's colour.
  FakeBand::mode = 0;
  SetPickMode(1);
  SetPickEntMask(4);
  // Commit gave the shell colour 3, so bit 3 is the one taken out.
  SetPickColorMask(65535 & ~(1 << shell_->colour));
  EXPECT_EQ(Picked(at), std::set<unsigned>{}) << "shell of a colour not asked for";
}

}  // namespace
}  // namespace zor::model::test
