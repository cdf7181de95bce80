#include "mesh/contact_query.h"

#include <cmath>

#include "grid_scan.h"
#include "mesh/cutter_profile.h"
#include "mesh/plan_geometry.h"

namespace zor::mesh {

namespace {

constexpr double kNoSurface = -1e12;

// The query state of a contact query; the axis starts under the query.
void StartQuery(MachiningState& s, double x, double y, MeshPoint* axis) {
  s.QueryX = x;
  s.QueryY = y;
  s.ContactPoint = MeshPoint{x, y, kNoSurface};
  s.BestZ = kNoSurface;
  *axis = MeshPoint{x, y, 0.0};
}

// A facet's vertices into FacetPoints and their normals into
// ContactPoints, the normals turned to the facet normal's side; the vertex
// count, or 0 when the facet cannot be read.
int GatherWithNormals(MachiningState& s, const SurfaceMesh& mesh, int f, const MeshPoint& facetNormal) {
  const int k = GatherFacet(mesh, f, s.FacetPoints);
  if (k < 3) return 0;
  if (k > s.ContactPoints.count && PointArrayResize(s.ContactPoints, k) != 0) return 0;
  const int* index = mesh.Facets[f]->a;
  for (int i = 0; i < k; ++i) {
    MeshPoint n{0.0, 0.0, 0.0};
    if (mesh.VertexNormalsOn) {
      const int v = index[i];
      const Float3Array& normals = v >= 0 ? mesh.VertexNormals : mesh.ExtraNormals;
      const int at = v >= 0 ? v : -v;
      if (at < normals.count) n = MeshPoint{normals.data[at].x, normals.data[at].y, normals.data[at].z};
    }
    if (n.x * facetNormal.x + n.y * facetNormal.y + n.z * facetNormal.z < 0.0) n = MeshPoint{-n.x, -n.y, -n.z};
    s.ContactPoints.data[i] = n;
  }
  return k;
}

MeshPoint StoredNormal(const SurfaceMesh& mesh, int f) {
  if (f >= mesh.FacetNormals.count) return MeshPoint{0.0, 0.0, 0.0};
  const Float3& n = mesh.FacetNormals.data[f];
  return MeshPoint{n.x, n.y, n.z};
}

// The normal interpolated along a side at parameter t, normalised.
MeshPoint SideNormal(const MeshPoint& a, const MeshPoint& b, double t) {
  MeshPoint n{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
  Vec3NormalizeInPlace(n);
  return n;
}

// Step 5: the normal at q, from the facet normal nc at the centroid C to
// the normal of the side that the ray from C through q leaves by.
MeshPoint SmoothedNormal(const MachiningState& s, int k, const MeshPoint& C, const MeshPoint& q,
                         const MeshPoint& nc) {
  const MeshPoint* V = s.FacetPoints.data;
  const MeshPoint* N = s.ContactPoints.data;
  MeshPoint n = nc;
  for (int i = 0; i < k; ++i) {
    const int j = i + 1 < k ? i + 1 : 0;
    double rs = 0.0, t = 0.0;
    if (!RayEdgeIntersect2D(C, q, V[i], V[j], &rs, &t) || t < 0.0 || t > 1.0 || rs < 0.0) continue;
    const MeshPoint ne = SideNormal(N[i], N[j], t);
    if (rs >= 1.0)
      n = MeshPoint{nc.x + (ne.x - nc.x) / rs, nc.y + (ne.y - nc.y) / rs, nc.z + (ne.z - nc.z) / rs};
    else if (rs >= kTinyLength)
      n = ne;
    break;
  }
  // Without vertex normals the blend can vanish at a side: the facet's own
  // normal is the smooth answer there.
  if (Vec3Length(n) < kTinyLength) n = nc;
  Vec3NormalizeInPlace(n);
  return n;
}

// Step 4 of DropCutterContact for one facet: true when it holds (x, y)
// higher than the best so far, with the surface height in ContactPoint.
bool HigherFacetUnder(MachiningState& s, int k, const MeshPoint& centroid, const MeshPoint& nc) {
  if (PointInPolygon2D(s.QueryX, s.QueryY, s.FacetPoints.data, k) < 0) return false;
  int code = -1;
  double height = 0.0;
  MeshPoint scratchAxis{s.QueryX, s.QueryY, 0.0};
  AxisForPlaneContact(&code, &height, &scratchAxis, &s.ContactPoint, centroid, nc);
  return code >= 0 && height > s.BestZ;
}

}  // namespace

void AxisForPlaneContact(int* code, double* height, MeshPoint* axis, MeshPoint* contact, const MeshPoint& P,
                         MeshPoint n) {
  double dx = 0.0, dy = 0.0, r = 0.0, zp = 0.0;
  if (!ProfileTouchOfPlane(n, &dx, &dy, &r, &zp)) {
    *code = -1;
    *height = axis->z;
    return;
  }
  if (n.z < 0.0) n = MeshPoint{-n.x, -n.y, -n.z};
  *axis = MeshPoint{contact->x - r * dx, contact->y - r * dy, 0.0};
  contact->z = P.z - ((contact->y - P.y) * n.y + (contact->x - P.x) * n.x) / n.z;
  *height = contact->z;
  *code = 1;
}

double DropCutterContact(int* status, double x, double y, MeshPoint* axis) {
  MachiningState& s = MeshMachining();
  StartQuery(s, x, y, axis);
  *status = 0;
  const int stamp = NextQueryStamp(s);
  const double box = 5.0 * s.Accuracy;
  const MeshPoint q{x, y, 0.0};
  ForEachWindowFacet(s, WindowAt(s, x, y, s.CutterD * 0.5), stamp, [&](int m, int f) {
    // A facet whose box is stored is tested before it is read.
    const FacetPlanBox* stored = StoredPlanBox(s, m, f);
    if (stored && !InWidenedBox(*stored, x, y, box)) return true;
    const SurfaceMesh& mesh = *s.Model.Meshes[m];
    const MeshPoint nc = StoredNormal(mesh, f);
    const int k = GatherWithNormals(s, mesh, f, nc);
    if (k < 3) return true;
    const MeshPoint* V = s.FacetPoints.data;
    if (!stored && !InWidenedBox(PlanBoxOf(V, k), x, y, box)) return true;
    const MeshPoint* storedCentroid = StoredCentroid(s, m, f);
    const MeshPoint centroid = storedCentroid ? *storedCentroid : V[0];
    if (!HigherFacetUnder(s, k, centroid, nc)) return true;
    s.BestZ = s.ContactPoint.z;
    const MeshPoint n = SmoothedNormal(s, k, centroid, q, nc);
    int code = -1;
    double height = 0.0;
    AxisForPlaneContact(&code, &height, axis, &s.ContactPoint, s.ContactPoint, n);
    *status = 1;
    return true;
  });
  return s.BestZ;
}

double DropCutterContactAlt(int* status, double x, double y, MeshPoint* axis) {
  MachiningState& s = MeshMachining();
  StartQuery(s, x, y, axis);
  *status = 0;
  const int stamp = NextQueryStamp(s);
  const double r = s.CutterD * 0.5;
  double bestSide = 1e12;
  ForEachWindowFacet(s, WindowAt(s, x, y, r), stamp, [&](int m, int f) {
    const SurfaceMesh& mesh = *s.Model.Meshes[m];
    const MeshPoint nc = StoredNormal(mesh, f);
    const int k = GatherWithNormals(s, mesh, f, nc);
    if (k < 3) return true;
    int side = 0;
    double t = 0.0;
    const double dist = NearestPolygonEdge2D(k, s.FacetPoints.data, x, y, &side, &t);
    if (!(dist < bestSide)) return true;
    bestSide = dist;
    // The closing side is measured from vertex 0 to the last vertex.
    const int a = side == k - 1 ? 0 : side, b = side == k - 1 ? k - 1 : side + 1;
    const MeshPoint* N = s.ContactPoints.data;
    const MeshPoint ne{N[a].x + t * (N[b].x - N[a].x), N[a].y + t * (N[b].y - N[a].y),
                       N[a].z + t * (N[b].z - N[a].z)};
    *axis = MeshPoint{x, y, 0.0};
    if (dist <= r) {
      // Tilted towards the vertical as the query moves away from the side.
      const double sgn = nc.z > 0.0 ? 1.0 : -1.0;
      MeshPoint n{(r - dist) * ne.x / r, (r - dist) * ne.y / r, (dist * sgn + (r - dist) * ne.z) / r};
      Vec3NormalizeInPlace(n);
      int code = -1;
      double height = 0.0;
      AxisForPlaneContact(&code, &height, axis, &s.ContactPoint, s.ContactPoint, n);
    } else {
      *axis = s.ContactPoint;
    }
    *status = 1;
    return true;
  });
  return kNoSurface;
}

}  // namespace zor::mesh
