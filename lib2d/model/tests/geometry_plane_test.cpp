/*
 * Checks the plane geometry that the 2D code builds on, and the files that carry planes and punch
 * outlines. The geometry tests compare results with hand-worked values, or project points made
 * from known plane coordinates and expect those back. The plane frame, the read and write files
 * and the engine tolerances are global state, so the tests set them, use them and put back the
 * ones that later code would trip over.
 */
#include <cmath>
#include <random>

#include "detail_fixture.h"
#include "lib2d/engine_tolerance.h"
#include "lib2d/geometry2d.h"

TEST(PlaneGeometry, FootOfThePerpendicular) {
  double x, y;
  pl(0, 0, 10, 0, 3, 7, &x, &y);
  EXPECT_DOUBLE_EQ(x, 3);
  EXPECT_DOUBLE_EQ(y, 0);
  // The foot of (4,0) on the diagonal is (2,2), the middle between (4,0) and its mirror point
  // (0,4).
  pl(0, 0, 4, 4, 4, 0, &x, &y);
  EXPECT_DOUBLE_EQ(x, 2);
  EXPECT_DOUBLE_EQ(y, 2);
  pl(1, 2, 1, 2, 9, 9, &x, &y);  // two equal points: the first
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
}

TEST(PlaneGeometry, CircleThroughThreePoints) {
  struct Case {
    double p[6];
    double cx, cy, r;
    int dir;
  } cases[] = {
      {{1, 0, 0, 1, -1, 0}, 0, 0, 1, 1},
      {{-1, 0, 0, 1, 1, 0}, 0, 0, 1, -1},
      {{12, 5, 7, 10, 2, 5}, 7, 5, 5, 1},
  };
  for (const Case& c : cases) {
    double cx = 0, cy = 0, r = 0;
    // col starts at -1 so that the 0 for success must really have been written.
    int dir = 0, col = -1;
    dug(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], &cx, &cy, &r, &dir, &col);
    EXPECT_EQ(col, 0);
    EXPECT_NEAR(cx, c.cx, 1e-12);
    EXPECT_NEAR(cy, c.cy, 1e-12);
    EXPECT_NEAR(r, c.r, 1e-12);
    // The direction is 1 when the three points run anticlockwise, as (1,0), (0,1), (-1,0) do, and
    // -1 for the reverse order.
    EXPECT_EQ(dir, c.dir);
  }
}

// Points with no circle leave the outputs as they were: collinear points,
// and points so far out that their circle lies beyond the doubles (a 2D
// toolpath's arc through them drew NaN pixels).
TEST(PlaneGeometry, NoCircleThroughCollinearOrFarPoints) {
  const struct {
    const char* what;
    double p[6];
  } cases[] = {
      {"collinear points", {0, 0, 1, 1, 2, 2}},
      {"points at 1e160", {0, 0, 1e160, 1e160, 2e160, 0}},
      {"a middle point at -1e300", {10, 2, -1e300, 45, 0.6, 5}},
      {"an end at 1e200", {0, 0, 1, 1, 1e200, -3}},
  };
  for (const auto& c : cases) {
    // These starting values are arbitrary marks that show whether a failed call wrote to its
    // outputs.
    double cx = 42, cy = 43, r = 44;
    int dir = 7, col = 0;
    dug(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], &cx, &cy, &r, &dir, &col);
    EXPECT_EQ(col, 1) << c.what;
    EXPECT_EQ(cx, 42) << c.what;
    EXPECT_EQ(cy, 43) << c.what;
    EXPECT_EQ(r, 44) << c.what;
    EXPECT_EQ(dir, 7) << c.what;
  }
}

TEST(PlaneGeometry, HypotIsZeroBelowTheThreshold) {
  // The true length is about 7.1e-8, which counts as zero.
  EXPECT_EQ(Hypot2D(5e-8, 5e-8), 0);
  EXPECT_DOUBLE_EQ(Hypot2D(3, 4), 5);
}

