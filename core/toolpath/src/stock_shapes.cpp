/*
 * Builds the curves and surfaces that describe raw stock, shows a box of it as a preview, and
 * reports the extent of the shown box. Curves are made as cubic splines whose control points are
 * shared at the joints, and ruled faces are spanned between two of them. The preview is a list
 * that owns its entities and is released through FreeStockEntities. Apart from it, the shown box
 * is a single shared record, written and copied under the display lock, which the scene extents
 * read through a registered entry.
 */
#include "toolpath/stock_shapes.h"

#include <cmath>
#include <vector>

#include "base/entry_table.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/views.h"
#include "toolpath/stock_block.h"

namespace zor::toolpath {
namespace {

constexpr int kPreviewColour = 6;

// The stock box the scene extents take in while a preview shows it.
struct ShownStock {
  // The box below is meaningful only while this is true; hiding the stock leaves the old numbers
  // in place.
  bool shown = false;
  double min[3] = {};
  double max[3] = {};
};

ShownStock& shown_stock() {
  static ShownStock s;
  return s;
}

struct V3 {
  double x, y, z;
};
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 mul(V3 a, double f) { return {a.x * f, a.y * f, a.z * f}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double len(V3 a) { return std::sqrt(dot(a, a)); }
V3 v3(const double p[3]) { return {p[0], p[1], p[2]}; }

// A spline entity with the given control points (3k + 1 of them).
Obj3D* spline_of(const std::vector<Point3d>& points) {
  // The cast reads the points as one flat run of doubles, so Point3d must be x, y and z with
  // nothing between or after them.
  Obj3D* e = Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(points.data()), static_cast<int>(points.size()));
  if (e) Obj3D_SetType(e, kTypeSpline);
  return e;
}

// Four evenly spaced points make one cubic that runs straight from a to b at constant speed, so
// opposite edges of a face correspond evenly.
Obj3D* straight_spline(const double a[3], const double b[3]) {
  std::vector<Point3d> p;
  for (int i = 0; i <= 3; ++i) {
    const double f = i / 3.0;
    p.push_back({a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])});
  }
  return spline_of(p);
}

// The corners of a box: bit 0 picks max x, bit 1 max y, bit 2 max z.
void corner(const double min[3], const double max[3], int bits, double out[3]) {
  // For example bits 5 gives the maximum x, the minimum y and the maximum z.
  out[0] = bits & 1 ? max[0] : min[0];
  out[1] = bits & 2 ? max[1] : min[1];
  out[2] = bits & 4 ? max[2] : min[2];
}

// The edge path through all twelve edges of a box, three of them twice.
constexpr int kEdgePath[16] = {0, 1, 3, 2, 0, 4, 5, 7, 6, 4, 5, 1, 3, 7, 6, 2};
// Each face as two opposite edges (corner pairs).
constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};

// Deletes the entities but not the nodes, which EntList_Free must release afterwards.
void delete_listed(EntListNode* list) {
  for (EntListNode* n = list; n; n = n->next) Obj3D_Delete(n->entity);
}

}  // namespace

// Writes min and max only for a fixed box with a diagonal above the tolerance. Otherwise they keep
// what the caller put there, so they need a start value before the call.
void stock_start_box(double min[3], double max[3]) {
  StockBox box;
  GetStoredStockBox(&box);
  if (box.auto_size != 0) return;
  if (len(sub(v3(box.max), v3(box.min))) <= kStockBoxEpsilon) return;
  for (int i = 0; i < 3; ++i) min[i] = box.min[i], max[i] = box.max[i];
}

void set_shown_stock_box(const double min[3], const double max[3]) {
  zor::model::DisplayLock lock;
  ShownStock& s = shown_stock();
  // A null for either corner hides the stock.
  s.shown = min && max;
  if (!s.shown) return;
  for (int i = 0; i < 3; ++i) s.min[i] = min[i], s.max[i] = max[i];
}

