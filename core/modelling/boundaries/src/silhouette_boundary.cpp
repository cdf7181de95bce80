// Silhouette boundaries: starts found on lines across the parameter
// rectangle and along the trimming loops, each traced across the surface
// by a predictor along the silhouette and a damped Newton corrector; the
// pieces of a shell joined end to end. One undo step takes a run's curves
// away together.
#include "modelling/silhouette_boundary.h"

#include <algorithm>
#include <cmath>

#include "base/entry_table.h"
#include "base/messages.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/surface_param.h"
#include "model/surface_step.h"
#include "model/trim_inside.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_edit.h"
#include "modelling/modelling_input.h"
#include "modelling/trim_loops.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

// Finds the curves on surfaces where the normal is perpendicular to the work view's axis, and
// commits them as boundaries. For each surface the context gets its ranges and axis, then a list
// of starts, and each start still in the list is traced into a chain that strikes out the starts
// it passes near. Curves of a single surface are committed at once, while those of a shell wait in
// the context until they are joined. Every evaluation overwrites the one sample held in the
// context, so a value needed later must be copied out before the next call.
constexpr int kPromptSelect = 8;
constexpr int kMsgSearching = 129;
constexpr int kMsgTracing = 162;
constexpr int kErrPolyline = 504;
constexpr int kErrTrimBoundary = 506;
constexpr double kCovered = 0.75;
constexpr double kJoinGap = 0.5;
constexpr double kTraceTolerance = 0.0001;
constexpr double kLoopZero = 0.00001;
// A trace ends long before this; the bound keeps a closed silhouette that
// never comes back near its start from circling until Esc.
constexpr int kMaxTracePoints = 100000;

double clampd(double x, double hi) { return std::clamp(x, 0.0, hi); }

Point3d point_at(SilhouetteContext& c, double u, double v) {
  EvalSilhouetteSample(c, clampd(u, c.u_max), clampd(v, c.v_max));
  return P3(c.P);
}

// Probes a line of samples from `from` to `to` (one parameter fixed).
int probe_line(SilhouetteContext& c, bool along_u, double fixed, double step, double end, int which) {
  // The first sample of a line must not pair with the last one of the line before: a product with
  // 0 is never negative.
  c.previous = 0;
  // The half step of slack lets the last sample be clamped onto the end: with end 1 and step 0.35,
  // x reaches 1.05 and 1 is probed.
  for (double x = 0; x < end + step / 2; x += step) {
    if (esc_pressed()) return -1;
    const double y = std::min(x, end);
    if (along_u)
      ProbeSilhouetteStart(c, y, fixed, which);
    else
      ProbeSilhouetteStart(c, fixed, y, which);
    // Each start takes two doubles, hence the halving. The result is 1 for a full list, -1 for Esc
    // and 0 for a finished line.
    if (static_cast<int>(c.starts.size()) / 2 >= SilhouetteContext::kMaxStarts) return 1;
    if (step <= 0) break;
  }
  return 0;
}

void record(SilhouetteContext& c, double u, double v) {
  if (static_cast<int>(c.starts.size()) / 2 < SilhouetteContext::kMaxStarts) c.starts.insert(c.starts.end(), {u, v});
}

double loop_value(SilhouetteContext& c, double u, double v) {
  EvalSilhouetteSample(c, clampd(u, c.u_max), clampd(v, c.v_max));
  return c.c;
}

