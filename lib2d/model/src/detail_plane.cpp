// The detail's plane in the core's 3D space: 3D points expressed in the
// plane's coordinates (P - O = u X + v Y + w N, Y = N x X).
#include <cmath>
#include <cstdio>

#include "lib2d/detail_file.h"
#include "lib2d/context2d.h"
#include "lib2d/settings2d.h"

namespace {

// A normal component no larger than this counts as zero when the equations are chosen.
constexpr double kEps = 1.1920929e-7;

// The session's plane. y, mode, the matrix and det are derived from n and x, so a new normal or X
// axis takes effect fully only after prepare.
struct PlaneFrame {
  double n[3] = {0, 0, 1}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, o[3] = {0, 0, 0};
  // The 2 x 2 system left after w is eliminated: rows (a, b | from rhs).
  int mode = 0;  // 0: Nz large; 1: Nz small
  // These defaults match the default axes: with N = (0, 0, 1) the rows are (1, 0) and (0, 1), so
  // solve works before a plane is set.
  double a11 = 1, a12 = 0, a21 = 0, a22 = 1, det = 1;
  double saved_n[3] = {0, 0, 1}, saved_o[3] = {0, 0, 0};
};

PlaneFrame& frame() {
  return session_context2d().parts.get<PlaneFrame>();
}

// The two equations that do not hold w, as coefficient rows of (u, v) and
// the matching combination of the right-hand side d.
void rows(const PlaneFrame& f, const double d[3], double row1[3], double row2[3]) {
  const double* N = f.n;
  const double* X = f.x;
  const double* Y = f.y;
  if (f.mode == 0) {
    // With Nx near zero the x equation holds no w and is used as it is. Otherwise w is cancelled
    // by taking Nz times the x equation minus Nx times the z equation.
    if (std::fabs(N[0]) <= kEps) {
      row1[0] = X[0]; row1[1] = Y[0]; row1[2] = d[0];
    } else {
      row1[0] = N[2] * X[0] - N[0] * X[2];
      row1[1] = N[2] * Y[0] - N[0] * Y[2];
      row1[2] = N[2] * d[0] - N[0] * d[2];
    }
    if (std::fabs(N[1]) <= kEps) {
      row2[0] = X[1]; row2[1] = Y[1]; row2[2] = d[1];
    } else {
      row2[0] = N[2] * X[1] - N[1] * X[2];
      row2[1] = N[2] * Y[1] - N[1] * Y[2];
      row2[2] = N[2] * d[1] - N[1] * d[2];
    }
  } else {
    // Here Nz is near zero, so the z equation is already free of w, and x and y are combined. For
    // N = (1, 0, 0), X = (0, 1, 0), Y = (0, 0, 1) the rows are (-1, 0 | -dy) and (0, 1 | dz),
    // giving u = dy and v = dz.
    row1[0] = N[1] * X[0] - N[0] * X[1];
    row1[1] = N[1] * Y[0] - N[0] * Y[1];
    row1[2] = N[1] * d[0] - N[0] * d[1];
    row2[0] = X[2]; row2[1] = Y[2]; row2[2] = d[2];
  }
}

void prepare(PlaneFrame& f) {
  // The mode must be set before rows is called, as rows branches on it. Only the coefficients are
  // wanted here, hence the zero right-hand side.
  f.mode = std::fabs(f.n[2]) >= kEps ? 0 : 1;
  const double zero[3] = {0, 0, 0};
  double r1[3], r2[3];
  rows(f, zero, r1, r2);
  f.a11 = r1[0]; f.a12 = r1[1]; f.a21 = r2[0]; f.a22 = r2[1];
  f.det = f.a11 * f.a22 - f.a12 * f.a21;
}

void solve(double px, double py, double pz, double* u, double* v) {
  const PlaneFrame& f = frame();
  const double d[3] = {px - f.o[0], py - f.o[1], pz - f.o[2]};
  double r1[3], r2[3];
  rows(f, d, r1, r2);
  // The determinant is zero when, for example, X is parallel to N, since Y then vanishes; the
  // point is reported as (0, 0).
  if (f.det == 0) {
    *u = *v = 0;
    return;
  }
  *u = (r1[2] * f.a22 - f.a12 * r2[2]) / f.det;
  *v = (f.a11 * r2[2] - r1[2] * f.a21) / f.det;
}

}  // namespace

