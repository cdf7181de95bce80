// Surface fitting through frame lines: the interior points of one patch,
// the frame, the fitted surface passing through it, and the refusals.
#include "modelling/surface_fitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/bezpatch.h"
#include "model/model_services.h"
#include "modelling/percent_progress.h"
#include "report_capture.h"
#include "shell/command_thread.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

// S, Su, Sv, Suu, Suv, Svv at (u, v).
using SurfaceFn = std::function<void(double u, double v, Vector3 d[6])>;

// A surface given by a formula with its derivatives up to order 2.
class FormulaSurface : public giSurface {
 public:
  FormulaSurface(SurfaceFn fn, double u0, double u1, double v0, double v1)
      : fn_(std::move(fn)), u0_(u0), u1_(u1), v0_(v0), v1_(v1) {}
  void transform(const Xform3&) override {}
  double u_start() const override { return u0_; }
  double u_end() const override { return u1_; }
  double v_start() const override { return v0_; }
  double v_end() const override { return v1_; }
  int is_valid() const override { return 1; }
  void derivs(Vector3 out[], int order, double u, double v) const override {
    Vector3 d[6];
    fn_(u, v, d);
    const int count = (order + 1) * (order + 2) / 2;
    for (int k = 0; k < count; ++k) out[k] = k < 6 ? d[k] : Vector3(0, 0, 0);
  }

 private:
  SurfaceFn fn_;
  double u0_, u1_, v0_, v1_;
};

void plane(double u, double v, Vector3 d[6]) {
  d[0] = Vector3(u, v, 0.3 * u + 0.2 * v + 1.0);
  d[1] = Vector3(1, 0, 0.3);
  d[2] = Vector3(0, 1, 0.2);
  d[3] = d[4] = d[5] = Vector3(0, 0, 0);
}

void paraboloid(double u, double v, Vector3 d[6]) {
  d[0] = Vector3(u, v, (u * u + v * v) / 4);
  d[1] = Vector3(1, 0, u / 2);
  d[2] = Vector3(0, 1, v / 2);
  d[3] = Vector3(0, 0, 0.5);
  d[4] = Vector3(0, 0, 0);
  d[5] = Vector3(0, 0, 0.5);
}

void saddle(double u, double v, Vector3 d[6]) {
  d[0] = Vector3(u, v, u * v);
  d[1] = Vector3(1, 0, v);
  d[2] = Vector3(0, 1, u);
  d[3] = Vector3(0, 0, 0);
  d[4] = Vector3(0, 0, 1);
  d[5] = Vector3(0, 0, 0);
}

// Radius 1 about the z axis, u the angle.
void cylinder(double u, double v, Vector3 d[6]) {
  const double c = std::cos(u), s = std::sin(u);
  d[0] = Vector3(c, s, v);
  d[1] = Vector3(-s, c, 0);
  d[2] = Vector3(0, 0, 1);
  d[3] = Vector3(-c, -s, 0);
  d[4] = d[5] = Vector3(0, 0, 0);
}

void wavy(double u, double v, Vector3 d[6]) {
  const double a = 0.3;
  d[0] = Vector3(u, v, a * std::sin(u) * std::cos(v));
  d[1] = Vector3(1, 0, a * std::cos(u) * std::cos(v));
  d[2] = Vector3(0, 1, -a * std::sin(u) * std::sin(v));
  d[3] = Vector3(0, 0, -a * std::sin(u) * std::cos(v));
  d[4] = Vector3(0, 0, -a * std::cos(u) * std::sin(v));
  d[5] = Vector3(0, 0, -a * std::sin(u) * std::cos(v));
}

// A cap of a paraboloid of revolution; the whole line u = 0 is its apex.
void pole(double u, double v, Vector3 d[6]) {
  const double c = std::cos(v), s = std::sin(v);
  d[0] = Vector3(u * c, u * s, u * u / 2);
  d[1] = Vector3(c, s, u);
  d[2] = Vector3(-u * s, u * c, 0);
  d[3] = Vector3(0, 0, 1);
  d[4] = Vector3(-s, c, 0);
  d[5] = Vector3(-u * c, -u * s, 0);
}

Vector3 unit(Vector3 v) {
  v.normalize();
  return v;
}

giBezSeg segment(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  const Vector3 hull[4] = {a, b, c, d};
  return giBezSeg(hull);
}

