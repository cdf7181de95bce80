/*
 * Wraps a surface entity in the kernel's surface interface and turns kernel results back into
 * entities. The evaluators check the parameters, then pass them to GeomQuery on the entity's
 * SurfaceData, so the adapter holds no geometry beyond the entity pointer and the two ranges. In
 * the other direction a kernel Bezier surface becomes a control grid in a new entity, first
 * pending, then with iso-lines, extent and commit. make_v_lines works on curves alone: it reads
 * spline entities as composite curves and lays new splines across them at equal fractions of arc
 * length.
 */
#include "modelling/zvmsurf.h"

#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "kernel/gibezseg.h"
#include "model/curve_convert.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/smooth_spline.h"
#include "model/surface_eval.h"
#include "model/views.h"
#include "modelling/surface_isolines.h"

GI_IMPLEMENT_CLASS(zvmSurface, giSurface)

zvmSurface::zvmSurface(Obj3D* e) {
  const SurfaceData* s = SurfaceOf(e);
  if (!s) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  entity = e;
  // The ranges are copied, so a later change of the entity's u_range or v_range does not reach
  // this object.
  ue = s->u_range;
  ve = s->v_range;
}

zvmSurface::~zvmSurface() = default;

// The copy refers to the same entity, which must outlive both adapters; null when the allocation
// fails.
giSurface* zvmSurface::clone() const { return new (std::nothrow) zvmSurface(entity); }

void zvmSurface::transform(const Xform3&) { GI_FAIL("not implemented"); }

namespace {
// The span of x: a whole number inside the range belongs to both spans
// that meet there.
double piece_start(double x, double lo) {
  // With x = 2 inside the range the start is 1 and piece_end gives 3, while x = 2.5 gives 2 and 3.
  // At x = 0 the step back to -1 is clamped to lo.
  double t = std::trunc(x);
  if (t == x) t = x - 1;
  return lo <= t ? t : lo;
}
double piece_end(double x, double hi) {
  const double t = std::trunc(x) + 1;
  return hi < t ? hi : t;
}
}  // namespace

double zvmSurface::u_piece_start(double u) const { return piece_start(u, 0.0); }
double zvmSurface::v_piece_start(double v) const { return piece_start(v, 0.0); }
double zvmSurface::u_piece_end(double u) const { return piece_end(u, ue); }
double zvmSurface::v_piece_end(double v) const { return piece_end(v, ve); }

Vector3 zvmSurface::value(double u, double v) const {
  range_check(u, v);
  if (!entity) return Vector3();
  double p[3];
  GeomQuery(SurfaceOf(entity), u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr);
  return Vector3(p);
}

// Without an entity su and sv keep the values the caller gave them.
void zvmSurface::deriv1(Vector3& su, Vector3& sv, double u, double v) const {
  range_check(u, v);
  if (!entity) return;
  double p[3], a[3], b[3];
  GeomQuery(SurfaceOf(entity), u, v, p, a, b, nullptr, nullptr, nullptr);
  su = Vector3(a);
  sv = Vector3(b);
}

void zvmSurface::deriv2(Vector3& suu, Vector3& suv, Vector3& svv, double u, double v) const {
  range_check(u, v);
  if (!entity) return;
  double p[3], a[3], b[3], aa[3], bb[3], ab[3];
  GeomQuery(SurfaceOf(entity), u, v, p, a, b, aa, bb, ab);
  suu = Vector3(aa);
  suv = Vector3(ab);
  svv = Vector3(bb);
}

// out must hold (order + 1)(order + 2) / 2 vectors: the point, then the derivatives grouped by
// rising order.
void zvmSurface::derivs(Vector3 out[], int order, double u, double v) const {
  if (!out) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  if (u < 0.0) GI_FAIL("invalid argument | u too small");
  if (u > ue) GI_FAIL("invalid argument | u too large");
  if (v < 0.0) GI_FAIL("invalid argument | v too small");
  if (v > ve) GI_FAIL("invalid argument | v too large");
  if (order < 1) GI_FAIL("invalid argument | invalid order");
  if (!entity) return;
  double d[6][3];
  const bool first = order >= 1, second = order >= 2;
  GeomQuery(SurfaceOf(entity), u, v, d[0], first ? d[1] : nullptr, first ? d[2] : nullptr, second ? d[3] : nullptr,
            second ? d[4] : nullptr, second ? d[5] : nullptr);
  out[0] = Vector3(d[0]);
  if (!first) return;
  out[1] = Vector3(d[1]);
  out[2] = Vector3(d[2]);
  if (!second) return;
  // The query gives uu, vv, uv; the kernel's layout is uu, uv, vv.
  out[3] = Vector3(d[3]);
  out[4] = Vector3(d[5]);
  out[5] = Vector3(d[4]);
  // Entries above the second order are filled with zero vectors, not queried: order 3 has 4 * 5 /
  // 2 = 10 entries, so 6 to 9 are set here.
  const int count = (order + 1) * (order + 2) / 2;
  for (int k = 6; k < count; ++k) out[k] = Vector3(0, 0, 0);
}