Obj3D* circle_through_points(const double p1[3], const double p2[3], const double p3[3]) {
  const V3 a = sub(v3(p1), v3(p3)), b = sub(v3(p2), v3(p3));
  const V3 n = cross(a, b);
  const double nn = dot(n, n);
  // nn equals the squared side lengths times the squared sine of the angle between them, so the
  // test limits the sine whatever the size of the circle. Coinciding points give zero on both
  // sides and are refused as well.
  if (nn <= kStockBoxEpsilon * kStockBoxEpsilon * dot(a, a) * dot(b, b)) return nullptr;
  // The circumcentre, worked out relative to p3. For (1,0,0), (0,1,0) and (-1,0,0), a is (2,0,0),
  // b is (1,1,0) and n is (0,0,2); the cross product (8,0,0) over 8 moves p3 by (1,0,0) to the
  // centre (0,0,0).
  const V3 c = add(v3(p3), mul(cross(sub(mul(b, dot(a, a)), mul(a, dot(b, b))), n), 1.0 / (2.0 * nn)));
  const V3 r0 = sub(v3(p1), c);
  const double r = len(r0);
  const V3 axis = mul(n, 1.0 / std::sqrt(nn));
  // The quarters start on the x direction of the circle's plane, so that
  // the extreme points in x and y are points of the spline itself and the
  // extent of a circle in the XY plane is exact.
  V3 u = sub(V3{1, 0, 0}, mul(axis, axis.x));
  // The length of u is the sine of the angle between the axis and x. At 30 degrees or less the
  // projection of x is too short to rely on, and the direction to p1 is used instead.
  u = len(u) > 0.5 ? mul(u, 1.0 / len(u)) : mul(r0, 1.0 / r);
  const V3 v = cross(axis, u);
  // Each quarter is a cubic with its inner points k·r along the tangents.
  const double k = 4.0 / 3.0 * std::tan(M_PI / 8.0) * r;
  auto at = [&](double t) { return add(c, add(mul(u, r * std::cos(t)), mul(v, r * std::sin(t)))); };
  auto tangent = [&](double t) { return add(mul(u, -std::sin(t)), mul(v, std::cos(t))); };
  std::vector<Point3d> p;
  for (int q = 0; q < 4; ++q) {
    const double t0 = q * M_PI / 2, t1 = (q + 1) * M_PI / 2;
    // The last quarter ends on at(0) rather than on a full turn, so the first and last points are
    // equal to the last bit and the circle is closed.
    const V3 s = at(t0), e = q == 3 ? at(0) : at(t1);
    const V3 m1 = add(s, mul(tangent(t0), k)), m2 = sub(e, mul(tangent(t1), k));
    // Later quarters begin on the point the one before ended with, which gives 13 points for four
    // cubics.
    if (q == 0) p.push_back({s.x, s.y, s.z});
    p.push_back({m1.x, m1.y, m1.z});
    p.push_back({m2.x, m2.y, m2.z});
    p.push_back({e.x, e.y, e.z});
  }
  return spline_of(p);
}

// Takes the sign of the shoelace sum over the control points in XY. The square (0,0), (1,0),
// (1,1), (0,1), (0,0) sums to 2 and gives 1 for counterclockwise. No closing edge is added, so the
// curve should end where it starts; a missing curve or a zero sum also gives 1.
int outline_orientation(const Obj3D* curve) {
  const CurveRecord* c = CurveOf(const_cast<Obj3D*>(curve));
  if (!c) return 1;
  double area = 0;
  for (int i = 0; i + 1 < c->count; ++i)
    area += c->points[i].x * c->points[i + 1].y - c->points[i + 1].x * c->points[i].y;
  return area < 0 ? -1 : 1;
}

