// Closest point of a curve to a point: the roots of the derivative of the
// squared distance are isolated level by level (f3, then f2, then f1) so
// that each search runs on an interval holding at most one root.
#include <cmath>

#include "kernel/curve.h"
#include "kernel/giassert.h"
#include "kernel/ginewton.h"

namespace {
constexpr const char* gi_assert_unit = "CURVE";

// What the evaluators below are handed through the solvers: the curve and
// the point whose closest point is sought (each call its own, so calls on
// several threads keep apart).
struct Search {
  const giCurve* curve;
  Vector3 target;
};

const giCurve* curve_of(void* data) { return static_cast<const Search*>(data)->curve; }
const Vector3& target_of(void* data) { return static_cast<const Search*>(data)->target; }

void check_eval(void* data, double t) {
  const giCurve* c = curve_of(data);
  GI_CHECK(t >= c->u_start() && t <= c->u_end(), "param not within range");
  GI_CHECK(c->is_valid(), "invalid curve");
  GI_CHECK(!target_of(data).is_invalid(), "invalid projected point");
}

// Entries differ in any bit (all three coordinates compared).
bool differs(const Vector3& a, const Vector3& b) {
  double pa[3], pb[3];
  a.get(pa);
  b.get(pb);
  return pa[0] != pb[0] || pa[1] != pb[1] || pa[2] != pb[2];
}

// f1 = r.C' (half the derivative of the squared distance), f2 = its derivative.
void eval_f1(double t, void* data, double* f, double* df) {
  const giCurve* c = curve_of(data);
  check_eval(data, t);
  Vector3 d[3];
  c->derivs(d, 2, t);
  // Every class must give the same bits from value/deriv1/deriv2 as from derivs.
  GI_CHECK(!differs(c->value(t), d[0]), "Aga");
  GI_CHECK(!differs(c->deriv1(t), d[1]), "Aga");
  GI_CHECK(!differs(c->deriv2(t), d[2]), "Aga");
  Vector3 r = d[0] - target_of(data);
  *f = r.dot(d[1]);
  *df = d[1].dot(d[1]) + r.dot(d[2]);
}

void eval_f2(double t, void* data, double* f, double* df) {
  const giCurve* c = curve_of(data);
  check_eval(data, t);
  Vector3 d[4];
  c->derivs(d, 3, t);
  Vector3 r = d[0] - target_of(data);
  *f = d[1].dot(d[1]) + r.dot(d[2]);
  *df = r.dot(d[3]) + 3.0 * d[1].dot(d[2]);
}

void eval_f3(double t, void* data, double* f, double* df) {
  const giCurve* c = curve_of(data);
  check_eval(data, t);
  Vector3 d[5];
  c->derivs(d, 4, t);
  Vector3 r = d[0] - target_of(data);
  *f = r.dot(d[3]) + 3.0 * d[1].dot(d[2]);
  *df = r.dot(d[4]) + 4.0 * d[1].dot(d[3]) + 3.0 * d[2].dot(d[2]);
}

// Accepts when the last step moved the point by at most tol.
int step_small(double t, double dt, void* data, double tol) {
  const giCurve* c = curve_of(data);
  double us = c->u_start(), ue = c->u_end();
  GI_CHECK(t >= us && t <= ue, "param not within range");
  GI_CHECK(c->is_valid(), "invalid curve");
  GI_CHECK(tol > 0.0, "tol not positive");
  double prev = t + dt;
  GI_CHECK(prev >= us && prev <= ue + 2e-15, "param not within range");
  if (prev > ue) prev = ue;
  if (std::fabs(dt) <= 1e-8) return 1;
  Vector3 moved = c->value(prev) - c->value(t);
  return moved.dot(moved) <= tol * tol ? 1 : 0;
}

// Accepts when the point is within tol of the target or its offset along
// the tangent is at most tol.
int f1_small(double t, double f1, void* data, double tol) {
  const giCurve* c = curve_of(data);
  check_eval(data, t);
  GI_CHECK(tol > 0.0, "tol not positive");
  Vector3 d[2];
  c->derivs(d, 1, t);
  Vector3 r = d[0] - target_of(data);
  if (r.dot(r) <= tol * tol) return 1;
  return f1 * f1 <= tol * tol * d[1].dot(d[1]) ? 1 : 0;
}

struct Sample {
  double t, f1, f2, f3;
};

}  // namespace