// Pass 3: sign changes of c along the trimming loops, halved to 1e-7.
int probe_loops(SilhouetteContext& c) {
  EntListNode* node = c.s->curves;
  while (node) {
    Point3d* pts = nullptr;
    int n = 0;
    EntListNode* used = CopyLoopPoints(c.s, node, &pts, &n);
    if (!used) break;
    c.previous = 0;
    for (int i = 0; i < n; ++i) {
      const double value = loop_value(c, pts[i].x, pts[i].y);
      // A value near zero after a clear one records the loop point itself and leaves previous
      // alone. The first point of a loop meets previous = 0, so it comes in here and only sets the
      // value to compare with.
      if (std::fabs(value) > kLoopZero || std::fabs(c.previous) <= kLoopZero) {
        if (i > 0 && c.previous * value < 0) {
          Point3d a = pts[i - 1], b = pts[i];
          // Point a stays on the side of previous and b on the other side or at zero, so b closes
          // in on the crossing. A segment 0.1 long takes 20 halvings.
          while (std::fabs(b.x - a.x) + std::fabs(b.y - a.y) > 1e-7) {
            if (esc_pressed()) {
              model_free(pts);
              return -1;
            }
            const Point3d m{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
            const double cm = loop_value(c, m.x, m.y);
            if (cm * c.previous < 0 || std::fabs(cm) <= kLoopZero)
              b = m;
            else
              a = m;
          }
          record(c, clampd(b.x, c.u_max), clampd(b.y, c.v_max));
        }
        // The halving has overwritten c.c, so the value saved before it is what the next point is
        // compared with.
        c.previous = value;
      } else {
        record(c, clampd(pts[i].x, c.u_max), clampd(pts[i].y, c.v_max));
      }
    }
    model_free(pts);
    // The search resumes after the node CopyLoopPoints reports, which need not be the one passed
    // in.
    node = used->next;
  }
  return 0;
}

// Owns its entity and deletes it at the end of the scope. Do not copy one, or the entity would be
// deleted twice.
struct Polyline {
  Obj3D* entity = nullptr;
  ~Polyline() {
    if (entity) Obj3D_Delete(entity);
  }
};

// The boundary polyline of a chain: thinned to 0.0001 when the model
// tolerance is coarser, else the chain's points as they are.
Obj3D* boundary_of(Obj3D* chain) {
  if (global_tolerance() > kTraceTolerance) {
    ToleranceScope fine(kTraceTolerance);
    return Obj3D_TessellateCurve(chain);
  }
  return Obj3D_ChainToPolyline(chain);
}

void commit_curve(Obj3D* e) {
  Obj3D_UpdateExtent(e);
  Undo_CommitEntity(e, 0);
}

// Tests all four pairings of ends, because neighbouring faces may have been traced in opposite
// directions.
bool ends_meet(Obj3D* a, Obj3D* b) {
  double a0[3], a1[3], b0[3], b1[3];
  Obj3D_EvalPoint(a, 0, a0, nullptr, nullptr);
  Obj3D_EvalPoint(a, 1, a1, nullptr, nullptr);
  Obj3D_EvalPoint(b, 0, b0, nullptr, nullptr);
  Obj3D_EvalPoint(b, 1, b1, nullptr, nullptr);
  for (const double* p : {a0, a1})
    for (const double* q : {b0, b1})
      if (len(P3(p) - P3(q)) <= kJoinGap) return true;
  return false;
}

// The halving towards the trim boundary between the last accepted
// parameters (inside) and the corrected predicted ones (outside).
void approach_trim(SilhouetteContext& c, double in_u, double in_v, double out_u, double out_v) {
  // Only the outer end moves. The first midpoint that corrects to a place inside the trim ends the
  // search, and the caller takes its point from the sample this leaves in c.P.
  while (std::fabs(out_u - in_u) + std::fabs(out_v - in_v) > 1e-7) {
    if (esc_pressed()) return;
    double mu = (in_u + out_u) / 2, mv = (in_v + out_v) / 2;
    // Corrects the parameter whose change moves the point less in space: 1 adjusts u, 0 adjusts v.
    const int which = std::fabs(out_u - in_u) * len(P3(c.Su)) <= std::fabs(out_v - in_v) * len(P3(c.Sv)) ? 1 : 0;
    const int r = CorrectOntoSilhouette(c, which, &mu, &mv);
    if (r == 0) return;
    if (r != 10) {
      error_message(kErrTrimBoundary);
      return;
    }
    out_u = mu, out_v = mv;
  }
}

bool append(Obj3D* chain, Point3d p, int* count) {
  if (Obj3D_ChainAddPoint(chain, p.x, p.y, p.z) != 1) return false;
  ++*count;
  return true;
}

}  // namespace