// The patch of a net given as P[p][q] (p along s), with its exact boundary
// segments, unit cross tangents at the edge middles and the points at
// (k/4, m/4) as samples; returns the free direction count and the largest
// distance of a computed interior point from the net's.
struct InnerCase {
  const char* name;
  std::function<Vector3(int p, int q)> net;
  SurfaceFn surface;  // over the unit square
  int free_directions;
};

double interior_deviation(const InnerCase& c, int* free_directions) {
  Vector3 P[4][4];
  for (int p = 0; p < 4; ++p)
    for (int q = 0; q < 4; ++q) P[p][q] = c.net(p, q);
  const giBezSeg E0 = segment(P[0][0], P[0][1], P[0][2], P[0][3]);
  const giBezSeg E1 = segment(P[0][0], P[1][0], P[2][0], P[3][0]);
  const giBezSeg E2 = segment(P[3][0], P[3][1], P[3][2], P[3][3]);
  const giBezSeg E3 = segment(P[0][3], P[1][3], P[2][3], P[3][3]);
  const giBezSeg* edges[4] = {&E0, &E1, &E2, &E3};
  FormulaSurface s(c.surface, 0, 1, 0, 1);
  Vector3 d[6];
  Vector3 T[4];
  s.derivs(d, 1, 0.0, 0.5);
  T[0] = unit(d[1]);
  s.derivs(d, 1, 0.5, 0.0);
  T[1] = unit(d[2]);
  s.derivs(d, 1, 1.0, 0.5);
  T[2] = unit(d[1]);
  s.derivs(d, 1, 0.5, 1.0);
  T[3] = unit(d[2]);
  Vector3 samples[9];
  for (int m = 1; m <= 3; ++m)
    for (int k = 1; k <= 3; ++k) samples[(k - 1) + 3 * (m - 1)] = s.value(k / 4.0, m / 4.0);
  Vector3 out[4];
  *free_directions = fit_inner_points(edges, T, 0.5, 0.5, samples, 3, 3, out);
  const Vector3 expected[4] = {P[1][1], P[1][2], P[2][1], P[2][2]};
  double worst = 0;
  for (int k = 0; k < 4; ++k) worst = std::max(worst, (out[k] - expected[k]).length());
  return worst;
}

// Bernstein coefficients of x^2 on [0, 1].
constexpr double kSquare[4] = {0.0, 0.0, 1.0 / 3.0, 1.0};

TEST(SurfaceFitter, SampleParametersBlendTheEdgeParameters) {
  const double bottom[3] = {1, 2, 3}, top[3] = {5, 6, 7};
  const double left[3] = {10, 20, 30}, right[3] = {50, 60, 70};
  double u[9], v[9];
  cell_sample_parameters(bottom, top, left, right, u, v);
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(u[0 + 3 * m], 2.0);
    EXPECT_EQ(u[1 + 3 * m], 4.0);
    EXPECT_EQ(u[2 + 3 * m], 6.0);
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(v[k + 0], 20.0);
    EXPECT_EQ(v[k + 3], 40.0);
    EXPECT_EQ(v[k + 6], 60.0);
  }
}

// A surface that is itself bicubic over the cell gets its own interior
// points back; the edge conditions leave as many free directions as the
// cross tangents allow.
TEST(SurfaceFitter, InnerPointsOfBicubicSurfacesAreReproduced) {
  const InnerCase cases[] = {
      {"plane", [](int p, int q) { return Vector3(p / 3.0, q / 3.0, 0.1 * p + q / 15.0 + 1.0); }, plane, 2},
      {"paraboloid", [](int p, int q) { return Vector3(p / 3.0, q / 3.0, (kSquare[p] + kSquare[q]) / 4); },
       paraboloid, 1},
      {"saddle", [](int p, int q) { return Vector3(p / 3.0, q / 3.0, p * q / 9.0); }, saddle, 2},
  };
  for (const InnerCase& c : cases) {
    take_checks();
    int free_directions = 0;
    EXPECT_LT(interior_deviation(c, &free_directions), 1e-10) << c.name;
    EXPECT_EQ(free_directions, c.free_directions) << c.name;
    EXPECT_EQ(take_checks(), Texts{}) << c.name;
  }
}

