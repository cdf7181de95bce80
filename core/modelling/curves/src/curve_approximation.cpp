// Approximation of a polyline, point chain or curve by a smooth composite
// cubic Bezier curve within the model tolerance.
#include "modelling/curve_approximation.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "base/command_queries.h"
#include "base/messages.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/vec3.h"

using namespace zor::model;

namespace {

constexpr int kErrNoMemory = 201;
constexpr int kMsgProgress = 311;
constexpr int kMsgStopped = 702;
constexpr int kNewtonSteps = 33;

// The number of points sampled: a chain's or polyline's points, a line's
// two, a curve's span ends.
int sample_count(Obj3D* e) {
  if (const PointChain* ch = ChainOf(e)) return ch->count;
  const CurveRecord* c = CurveOf(e);
  if (!c) return 0;
  if ((e->type & kTypeBits) == kTypeSpline) return (c->count - 1) / 3 + 1;
  return (e->type & kTypeBits) == kTypeLine ? 2 : c->count;
}

// Whether every interior point P[i0+1 .. e-1] lies within tol of the span,
// each found from its chord-length parameter by Newton steps. The span is
// read in its Bernstein form, with the same products as the model's
// Bezier evaluation, so that fits decide as they always have.
bool span_fits(const Point3d B[4], const Point3d* P, const double* u0, int i0, int e, double tol) {
  const Point3d d0 = B[1] - B[0], d1 = B[2] - B[1], d2 = B[3] - B[2];
  const auto at = [&](double t, Point3d* d) {
    const double b = 1 - t;
    *d = 3 * ((b * b) * d0 + (2 * b * t) * d1 + (t * t) * d2);
    return (b * b * b) * B[0] + (3 * b * b * t) * B[1] + (3 * b * t * t) * B[2] + (t * t * t) * B[3];
  };
  for (int j = i0 + 1; j < e; ++j) {
    double u = u0[j - i0];
    Point3d b, d;
    for (int step = 0; step < kNewtonSteps; ++step) {
      b = at(u, &d);
      const double dd = vec3_dot(d, d);
      const double next = std::clamp(dd < kZeroLength ? u + 0.5 : u + vec3_dot(P[j] - b, d) / dd, 0.0, 1.0);
      const double du = next - u;
      u = next;
      if (std::fabs(du) <= kZeroLength) break;
    }
    b = at(u, &d);
    if (!(len(b - P[j]) <= tol)) return false;
  }
  return true;
}

// The handle lengths of the span P0, P0 + a1 T1, P3 - a2 T2, P3 that fits
// the interior points best with their chord-length parameters u.
void handle_lengths(const Point3d* P, int i0, int e, const double* u, Point3d T1, Point3d T2, double L, double* a1,
                    double* a2) {
  double S1 = 0, S2 = 0, S3 = 0, S4 = 0, S5 = 0, X1 = 0, X2 = 0;
  for (int j = i0 + 1; j < e; ++j) {
    const double t = u[j - i0], b = 1 - t;
    const double t2 = t * t, t3 = t2 * t, b2 = b * b, b3 = b2 * b;
    S1 += t * (b2 * b3), S2 += t2 * (b2 * b2), S3 += t3 * b3;
    S4 += (t2 * t2) * b2, S5 += (t2 * t3) * b;
    X1 += vec3_dot(P[j], T1) * t * b2, X2 += vec3_dot(P[j], T2) * t2 * b;
  }
  const Point3d P0 = P[i0], P3 = P[e];
  const double r1 = X1 - (3 * S2 + S1) * vec3_dot(P0, T1) - (3 * S3 + S4) * vec3_dot(P3, T1);
  const double r2 = X2 - (S2 + 3 * S3) * vec3_dot(P0, T2) - (3 * S4 + S5) * vec3_dot(P3, T2);
  const double c11 = 3 * S2, c12 = -3 * S3 * vec3_dot(T1, T2), c22 = -3 * S4;
  const double det = c11 * c22 + c12 * c12;
  if (std::fabs(det) < kZeroLength) {
    *a1 = *a2 = 0.4 * L;
  } else {
    *a1 = std::fabs((r1 * c22 - c12 * r2) / det);
    *a2 = std::fabs((c11 * r2 + c12 * r1) / det);
  }
}

bool add(Obj3D* chain, Point3d p) { return Obj3D_ChainAddPoint(chain, p.x, p.y, p.z) == 1; }

}  // namespace