void set_plane_frame(double nx, double ny, double nz, double xx, double xy, double xz, double ox, double oy,
                     double oz) {
  PlaneFrame& f = frame();
  f.n[0] = nx; f.n[1] = ny; f.n[2] = nz;
  f.x[0] = xx; f.x[1] = xy; f.x[2] = xz;
  f.o[0] = ox; f.o[1] = oy; f.o[2] = oz;
  // N = (0, 0, 1) and X = (1, 0, 0) give Y = (0, 1, 0). Nothing is normalised, so the length of X
  // scales u.
  f.y[0] = ny * xz - nz * xy;
  f.y[1] = nz * xx - nx * xz;
  f.y[2] = nx * xy - ny * xx;
  prepare(f);
}

void get_plane_frame(double n[3], double x[3], double y[3], double o[3]) {
  const PlaneFrame& f = frame();
  for (int i = 0; i < 3; ++i) {
    n[i] = f.n[i]; x[i] = f.x[i]; y[i] = f.y[i]; o[i] = f.o[i];
  }
}

void project_to_plane(double x, double y, double z, double* u, double* v) { solve(x, y, z, u, v); }

// u and v are set in every case. The result is 1 when the point lies within the drafting tolerance
// of the plane, measured by w along N, and 0 when it lies farther off or N is zero.
int project_to_plane_checked(double x, double y, double z, double* u, double* v, double* w) {
  const PlaneFrame& f = frame();
  solve(x, y, z, u, v);
  const double d[3] = {x - f.o[0], y - f.o[1], z - f.o[2]};
  // w comes from the first axis whose normal component is large enough to divide by.
  int k = -1;
  for (int i = 0; i < 3 && k < 0; ++i)
    if (std::fabs(f.n[i]) > kEps) k = i;
  if (k < 0) {
    *w = 0;
    return 0;
  }
  *w = (d[k] - *u * f.x[k] - *v * f.y[k]) / f.n[k];
  return std::fabs(*w) <= get_Zor_epsilon_2d() ? 1 : 0;
}

void set_plane_normal_origin(double nx, double ny, double nz, double ox, double oy, double oz) {
  PlaneFrame& f = frame();
  f.n[0] = nx; f.n[1] = ny; f.n[2] = nz;
  f.o[0] = ox; f.o[1] = oy; f.o[2] = oz;
}

void restore_saved_plane() {
  PlaneFrame& f = frame();
  set_plane_normal_origin(f.saved_n[0], f.saved_n[1], f.saved_n[2], f.saved_o[0], f.saved_o[1], f.saved_o[2]);
}

// Expects six numbers, the normal and then the origin; with fewer it returns 0 and changes
// nothing. They are also saved for restore_saved_plane.
int read_plane_file() {
  std::FILE* in = std::fopen("plane.tmp", "r");
  if (!in) return 0;
  double v[6];
  int n = 0;
  while (n < 6 && std::fscanf(in, "%lg", &v[n]) == 1) ++n;
  if (n < 6) {
    std::fclose(in);
    return 0;
  }
  PlaneFrame& f = frame();
  set_plane_normal_origin(v[0], v[1], v[2], v[3], v[4], v[5]);
  for (int i = 0; i < 3; ++i) {
    f.saved_n[i] = v[i];
    f.saved_o[i] = v[3 + i];
  }
  // Four further numbers are optional: low and high x, then low and high y. The window stores
  // corner and size, so 10 60 20 50 becomes 10, 20, 50, 30. With fewer the window stays and the
  // result is still 1.
  double w[4];
  int m = 0;
  while (m < 4 && std::fscanf(in, "%lg", &w[m]) == 1) ++m;
  std::fclose(in);
  if (m == 4) {
    double* win = settings2d().window;
    win[0] = w[0];
    win[1] = w[2];
    win[2] = w[1] - w[0];
    win[3] = w[3] - w[2];
  }
  return 1;
}

Detail* new_plane_block() {
  const PlaneFrame& f = frame();
  // The placement takes the origin first and the normal second, the reverse of the plane file.
  const double placement[6] = {f.o[0], f.o[1], f.o[2], f.n[0], f.n[1], f.n[2]};
  Detail* b = new_block("1-1", placement);
  if (b && detail_file_hooks().redraw) detail_file_hooks().redraw();
  return b;
}