// A cell of a cylinder (radius 1, 0.5 rad, height 1) bounded by the usual
// cubic arcs keeps close to the cylinder everywhere.
TEST(SurfaceFitter, ACylinderCellDeviatesLittle) {
  take_checks();
  const double angle = 0.5, k = 4.0 / 3.0 * std::tan(angle / 4);
  const Vector3 arc[4] = {Vector3(1, 0, 0), Vector3(1, k, 0),
                          Vector3(std::cos(angle) + k * std::sin(angle), std::sin(angle) - k * std::cos(angle), 0),
                          Vector3(std::cos(angle), std::sin(angle), 0)};
  auto lifted = [&](int p, double z) { return Vector3(arc[p].x(), arc[p].y(), z); };
  const giBezSeg E0 = segment(lifted(0, 0), lifted(0, 1 / 3.0), lifted(0, 2 / 3.0), lifted(0, 1));
  const giBezSeg E1 = segment(lifted(0, 0), lifted(1, 0), lifted(2, 0), lifted(3, 0));
  const giBezSeg E2 = segment(lifted(3, 0), lifted(3, 1 / 3.0), lifted(3, 2 / 3.0), lifted(3, 1));
  const giBezSeg E3 = segment(lifted(0, 1), lifted(1, 1), lifted(2, 1), lifted(3, 1));
  const giBezSeg* edges[4] = {&E0, &E1, &E2, &E3};
  const Vector3 T[4] = {Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(-std::sin(angle), std::cos(angle), 0),
                        Vector3(0, 0, 1)};
  Vector3 samples[9];
  for (int m = 1; m <= 3; ++m)
    for (int q = 1; q <= 3; ++q)
      samples[(q - 1) + 3 * (m - 1)] = Vector3(std::cos(angle * q / 4), std::sin(angle * q / 4), m / 4.0);
  Vector3 out[4];
  ASSERT_GT(fit_inner_points(edges, T, 0.5, 0.5, samples, 3, 3, out), 0);
  Vector3 net[16];
  for (int p = 0; p < 4; ++p) {
    net[4 * p + 0] = E1.hull(p);
    net[4 * p + 3] = E3.hull(p);
  }
  for (int q = 0; q < 4; ++q) {
    net[q] = E0.hull(q);
    net[12 + q] = E2.hull(q);
  }
  net[5] = out[0];
  net[6] = out[1];
  net[9] = out[2];
  net[10] = out[3];
  const giBeziePatch patch(net);
  double worst = 0;
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) {
      const Vector3 p = patch.value(i / 20.0, j / 20.0);
      worst = std::max(worst, std::fabs(std::hypot(p.x(), p.y()) - 1.0));
    }
  EXPECT_LT(worst, 2e-4);
  EXPECT_EQ(take_checks(), Texts{});
}

// Distance of a point from an iso-line of a surface.
double distance_to_line(const giParametricCurve& line, const Vector3& p) {
  double t = line.u_start();
  line.closest_point(&t, line.u_start(), line.u_end(), p, 1e-10);
  return (line.value(t) - p).length();
}

struct FrameCase {
  const char* name;
  SurfaceFn fn;
  double u0, u1, v0, v1;
  // Distance of a point from the surface, measured in the surface's own
  // terms (height above a graph, distance from the cylinder's wall).
  std::function<double(const Vector3&)> off;
};

double height_of(const Vector3& p, double z) { return std::fabs(p.z() - z); }

const FrameCase kFrameCases[] = {
    {"paraboloid", paraboloid, 0, 2, -1, 1,
     [](const Vector3& p) { return height_of(p, (p.x() * p.x() + p.y() * p.y()) / 4); }},
    {"saddle", saddle, -1, 1, -1, 1, [](const Vector3& p) { return height_of(p, p.x() * p.y()); }},
    {"wavy", wavy, 0, 3, 0, 3,
     [](const Vector3& p) { return height_of(p, 0.3 * std::sin(p.x()) * std::cos(p.y())); }},
    {"cylinder", cylinder, 0, M_PI, 0, 2,
     [](const Vector3& p) { return std::fabs(std::hypot(p.x(), p.y()) - 1.0); }},
    {"pole", pole, 0, 1, 0, M_PI,
     [](const Vector3& p) { return height_of(p, (p.x() * p.x() + p.y() * p.y()) / 2); }},
};