TEST(DetailPlane, ProjectionRecoversPlaneCoordinatesForAnyFrame) {
  // The fixed seed gives the same frames on every run, so a failure can be repeated.
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(-1, 1);
  const double normals[][3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0.6, 0, 0.8}, {0, 1e-9, 1}};
  for (auto& fixed : normals) {
    for (int k = 0; k < 20; ++k) {
      double n[3] = {fixed[0], fixed[1], fixed[2]};
      // Only the 0.6, 0, 0.8 entry is replaced by random normals, and its first pass still uses
      // the entry itself.
      if (k > 0 && fixed[2] == 0.8) {  // random unit normals
        double l;
        do {
          n[0] = u(rng); n[1] = u(rng); n[2] = u(rng);
          // Vectors shorter than 0.1 are drawn again, since dividing by a tiny length would
          // magnify rounding errors.
          l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        } while (l < 0.1);
        for (double& c : n) c /= l;
      }
      // an x axis perpendicular to n
      double a[3] = {std::fabs(n[0]) < 0.9 ? 1.0 : 0.0, std::fabs(n[0]) < 0.9 ? 0.0 : 1.0, 0};
      // Taking the part along n out of a leaves a vector in the plane. For n = (0.6, 0, 0.8) and a
      // = (1, 0, 0) the dot product is 0.6, x is (0.64, 0, -0.48), and dividing by its length 0.8
      // gives (0.8, 0, -0.6).
      double dot = a[0] * n[0] + a[1] * n[1] + a[2] * n[2];
      double x[3] = {a[0] - dot * n[0], a[1] - dot * n[1], a[2] - dot * n[2]};
      double lx = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
      for (double& c : x) c /= lx;
      const double o[3] = {u(rng) * 10, u(rng) * 10, u(rng) * 10};
      set_plane_frame(n[0], n[1], n[2], x[0], x[1], x[2], o[0], o[1], o[2]);
      double N[3], X[3], Y[3], O[3];
      // The frame is read back because the setter works out Y itself, and P must be built from the
      // same axes.
      get_plane_frame(N, X, Y, O);
      const double pu = u(rng) * 50, pv = u(rng) * 50, pw = u(rng);
      double P[3];
      for (int i = 0; i < 3; ++i) P[i] = O[i] + pu * X[i] + pv * Y[i] + pw * N[i];
      double ru, rv, rw;
      project_to_plane(P[0], P[1], P[2], &ru, &rv);
      EXPECT_NEAR(ru, pu, 1e-9);
      EXPECT_NEAR(rv, pv, 1e-9);
      // The checked form returns 1 only within 0.01 of the plane: a height of 0.005 passes and 0.5
      // does not. The coordinates and height are written in both cases.
      EXPECT_EQ(project_to_plane_checked(P[0], P[1], P[2], &ru, &rv, &rw), std::fabs(pw) <= 0.01 ? 1 : 0);
      EXPECT_NEAR(rw, pw, 1e-9);
    }
  }
  // This test has no fixture to reset the frame, so the plain XY plane is put back for those that
  // follow.
  set_plane_frame(0, 0, 1, 1, 0, 0, 0, 0, 0);
}

using DetailPlaneFiles = DetailTest;

TEST_F(DetailPlaneFiles, PlaneFileSetsNormalOriginAndWindow) {
  auto cwd = std::filesystem::current_path();
  // read_plane_file takes no path and looks in the working directory, so the test moves there and
  // back.
  std::filesystem::current_path(dir_);
  spit("plane.tmp", "0 0 1 5 6 7\n-10 30 -20 40\n");
  EXPECT_EQ(read_plane_file(), 1);
  std::filesystem::current_path(cwd);
  double n[3], x[3], y[3], o[3];
  get_plane_frame(n, x, y, o);
  EXPECT_EQ(o[0], 5);
  EXPECT_EQ(o[2], 7);
  const double* w = settings2d().window;
  EXPECT_EQ(w[0], -10);
  EXPECT_EQ(w[1], -20);
  // The file gives x from -10 to 30 and y from -20 to 40. The window stores the lower corner and
  // then the size: 30 + 10 = 40 and 40 + 20 = 60.
  EXPECT_EQ(w[2], 40);
  EXPECT_EQ(w[3], 60);
  // A different plane is set first, so that the restore has something to undo.
  set_plane_normal_origin(1, 0, 0, 0, 0, 0);
  restore_saved_plane();
  get_plane_frame(n, x, y, o);
  EXPECT_EQ(n[2], 1);
  EXPECT_EQ(o[1], 6);
  Detail* b = new_plane_block();
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(b->name, "1-1");
  // The block's plane array holds the origin first and the normal after it.
  EXPECT_EQ(b->plane[0], 5);
  EXPECT_EQ(b->plane[5], 1);
  EXPECT_EQ(current_detail(), b);
}