// Must run before any other call on the context for this surface. The surface must have data,
// since its ranges are read unchecked.
void SetSilhouetteSurface(SilhouetteContext& c, Obj3D* surface) {
  c.entity = surface;
  c.s = SurfaceOf(surface);
  c.u_max = c.s->u_range;
  c.v_max = c.s->v_range;
  GetWorkViewNormal(c.axis);
}

// c is (Su x Sv) . A, not normalised, so it grows with the lengths of the derivatives. With A =
// (0,0,1) and Su = (1,0,0), Sv = (0,0,2) gives 0, a silhouette point, and Sv = (0,1,2) gives 1.
// The two derivatives follow from the product rule.
void EvalSilhouetteSample(SilhouetteContext& c, double u, double v) {
  GeomQuery(c.s, u, v, c.P, c.Su, c.Sv, c.Suu, c.Svv, c.Suv);
  const Point3d A = P3(c.axis), Su = P3(c.Su), Sv = P3(c.Sv), Suu = P3(c.Suu), Svv = P3(c.Svv), Suv = P3(c.Suv);
  c.c = vec3_dot(vec3_cross(Su, Sv), A);
  c.dc_du = vec3_dot(vec3_cross(Suu, Sv) + vec3_cross(Su, Suv), A);
  c.dc_dv = vec3_dot(vec3_cross(Suv, Sv) + vec3_cross(Su, Svv), A);
}

// Moves u and v in place, whatever the result: 0 is on the silhouette and inside the trim, 10 on
// it but outside, 20 a gradient too small to follow, 1 no convergence.
int CorrectOntoSilhouette(SilhouetteContext& c, int which, double* u, double* v) {
  for (int step = 1;; ++step) {
    // A parameter pushed onto its border stays there and the other one is corrected from then on.
    // If both are out, the second test wins and u is corrected.
    if (*u < 0 || *u > c.u_max) *u = clampd(*u, c.u_max), which = 0;
    if (*v < 0 || *v > c.v_max) *v = clampd(*v, c.v_max), which = 1;
    const double cu = std::trunc(*u) + 1, cv = std::trunc(*v) + 1;
    EvalSilhouetteSample(c, *u, *v);
    const double value = c.c, gu = c.dc_du, gv = c.dc_dv;
    // A tenth of the Newton step shrinks a nearly linear value by about 10% each time, so going
    // from 1 to 0.01 takes about 44 steps.
    if (which == 1 && std::fabs(gu) > kZeroLength) *u -= 0.1 * value / gu;
    if (which == 0 && std::fabs(gv) > kZeroLength) *v -= 0.1 * value / gv;
    // One step crosses at most one patch seam.
    if (std::trunc(*u) + 1 > cu) *u = cu;
    else if (std::trunc(*u) + 1 < cu) *u = cu - 1 - 0.0001;
    // Patches are one parameter unit wide. From 2.7 a step to 3.4 stops at 3, and from 2.1 a step
    // to 1.6 stops at 1.9999, just inside the lower patch.
    if (std::trunc(*v) + 1 > cv) *v = cv;
    else if (std::trunc(*v) + 1 < cv) *v = cv - 1 - 0.0001;
    if (step > 200) return 1;
    // The value tested belongs to the parameters before this step, so those returned are one step
    // further on and may lie slightly out of range.
    if (std::fabs(value) <= 0.01) {
      const double tu = clampd(*u, c.u_max), tv = clampd(*v, c.v_max);
      int inside;
      {
        ToleranceScope fine(0.00001);
        inside = IsUVInsideTrim(tu, tv, c.s);
      }
      if (!inside) return 10;
      return std::hypot(gu, gv) >= 0.1 ? 0 : 20;
    }
  }
}

void ProbeSilhouetteStart(SilhouetteContext& c, double u, double v, int which) {
  u = clampd(u, c.u_max), v = clampd(v, c.v_max);
  EvalSilhouetteSample(c, u, v);
  const double value = c.c;
  // The correction begins at the later of the two samples, not between them.
  if (c.previous * value < 0 || value == 0) {
    double cu = u, cv = v;
    if (CorrectOntoSilhouette(c, which, &cu, &cv) == 0) {
      record(c, cu, cv);
      // Clearing previous keeps the next sample from reporting the same crossing again.
      c.previous = 0;
      return;
    }
  }
  c.previous = value;
}