// The knots run over the whole range, increasing; the fitted surface
// passes exactly through the fitted frame lines, which follow the exact
// iso-lines within the tolerance, and the patches between them stay close
// to the surface.
TEST(SurfaceFitter, FittedSurfacePassesThroughItsFrameLines) {
  const double tol = 1e-3;
  for (const FrameCase& c : kFrameCases) {
    take_checks();
    FormulaSurface s(c.fn, c.u0, c.u1, c.v0, c.v1);
    giSurfaceFitter fitter(&s, tol);
    ASSERT_EQ(fitter.make_frame_lines(3), 1) << c.name;
    const int nu = fitter.num_u_lines(), nv = fitter.num_v_lines();
    ASSERT_GE(nu, 2) << c.name;
    ASSERT_GE(nv, 2) << c.name;
    EXPECT_EQ(fitter.u_knot(0), c.u0);
    EXPECT_EQ(fitter.u_knot(nu - 1), c.u1);
    EXPECT_EQ(fitter.v_knot(0), c.v0);
    EXPECT_EQ(fitter.v_knot(nv - 1), c.v1);
    for (int i = 1; i < nu; ++i) EXPECT_LT(fitter.u_knot(i - 1), fitter.u_knot(i));
    for (int j = 1; j < nv; ++j) EXPECT_LT(fitter.v_knot(j - 1), fitter.v_knot(j));
    std::unique_ptr<giBezSurf> bez(fitter.fit());
    ASSERT_TRUE(bez) << c.name;
    EXPECT_EQ(bez->num_spans(), nv - 1) << c.name;
    double through = 0, frame = 0, inside = 0;
    for (int j = 0; j < nv; ++j) {
      const giParametricCurve exact(&s, fitter.v_knot(j), 1);
      for (int k = 0; k <= 40; ++k) {
        const double u = c.u0 + (c.u1 - c.u0) * k / 40;
        const Vector3 p = fitter.v_line_fit(j).value(u);
        through = std::max(through, (bez->value(u, fitter.v_knot(j)) - p).length());
        frame = std::max(frame, distance_to_line(exact, p));
      }
    }
    for (int i = 0; i < nu; ++i) {
      const giParametricCurve exact(&s, fitter.u_knot(i), 0);
      for (int k = 0; k <= 40; ++k) {
        const double v = c.v0 + (c.v1 - c.v0) * k / 40;
        const Vector3 p = fitter.u_line_fit(i).value(v);
        through = std::max(through, (bez->value(fitter.u_knot(i), v) - p).length());
        frame = std::max(frame, distance_to_line(exact, p));
      }
    }
    for (int a = 0; a <= 30; ++a)
      for (int b = 0; b <= 30; ++b)
        inside = std::max(inside, c.off(bez->value(c.u0 + (c.u1 - c.u0) * a / 30, c.v0 + (c.v1 - c.v0) * b / 30)));
    EXPECT_LT(through, 1e-12) << c.name;
    EXPECT_LE(frame, tol) << c.name;
    EXPECT_LE(inside, 3 * tol) << c.name << " " << nu << " x " << nv;
    EXPECT_EQ(take_checks(), Texts{}) << c.name;
  }
}

TEST(SurfaceFitter, FitTwiceGivesEqualIndependentSurfaces) {
  FormulaSurface s(wavy, 0, 3, 0, 3);
  giSurfaceFitter fitter(&s, 1e-3);
  ASSERT_EQ(fitter.make_frame_lines(3), 1);
  std::unique_ptr<giBezSurf> a(fitter.fit()), b(fitter.fit());
  ASSERT_TRUE(a && b);
  ASSERT_NE(a.get(), b.get());
  ASSERT_EQ(a->num_rows(), b->num_rows());
  for (int r = 0; r < a->num_rows(); ++r) {
    ASSERT_NE(a->row(r), b->row(r));
    ASSERT_EQ(a->row(r)->num_segs(), b->row(r)->num_segs());
  }
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) {
      const Vector3 p = a->value(0.3 * i, 0.3 * j), q = b->value(0.3 * i, 0.3 * j);
      EXPECT_EQ(p.x(), q.x());
      EXPECT_EQ(p.y(), q.y());
      EXPECT_EQ(p.z(), q.z());
    }
  a.reset();  // the other stays whole
  EXPECT_TRUE(b->is_valid());
  EXPECT_TRUE(fitter.is_framed());
}

// Two lines per direction on a plane: one patch, four rows, the plane back.
TEST(SurfaceFitter, TwoLinesOnAPlaneGiveOnePatch) {
  take_checks();
  FormulaSurface s(plane, 0, 2, 0, 1);
  giSurfaceFitter fitter(&s, 1e-3);
  ASSERT_EQ(fitter.make_frame_lines(2), 1);
  EXPECT_EQ(fitter.num_u_lines(), 2);
  EXPECT_EQ(fitter.num_v_lines(), 2);
  std::unique_ptr<giBezSurf> bez(fitter.fit());
  ASSERT_TRUE(bez);
  EXPECT_EQ(bez->num_rows(), 4);
  for (int a = 0; a <= 10; ++a)
    for (int b = 0; b <= 10; ++b) {
      const Vector3 p = bez->value(0.2 * a, 0.1 * b);
      EXPECT_NEAR(p.z(), 0.3 * p.x() + 0.2 * p.y() + 1.0, 1e-9);
    }
  EXPECT_EQ(take_checks(), Texts{});
}