// Returns a new closed counterclockwise spline that the caller owns, or null when the type cannot
// be converted or a step fails. The given curve is left as it was.
Obj3D* stock_outline_of(Obj3D* curve, double closing_tolerance) {
  if (!curve) return nullptr;
  // A curve lying on a surface holds parameters: the outline is its
  // model-space copy.
  Obj3D* in_space = curve->type & kTypeOnSurface ? Obj3D_SurfaceCurveTo3D(curve) : nullptr;
  if (in_space) curve = in_space;
  Obj3D* spline = nullptr;
  if (curve->type & kTypeOnSurface)
    spline = nullptr;
  else if (curve->type & kTypeSpline)
    spline = Obj3D_Copy(curve);
  else if (curve->type & (kTypeLine | kTypePolyline | kTypeChain))
    spline = Obj3D_PolylineToSpline(curve);
  Obj3D_Delete(in_space);
  if (spline && !(spline->type & kTypeSpline)) Obj3D_SetType(spline, kTypeSpline);
  CurveRecord* c = CurveOf(spline);
  // One cubic needs four control points.
  if (!c || c->count < 4) {
    Obj3D_Delete(spline);
    return nullptr;
  }
  const Point3d s = c->points[0], e = c->points[c->count - 1];
  // The gap is bridged by one straight cubic, adding three points so that the count stays 3k + 1.
  // From an end at x = 9 to a start at x = 0 the new points lie at 6, 3 and 0.
  if (std::hypot(e.x - s.x, e.y - s.y, e.z - s.z) > closing_tolerance) {
    std::vector<Point3d> p(c->points, c->points + c->count);
    for (int i = 1; i <= 2; ++i) {
      const double f = i / 3.0;
      p.push_back({e.x + f * (s.x - e.x), e.y + f * (s.y - e.y), e.z + f * (s.z - e.z)});
    }
    p.push_back(s);
    Obj3D* closed = spline_of(p);
    Obj3D_Delete(spline);
    spline = closed;
    if (!spline) return nullptr;
    // The old record went with the deleted spline, so it has to be fetched again before the
    // direction is tested.
    c = CurveOf(spline);
  }
  if (outline_orientation(spline) < 0) curve_reverse(c);
  Obj3D_UpdateExtent(spline);
  return spline;
}

Obj3D* spline_at_height(Obj3D* spline, double z) {
  const CurveRecord* c = CurveOf(spline);
  if (!c) return nullptr;
  std::vector<Point3d> p(c->points, c->points + c->count);
  // Only the copy is changed. Each control point gets the same z, which flattens a curve that had
  // varying heights.
  for (Point3d& q : p) q.z = z;
  return spline_of(p);
}

Obj3D* ruled_surface_between(Obj3D* first, Obj3D* second) {
  const CurveRecord* a = CurveOf(first);
  const CurveRecord* b = CurveOf(second);
  if (!a || !b) return nullptr;
  Obj3D* e = Obj3D_CreateSurface();
  if (!e) return nullptr;
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfRuled;
  s->u_range = 1;
  s->v_range = 1;
  // The surface gets its own copies of the records, so the caller keeps both curves and may delete
  // them at once, as AddRuledFace does.
  s->h.ruled.first = zor::model::copy_curve_record(a);
  s->h.ruled.second = zor::model::copy_curve_record(b);
  if (!s->h.ruled.first || !s->h.ruled.second || !zor::model::build_surface_display(e)) {
    Obj3D_Delete(e);
    return nullptr;
  }
  Obj3D_UpdateExtent(e);
  return e;
}

void show_as_stock(Obj3D* entity) {
  entity->colour = kPreviewColour;
  Obj3D_SetFlags(entity, kStateMarker);
  // With shading on the entity is only flagged visible; otherwise it is drawn right here.
  if (IsShadingOn())
    Obj3D_SetFlags(entity, kStateVisible);
  else
    zor_display_entity(entity);
}

}  // namespace zor::toolpath

using namespace zor::toolpath;