// The entity comes back without iso-lines, extent or commit, which are left to the caller. Each
// row of the surface runs along u, and the segment count of row 0 sets the grid width for them
// all.
Obj3D* giBezSurfToPendingEntity(const giBezSurf* surface) {
  constexpr const char* gi_assert_unit = "ZVMSURF";
  if (!surface) {
    GI_FAIL("invalid argument | zero ptr");
    return nullptr;
  }
  if (!surface->is_valid()) {
    GI_FAIL("invalid argument | invalid surf");
    return nullptr;  // its rows cannot be read as a control grid
  }
  const int nv = surface->num_rows();
  const int segs = surface->row(0)->num_segs();
  const int nu = 3 * segs + 1;
  auto* points = static_cast<Point3d*>(zor::model::model_malloc(sizeof(Point3d) * nu * nv));
  if (!points) return nullptr;
  for (int j = 0; j < nv; ++j) {
    const giCompCurve* row = surface->row(j);
    for (int i = 0; i < nu; ++i) {
      // Neighbouring segments share a joint, which is read as the first hull point of the later
      // one. The last point has no later segment: with 2 segments nu is 7, and i = 6 takes hull
      // point 3 of segment 1.
      const int s = i == nu - 1 ? i / 3 - 1 : i / 3;
      const auto* seg = static_cast<const giBezSeg*>(gi_cast(GI_CLASS(giBezSeg), row->seg(s)));
      double p[3] = {0, 0, 0};
      if (seg) seg->hull(i - 3 * s).get(p);
      else GI_FAIL("defect");
      // The v index runs fastest, the reverse of the row-by-row reading, so each u index owns nv
      // consecutive points.
      points[i * nv + j] = {p[0], p[1], p[2]};
    }
  }
  Obj3D* e = Obj3D_CreateSurface();
  if (!e) {
    zor::model::model_free(points);
    return nullptr;
  }
  SurfaceData* sd = SurfaceOf(e);
  sd->kind = kSurfBezierGrid;
  sd->u_range = (nu - 1) / 3.0;
  sd->v_range = (nv - 1) / 3.0;
  sd->h.bezier.n = nu;
  sd->h.bezier.m = nv;
  // From here the grid belongs to the entity; until then a failure has to free it separately.
  sd->h.bezier.points = points;
  return e;
}

Obj3D* giBezSurfToEntity(const giBezSurf* surface) {
  Obj3D* e = giBezSurfToPendingEntity(surface);
  if (!e) return nullptr;
  // Commit comes last, so an entity whose iso-lines fail is deleted before it is committed.
  if (!BuildSurfaceIsoLines(e)) {
    Obj3D_Delete(e);
    return nullptr;
  }
  Obj3D_UpdateExtent(e);
  Obj3D_Commit(e);
  return e;
}

namespace {

// The spline entity's spans as cubic Bezier pieces one after the other;
// spans whose control polygon has no length are left out.
void composite_of(Obj3D* spline, giCompCurve& out) {
  constexpr const char* gi_assert_unit = "M3D_1";
  const CurveRecord* c = CurveOf(spline);
  // Spans share their end points: 7 points give 2 spans, 0 to 3 and 3 to 6.
  const int spans = c ? (c->count - 1) / 3 : 0;
  if (spans < 1) {
    GI_FAIL("too few points");
    return;
  }
  for (int k = 0; k < spans; ++k) {
    Vector3 hull[4];
    for (int h = 0; h < 4; ++h) {
      const Point3d& p = c->points[3 * k + h];
      hull[h] = Vector3(p.x, p.y, p.z);
    }
    const giBezSeg seg(hull);
    if (seg.hull_length() > 0) out.append(seg);
  }
}

}  // namespace

// Line j joins the points that lie at the fraction j / (n - 1) of each curve's length, in list
// order. Returns 1 when all n are made, -1 when a chain does not convert to a spline, otherwise 0.
int make_v_lines(EntListNode* curves, EntListNode** result, int n) {
  constexpr const char* gi_assert_unit = "M3D_1";
  constexpr double kLengthTolerance = 0.02;
  if (!curves) GI_FAIL("invalid argument | zero ptr");
  if (!result) GI_FAIL("invalid argument | zero ptr");
  if (n < 2) GI_FAIL("invalid argument | too few v_lines requested");
  if (!curves || !result || n < 2) return 0;
  std::vector<std::unique_ptr<giCompCurve>> comps;
  for (EntListNode* node = curves; node; node = node->next) {
    comps.push_back(std::make_unique<giCompCurve>());
    composite_of(node->entity, *comps.back());
  }
  for (int j = 0; j < n; ++j) {
    Obj3D* chain = Obj3D_CreateChain();
    if (!chain) return 0;
    for (const auto& c : comps) {
      double t = c->u_end();
      if (j < n - 1 && !c->is_empty()) {
        const double L = c->length(kLengthTolerance);
        t = c->len2param(0.0, L * j / (n - 1), kLengthTolerance);
      }
      double p[3] = {0, 0, 0};
      if (!c->is_empty()) c->value(t).get(p);
      if (Obj3D_ChainAddPoint(chain, p[0], p[1], p[2]) != 1) {
        Obj3D_Delete(chain);
        return 0;
      }
    }
    Obj3D* spline = Obj3D_PolylineToSpline(chain);
    Obj3D_Delete(chain);
    if (!spline) return -1;
    CurveRecord* rec = CurveOf(spline);
    bezier_spline_through_points(Point3d{0, 0, 0}, Point3d{0, 0, 0}, rec);
    spline->colour = GetLastSurfaceColor();
    zor_display_entity(spline);
    rec->carried = 1.0;
    if (!EntList_Append(result, spline)) {
      EntList_Free(result);
      return 0;
    }
  }
  return 1;
}