int FindSilhouetteStarts(SilhouetteContext& c) {
  c.starts.clear();
  const double k = ParamStep();
  const double du = k * c.u_max, dv = k * c.v_max;
  zor_message(kMsgSearching);
  int r = 0;
  // Borders, then the trimming loops, then the lines across.
  for (double v : {0.0, c.v_max})
    if (!r) r = probe_line(c, true, v, du, c.u_max, 1);
  // The parameter that runs along a line is also the one corrected, so a start stays on its line.
  for (double u : {0.0, c.u_max})
    if (!r) r = probe_line(c, false, u, dv, c.v_max, 0);
  if (!r && (c.entity->type & kTypeTrimmed) && probe_loops(c) == -1) {
    zor_message(0);
    return -1;
  }
  // These lines come last because starts are traced in the order found and a trace runs one way
  // only: a start at an end of an open curve yields it whole, one in its middle only a part.
  for (double u = 0; !r && u < c.u_max + du / 2; u += du) {
    r = probe_line(c, false, std::min(u, c.u_max), dv, c.v_max, 0);
    if (du <= 0) break;
  }
  for (double v = 0; !r && v < c.v_max + dv / 2; v += dv) {
    r = probe_line(c, true, std::min(v, c.v_max), du, c.u_max, 1);
    if (dv <= 0) break;
  }
  zor_message(0);
  if (r == -1) {
    c.stopped = true;
    return 0;
  }
  return c.starts.empty() ? 0 : 1;
}

// Returns the number of points. The caller owns the chain and must delete it even when it holds a
// single point.
int TraceSilhouette(SilhouetteContext& c, double us, double vs, Obj3D** chain_out) {
  *chain_out = nullptr;
  EvalSilhouetteSample(c, us, vs);
  const Point3d P0 = P3(c.P);
  Obj3D* chain = Obj3D_CreateChain();
  int count = 0;
  if (!chain || !append(chain, P0, &count)) return 0;
  *chain_out = chain;
  // After Esc each start yields just one point, which the caller discards.
  if (c.stopped) return count;
  double u = us, v = vs, s = 1, D = 0, prev_du = 0, prev_dv = 0;
  while (count < kMaxTracePoints) {
    if (esc_pressed()) {
      c.stopped = true;
      break;
    }
    EvalSilhouetteSample(c, u, v);
    const double g = std::hypot(c.dc_du, c.dc_dv);
    if (g < 0.1) break;
    // The unit tangent is the gradient turned a quarter: gradient (3, 4) gives (-0.8, 0.6).
    const double du = -c.dc_dv / g, dv = c.dc_du / g;
    // When the tangent reverses between two points, it nearly cancels the previous one. Flipping s
    // then keeps the trace going forward.
    if (std::fabs(prev_du + du) + std::fabs(prev_dv + dv) < 0.1) s = -s;
    prev_du = du, prev_dv = dv;
    surface_set_uv_direction(s * du, s * dv);
    double h = surface_uv_step(c.s, clampd(u, c.u_max), clampd(v, c.v_max), c.Su, c.Sv, c.Suu, c.Svv, c.Suv);
    h = std::min(std::fabs(h), TraceStepBound());
    // The lower bound keeps a zero step from repeating the same point.
    h = std::max(h, kZeroLength);
    double pu = u + h * s * du, pv = v + h * s * dv;
    // With h = 0.1, direction (0.8, 0.6), |Su| = 1 and |Sv| = 2 the moves are 0.08 and 0.12, so u
    // is the one corrected.
    int which = std::fabs(h * du) * len(P3(c.Su)) <= std::fabs(h * dv) * len(P3(c.Sv)) ? 1 : 0;
    if (pu < 0 || pu > c.u_max || pv < 0 || pv > c.v_max) {
      // A start on a border may point out of the surface on its first step, which means the trace
      // set off the wrong way. Any later exit is the end of the curve.
      const bool back = count < 2 && ((pu > c.u_max && us == c.u_max) || (pu < 0 && us == 0) ||
                                      (pv > c.v_max && vs == c.v_max) || (pv < 0 && vs == 0));
      if (back) {
        s = -s;
        pu = u + h * s * du, pv = v + h * s * dv;
      }
      if (pu < 0 || pu > c.u_max) pu = clampd(pu, c.u_max), which = 0;
      if (pv < 0 || pv > c.v_max) pv = clampd(pv, c.v_max), which = 1;
      if (CorrectOntoSilhouette(c, which, &pu, &pv) != 0) break;
      if (!append(chain, point_at(c, pu, pv), &count) || !back) break;
      u = pu, v = pv;
      continue;
    }
    const int r = CorrectOntoSilhouette(c, which, &pu, &pv);
    if (r == 0) {
      Point3d P = point_at(c, pu, pv);
      const double d = len(P - P0);
      // Closed means back near the start after having been further away. D is still 0 at the first
      // step, so that step cannot close the curve. The last point is then set to P0 exactly.
      const bool closed = d < D && std::hypot(pu - us, pv - vs) < 0.05;
      if (closed) P = P0;
      D = std::max(D, d);
      if (!append(chain, P, &count) || closed) break;
      u = pu, v = pv;
      continue;
    }
    if (r == 10) {
      approach_trim(c, u, v, pu, pv);
      const Point3d P = P3(c.P);
      // A lone end point within 0.5 of the start is dropped, leaving one point, which the caller
      // treats as no curve.
      if (!(count == 1 && len(P - P0) < 0.5)) append(chain, P, &count);
    }
    break;
  }
  return count;
}