TEST_F(DetailPlaneFiles, PunchOutlinesRoundTrip) {
  struct Sink : PunchOutlineSink2D {
    std::vector<std::vector<PunchElement2D>> got;
    void new_contour() override { got.emplace_back(); }
    // Elements go to the newest outline, so new_contour must have been called before the first one
    // arrives.
    void add_element(const PunchElement2D& e) override { got.back().push_back(e); }
  } sink;
  std::vector<PunchElement2D> outline = {{0, 0, 0, 0, 0, 0, 0}, {1, 10, 0, 0, 0, 0, 0}, {2, 10, 10, -1, 10, 5, 5}};
  std::FILE* f = std::fopen(path("cutters").c_str(), "w+");
  set_detail_write_file(f);
  write_punch_outlines({outline, outline});
  write_punch_point(1.5, -2);
  set_detail_write_file(nullptr);
  // slurp opens the file separately and sees only what has been flushed. The rewind below is also
  // needed before the same stream may switch from writing to reading.
  std::fflush(f);
  EXPECT_EQ(slurp(path("cutters")).substr(0, 40), "80\n81\n0 0 0\n1 10 0\n2 10 10\n-1 10 5 5\n/\n8");
  std::rewind(f);
  set_detail_read_file(f);
  char head[8];
  // read_punch_outline reads one outline at a time, so the test itself skips the line that opens
  // the list and the one that closes it.
  ASSERT_TRUE(std::fgets(head, sizeof head, f));  // the list's code line
  EXPECT_EQ(read_punch_outline(sink), 1);
  EXPECT_EQ(read_punch_outline(sink), 1);
  ASSERT_TRUE(std::fgets(head, sizeof head, f));  // the list's "/"
  double x = 0, y = 0;
  EXPECT_EQ(read_punch_point(&x, &y), 1);
  set_detail_read_file(nullptr);
  std::fclose(f);
  ASSERT_EQ(sink.got.size(), 2u);
  ASSERT_EQ(sink.got[1].size(), 3u);
  EXPECT_EQ(sink.got[1][2].arc_mark, -1);
  EXPECT_EQ(sink.got[1][2].r, 5);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, -2);
}

TEST(EngineTolerances, DerivedFromTheAccuracy) {
  EXPECT_DOUBLE_EQ(set_engine_tolerances_2d(0.01, 0.05), 0.01);
  EngineTolerances2D t = engine_tolerances_2d();
  EXPECT_DOUBLE_EQ(t.tol9, 0.01 / 9);
  EXPECT_DOUBLE_EQ(t.tol3, 0.01 / 3);
  EXPECT_DOUBLE_EQ(t.smallest, 1.1920929e-7);
  EXPECT_DOUBLE_EQ(t.far, 0.05);
  set_engine_tolerances_2d(1e-9, 0);
  t = engine_tolerances_2d();
  // An accuracy of 1e-9 is raised to the lowest tolerance allowed, and a far value of 0 is
  // replaced by three times that tolerance.
  EXPECT_DOUBLE_EQ(t.tolerance, 1.1920929e-7);
  EXPECT_DOUBLE_EQ(t.far, 3 * 1.1920929e-7);
  EXPECT_DOUBLE_EQ(t.smallest, 1.1920929e-7 / 30);
}
