// Neighbours of curve and surface evaluation (see eval_services.h). The
// shell, the views and the toolpath store export these functions from the
// core once they land; weak references pick them up then, and the stand-ins
// below answer until they do.
#include "model/eval_services.h"

#include <atomic>
#include <cmath>

#include "model/model_services.h"

extern "C" {
__attribute__((weak)) void ZorGetTolerance(double* tolerance);
__attribute__((weak)) void ZorSetTolerance(double tolerance);
__attribute__((weak)) int zor_esc_hit();
__attribute__((weak)) void view_transform_point(double* x, double* y, double* z);
__attribute__((weak)) int GetCurrentView();
__attribute__((weak)) int StockBlockExtent(double* min, double* max, int in_view);
}

namespace zor::model {
namespace {

std::atomic<double> g_tolerance{0.05};
std::atomic<double> g_chord_tolerance{0.1};
std::atomic<EscProbe> g_esc_probe{nullptr};
std::atomic<MeshBuilder> g_mesh_builder{nullptr};

// The default arbitrary view: Rz(30 deg) Ry(-17 deg) Rx(22 deg).
struct DefaultView {
  double m[9];
  DefaultView() {
    const double d = 0.017453292519943295;
    const double ax = 22 * d, ay = -17 * d, az = 30 * d;
    const double rx[9] = {1, 0, 0, 0, std::cos(ax), -std::sin(ax), 0, std::sin(ax), std::cos(ax)};
    const double ry[9] = {std::cos(ay), 0, std::sin(ay), 0, 1, 0, -std::sin(ay), 0, std::cos(ay)};
    const double rz[9] = {std::cos(az), -std::sin(az), 0, std::sin(az), std::cos(az), 0, 0, 0, 1};
    double t[9];
    multiply(ry, rx, t);
    multiply(rz, t, m);
  }
  static void multiply(const double* a, const double* b, double* out) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) out[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
  }
};

}  // namespace

double global_tolerance() {
  if (ZorGetTolerance) {
    double t = 0;
    ZorGetTolerance(&t);
    return t;
  }
  return g_tolerance.load();
}

void set_global_tolerance(double tolerance) {
  if (ZorSetTolerance)
    ZorSetTolerance(tolerance);
  else
    g_tolerance = tolerance;
}

double tolerance_angle() {
  double a = 0.785398;
  param_get_double("Sys/Main/TolAngle", &a);
  return a;
}

int spline_display_points() {
  int n = 32;
  param_get_int("Sys/Main/nPoints", &n);
  return n;
}

double chord_tolerance() { return g_chord_tolerance.load(); }
void set_chord_tolerance(double tolerance) { g_chord_tolerance = tolerance; }

int esc_pressed() {
  if (EscProbe probe = g_esc_probe.load()) return probe();
  return zor_esc_hit ? zor_esc_hit() : 0;
}
void set_esc_probe(EscProbe probe) { g_esc_probe = probe; }

void rotate_into_view(double p[3]) {
  if (view_transform_point) {
    view_transform_point(&p[0], &p[1], &p[2]);
    return;
  }
  static const DefaultView view;
  const double x = p[0], y = p[1], z = p[2];
  for (int i = 0; i < 3; ++i) p[i] = view.m[3 * i] * x + view.m[3 * i + 1] * y + view.m[3 * i + 2] * z;
}

int current_view_number() { return GetCurrentView ? GetCurrentView() : 3; }

int stock_block_box(double min[3], double max[3], int in_view) {
  return StockBlockExtent ? StockBlockExtent(min, max, in_view) : 0;
}

void set_mesh_builder(MeshBuilder builder) { g_mesh_builder = builder; }
MeshBuilder mesh_builder() { return g_mesh_builder.load(); }

}  // namespace zor::model
