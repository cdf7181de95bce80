// The IGES entity writers (points, lines, curves, surfaces, trimmed
// surfaces) and the dispatch of the selection onto them.
#include <cmath>
#include <vector>

#include "base/shell_state.h"
#include "model/iges_writer.h"
#include "model/surface_eval.h"
#include "model/surface_lines.h"
#include "model/surface_normal.h"
#include "model/trim_inside.h"
#include "kernel/bsplsurf.h"
#include "kernel/nurbsurf.h"

namespace zor::model {
namespace {

// Turns selected model entities into IGES entities. IgesWriteEntities opens the work files, writes
// the global section, passes the entities through put_entity one after another and joins the
// sections. A writer puts the entities it depends on first, because it needs their directory
// numbers, then calls begin_entity, puts its parameters with the last one flagged, and ends with
// IgesPutDirectory. The directory number is the result, and 0 means that the entity was not
// written.
constexpr double kOffsetEps = 1.1920928955078125e-7;

// The entity's parameters begin with its type number.
bool begin_entity(int type) {
  // This marks where the entity's parameter lines start, so it must come after the dependent
  // entities are complete and before the first field.
  IgesBeginEntity();
  return IgesPutInt(type, 0) != 0;
}

// Writes a run of parameters; false at the first that fails.
bool put_reals(std::initializer_list<double> values) {
  for (double v : values)
    if (!IgesPutReal(v, 0)) return false;
  return true;
}

// Expects 3 * n consecutive doubles in x, y, z order; the last field is not flagged, so the caller
// must still close the record.
bool put_points(const double* points, int n) {
  for (int i = 0; i < 3 * n; ++i)
    if (!IgesPutReal(points[i], 0)) return false;
  return true;
}

// The exact flag for the length of a scope.
class ExactScope {
 public:
  // Keeping the value IgesSetExact returns lets a nested scope, or an early return, give back the
  // outer setting.
  ExactScope() : previous_(IgesSetExact(1)) {}
  ~ExactScope() { IgesSetExact(previous_); }
  ExactScope(const ExactScope&) = delete;
  ExactScope& operator=(const ExactScope&) = delete;

