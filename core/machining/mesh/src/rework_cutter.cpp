// The previous cutter of the rest machining: its profile from the
// parameter store, its height query and the rest test at a contact.
#include <cmath>

#include "grid_scan.h"
#include "mesh/cutter_profile.h"
#include "mesh/rest_machining.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "profile_nodes.h"

namespace zor::mesh {

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kNormalTol = 1e-11;

// The stamp table of the rework queries, one block per mesh, made on the
// first query after a preparation. false when out of memory.
bool EnsureReworkStamps(MachiningState& s) {
  if (s.ReworkStamp) return true;
  const int meshes = s.Model.MeshCount;
  s.ReworkStamp = detail::AllocBlock<int*>(meshes > 0 ? meshes : 1);
  if (!s.ReworkStamp) return false;
  for (int m = 0; m < meshes; ++m) s.ReworkStamp[m] = nullptr;
  s.ReworkStampMeshes = meshes;
  for (int m = 0; m < meshes; ++m) {
    const int facets = s.Model.Meshes[m]->FacetCount;
    s.ReworkStamp[m] = detail::AllocBlock<int>(facets > 0 ? facets : 1);
    if (!s.ReworkStamp[m]) return false;
    for (int f = 0; f < facets; ++f) s.ReworkStamp[m][f] = 0;
  }
  s.ReworkQueryStamp = 0;
  return true;
}

}  // namespace

int LoadReworkCutter(double accuracy, double allowance) {
  MachiningState& s = MeshMachining();
  s.ReworkActive = 1;
  double D = s.ReworkD, R = s.ReworkR, L = s.ReworkL, a = s.ReworkTaper;
  model::param_get_double("Sys/Mill3D/ReworkCutter/D", &D);
  model::param_get_double("Sys/Mill3D/ReworkCutter/R", &R);
  model::param_get_double("Sys/Mill3D/ReworkCutter/L", &L);
  model::param_get_double("Sys/Mill3D/ReworkCutter/a", &a);
  const double sinA = std::fmax(std::sin(a * kDegree), 0.0);
  const double cosA = std::cos(a * kDegree);
  s.ReworkAllowance = allowance;
  D += 2.0 * allowance;
  R += allowance;
  if (D < 0.1) D = 0.1;
  if (R < 0.02 * accuracy) R = 0.02 * accuracy;
  if (R > D * 0.5) R = D * 0.5;
  s.ReworkFloorZ = std::fmin(s.BoxBottom, s.ModelBottom);
  if (a > 89.0) a = 89.0;
  if (a < 0.0) a = 0.0;
  s.ReworkD = D;
  s.ReworkR = R;
  s.ReworkL = L;
  s.ReworkTaper = a;
  ProfileNodes nodes;
  CutterProfileNodes(D, R, L, a, sinA, cosA, accuracy, nodes);
  // Without the previous cutter's profile (out of memory) the passes are
  // machined whole: nothing is left uncut.
  if (BuildReworkCutterProfile(nodes.n, nodes.r, nodes.z, nodes.rho) < 0.0) s.ReworkActive = 0;
  // The stamp counter is not set back: its table keeps the stamps of the
  // queries made before (both start afresh at the next preparation).
  return 1;
}

double ReworkDropHeight(int* found, double x, double y) {
  MachiningState& s = MeshMachining();
  GridDrop best;
  best.found = 0;
  if (EnsureReworkStamps(s)) {
    const int stamp = NextStamp(s.ReworkQueryStamp, s.ReworkStamp, s.ReworkStampMeshes, s.Model);
    DropOnGridWith(s, x, y, s.ReworkFloorZ, DropCutterKind{s.ReworkD / 2.0, s.ReworkStamp, stamp}, best);
  }
  if (model::esc_pressed()) {
    *found = -1;
    return s.ReworkFloorZ;
  }
  *found = best.found;
  double H = s.ReworkAllowance + (best.found ? best.z : s.ReworkFloorZ);
  if (H < s.LowestResult) H = s.LowestResult;
  if (H > s.HighestResult) H = s.HighestResult;
  return H;
}

int ReworkRestAt(const MeshPoint& p, const MeshPoint& b) {
  MachiningState& s = MeshMachining();
  int flag = 0;
  const MeshPoint v = CutterProfileAtRadius(b.x - p.x, b.y - p.y, &flag);
  const MeshPoint n{-v.x, -v.y, v.z};
  const double h = std::sqrt(n.x * n.x + n.y * n.y);
  const double dx = h > kNormalTol ? -n.x / h : 0.0;
  const double dy = h > kNormalTol ? -n.y / h : 0.0;
  const double len = std::hypot(n.z, h);
  if (n.z < kNormalTol) return 0;
  const double sigma = std::fabs(s.Accuracy * h / len);
  const double gamma = std::fabs(s.Accuracy * n.z / len);
  SelectReworkCutterProfile();
  double r = 0.0, z = 0.0;
  CutterProfileAtSlope(&r, &z, n.z);
  const MeshPoint q{b.x - (r + sigma) * dx, b.y - (r + sigma) * dy, b.z - (z - gamma)};
  int found = 0;
  const double H = ReworkDropHeight(&found, q.x, q.y);
  SelectMainCutterProfile();
  if (found < 0) return -1;
  return H >= q.z ? 1 : 0;
}

}  // namespace zor::mesh