void DropStartsNearCurve(SilhouetteContext& c, Obj3D* polyline) {
  zor_message(kMsgTracing);
  std::vector<double> kept;
  for (size_t i = 0; i + 1 < c.starts.size(); i += 2) {
    const double u = clampd(c.starts[i], c.u_max), v = clampd(c.starts[i + 1], c.v_max);
    EvalSilhouetteSample(c, u, v);
    // A start beyond 0.75 from the curve is taken to belong to another silhouette and stays.
    if (PointPolylineDistance(c.P, polyline) > kCovered) kept.insert(kept.end(), {u, v});
  }
  c.starts.swap(kept);
  zor_message(0);
}

int SilhouettesOfSurface(SilhouetteContext& c, Obj3D* surface) {
  SetSilhouetteSurface(c, surface);
  if (FindSilhouetteStarts(c) == 0) return 1;
  size_t i = 0;
  while (i + 1 < c.starts.size()) {
    const size_t before = c.starts.size();
    const double us = c.starts[i], vs = c.starts[i + 1];
    Obj3D* chain = nullptr;
    const int n = TraceSilhouette(c, us, vs, &chain);
    if (n < 2) {
      if (chain) Obj3D_Delete(chain);
      i += 2;
      continue;
    }
    {
      // This temporary polyline serves only the distance test. The boundary itself is made from
      // the chain further down.
      Polyline covered{Obj3D_ChainToPolyline(chain)};
      if (covered.entity) DropStartsNearCurve(c, covered.entity);
    }
    // A start the curve did not cover is passed over, so the walk ends.
    if (c.starts.size() == before) i += 2;
    Obj3D* curve = boundary_of(chain);
    Obj3D_Delete(chain);
    if (!curve) {
      error_message(kErrPolyline);
      continue;
    }
    Obj3D_UpdateExtent(curve);
    if (c.shell)
      c.pieces.push_back(curve);
    else
      commit_curve(curve);
  }
  return 1;
}