 private:
  int previous_;
};

// The 16 power-basis coefficients of one coordinate of a bicubic Bezier
// patch, q (v power) outer, p (u power) inner.
void patch_coefficients(const Point3d* grid, int m, int row, int col, int axis, double out[16]) {
  // Row p holds the weights of the four control values in the coefficient of power p. Control
  // values 0, 1, 2, 3 give 0, 3, 0, 0, which is 3t.
  static const double B[4][4] = {{1, 0, 0, 0}, {-3, 3, 0, 0}, {3, -6, 3, 0}, {-1, 3, -3, 1}};
  for (int q = 0; q < 4; ++q)
    for (int p = 0; p < 4; ++p) {
      double a = 0;
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          // Grid rows follow u and columns follow v, with m points to a row.
          const Point3d& P = grid[(row + r) * m + col + c];
          a += B[p][r] * B[q][c] * (axis == 0 ? P.x : axis == 1 ? P.y : P.z);
        }
      // The u power varies fastest: the coefficient of u to the 1 and v to the 2 lands at 2 * 4 +
      // 1 = 9.
      out[q * 4 + p] = a;
    }
}

bool put_defaults(int n, bool close) {
  for (int i = 0; i < n; ++i)
    if (!IgesPutDefault(close && i == n - 1 ? 1 : 0)) return false;
  return true;
}

// Loop points mapped into the base entity's parameter space.
void parameter_map(const SurfaceData* s, double& su, double& sv, double& ou, double& ov) {
  // Kinds not named below, such as ruled surfaces, keep the identity mapping.
  su = sv = 1;
  ou = ov = 0;
  if (s->kind == kSurfRevolution) {
    const CurveRecord* c = s->h.revolution.curve;
    // The profile is written with breakpoints 0 to its span count, so u is stretched to match: 7
    // points give (7 - 1) / 3 = 2. The v direction is stretched to the angle of revolution.
    su = c ? (c->count - 1) / 3 : 1;
    sv = s->h.revolution.angle;
  } else if (s->kind == kSurfBezierGrid) {
    // IgesPutSplineSurface numbers its breakpoints from 1, hence the shift by one in both
    // directions.
    ou = ov = 1;
  } else if (s->kind == kSurfSpline) {
    const SplinePart& sp = s->h.spline;
    // Carries 0..1 onto the spline's own interval: for [2, 5] the scale is 3 and the shift 2, so
    // 0.5 becomes 3.5. IgesPutNurbsSurface writes the same intervals.
    su = sp.u_interval[1] - sp.u_interval[0];
    ou = sp.u_interval[0];
    sv = sp.v_interval[1] - sp.v_interval[0];
    ov = sp.v_interval[0];
  }
}

// The 142 entity of one loop: its parameter-space and model-space curves.
long put_loop(const SurfaceData* s, long base, const CurveRecord* loop) {
  double su, sv, ou, ov;
  parameter_map(s, su, sv, ou, ov);
  std::vector<double> uv, xyz;
  for (int i = 0; i < loop->count; ++i) {
    const Point3d& q = loop->points[i];
    // Only the parameter curve gets mapped coordinates; GeomQuery below takes the loop's own q.x
    // and q.y. Both curves keep the same points in the same order.
    uv.insert(uv.end(), {su * q.x + ou, sv * q.y + ov, 0.0});
    double P[3];
    GeomQuery(s, q.x, q.y, P, nullptr, nullptr, nullptr, nullptr, nullptr);
    xyz.insert(xyz.end(), {P[0], P[1], P[2]});
  }
  long parameter_curve;
  {
    // The scope ends before the model-space curve, so parameter values are written unrounded while
    // model points are rounded to the resolution.
    ExactScope exact;
    parameter_curve = IgesPutPolyline(uv.data(), loop->count, 1);
  }
  if (!parameter_curve) return 0;
  const long model_curve = IgesPutPolyline(xyz.data(), loop->count, 1);
  if (!model_curve) return 0;
  if (!begin_entity(142)) return 0;
  if (!IgesPutInt(0, 0) || !IgesPutPointer(base, 0) || !IgesPutPointer(parameter_curve, 0) ||
      !IgesPutPointer(model_curve, 0) || !IgesPutInt(0, 1))
    return 0;
  return IgesPutDirectory(142, 0, 1);
}

// A surface's display lines as independent polylines (the fallback of a
// surface that has no surface entity).
bool put_display_lines(const SurfaceData* s) {
  return for_each_display_line(s, [](const Point3d* p, int n) {
    // A line of fewer than two points counts as written, since IgesPutPolyline would refuse it and
    // fail the whole entity.
    return n < 2 || IgesPutPolyline(&p->x, n, 0) != 0;
  });
}

bool put_surface_entity(Obj3D* e, bool trimmed) {
  const SurfaceData* s = SurfaceOf(e);
  // An entity without surface data counts as written, so it does not stop the export.
  if (!s) return true;
  const long de = trimmed ? IgesPutTrimmedSurface(s, 0) : IgesPutSurface(s, 0);
  // A kind that IgesPutSurface refuses leaves the failed flag clear, so the display lines can
  // stand in for it. A field that could not be written sets the flag, and IgesJoinSections then
  // refuses the export whatever the lines return.
  return de != 0 || put_display_lines(s);
}

bool put_entity(Obj3D* e) {
  // Level and colour stay set for every directory entry that follows, so dependent curves and the
  // members of a shell carry those of the entity itself.
  IgesSetLevel(e->level);
  IgesSetColour(e->colour);
  switch (e->type & kTypeBits) {
    case kTypePoint: {
      const PointNode* p = PointOf(e);
      return p && IgesPutPoint(p->point.x, p->point.y, p->point.z, 0);
    }
    case kTypeSpline: {
      const CurveRecord* c = CurveOf(e);
      return c && IgesPutBezierCurve(&c->points->x, c->count, 3, 0);
    }
    case kTypeSurface:
      return put_surface_entity(e, (e->type & kTypeTrimmed) != 0);
    case kTypeLine: {
      const CurveRecord* c = CurveOf(e);
      return c && c->count >= 2 && IgesPutLine(&c->points[0].x, &c->points[1].x, 0);
    }
    case kTypePolyline: {
      const CurveRecord* c = CurveOf(e);
      return c && IgesPutPolyline(&c->points->x, c->count, 0);
    }
    case kTypeShell: {
      const ShellData* sh = ShellOf(e);
      for (int i = 0; sh && i < sh->count; ++i) {
        Obj3D* m = sh->members[i];
        // Member types are compared whole, not masked as in the switch above, so a member with any
        // further type bit is skipped, as is a null one.
        if (!m || (m->type != kTypeSurface && m->type != (kTypeSurface | kTypeTrimmed))) continue;
        if (!put_surface_entity(m, m->type != kTypeSurface)) return false;
      }
      return true;
    }
    // Other types are passed over as success, so a mixed selection still exports the rest.
    default:
      return true;
  }
}

}  // namespace
}  // namespace zor::model

