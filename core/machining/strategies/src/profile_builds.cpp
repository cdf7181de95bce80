// The builds of the profile tables: straight profiles across the region
// (passes along the boundaries) or guide lines along it (passes across).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "mesh/drop_cutter.h"
#include "mesh/machining_state.h"
#include "mesh/pass_engine.h"
#include "mesh/pass_tables.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/smooth_spline.h"
#include "model/views.h"
#include "strategies/profile_tables.h"
#include "run_scopes.h"

namespace zor::strategies {
namespace {

constexpr double kEps = 1.1920928955078125e-07;
constexpr double kNeighbour = 0.01;

using Owned = OwnedEntity;

// One profile: the neighbours' offsets of the boundaries' blend and how
// the position along it maps to its plan length.
struct Profile {
  Profile(Obj3D* first, Obj3D* second, bool straight) : b1(first), b2(second), across(straight) {}
  Obj3D* b1;
  Obj3D* b2;
  bool across;            // straight from b1 to b2 at s
  double s = 0.0;         // across: the boundary parameter
  double lambda = 0.0;    // along: the blend between the boundaries
  double lo = 0.0, hi = 0.0;  // the neighbours' s or lambda
  double d = 0.0;         // across: the plan length
  std::vector<double> F, A;  // along: fractions and lengths of the guide
};

MeshPoint Blend(Obj3D* b1, Obj3D* b2, double s, double w) {
  const MeshPoint p = BoundaryPointAt(b1, s), q = BoundaryPointAt(b2, s);
  return MeshPoint{p.x + w * (q.x - p.x), p.y + w * (q.y - p.y), 0.0};
}

double Plan2(const MeshPoint& a, const MeshPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

bool Lift(MeshPoint* p) {
  int status = 0;
  p->z = mesh::DropCutterZ(&status, p->x, p->y);
  return status != -1;
}

double Along(const void* profile, double t) {
  const auto& pr = *static_cast<const Profile*>(profile);
  if (pr.across) return t * pr.d;
  return mesh::InterpolateTable(static_cast<int>(pr.F.size()), pr.F.data(), pr.A.data(), t);
}

int Neighbours(const void* profile, double tau, MeshPoint* minus, MeshPoint* plus) {
  const auto& pr = *static_cast<const Profile*>(profile);
  if (pr.across) {
    *minus = Blend(pr.b1, pr.b2, pr.lo, tau);
    *plus = Blend(pr.b1, pr.b2, pr.hi, tau);
  } else {
    *minus = Blend(pr.b1, pr.b2, tau, pr.lo);
    *plus = Blend(pr.b1, pr.b2, tau, pr.hi);
  }
  return Lift(minus) && Lift(plus) ? 1 : 0;
}

// The pass of the last engine run; its polylines are deleted.
std::vector<mesh::Item32> TakePass(EntListNode* list, int status) {
  bool any = false;
  for (EntListNode* n = list; n; n = n->next) {
    any = true;
    Obj3D_Delete(n->entity);
  }
  const mesh::MachiningState& s = mesh::MeshMachining();
  if (!any || status == 0 || s.PassResultCount < 2) return {};
  return std::vector<mesh::Item32>(s.PassResults.data, s.PassResults.data + s.PassResultCount);
}

// Keeps a table of the global set (the degenerate one for an empty
// pass); false when out of memory.
bool KeepTable(int k, const std::vector<double>& distance, const std::vector<double>& position) {
  mesh::PassParamTables& t = mesh::MeshMachining().PassTables;
  static const std::vector<double> kDegenerateD{0.0, kEps}, kDegenerateP{0.0, 1.0};
  const bool degenerate = distance.size() < 2;
  const std::vector<double>& d = degenerate ? kDegenerateD : distance;
  const std::vector<double>& p = degenerate ? kDegenerateP : position;
  const size_t bytes = d.size() * sizeof(double);
  t.TableLength[k] = static_cast<double*>(std::malloc(bytes));
  t.TableParam[k] = static_cast<double*>(std::malloc(bytes));
  if (!t.TableLength[k] || !t.TableParam[k]) return false;
  std::copy(d.begin(), d.end(), t.TableLength[k]);
  std::copy(p.begin(), p.end(), t.TableParam[k]);
  t.TableSizes[k] = static_cast<int>(d.size());
  return true;
}

bool AllocateTables(int n) {
  mesh::FreeProfileTables();
  mesh::PassParamTables& t = mesh::MeshMachining().PassTables;
  t.TableSizes = static_cast<int*>(std::calloc(n, sizeof(int)));
  t.TableLength = static_cast<double**>(std::calloc(n, sizeof(double*)));
  t.TableParam = static_cast<double**>(std::calloc(n, sizeof(double*)));
  t.TableCount = n;
  return t.TableSizes && t.TableLength && t.TableParam;
}

// The table of one profile from its pass; false on Esc or out of memory.
bool MeasureProfile(int k, const Profile& pr, const std::vector<mesh::Item32>& pass, int measure) {
  std::vector<double> distance, position;
  if (!pass.empty()) {
    const mesh::MachiningState& s = mesh::MeshMachining();
    StepOverInput in;
    in.pass = pass;
    in.measure = measure;
    in.along = Along;
    in.neighbours = Neighbours;
    in.profile = &pr;
    const size_t p = pass.size();
    in.leading_tau = pr.across ? (pass[0].t + pass[1].t) / 2 : pass[0].t / 2;
    in.trailing_tau = pr.across ? (pass[p - 2].t + pass[p - 1].t) / 2 : (pass[p - 1].t + 1.0) / 2;
    in.floor_rule = s.PassOption != 0 && s.BoxBottom < s.ModelBottom;
    in.floor_z = s.FloorZ;
    if (!StepOverTable(in, &distance, &position)) return false;
  }
  return KeepTable(k, distance, position);
}

// The k-th of n profiles: k / (n - 1); a single profile lies in the middle.
double ProfileAt(int k, int n) { return n > 1 ? static_cast<double>(k) / (n - 1) : 0.5; }

// The guide line of the blend lambda: N points smoothed into a spline.
Owned GuideLine(Obj3D* b1, Obj3D* b2, double lambda, int N) {
  std::vector<MeshPoint> pts;
  for (int j = 0; j < N; ++j) pts.push_back(Blend(b1, b2, N > 1 ? static_cast<double>(j) / (N - 1) : 0.0, lambda));
  if (pts.size() < 2) pts.push_back(pts.front());
  Owned line(Obj3D_PolylineFromPoints(reinterpret_cast<const double*>(pts.data()), static_cast<int>(pts.size())));
  if (!line) return nullptr;
  Owned spline(Obj3D_PolylineToSpline(line.get()));
  if (!spline) return nullptr;
  bezier_spline_through_points(Point3d{0, 0, 0}, Point3d{0, 0, 0}, CurveOf(spline.get()));
  zor_display_entity(spline.get());
  return spline;
}

// The plan length table of a guide at the parameters i / (N - 1); false
// when the guide is shorter than the accuracy.
bool GuideLengths(Obj3D* guide, int N, double accuracy, Profile* pr) {
  const int c = CurveOf(guide)->count;
  double G = 0.0;
  MeshPoint prev = BoundaryPointAt(guide, 0.0);
  for (int i = 1; i < c; ++i) {
    const MeshPoint q = BoundaryPointAt(guide, static_cast<double>(i) / (c - 1));
    G += Plan2(prev, q);
    prev = q;
  }
  if (G < accuracy) return false;
  pr->A.assign(1, 0.0);
  prev = BoundaryPointAt(guide, 0.0);
  for (int i = 1; i < N; ++i) {
    const MeshPoint q = BoundaryPointAt(guide, static_cast<double>(i) / (N - 1));
    pr->A.push_back(pr->A.back() + Plan2(prev, q));
    prev = q;
  }
  pr->F.clear();
  for (double a : pr->A) pr->F.push_back(a / G);
  return true;
}

bool BothPoints(Obj3D* b1, Obj3D* b2) { return PointOf(b1) && PointOf(b2); }

}  // namespace

int BuildProfileTablesAcross(Obj3D* b1, Obj3D* b2, int n, int measure) {
  if (BothPoints(b1, b2) || n < 1) return 0;
  mesh::MachiningState& s = mesh::MeshMachining();
  s.ProfileBuilt = 0;
  ProgressScope progress;
  if (!AllocateTables(n)) return 0;
  for (int k = 0; k < n; ++k) {
    if (model::progress(static_cast<double>(k + 1) / n)) return 0;
    Profile pr(b1, b2, true);
    pr.s = ProfileAt(k, n);
    pr.lo = std::max(pr.s - kNeighbour, 0.0);
    pr.hi = std::min(pr.s + kNeighbour, 1.0);
    const MeshPoint P1 = Blend(b1, b2, pr.s, 0.0), P2 = Blend(b1, b2, pr.s, 1.0);
    const double ends[6] = {P1.x, P1.y, P1.z, P2.x, P2.y, P2.z};
    Owned shown(Obj3D_CreateLine(ends, ends + 3));
    if (shown) zor_display_entity(shown.get());
    int status = 0;
    EntListNode* list = mesh::MeshPassRun(&status, P1, P2);
    if (status == -1) return 0;
    pr.d = std::hypot(P2.x - P1.x, P2.y - P1.y);
    std::vector<mesh::Item32> pass = TakePass(list, status);
    if (pr.d < s.Accuracy) pass.clear();
    if (!MeasureProfile(k, pr, pass, measure)) return 0;
  }
  s.ProfileBuilt = 1;
  return 1;
}

int BuildProfileTablesAlong(Obj3D* b1, Obj3D* b2, int n, int N, int measure) {
  if (BothPoints(b1, b2) || n < 1) return 0;
  mesh::MachiningState& s = mesh::MeshMachining();
  s.ProfileBuilt = 0;
  ProgressScope progress;
  if (!AllocateTables(n)) return 0;
  N = std::max(N, 2);
  for (int k = 0; k < n; ++k) {
    if (model::progress(static_cast<double>(k + 1) / n)) return 0;
    Profile pr(b1, b2, false);
    pr.lambda = ProfileAt(k, n);
    pr.lo = std::max(pr.lambda - kNeighbour, 0.0);
    pr.hi = std::min(pr.lambda + kNeighbour, 1.0);
    Owned guide = GuideLine(b1, b2, pr.lambda, N);
    if (!guide) return 0;
    int status = 0;
    EntListNode* list = mesh::MeshPassRunDrawn(&status, guide.get());
    if (status == -1) return 0;
    std::vector<mesh::Item32> pass = TakePass(list, status);
    if (!GuideLengths(guide.get(), N, s.Accuracy, &pr)) pass.clear();
    if (!MeasureProfile(k, pr, pass, measure)) return 0;
  }
  s.ProfileBuilt = 1;
  return 1;
}

}  // namespace zor::strategies