// Grows one curve until no piece fits, commits it and goes on with the next piece. Returns -1 on
// Esc, with the pieces not yet committed left out.
int JoinShellSilhouettes(SilhouetteContext& c) {
  std::vector<Obj3D*>& rest = c.pieces;
  if (rest.empty()) return 1;
  Obj3D* current = rest.front();
  rest.erase(rest.begin());
  while (true) {
    if (esc_pressed()) return -1;
    bool joined = false;
    for (size_t k = 0; k < rest.size();) {
      if (!ends_meet(current, rest[k])) {
        ++k;
        continue;
      }
      Obj3D* j;
      {
        ToleranceScope wide(global_tolerance() * 10);
        // Both curves are used again after a null result, so a failed join has to leave them
        // intact.
        j = JoinCurves(current, rest[k]);
      }
      if (!j) {
        ++k;
        continue;
      }
      current = j;
      rest.erase(rest.begin() + static_cast<long>(k));
      joined = true;
    }
    // A join changes the ends, so pieces passed over may fit now. If B touches A and C touches
    // only B, the order C, B needs a second pass.
    if (joined) continue;
    commit_curve(current);
    if (rest.empty()) return 1;
    current = rest.front();
    rest.erase(rest.begin());
  }
}

}  // namespace zor::modelling

using namespace zor::modelling;

// Results are capped at 10000, which is also the answer for a polyline with fewer than two points.
extern "C" double PointPolylineDistance(const double point[3], Obj3D* polyline) {
  double best = 10000.0;
  const CurveRecord* rec = CurveOf(polyline);
  if (!rec || rec->count < 1) return best;
  const int n = rec->count;
  const Point3d P{point[0], point[1], point[2]};
  for (int j = 1; j < n; ++j) {
    const Point3d A = rec->points[j - 1], B = rec->points[j];
    // Only segments whose box meets the cube of half side best around the
    // point can come nearer.
    if (std::min(A.x, B.x) > P.x + best || std::max(A.x, B.x) < P.x - best || std::min(A.y, B.y) > P.y + best ||
        std::max(A.y, B.y) < P.y - best || std::min(A.z, B.z) > P.z + best || std::max(A.z, B.z) < P.z - best)
      continue;
    const Point3d AB = vec3_sub(B, A), w = vec3_sub(P, A);
    const double L = vec3_dot(AB, AB);
    const double w2 = vec3_dot(w, w);
    double cand;
    if (L < kZeroLength) {
      cand = w2;
    } else {
      // Pythagoras on squared lengths: for A = (0,0,0), B = (4,0,0), P = (1,3,0), e = 4, L = 16, p
      // = 1 and w2 = 10, so perp = 9 and the distance is 3.
      const double e = vec3_dot(w, AB);
      const double p = e * e / L;
      const double perp = w2 - p;
      // The distance to the infinite line is a lower bound for the segment, so it can rule the
      // segment out early.
      if (perp >= best * best) continue;
      if (e < 0 || p < kZeroLength)
        cand = w2;
      else if (p <= L - kZeroLength)
        cand = perp;
      else
        cand = vec3_dot(vec3_sub(P, B), vec3_sub(P, B));
    }
    if (cand < best * best) best = std::sqrt(cand);
  }
  return best;
}

// Returns 1 in every case, including an empty selection.
extern "C" int SilhouetteBoundary() {
  EntListNode* group = nullptr;
  if (select_group(kPromptSelect, kSelSurfaces | kSelShells, &group) < 1) return 1;
  SilhouetteContext c;
  Undo_NewStep();
  for (EntListNode* n = group; n; n = n->next) {
    Obj3D* e = n->entity;
    if (!e) continue;
    if ((e->type & kTypeBits) == kTypeShell) {
      c.shell = true;
      c.pieces.clear();
      const ShellData* sh = ShellOf(e);
      for (int i = 0; i < sh->count; ++i) SilhouettesOfSurface(c, sh->members[i]);
      // Esc while joining ends the whole run. Curves committed before it stay in this undo step.
      if (JoinShellSilhouettes(c) == -1) break;
    } else if (SurfaceOf(e)) {
      c.shell = false;
      SilhouettesOfSurface(c, e);
    }
  }
  // Drops the step opened above when no curve was committed into it.
  Undo_DropEmptyStep();
  deselect_group(&group);
  return 1;
}

// The milling-boundary panel calls the command by name.
[[maybe_unused]] static const bool g_registered =
    (ZorRegisterEntry("SurfaceEdgeBoundary", reinterpret_cast<void*>(&SilhouetteBoundary)), true);
