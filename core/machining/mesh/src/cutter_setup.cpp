// The effective cutter of a strategy run: its profile and the per-facet
// height tables of the global model.
#include <cmath>

#include "grid_scan.h"
#include "mesh/cutter_profile.h"
#include "profile_nodes.h"

namespace zor::mesh {

namespace {

constexpr double kDegree = 0.017453292519943295;

// The strategies' own setting is limited too, so the dialogs show what
// was machined.
bool CutterNodes(MachiningState& s, ProfileNodes& nodes) {
  double& A = s.Cutter.Taper;
  if (A > 89.0) A = 89.0;
  if (A < 0.0) A = 0.0;
  return CutterProfileNodes(s.CutterD, s.CutterR, s.CutterL, A, s.TaperSin, s.TaperCos, s.Accuracy, nodes);
}

template <class T>
T** NullVector(int n) {
  T** v = detail::AllocBlock<T*>(n);
  if (v)
    for (int i = 0; i < n; ++i) v[i] = nullptr;
  return v;
}

// Step 5: highest and lowest vertex of every facet; the stamps start at -999.
int BuildFacetTables(MachiningState& s) {
  const EntMeshes& model = s.Model;
  const int meshes = model.MeshCount;
  // The vectors obtained hold nulls at once, so that a failure part-way
  // leaves only what the clearing can free.
  s.FacetTableMeshes = meshes;
  s.FacetStamp = NullVector<int>(meshes);
  s.FacetTop = NullVector<double>(meshes);
  s.FacetBottom = NullVector<double>(meshes);
  if (!s.FacetStamp || !s.FacetTop || !s.FacetBottom) return 0;
  for (int m = 0; m < meshes; ++m) {
    const SurfaceMesh& mesh = *model.Meshes[m];
    const int facets = mesh.FacetCount;
    s.FacetStamp[m] = detail::AllocBlock<int>(facets);
    s.FacetTop[m] = detail::AllocBlock<double>(facets);
    s.FacetBottom[m] = detail::AllocBlock<double>(facets);
    if (!s.FacetStamp[m] || !s.FacetTop[m] || !s.FacetBottom[m]) return 0;
    for (int f = 0; f < facets; ++f) {
      const IntTripleArray* facet = mesh.Facets ? mesh.Facets[f] : nullptr;
      if (facet && facet->count > s.FacetPoints.count && PointArrayResize(s.FacetPoints, facet->count) != 0)
        return 0;
      // A facet that cannot be read keeps the start values: no query
      // computes it.
      const int n = GatherFacet(mesh, f, s.FacetPoints);
      double top = -1e12, bottom = 1e12;
      for (int k = 0; k < n; ++k) {
        top = std::max(top, s.FacetPoints.data[k].z);
        bottom = std::min(bottom, s.FacetPoints.data[k].z);
      }
      s.FacetStamp[m][f] = -999;
      s.FacetTop[m][f] = top;
      s.FacetBottom[m][f] = bottom;
    }
  }
  return 1;
}

void FreeFacetHeights(MachiningState& s) {
  for (int m = 0; m < s.FacetTableMeshes; ++m) {
    if (s.FacetStamp) std::free(s.FacetStamp[m]);
    if (s.FacetTop) std::free(s.FacetTop[m]);
    if (s.FacetBottom) std::free(s.FacetBottom[m]);
  }
  std::free(s.FacetStamp);
  std::free(s.FacetTop);
  std::free(s.FacetBottom);
  s.FacetStamp = nullptr;
  s.FacetTop = s.FacetBottom = nullptr;
}

}  // namespace

bool CutterProfileNodes(double D, double R, double L, double A, double sinA, double cosA, double accuracy,
                        ProfileNodes& nodes) {
  const double a = 0.02 * accuracy;
  const double t = std::tan(A * 0.008726646259971648);
  if (sinA <= 0.001) {
    if (0.02 * D > D - 2.0 * R) {
      nodes.Add(0.0, 0.0, D / 2.0);
      nodes.Add(D / 2.0, D / 2.0, D / 2.0);
      return false;
    }
    nodes.Add(0.0, 0.0, kStraightRadius);
    nodes.Add(D / 2.0 - R, 0.0, R);
    nodes.Add(D / 2.0, R, R);
    return true;
  }
  const double r1 = D / 2.0 - std::tan(A * kDegree) * L - std::tan((90.0 - A) / 2.0 * kDegree) * R;
  const bool flat = r1 > 0.0;
  const double corner_r = flat ? r1 : 0.0;
  if (flat) {
    nodes.Add(0.0, 0.0, kStraightRadius);
    nodes.Add(r1, 0.0, R);
  } else {
    nodes.Add(0.0, 0.0, R);
  }
  nodes.Add(corner_r + R * cosA, R * (1.0 - sinA), kStraightRadius);
  nodes.Add(D / 2.0 + (cosA - 1.0) * a, L + (t - sinA) * a, a);
  nodes.Add(D / 2.0, L + t * a, kStraightRadius);
  return flat;
}

int CutterSetup() {
  MachiningState& s = MeshMachining();
  s.ProfileStepTol = 0.02 * s.Accuracy;
  s.ReworkActive = 0;
  s.MinStep = 0.01 * s.Accuracy;

  ProfileNodes nodes;
  s.ProfileHasFlat = CutterNodes(s, nodes) ? 1 : 0;
  const double radius = BuildCutterProfile(nodes.n, nodes.r, nodes.z, nodes.rho);
  if (radius < 0.0) return 0;
  SelectMainCutterProfile();
  s.CutterRadius = radius;
  s.FlatRadius = std::max(nodes.r[1], 0.02 * s.CutterD);
  s.QueryStamp = 0;

  s.FloorZ = std::min(s.BoxBottom, s.ModelBottom);
  s.LowestResult = s.Allowance + s.BoxBottom;
  s.HighestResult = s.BoxTop + s.Allowance;

  // Tables of an earlier run that was not cleared are dropped, not leaked.
  FreeFacetHeights(s);
  return BuildFacetTables(s);
}

}  // namespace zor::mesh
