// The fillet surface of a traced piece: circular section arcs through the
// contact points and the arc middle at every ball position, longitudinal
// curves through the arcs' span ends, and the Bezier net surface through a
// selection of the sections and all longitudinal curves.
#include "modelling/fillet_surface.h"

#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "base/messages.h"
#include "model/curve_eval.h"
#include "model/curve_length.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/vec3.h"
#include "modelling/curve_approximation.h"
#include "modelling/fillet_entities.h"
#include "modelling/net_surface.h"
#include "modelling/surfaces_from_curves.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

constexpr int kErrMemory = 201;
constexpr int kErrNoSurface = 513;
constexpr double kPi = 3.14159265358979323846;
// Size of the arc-length tables of the section selection.
constexpr int kTable = 201;

double sq(Point3d a) { return vec3_dot(a, a); }

// Deletes every entity of the list (once: a closed net names its first
// section again at its end) and frees its nodes.
// The last position repeats the first: the fillet runs round in a loop.
bool closed_rows(const FilletRows& rows) {
  const int n = rows.size();
  return n > 2 && sq(rows.row[0][n - 1] - rows.row[0][0]) < 1e-20 && sq(rows.row[1][n - 1] - rows.row[1][0]) < 1e-20;
}

std::vector<Point3d> chain_points(Obj3D* chain) {
  std::vector<Point3d> out;
  if (const PointChain* c = ChainOf(chain))
    for (const PointNode* p = c->head; p; p = p->next) out.push_back(p->point);
  return out;
}

Point3d derivative(const CurveRecord* c, double t) {
  double P[3], d[3];
  curve_eval_d1(c, t, P, d);
  return P3(d);
}

// The section arcs of every position, kept as control points: only the
// few the net is built through become entities. Each arc still takes an id
// and a curve colour as an entity would, and gives the id back when the
// arcs are dropped, so that every entity made meanwhile is numbered and
// coloured as if the arcs were entities.
class SectionArcs {
 public:
  SectionArcs() = default;
  SectionArcs(const SectionArcs&) = delete;
  SectionArcs& operator=(const SectionArcs&) = delete;
  ~SectionArcs() { release(); }

  // The arc through three points with k spans; false when they are
  // collinear.
  bool add(const Point3d pts[3], int k) {
    if (!ArcControlPoints(pts, k, &points_)) return false;
    start_.push_back(static_cast<int>(points_.size()));
    ids_.push_back(Obj3D_NewId());
    NextCurveColor();
    return true;
  }
  int size() const { return static_cast<int>(ids_.size()); }
  const Point3d& point(int arc, int i) const { return points_[begin(arc) + i]; }
  // Arc i as a new spline entity; none when it cannot be made.
  Obj3D* entity(int arc) {
    Obj3D* e = SplineFromControlPoints(&points_[begin(arc)], start_[arc] - begin(arc));
    if (e) ++made_;
    return e;
  }
  // Gives the ids back in the order of the arcs. A new spline entity
  // takes a polyline colour before its curve colour; the arcs that never
  // became one take theirs here (only entities dropped or recoloured
  // meanwhile show that colour).
  void release() {
    for (int id : ids_) Obj3D_FreeId(id);
    for (int i = made_; i < size(); ++i) NextPolylineColor();
    ids_.clear();
    made_ = 0;
  }

 private:
  int begin(int arc) const { return arc == 0 ? 0 : start_[arc - 1]; }
  std::vector<Point3d> points_;
  std::vector<int> start_, ids_;
  int made_ = 0;
};

// The curve of one column of the section arcs (control point 3j of each),
// approximated; none on failure. The column goes to the fitter as a
// polyline: a chain would be walked node by node for every point read.
Obj3D* longitudinal_curve(const SectionArcs& arcs, int j) {
  std::vector<Point3d> column;
  column.reserve(arcs.size());
  for (int i = 0; i < arcs.size(); ++i) column.push_back(arcs.point(i, 3 * j));
  Obj3D* polyline = Obj3D_PolylineFromPoints(&column[0].x, static_cast<int>(column.size()));
  if (!polyline) return nullptr;
  Obj3D* curve = ApproximateCurve(polyline);
  Obj3D_Delete(polyline);
  return curve;
}

