/*
 * Builds the surfaces, trimming loops, shells and curve records that the projection tests work on.
 * A height function becomes a grid of bicubic patches, to which loops in parameter space can then
 * be added.
 */
#include "projection_fixture.h"

#include "model/ent_list.h"
#include "model/entity_ops.h"
#include "model/model_services.h"

namespace zor::model::test {

Obj3D* make_bezier_sheet(int M, int N, double W, double H, const std::function<double(double, double)>& z) {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfBezierGrid;
  s->u_range = M;
  s->v_range = N;
  BezierGridPart& g = s->h.bezier;
  // Neighbouring patches share their border points, so M patches need 3M + 1; two patches take 7.
  // Points are stored with j running fastest, at i * g.m + j.
  g.n = 3 * M + 1;
  g.m = 3 * N + 1;
  g.points = static_cast<Point3d*>(model_malloc(sizeof(Point3d) * g.n * g.m));
  const double hx = W / M, hy = H / N, d = 1e-5;
  // Each control point from the value and the derivatives of z at the
  // nearest patch corner (bicubic Hermite), so the patches join with
  // continuous tangents.
  auto corner = [](int i, int* k) {
    // Index 3a is the corner itself, 3a + 1 leans forward from corner a and 3a + 2 back from
    // corner a + 1: i = 4 gives corner 1 and +1, i = 5 corner 2 and -1.
    const int a = i / 3, r = i % 3;
    *k = r == 2 ? a + 1 : a;
    return r == 1 ? 1 : (r == 2 ? -1 : 0);
  };
  for (int i = 0; i < g.n; ++i)
    for (int j = 0; j < g.m; ++j) {
      int ci = 0, cj = 0;
      const int sx = corner(i, &ci), sy = corner(j, &cj);
      const double x = ci * hx, y = cj * hy;
      const double fx = (z(x + d, y) - z(x - d, y)) / (2 * d), fy = (z(x, y + d) - z(x, y - d)) / (2 * d);
      const double fxy = (z(x + d, y + d) - z(x + d, y - d) - z(x - d, y + d) + z(x - d, y - d)) / (4 * d * d);
      const double value = z(x, y) + sx * hx / 3 * fx + sy * hy / 3 * fy + sx * sy * hx * hy / 9 * fxy;
      // Evenly spaced x and y make both linear in the parameters: u = 1 lies at x = W / M.
      g.points[i * g.m + j] = {W * i / (3.0 * M), H * j / (3.0 * N), value};
    }
  return e;
}

Obj3D* make_flat_sheet(int M, int N, double W, double H, double height) {
  return make_bezier_sheet(M, N, W, H, [height](double, double) { return height; });
}

Obj3D* add_loop(Obj3D* surface, const std::vector<Point3d>& uv) {
  Obj3D* loop = Obj3D_PolylineFromPoints(&uv[0].x, static_cast<int>(uv.size()));
  loop->type |= kTypeOnSurface;
  CurveOf(loop)->carrier = surface;
  Obj3D_Unlink(loop);
  SurfaceData* s = SurfaceOf(surface);
  // Walks to the null link at the end, so that prepending there appends and the loops keep the
  // order in which they were added.
  EntListNode** tail = &s->curves;
  while (*tail) tail = &(*tail)->next;
  EntList_Prepend(tail, loop);
  surface->type |= kTypeTrimmed;
  return loop;
}

// Expects a < b; the first corner is repeated to close the loop.
std::vector<Point3d> uv_square(double a, double b, bool clockwise) {
  if (clockwise) return {{a, a, 0}, {a, b, 0}, {b, b, 0}, {b, a, 0}, {a, a, 0}};
  return {{a, a, 0}, {b, a, 0}, {b, b, 0}, {a, b, 0}, {a, a, 0}};
}

Obj3D* make_shell(const std::vector<Obj3D*>& surfaces) {
  Obj3D* shell = Obj3D_CreateShell();
  for (Obj3D* s : surfaces) Obj3D_ShellAddSurface(shell, s, 0);
  return shell;
}

CurveRecord* spline_record(const std::vector<Point3d>& points) { return CurveOf(make_spline(points)); }

CurveRecord* line_record(Point3d a, Point3d b, int k) { return spline_record(straight_points(a, b, k)); }

}  // namespace zor::model::test