using namespace zor::model;

extern "C" {

long IgesPutPoint(double x, double y, double z, int dependent) {
  if (!begin_entity(116)) return 0;
  if (!put_reals({x, y, z}) || !IgesPutPointer(0, 1)) return 0;
  return IgesPutDirectory(116, 0, dependent);
}

long IgesPutLine(const double p1[3], const double p2[3], int dependent) {
  if (!begin_entity(110)) return 0;
  if (!put_reals({p1[0], p1[1], p1[2], p2[0], p2[1]}) || !IgesPutReal(p2[2], 1)) return 0;
  return IgesPutDirectory(110, 0, dependent);
}

long IgesPutBezierCurve(const double* points, int n, int degree, int dependent) {
  // The points must form whole segments that share their ends: degree 3 accepts 4, 7 or 10 points
  // and refuses 5.
  if (!points || degree < 1 || n < degree + 1 || (n - 1) % degree != 0) return 0;
  const int K = n - 1;
  if (!begin_entity(126)) return 0;
  bool ok = IgesPutInt(K, 0) && IgesPutInt(degree, 0);
  for (int i = 0; ok && i < 4; ++i) ok = IgesPutInt(0, 0);
  ok = ok && IgesPutReal(0, 0);
  // Each segment boundary is repeated degree times, and the single values before and after
  // complete the ends. Seven points of degree 3 give 0, then 0 0 0 3 3 3 6 6 6, then 6: 11 knots,
  // which is 7 + 3 + 1.
  for (int v = 0; ok && v <= K; v += degree)
    for (int k = 0; ok && k < degree; ++k) ok = IgesPutReal(v, 0);
  ok = ok && IgesPutReal(K, 0);
  for (int i = 0; ok && i < n; ++i) ok = IgesPutReal(1.0, 0);
  // After the points come the parameter range 0 to K and three zeros, the last of which closes the
  // record.
  ok = ok && put_points(points, n) && put_reals({0.0, double(K), 0.0, 0.0}) && IgesPutReal(0.0, 1);
  return ok ? IgesPutDirectory(126, 0, dependent) : 0;
}

long IgesPutPolyline(const double* points, int n, int dependent) { return IgesPutBezierCurve(points, n, 1, dependent); }

// The array must hold 3 * spans + 1 points, because neighbouring spans share an end point.
long IgesPutSplineCurve(const double* points, int spans, int dependent) {
  if (!points || spans < 1) return 0;
  if (!begin_entity(112)) return 0;
  bool ok = IgesPutInt(3, 0) && IgesPutInt(1, 0) && IgesPutInt(3, 0) && IgesPutInt(spans, 0);
  for (int i = 0; ok && i <= spans; ++i) ok = IgesPutReal(i, 0);
  for (int s = 0; ok && s < spans; ++s)
    for (int a = 0; ok && a < 3; ++a) {
      // Span s starts at point 3 * s, nine doubles further on each time; a picks the coordinate,
      // and steps of three reach the next point.
      const double* P = points + 9 * s + a;
      const double p0 = P[0], p1 = P[3], p2 = P[6], p3 = P[9];
      // Bezier values become powers of t: 0, 0, 3, 3 give 0, 0, 9, -6, and 9 - 6 returns the end
      // value 3 at t = 1.
      ok = put_reals({p0, 3 * (p1 - p0), 3 * (p0 - 2 * p1 + p2), 3 * (p1 - p2) + p3 - p0});
    }
  for (int a = 0; ok && a < 3; ++a) {
    const double* P = points + 9 * (spans - 1) + a;
    const double p0 = P[0], p1 = P[3], p2 = P[6], p3 = P[9];
    // The curve's end state closes the record: value, first derivative, half the second and a
    // sixth of the third, all at t = 1 of the last span. For 0, 0, 3, 3 these are 3, 0, -9, -6.
    ok = put_reals({p3, 3 * (p3 - p2), 3 * (p1 - 2 * p2 + p3)}) && IgesPutReal(3 * (p1 - p2) + p3 - p0, a == 2);
  }
  return ok ? IgesPutDirectory(112, 0, dependent) : 0;
}

long IgesPutRuledSurface(long first, long second, int dependent) {
  if (!begin_entity(118)) return 0;
  if (!IgesPutPointer(first, 0) || !IgesPutPointer(second, 0) || !IgesPutInt(0, 0) || !IgesPutInt(1, 1)) return 0;
  return IgesPutDirectory(118, 0, dependent);
}

long IgesPutRevolution(long curve, const double axis_start[3], const double axis_end[3], double start_angle,
                       double end_angle, int dependent) {
  // The axis is an entity of its own and must be finished before begin_entity, or its parameter
  // lines would fall inside those of the surface.
  const long axis = IgesPutLine(axis_start, axis_end, 1);
  if (!axis) return 0;
  if (!begin_entity(120)) return 0;
  if (!IgesPutPointer(axis, 0) || !IgesPutPointer(curve, 0) || !IgesPutReal(start_angle, 0) ||
      !IgesPutReal(end_angle, 1))
    return 0;
  return IgesPutDirectory(120, 0, dependent);
}

long IgesPutSplineSurface(const SurfaceData* s, int dependent) {
  const BezierGridPart& b = s->h.bezier;
  if (!b.points || b.n < 4 || b.m < 4 || (b.n - 1) % 3 || (b.m - 1) % 3) return 0;
  // Patches share their border rows and columns, so a grid of 7 by 4 points makes M = 2 and N = 1.
  const int M = (b.n - 1) / 3, N = (b.m - 1) / 3;
  if (!begin_entity(114)) return 0;
  bool ok = IgesPutInt(3, 0) && IgesPutInt(1, 0) && IgesPutInt(M, 0) && IgesPutInt(N, 0);
  for (int i = 1; ok && i <= M + 1; ++i) ok = IgesPutReal(i, 0);
  for (int j = 1; ok && j <= N + 1; ++j) ok = IgesPutReal(j, 0);
  for (int i = 0; ok && i < M; ++i) {
    for (int j = 0; ok && j < N; ++j)
      for (int axis = 0; ok && axis < 3; ++axis) {
        double a[16];
        patch_coefficients(b.points, b.m, 3 * i, 3 * j, axis, a);
        for (int k = 0; ok && k < 16; ++k) ok = IgesPutReal(a[k], 0);
      }
    // The record has room for N + 1 patches in each row, and the extra one is left as 48 empty
    // fields, 16 coefficients for each of 3 coordinates.
    ok = ok && put_defaults(48, false);
  }
  // One further row of N + 1 empty patches ends the record. With M = 2 and N = 1 that makes 2 * 96
  // + 96 = 288 coefficient fields.
  ok = ok && put_defaults(48 * (N + 1), true);
  return ok ? IgesPutDirectory(114, 0, dependent) : 0;
}

long IgesPutNurbsSurface(const SurfaceData* s, int dependent) {
  BsplSurface* surface = s->h.spline.surface;
  if (!surface) return 0;
  const double *ku, *kv;
  int p, q, nu, nv;
  BsplSurfaceGetInfo(surface, &ku, &p, &nu, &kv, &q, &nv);
  if (!begin_entity(128)) return 0;
  // The record takes the highest control point indices, not the counts, hence the minus one.
  bool ok = IgesPutInt(nu - 1, 0) && IgesPutInt(nv - 1, 0) && IgesPutInt(p, 0) && IgesPutInt(q, 0);
  for (int i = 0; ok && i < 5; ++i) ok = IgesPutInt(0, 0);
  {
    // Rounding could make close knots coincide: at a resolution of 1e-7, both 0 and 4e-8 would be
    // written as 0.0.
    ExactScope exact;
    for (int i = 0; ok && i < nu + p + 1; ++i) ok = IgesPutReal(ku[i], 0);
    for (int i = 0; ok && i < nv + q + 1; ++i) ok = IgesPutReal(kv[i], 0);
    // Weights and, further down, points run with u fastest; the two loops must keep the same order
    // or weights would belong to other points.
    for (int j = 0; ok && j < nv; ++j)
      for (int i = 0; ok && i < nu; ++i) {
        double w = 1;
        SplineSurfaceWeight(surface, &w, i, j);
        ok = IgesPutReal(w, 0);
      }
  }
  for (int j = 0; ok && j < nv; ++j)
    for (int i = 0; ok && i < nu; ++i) {
      double P[3];
      ok = BsplSurfaceGetPoint(surface, P, i, j) && put_points(P, 1);
    }
  {
    ExactScope exact;
    const SplinePart& sp = s->h.spline;
    ok = ok && put_reals({sp.u_interval[0], sp.u_interval[1], sp.v_interval[0]}) && IgesPutReal(sp.v_interval[1], 1);
  }
  return ok ? IgesPutDirectory(128, 0, dependent) : 0;
}

long IgesPutOffsetSurface(long base, const double normal[3], double distance, int dependent) {
  double n[3] = {normal[0], normal[1], normal[2]};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A normal that is nearly zero is written as it came instead of being divided by its length.
  if (len > kOffsetEps)
    for (double& c : n) c /= len;
  if (!begin_entity(140)) return 0;
  if (!put_reals({n[0], n[1], n[2], distance}) || !IgesPutPointer(base, 1)) return 0;
  return IgesPutDirectory(140, 0, dependent);
}

long IgesPutSurface(const SurfaceData* s, int dependent) {
  if (!s) return 0;
  const bool offset = std::fabs(s->offset) > kOffsetEps;
  // With an offset the base surface serves only the offset entity, so it is marked dependent and
  // the caller's flag goes to the offset entity.
  const int base_dependent = offset ? 1 : dependent;
  long de = 0;
  switch (s->kind) {
    case kSurfRuled: {
      const CurveRecord *a = s->h.ruled.first, *b = s->h.ruled.second;
      if (!a || !b) return 0;
      // A curve of fewer than four points yields zero spans, which IgesPutSplineCurve refuses.
      const long da = IgesPutSplineCurve(&a->points->x, (a->count - 1) / 3, 1);
      const long db = da ? IgesPutSplineCurve(&b->points->x, (b->count - 1) / 3, 1) : 0;
      de = db ? IgesPutRuledSurface(da, db, base_dependent) : 0;
      break;
    }
    case kSurfRevolution: {
      const RevolutionPart& r = s->h.revolution;
      if (!r.curve) return 0;
      const long dc = IgesPutSplineCurve(&r.curve->points->x, (r.curve->count - 1) / 3, 1);
      // The axis is stored as a point and a direction but written as a line, so its end is their
      // sum.
      const double end[3] = {r.axis_point[0] + r.axis_dir[0], r.axis_point[1] + r.axis_dir[1],
                             r.axis_point[2] + r.axis_dir[2]};
      de = dc ? IgesPutRevolution(dc, r.axis_point, end, 0, r.angle, base_dependent) : 0;
      break;
    }
    case kSurfBezierGrid:
      de = IgesPutSplineSurface(s, base_dependent);
      break;
    case kSurfSpline:
      de = IgesPutNurbsSurface(s, base_dependent);
      break;
    default:
      return 0;
  }
  if (!de || !offset) return de;
  double normal[3] = {0, 0, 1};
  // The offset entity holds one normal, taken here at the middle of the parameter ranges.
  SurfaceNormal(s, s->u_range / 2, s->v_range / 2, normal);
  return IgesPutOffsetSurface(de, normal, s->offset, dependent);
}

long IgesPutTrimmedSurface(const SurfaceData* s, int dependent) {
  if (!s || !s->curves) return 0;
  std::vector<const CurveRecord*> loops;
  for (EntListNode* n = s->curves; n; n = n->next) {
    const CurveRecord* c = loop_record(n->entity);
    // All loops are checked before the first record is written, so an unusable loop leaves nothing
    // in the work files.
    if (!c || c->count < 2) return 0;
    loops.push_back(c);
  }
  const long base = IgesPutSurface(s, 1);
  if (!base) return 0;
  std::vector<long> curves;
  for (const CurveRecord* loop : loops) {
    const long de = put_loop(s, base, loop);
    if (!de) return 0;
    curves.push_back(de);
  }
  if (!begin_entity(144)) return 0;
  // The first loop of the list is written as the outer boundary, and the count covers only the
  // inner ones: three loops give 2.
  bool ok = IgesPutPointer(base, 0) && IgesPutInt(1, 0) && IgesPutInt(static_cast<int>(curves.size()) - 1, 0);
  for (size_t i = 0; ok && i < curves.size(); ++i) ok = IgesPutPointer(curves[i], i + 1 == curves.size());
  return ok ? IgesPutDirectory(144, 0, dependent) : 0;
}

int IgesWriteEntities(std::FILE* out, EntListNode* selection) {
  if (!IgesOpenWork() ||
      !IgesWriteGlobal("<none>", ZorGetPath(), "Zorva-3D", "NoBody", "Zorva Team (R)", 1e-7)) {
    IgesCloseWork();
    return 0;
  }
  // Nothing reaches out during this loop; only IgesJoinSections writes to it, after every entity
  // has succeeded.
  for (EntListNode* n = selection; n; n = n->next)
    if (n->entity && !put_entity(n->entity)) {
      IgesCloseWork();
      return 0;
    }
  return IgesJoinSections(out);
}

}  // extern "C"