// The section arc of every position with k spans: 1, 0 failed, -1 Esc.
int section_arcs(const FilletRows& rows, int k, SectionArcs* arcs) {
  for (int i = 0; i < rows.size(); ++i) {
    const Point3d C = rows.row[2][i], a = rows.row[0][i] - C, b = rows.row[1][i] - C;
    const Point3d m = a + b;
    const Point3d pts[3] = {rows.row[0][i], C + (len(a) / len(m)) * m, rows.row[1][i]};
    if (!arcs->add(pts, k)) return 0;
    if (zor_esc_hit()) return -1;
  }
  return 1;
}

// The widest section angle; false for a degenerate section.
bool widest_section(const FilletRows& rows, double* theta) {
  *theta = 0;
  for (int i = 0; i < rows.size(); ++i) {
    const Point3d C = rows.row[2][i], a = rows.row[0][i] - C, b = rows.row[1][i] - C;
    const double la = len(a), lb = len(b);
    if (la * lb < 1e-13) return false;
    *theta = std::max(*theta, std::fabs(std::acos(std::clamp(vec3_dot(a, b) / (la * lb), -1.0, 1.0))));
    if (len(a + b) < 1e-13) return false;
  }
  return true;
}

// Steps 2 to 7 of the selection: the walk along curve 0 adding a section
// wherever it has turned by the angle step. False when it fails.
bool walk_turning(const FilletRows& rows, std::vector<int>* out, const CurveRecord* curve0, double T, double radius,
                  int two_radius, double t0) {
  const int n = rows.size();
  const double m = span_count(curve0);
  const double L = curve_arc_length(curve0, m);
  if (!(L >= 1e-13)) return false;
  const double h = 0.005 * L, g = std::max(h, t0) + 1e-13;
  double p[kTable], tau[kTable] = {0};
  p[0] = 0;
  for (int i = 1; i < kTable; ++i) {
    const double q = CurveParamAtLength(i * h, curve0);
    p[i] = q > 0 ? q : p[i - 1];
  }
  p[kTable - 1] = m;
  for (int i = 1; i < kTable - 1; ++i) tau[i] = std::fabs(vec3_angle(derivative(curve0, p[i - 1]), derivative(curve0, p[i])));
  const double A = t0 <= 0.009 ? kPi / 20 : kPi / 15;
  double a;
  if (!two_radius || L / radius >= 4)
    a = T >= A ? A : T / 2;
  else
    a = T / 4;
  if (T < kPi / 180) {
    if (n > 2) out->push_back(n / 2);
    return true;
  }
  int s = 1, b = 0;
  double acc = 0;
  auto add_at = [&](double t) {
    if (s < 1 || s > n) return false;
    const int idx = NearestSectionIndex(curve0, t, rows, n, s);
    if (idx < 0) return false;
    out->push_back(idx);
    s = idx;
    return true;
  };
  for (int i = 1; i < kTable - 1; ++i) {
    acc += tau[i];
    if (!(acc >= a)) continue;
    const int q = static_cast<int>(acc / a);
    if (q >= kTable - 2) break;
    const int s_before = s;
    if (q <= 1) {
      if (p[i] >= 0 && !add_at(p[i])) return false;
    } else {
      const double d = (i * h - b * h) / q;
      if (d < g) continue;
      for (int j = 1; j <= q; ++j) {
        const double t = CurveParamAtLength(b * h + j * d, curve0);
        if (t < 0) continue;
        // Every length of the run is searched from where the run began.
        s = s_before;
        if (!add_at(t)) return false;
      }
    }
    acc = 0;
    b = i;
  }
  return true;
}

}  // namespace

int NearestSectionIndex(const CurveRecord* curve, double t, const FilletRows& rows, int n, int start) {
  if (start >= n) return -1;
  double P[3];
  curve_eval(curve, t, P);
  const Point3d X = P3(P);
  int best = start;
  double bd = sq(rows.row[0][start] - X);
  for (int i = start + 1; i < n; ++i) {
    const double d = sq(rows.row[0][i] - X);
    if (d < bd - 1e-13) best = i, bd = d;
  }
  return best;
}