// As the approximation command calls it: half the bar for the frame, the
// other half for the patches.
TEST(SurfaceFitter, ProgressFillsTheBarInTwoHalves) {
  FormulaSurface s(paraboloid, 0, 2, -1, 1);
  giSurfaceFitter fitter(&s, 1e-3);
  PercentProgress& progress = surface_fit_progress();
  progress.open(129);
  progress.start(0.5);
  ASSERT_EQ(fitter.make_frame_lines(3), 1);
  EXPECT_NEAR(zor::model::progress_position(), 0.5, 1e-12);
  progress.start(0.5);
  std::unique_ptr<giBezSurf> bez(fitter.fit());
  EXPECT_NEAR(zor::model::progress_position(), 1.0, 1e-12);
  progress.active = 0;
  progress.close();
  EXPECT_EQ(curve_fit_progress().active, 0);
}

// Frames that cannot be made are refused with the reason, nothing of the
// attempt is kept, and fit then gives nothing.
TEST(SurfaceFitter, DegenerateFramesAreRefused) {
  FormulaSurface good(paraboloid, 0, 2, -1, 1);
  FormulaSurface flat_u(paraboloid, 1, 1, -1, 1);
  FormulaSurface flat_v(paraboloid, 0, 2, 0.5, 0.5);
  struct Case {
    const char* name;
    const giSurface* surface;
    double tol;
    int lines;
    bool esc;
    Texts reported;
  };
  const Case cases[] = {
      {"no surface", nullptr, 1e-3, 3, false, {"invalid argument | zero ptr"}},
      {"zero tolerance", &good, 0.0, 3, false, {"invalid argument | invalid tol"}},
      {"negative tolerance", &good, -1.0, 3, false, {"invalid argument | invalid tol"}},
      {"one line", &good, 1e-3, 1, false, {"invalid argument | too few lines"}},
      {"empty u range", &flat_u, 1e-3, 3, false, {"invalid argument | invalid surface"}},
      {"empty v range", &flat_v, 1e-3, 3, false, {"invalid argument | invalid surface"}},
      {"Esc in the curve fitting", &good, 1e-3, 3, true, {}},
  };
  for (const Case& c : cases) {
    take_checks();
    giSurfaceFitter fitter(c.surface, c.tol);
    // A frame made first is dropped by the refused attempt.
    if (c.surface == &good && c.tol > 0) {
      ASSERT_EQ(fitter.make_frame_lines(3), 1);
    }
    if (c.esc) SetRetStat(kInputEsc);
    EXPECT_EQ(fitter.make_frame_lines(c.lines), 0) << c.name;
    if (c.esc) SetRetStat(kInputEnd);
    EXPECT_FALSE(fitter.is_framed()) << c.name;
    EXPECT_EQ(fitter.num_u_lines(), 0) << c.name;
    EXPECT_EQ(fitter.num_v_lines(), 0) << c.name;
    EXPECT_EQ(take_checks(), c.reported) << c.name;
    EXPECT_EQ(fitter.fit(), nullptr) << c.name;
    EXPECT_EQ(take_checks(), Texts{"call make_frame_lines() first"}) << c.name;
  }
}

// More samples than the tables hold, or missing edges, are refused.
TEST(SurfaceFitter, InnerPointsRefuseUnusableArguments) {
  take_checks();
  const giBezSeg e = segment(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0));
  const giBezSeg* edges[4] = {&e, &e, &e, nullptr};
  const Vector3 T[4] = {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
  Vector3 samples[16], out[4];
  for (Vector3& p : samples) p.set(0, 0, 0);
  EXPECT_EQ(fit_inner_points(edges, T, 0.5, 0.5, samples, 3, 3, out), 0);
  EXPECT_EQ(take_checks(), Texts{"invalid argument | zero ptr"});
  edges[3] = &e;
  EXPECT_EQ(fit_inner_points(edges, T, 0.5, 0.5, samples, 4, 4, out), 0);
  EXPECT_EQ(take_checks(), Texts{"Change previous 2 lines to hold more data"});
}

}  // namespace