extern "C" {

// The rectangle lies at z = 0 whatever the box heights, runs clockwise seen from above and repeats
// its first point to close.
Obj3D* BlockOutline(const double min[3], const double max[3]) {
  const double p[5][3] = {{min[0], min[1], 0}, {min[0], max[1], 0}, {max[0], max[1], 0},
                          {max[0], min[1], 0}, {min[0], min[1], 0}};
  return Obj3D_PolylineFromPoints(&p[0][0], 5);
}

// Nodes without an entity are passed over. When none has one the result is 0 and min and max are
// untouched.
int ListExtent(const EntListNode* list, double min[3], double max[3]) {
  if (!list) return 0;
  bool first = true;
  for (const EntListNode* n = list; n; n = n->next) {
    const Obj3D* e = n->entity;
    if (!e) continue;
    for (int i = 0; i < 3; ++i) {
      min[i] = first ? e->ext_min[i] : std::fmin(min[i], e->ext_min[i]);
      max[i] = first ? e->ext_max[i] : std::fmax(max[i], e->ext_max[i]);
    }
    first = false;
  }
  return first ? 0 : 1;
}

int AddRuledFace(EntListNode** list, const double a1[3], const double a2[3], const double b1[3], const double b2[3]) {
  Obj3D* a = straight_spline(a1, a2);
  Obj3D* b = straight_spline(b1, b2);
  Obj3D* face = a && b ? ruled_surface_between(a, b) : nullptr;
  Obj3D_Delete(a);
  Obj3D_Delete(b);
  if (!face) return 0;
  // From here the list owns the face; if it cannot be added, it has to be deleted at this place.
  if (!EntList_Prepend(list, face)) {
    Obj3D_Delete(face);
    return 0;
  }
  return 1;
}

// The wireframe is built first, and the six faces only when shading is on. Entities are shown in a
// second pass after the whole list exists, so a failure part way frees the list with nothing
// displayed.
EntListNode* BuildStockPreview(const double min[3], const double max[3]) {
  double points[16][3];
  for (int i = 0; i < 16; ++i) corner(min, max, kEdgePath[i], points[i]);
  EntListNode* list = nullptr;
  Obj3D* edges = Obj3D_PolylineFromPoints(&points[0][0], 16);
  bool ok = edges && EntList_Prepend(&list, edges);
  if (!ok) Obj3D_Delete(edges);
  if (ok && IsShadingOn()) {
    for (const auto& f : kFaces) {
      double c[4][3];
      for (int i = 0; i < 4; ++i) corner(min, max, f[i], c[i]);
      if (!(ok = AddRuledFace(&list, c[0], c[1], c[2], c[3]) == 1)) break;
    }
  }
  if (!ok) {
    FreeStockEntities(&list);
    return nullptr;
  }
  for (EntListNode* n = list; n; n = n->next) show_as_stock(n->entity);
  return list;
}

void FreeStockEntities(EntListNode** list) {
  // The entities go first because the walk to them needs the nodes.
  delete_listed(*list);
  EntList_Free(list);
}

int StockBlockExtent(double min[3], double max[3], int in_view) {
  ShownStock s;
  {
    zor::model::DisplayLock lock;
    // The box is copied under the lock and used after its release, so the transformations below do
    // not hold up the display.
    s = shown_stock();
  }
  if (!s.shown) return 0;
  if (!in_view) {
    for (int i = 0; i < 3; ++i) min[i] = s.min[i], max[i] = s.max[i];
    return 1;
  }
  // A turned view can put any corner at an extreme, so the eight corners are transformed and
  // enclosed; two opposite ones would not be enough.
  for (int bits = 0; bits < 8; ++bits) {
    double p[3];
    corner(s.min, s.max, bits, p);
    view_transform_point(&p[0], &p[1], &p[2]);
    for (int i = 0; i < 3; ++i) {
      min[i] = bits == 0 ? p[i] : std::fmin(min[i], p[i]);
      max[i] = bits == 0 ? p[i] : std::fmax(max[i], p[i]);
    }
  }
  return 1;
}

}  // extern "C"

namespace {

// The scene extents of the model layer take the shown stock in through
// this entry.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("StockBlockExtent", reinterpret_cast<void*>(StockBlockExtent)), true);

}  // namespace