int SelectNetSections(const FilletRows& rows, std::vector<int>* indices, const CurveRecord* curve0, double radius,
                      int two_radius, double tolerance) {
  const int n = rows.size();
  indices->clear();
  const int m = span_count(curve0);
  if (m < 0.9999999999999 || n < 1) return 0;
  double T = 0;
  for (int i = 1; 0.1 * m * i < m; ++i)
    T += std::fabs(vec3_angle(derivative(curve0, 0.1 * m * (i - 1)), derivative(curve0, 0.1 * m * i)));
  indices->push_back(0);
  if (T < 1.1920928955078125e-7) {
    if (n > 12) {
      indices->push_back((n - 1) / 6);
      indices->push_back((n - 1) / 3);
    } else if (n >= 3) {
      indices->push_back((n - 1) / 2);
    }
  } else if (!walk_turning(rows, indices, curve0, T, radius, two_radius, tolerance)) {
    return 0;
  }
  indices->erase(std::remove(indices->begin(), indices->end(), n - 1), indices->end());
  if (!indices->empty() && len(rows.row[0][indices->back()] - rows.row[0][n - 1]) < tolerance) indices->pop_back();
  indices->push_back(n - 1);
  return 1;
}

int FilletSectionSpans(double theta, double tolerance) {
  const int k = std::min(std::abs(static_cast<int>(theta * 6 / kPi)), 12);
  return k + (tolerance <= 0.009 ? 2 : 1);
}

int ThinChainTriple(Obj3D* const chains[3], FilletRows* rows) {
  const double t0 = global_tolerance();
  const double e = std::clamp(4 * t0 * t0, 0.0025, 1.0) + 1e-13;
  std::vector<Point3d> pts[3] = {chain_points(chains[0]), chain_points(chains[1]), chain_points(chains[2])};
  const int n = static_cast<int>(std::min({pts[0].size(), pts[1].size(), pts[2].size()}));
  if (n < 2) return 0;
  std::vector<int> kept{0};
  for (int i = 1; i <= n - 2; ++i) {
    const int l = kept.back();
    if (sq(pts[0][i] - pts[0][l]) > e && sq(pts[1][i] - pts[1][l]) > e) kept.push_back(i);
  }
  const bool closed = sq(pts[0][n - 1] - pts[0][0]) < e && sq(pts[1][n - 1] - pts[1][0]) < e;
  const int l = kept.back();
  if (closed && (sq(pts[0][l] - pts[0][n - 1]) < e || sq(pts[1][l] - pts[1][n - 1]) < e)) kept.pop_back();
  if (kept.size() < 3) return 0;
  kept.push_back(n - 1);
  for (int r = 0; r < 3; ++r) {
    rows->row[r].clear();
    for (int i : kept) rows->row[r].push_back(pts[r][i]);
  }
  return 1;
}

int BuildFilletNet(const FilletRows& rows, EntListNode** sections, EntListNode** longitudinal, Obj3D** curve1,
                   Obj3D** curve2, int* section_count, int* longitudinal_count, double radius, int two_radius,
                   double tolerance) {
  *sections = *longitudinal = nullptr;
  *curve1 = *curve2 = nullptr;
  *section_count = *longitudinal_count = 0;
  double theta;
  if (!widest_section(rows, &theta)) return 0;
  const int k = FilletSectionSpans(theta, tolerance);
  SectionArcs arcs;
  auto fail = [&](int result) {
    arcs.release();
    EntList_DeleteAll(sections);
    EntList_DeleteAll(longitudinal);
    DeleteEntityRef(curve1);
    DeleteEntityRef(curve2);
    *section_count = *longitudinal_count = 0;
    return result;
  };
  int r = section_arcs(rows, k, &arcs);
  if (r != 1) return fail(r);
  for (int j = 0; j <= k; ++j) {
    Obj3D* curve = longitudinal_curve(arcs, j);
    if (!curve) return fail(0);
    if (!EntList_Append(longitudinal, curve)) {
      Obj3D_Delete(curve);
      return fail(0);
    }
    if (zor_esc_hit()) return fail(-1);
  }
  *longitudinal_count = k + 1;
  Obj3D* first = (*longitudinal)->entity;
  Obj3D* last = first;
  for (EntListNode* n = *longitudinal; n; n = n->next) last = n->entity;
  if (!(*curve1 = Obj3D_Copy(first)) || !(*curve2 = Obj3D_Copy(last))) return fail(0);
  std::vector<int> chosen;
  if (!SelectNetSections(rows, &chosen, CurveOf(first), radius, two_radius, tolerance)) return fail(0);
  int previous = -1;
  const bool closed = closed_rows(rows);
  for (int idx : chosen) {
    if (idx == previous) continue;
    previous = idx;
    // A loop ends on its first section itself, which tells the net builder
    // that the sections close.
    if (closed && idx == rows.size() - 1 && *sections) {
      if (!EntList_Append(sections, (*sections)->entity)) return fail(0);
      ++*section_count;
      continue;
    }
    Obj3D* copy = arcs.entity(idx);
    if (!copy || !EntList_Append(sections, copy)) {
      Obj3D_Delete(copy);
      return fail(0);
    }
    ++*section_count;
    if (zor_esc_hit()) return fail(-1);
  }
  arcs.release();
  return 1;
}