int giCurve::closest_point(double* u_out, double u0, double u1, const Vector3& p,
                           double tol) const {
  GI_CHECK(u0 >= u_start() && u0 <= u1, "invalid argument | invalid u0");
  GI_CHECK(u1 >= u0 && u1 <= u_end(), "invalid argument | invalid u1");
  GI_CHECK(!p.is_invalid(), "invalid argument | Bad vector");
  GI_CHECK(is_valid(), "Curve not initialized");
  GI_CHECK(u_out != nullptr, "invalid argument | zero ptr");
  if (!u_out) return 0;
  if (u1 == u0) {
    *u_out = u0;
    return 1;
  }
  Search search{this, p};
  void* self = &search;
  giNewton finder1(eval_f1, self, tol, tol, step_small, f1_small);
  giNewton finder2(eval_f2, self, tol, 0.0, step_small, giNewtonAbsBelow);
  giNewton finder3(eval_f3, self, tol, 0.0, step_small, giNewtonAbsBelow);

  double best_t = u0;
  double best_d2 = 0.0;
  auto consider = [&](double t, const Vector3& point, bool first) {
    Vector3 r = point - p;
    double d2 = r.dot(r);
    if (first || d2 < best_d2) {
      best_t = t;
      best_d2 = d2;
    }
  };
  auto sample = [&](double t, bool first) {
    Vector3 d[4];
    derivs(d, 3, t);
    Vector3 r = d[0] - p;
    Sample s{t, r.dot(d[1]), d[1].dot(d[1]) + r.dot(d[2]), r.dot(d[3]) + 3.0 * d[1].dot(d[2])};
    consider(t, d[0], first);
    return s;
  };

  const double h = 0.1 * (u1 - u0);
  Sample left = sample(u0, true);
  double t = u0;
  for (int k = 1; k <= 10; ++k) {
    t += h;
    if (t > u1) t = u1;
    Sample right = sample(t, false);

    // Level 3: a root of f3 splits the interval so that f2 is monotone on
    // each part.
    Sample ends[3] = {left, right, right};
    int nends = 2;
    if (left.f3 * right.f3 < 0.0) {
      double r3;
      finder3.solve(left.t, right.t, &r3);
      Sample mid{r3, 0.0, 0.0, 0.0};
      eval_f1(r3, self, &mid.f1, &mid.f2);
      ends[1] = mid;
      ends[2] = right;
      nends = 3;
    }
    // Level 2: the roots of f2 split the interval into parts on which f1 is
    // monotone (the root of f3 is no split point here).
    Sample splits[4];
    int nsplits = 0;
    splits[nsplits++] = left;
    for (int i = 0; i + 1 < nends; ++i) {
      if (ends[i].f2 * ends[i + 1].f2 < 0.0) {
        double r2;
        finder2.solve(ends[i].t, ends[i + 1].t, &r2);
        Sample mid{r2, 0.0, 0.0, 0.0};
        eval_f1(r2, self, &mid.f1, &mid.f2);
        splits[nsplits++] = mid;
      }
    }
    splits[nsplits++] = right;
    // Level 1: at most one root of f1 in each part.
    for (int i = 0; i + 1 < nsplits; ++i) {
      if (splits[i].f1 * splits[i + 1].f1 < 0.0) {
        double r1;
        finder1.solve(splits[i].t, splits[i + 1].t, &r1);
        consider(r1, value(r1), false);
      }
    }
    left = right;
  }
  *u_out = best_t;
  return 1;
}
