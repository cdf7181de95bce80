#include "grid_scan.h"

#include "mesh/cutter_profile.h"
#include "mesh/drop_cutter.h"
#include "model/vec3.h"

namespace zor::mesh {

namespace {

// The squared length below which a facet normal is degenerate.
constexpr double kDegenerateNormal2 = 1.1920928955078125e-6;

// Cells [lo, hi) of one axis; conversions happen only on clamped values so
// that a query far off the grid cannot overflow.
void AxisRange(double v, double origin, double r, double cell, int limit, int* lo, int* hi) {
  const double a = std::trunc((v - origin - r) / cell);
  const double b = std::trunc((v - origin + r) / cell) + 1.0;
  *lo = a > 0.0 ? (a < limit ? static_cast<int>(a) : limit) : 0;
  *hi = b < limit ? (b > 0.0 ? static_cast<int>(b) : 0) : limit;
}

}  // namespace

CellWindow WindowAt(const MachiningState& s, double x, double y, double r) {
  CellWindow w;
  if (!std::isfinite(x) || !std::isfinite(y) || !(s.CellSize > 0.0)) return w;
  AxisRange(x, s.GridOrigin.x, r, s.CellSize, s.CellColumns, &w.i0, &w.i1);
  AxisRange(y, s.GridOrigin.y, r, s.CellSize, s.Rows, &w.j0, &w.j1);
  return w;
}

int GatherFacet(const SurfaceMesh& mesh, int f, PointArray& pts) {
  if (f < 0 || f >= mesh.FacetCount || !mesh.Facets || !mesh.Facets[f]) return 0;
  const IntTripleArray& facet = *mesh.Facets[f];
  const int n = facet.count;
  if (n > pts.count && PointArrayResize(pts, n) != 0) return 0;
  for (int k = 0; k < n; ++k) {
    const int i = facet.a[k];
    if (i >= 0 ? i >= mesh.Vertices.count : -i >= mesh.ExtraVertices.count) return 0;
    pts.data[k] = i >= 0 ? mesh.Vertices.data[i] : mesh.ExtraVertices.data[-i];
  }
  return n;
}

MeshPoint UpNormal(const SurfaceMesh& mesh, int f) {
  if (f < 0 || f >= mesh.FacetNormals.count) return MeshPoint{0.0, 0.0, 0.0};
  const Float3& stored = mesh.FacetNormals.data[f];
  Point3d v{stored.x, stored.y, stored.z};
  vec3_normalize(&v);
  if (v.z < 0.0) v = Point3d{-v.x, -v.y, -v.z};
  return MeshPoint{v.x, v.y, v.z};
}

bool FacetUpNormal(const SurfaceMesh& mesh, int f, MeshPoint* n) {
  *n = UpNormal(mesh, f);
  return n->x * n->x + n->y * n->y + n->z * n->z >= kDegenerateNormal2;
}

void ProjectToPlane(MeshPoint* pts, int k, const MeshPoint& n, const MeshPoint& centroid) {
  const double len2 = std::fmax(n.x * n.x + n.y * n.y + n.z * n.z, kDegenerateNormal2);
  const double d = -(n.x * centroid.x + n.y * centroid.y + n.z * centroid.z);
  for (int i = 0; i < k; ++i) {
    MeshPoint& v = pts[i];
    const double off = (n.x * v.x + n.y * v.y + n.z * v.z + d) / len2;
    v.x -= off * n.x;
    v.y -= off * n.y;
    v.z -= off * n.z;
  }
}

FacetPlanBox PlanBoxOf(const MeshPoint* V, int k) {
  FacetPlanBox b{V[0].x, V[0].x, V[0].y, V[0].y};
  for (int i = 1; i < k; ++i) {
    if (V[i].x < b.xmin) b.xmin = V[i].x;
    if (V[i].x > b.xmax) b.xmax = V[i].x;
    if (V[i].y < b.ymin) b.ymin = V[i].y;
    if (V[i].y > b.ymax) b.ymax = V[i].y;
  }
  return b;
}

namespace {

// Plan distance from (x, y) to the box (0 inside).
double BoxDistance(const FacetPlanBox& b, double x, double y) {
  const double dx = x < b.xmin ? b.xmin - x : (x > b.xmax ? x - b.xmax : 0.0);
  const double dy = y < b.ymin ? b.ymin - y : (y > b.ymax ? y - b.ymax : 0.0);
  return std::sqrt(dx * dx + dy * dy);
}

// The highest tip height at which the planar facet V could meet the
// cutter at (x, y): its highest vertex less the profile's height at the
// facet's nearest plan distance (less the rim shift of the edge search).
double ContactBound(const MeshPoint* V, int k, double x, double y, double margin) {
  double top = V[0].z;
  for (int i = 1; i < k; ++i)
    if (V[i].z > top) top = V[i].z;
  const double d = BoxDistance(PlanBoxOf(V, k), x, y) - margin;
  return top - ProfileZAtRadius(d > 0.0 ? d : 0.0);
}

// The facet's plan box within reach of (x, y): the box widened by reach
// holds the point, and the point lies within reach of the box itself (the
// cutter's circle misses the widened box's corners).
bool WithinReach(const FacetPlanBox& b, double x, double y, double reach) {
  return InWidenedBox(b, x, y, reach) && BoxDistance(b, x, y) <= reach;
}

}  // namespace

void DropOnGrid(MachiningState& s, double x, double y, double startZ, GridDrop& out) {
  const int stamp = NextQueryStamp(s);
  DropOnGridWith(s, x, y, startZ, DropCutterKind{s.CutterD * 0.5, s.FacetStamp, stamp}, out);
}

void DropOnGridWith(MachiningState& s, double x, double y, double startZ, const DropCutterKind& kind, GridDrop& out) {
  out = GridDrop{};
  out.z = startZ;
  out.contact = MeshPoint{x, y, startZ};
  const double r = kind.radius;
  const double reach = r + s.Accuracy;
  const double margin = RimShiftMargin(s);
  const bool bounded = ProfileRisesOutwards(s.ActiveProfile);
  const EntMeshes& model = s.Model;
  MeshPoint query{x, y, startZ};
  ForEachWindowFacet(s, WindowAt(s, x, y, r), kind.stamp, [&](int m, int f) {
    // The cell is sorted by facet top: no later facet can be higher.
    if (s.FacetTop[m][f] < out.z) return false;
    const FacetPlanBox* box = StoredPlanBox(s, m, f);
    if (box && !WithinReach(*box, x, y, reach)) return true;
    const SurfaceMesh& mesh = *model.Meshes[m];
    PointArray& points = kind.points ? *kind.points : s.FacetPoints;
    const int k = GatherFacet(mesh, f, points);
    if (k < 3) return true;
    MeshPoint* V = points.data;
    if (!box && !WithinReach(PlanBoxOf(V, k), x, y, reach)) return true;
    MeshPoint n;
    if (!FacetUpNormal(mesh, f, &n)) return true;
    if (const MeshPoint* centroid = StoredCentroid(s, m, f)) ProjectToPlane(V, k, n, *centroid);
    // A facet that cannot give a contact above the best is not computed.
    if (bounded && ContactBound(V, k, x, y, margin) <= out.z) return true;
    int code = kContactNone;
    double height = 0.0;
    MeshPoint contact;
    TriangleContactAbove(&code, &height, query, &contact, n, V, k, bounded ? out.z : -HUGE_VAL);
    if (code >= 0 && height > out.z) {
      out.z = height;
      out.found = 1;
      out.kind = code;
      out.mesh = m;
      out.facet = f;
      out.contact = contact;
    }
    return true;
  }, kind.stamps);
}

}  // namespace zor::mesh