extern "C" {

Point3d ChordTangentAt(const Point3d* P, const double* D, int j, int k) {
  if (j < k - 1) {
    const double h1 = D[j - 1], h2 = D[j];
    return (-h2 / ((h1 + h2) * h1)) * P[j - 1] + ((h2 - h1) / (h1 * h2)) * P[j] + (h1 / ((h1 + h2) * h2)) * P[j + 1];
  }
  const double h1 = D[j - 2], h2 = D[j - 1];
  return ((2 * h2 + h1) / ((h1 + h2) * h2)) * P[j] - ((h1 + h2) / (h1 * h2)) * P[j - 1] +
         (h2 / ((h1 + h2) * h1)) * P[j - 2];
}

int FitBezierSpan(const Point3d* P, Point3d* T, const double* D, int* i, int k, double tol, Point3d out[4]) {
  const int i0 = *i;
  const Point3d T1 = *T;
  out[0] = P[i0];
  // Chord-length distances of the points from P0, by their index - i0,
  // filled as far as a trial end needs them.
  std::vector<double> chord{0.0, D[i0]}, u;
  // The ends tried have a tangent at every point up to them: limit is the
  // first point past i0 + 1 without one (k when all have one so far), and
  // tangents are checked up to `checked`.
  int limit = k, checked = i0 + 1;
  const auto usable = [&](int e) {
    for (; checked < e && checked + 1 < limit; ++checked) {
      const int j = checked + 1;
      chord.push_back(chord.back() + D[j - 1]);
      Point3d t2 = ChordTangentAt(P, D, j, k);
      if (vec3_normalize(&t2) < kZeroLength || chord.back() < kZeroLength) limit = j;
    }
    return e < limit;
  };
  struct Trial {
    double a1, a2;
    Point3d T2;
  };
  // Whether the span to P[e] fits: its handles from the chord-length
  // parameters of the points between, every point within tol.
  const auto fits = [&](int e, Trial* t) {
    if (!usable(e)) return false;
    const double L = chord[e - i0];
    u.resize(e - i0 + 1);
    for (int j = 0; j <= e - i0; ++j) u[j] = chord[j] / L;
    Point3d t2 = ChordTangentAt(P, D, e, k);
    vec3_normalize(&t2);
    double b1 = 0, b2 = 0;
    handle_lengths(P, i0, e, u.data(), T1, t2, L, &b1, &b2);
    if (!(b1 + b2 <= 2 * L)) return false;
    const Point3d trial[4] = {P[i0], P[i0] + b1 * T1, P[e] - b2 * t2, P[e]};
    if (!span_fits(trial, P, u.data(), i0, e, tol)) return false;
    *t = {b1, b2, t2};
    return true;
  };
  // The longest end that fits: steps doubling from P0 until one fails,
  // then bisection between the last end that fitted and the first that
  // did not. A span's points are checked O(log n) times, not once per
  // point added, so long spans cost O(n log n) in all.
  Trial best{0, 0, {}}, t{};
  int end = i0 + 1, bad = k;
  for (int step = 1;;) {
    const int e = std::min(end + step, k - 1);
    if (e <= end) break;
    if (!fits(e, &t)) {
      bad = e;
      break;
    }
    end = e, best = t, step *= 2;
  }
  while (bad - end > 1) {
    const int e = end + (bad - end) / 2;
    if (fits(e, &t))
      end = e, best = t;
    else
      bad = e;
  }
  double a1 = best.a1, a2 = best.a2;
  Point3d T2 = best.T2;
  if (end == i0 + 1) {
    a1 = a2 = 0.4 * D[i0];
    T2 = ChordTangentAt(P, D, i0 + 1, k);
    if (vec3_normalize(&T2) < kZeroLength) return 0;
  }
  out[1] = P[i0] + a1 * T1;
  out[2] = P[end] - a2 * T2;
  out[3] = P[end];
  *i = end;
  *T = T2;
  return 1;
}

Obj3D* ApproximateCurve(Obj3D* entity) {
  const int n = sample_count(entity);
  if (n < 1) return nullptr;
  std::vector<Point3d> P;
  std::vector<double> D;
  try {
    P.resize(n), D.resize(n);
  } catch (const std::bad_alloc&) {
    error_message(kErrNoMemory);
    return nullptr;
  }
  Obj3D_EvalPoint(entity, 0, &P[0].x, nullptr, nullptr);
  int k = 1;
  for (int m = 1; m < n; ++m) {
    Point3d Q;
    Obj3D_EvalPoint(entity, static_cast<double>(m) / (n - 1), &Q.x, nullptr, nullptr);
    // Coincident neighbours are dropped.
    D[k - 1] = len(Q - P[k - 1]);
    if (D[k - 1] > kZeroLength) P[k++] = Q;
  }
  if (k <= 2) return Obj3D_TessellateCurve(entity);
  const double tol = global_tolerance();
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return nullptr;
  const double d0 = D[0], d1 = D[1];
  Point3d T = (-(2 * d0 + d1) / ((d0 + d1) * d0)) * P[0] + ((d0 + d1) / (d0 * d1)) * P[1] +
              (-d0 / ((d0 + d1) * d1)) * P[2];
  if (vec3_normalize(&T) < kZeroLength) {
    Obj3D_Delete(chain);
    return nullptr;
  }
  Point3d last = P[k - 1];
  for (int i = 0; i < k - 1;) {
    if (zor_esc_hit()) {
      zor_message(kMsgStopped);
      break;
    }
    // The text formats a double ("%.0lf%%"): an int here would be read as garbage.
    zor_message(kMsgProgress, std::floor((i + 2) * 100.0 / k));
    Point3d B[4];
    const int start = i;
    if (!FitBezierSpan(P.data(), &T, D.data(), &i, k, tol, B)) {
      // Points that turn back exactly give no tangent: the curve ends
      // where the fitting stopped.
      last = P[start];
      break;
    }
    if (!add(chain, B[0]) || !add(chain, B[1]) || !add(chain, B[2])) break;
  }
  if (ChainOf(chain)->count == 0) {
    // Not even one span: the smooth curve through the points instead.
    Obj3D_Delete(chain);
    zor_message(0);
    return Obj3D_TessellateCurve(entity);
  }
  Obj3D* curve = add(chain, last) ? Obj3D_ChainToPolyline(chain) : nullptr;
  Obj3D_Delete(chain);
  if (curve) {
    Obj3D_UpdateExtent(curve);
    Obj3D_SetType(curve, kTypeSpline);
  }
  zor_message(0);
  return curve;
}

}  // extern "C"