Obj3D* FilletSurfaceFromCurves(Obj3D* c1, Obj3D* c2, Obj3D* cc, Obj3D** curve1, Obj3D** curve2, int* status,
                               double radius, int two_radius, int make_surface) {
  *curve1 = *curve2 = nullptr;
  FilletRows rows;
  Obj3D* const chains[3] = {c1, c2, cc};
  if (!ThinChainTriple(chains, &rows)) return nullptr;
  if (!make_surface) {
    if (!(*curve1 = ApproximateCurve(c1))) return nullptr;
    if (zor_esc_hit()) return nullptr;
    *curve2 = ApproximateCurve(c2);
    if (zor_esc_hit()) DeleteEntityRef(curve2);
    return nullptr;
  }
  const double t0 = global_tolerance();
  EntListNode *sections = nullptr, *longitudinal = nullptr;
  int ns = 0, nl = 0;
  int r;
  {
    ToleranceScope net_tolerance(0.08 * std::min(t0, 0.0089));
    r = BuildFilletNet(rows, &sections, &longitudinal, curve1, curve2, &ns, &nl, radius, two_radius, t0);
  }
  const bool esc = zor_esc_hit();
  if (esc || r != 1 || !*curve1 || !*curve2) {
    DeleteEntityRef(curve1);
    DeleteEntityRef(curve2);
    EntList_DeleteAll(&sections);
    EntList_DeleteAll(&longitudinal);
    *status = esc ? -1 : r;
    return nullptr;
  }
  Obj3D* surface = Obj3D_CreateSurface();
  if (!surface) {
    EntList_DeleteAll(&sections);
    EntList_DeleteAll(&longitudinal);
    return nullptr;
  }
  // The net builder may put adjusted curves in place of the longitudinal
  // ones; the originals go as well as what the lists name afterwards.
  std::vector<Obj3D*> originals;
  for (EntListNode* n = longitudinal; n; n = n->next) originals.push_back(n->entity);
  int nu = 0, nv = 0;
  double* net = nullptr;
  const int g = giNetToBezierSurface(sections, longitudinal, &nu, &nv, &net, 0);
  zor_message(0);
  for (EntListNode* n = longitudinal; n; n = n->next)
    if (std::find(originals.begin(), originals.end(), n->entity) != originals.end()) n->entity = nullptr;
  EntList_DeleteAll(&sections);
  EntList_DeleteAll(&longitudinal);
  for (Obj3D* o : originals) Obj3D_Delete(o);
  if (g != 1) {
    if (g == 0) error_message(kErrMemory);
    if (g == -1) error_message(kErrNoSurface);
    if (g == -2) *status = -1;
    DeleteEntityRef(curve1);
    DeleteEntityRef(curve2);
    Obj3D_Delete(surface);
    return nullptr;
  }
  if (!SetBezierNetSurface(surface, nu, nv, net)) {
    Obj3D_Delete(surface);
    return nullptr;
  }
  return surface;
}

}  // namespace zor::modelling
