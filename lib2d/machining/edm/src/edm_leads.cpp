// The five lead shapes of the two-axis wire EDM passes: how the wire comes
// from its current point onto a pass and leaves it, and on which move the
// wire compensation switches (code 2).
#include <cmath>

#include "contour/tolerances.h"
#include "lib2d/machining/edm_passes.h"

namespace zor2d {
namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kZero = 1.1920928955078125e-07;
constexpr double kMinGap = 0.1;

struct Pt {
  double x, y;
};
Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator*(double k, Pt a) { return {k * a.x, k * a.y}; }
double Len(Pt a) { return std::hypot(a.x, a.y); }
Pt Turned(Pt a) { return {-a.y, a.x}; }
Pt P(const double* p) { return {p[0], p[1]}; }

// A lead under construction; the first failure frees it.
class Lead {
 public:
  explicit Lead(BCntElement** out) : out_(out) { *out_ = nullptr; }
  bool Point(int code, Pt p) { return Add(code, 0, p, {0, 0}, 0.0); }
  bool Arc(int code, Pt p, Pt c, double r, int mark) { return Add(code, mark, p, c, r); }
  int Result() const { return failed_ ? 1 : 0; }

 private:
  bool Add(int code, int mark, Pt p, Pt c, double r) {
    if (failed_) return false;
    const int kind = !last_ ? 0 : mark != 0 ? 2 : 1;
    if (AddBCntElement(&last_, code, kind, kind == 2 ? mark : 0, p.x, p.y, 0.0, c.x, c.y,
                       kind == 2 ? r : 0.0, 0, 0, 0, 0) != 0) {
      FreeBCntElements(out_);
      failed_ = true;
      return false;
    }
    if (!*out_) *out_ = last_;
    return true;
  }
  BCntElement** out_;
  BCntElement* last_ = nullptr;
  bool failed_ = false;
};

// The arc shared by every mode: its centre C, R from the pass end on the
// approach side, its far end Q alpha degrees around from it, and the side
// sign v.
struct LeadArc {
  Pt c, q, s;
  int v;
  double theta;
};

LeadArc MakeArc(const EdmContext& ctx, const EdmPassEnd& e, double alpha) {
  LeadArc a;
  a.s = P(e.s);
  a.v = EdmSideSign(e.a, e.s, e.t);
  a.c = a.s + ctx.R * (P(e.a) - a.s);
  const Pt d = a.s - P(e.a);
  a.theta = std::atan2(d.y, d.x) + a.v * alpha * kDegree;
  a.q = a.c + ctx.R * Pt{std::cos(a.theta), std::sin(a.theta)};
  return a;
}

// The foot of the perpendicular from p onto the line through s and t.
Pt Foot(Pt p, Pt s, Pt t) {
  if (std::fabs(t.y - s.y) < kZero) return {p.x, s.y};
  if (std::fabs(t.x - s.x) < kZero) return {s.x, p.y};
  const double k = (t.y - s.y) / (t.x - s.x);
  Pt f;
  f.x = (s.x * k * k + p.x - k * (s.y - p.y)) / (k * k + 1);
  f.y = s.y + k * (f.x - s.x);
  return f;
}

// The common tangent of the circle LR about p and the lead arc: T1 on the
// arc circle, T2 on the circle about p; false when there is none.
bool TangentCircles(const EdmContext& ctx, const LeadArc& a, Pt p, Pt* t1, Pt* t2) {
  const Pt d = a.c - p;
  const double w = Len(d);
  if (w < gEngineTol.tolFar) return false;
  const Pt u = (1.0 / w) * d, n = Turned(u);
  const double R = ctx.R, LR = ctx.LR;
  if (w > std::fabs(R - LR) + kMinGap) {
    const double h = (LR - R) / w, k = std::sqrt(1 - h * h);
    *t1 = p + (w + h * R) * u + (a.v * R * k) * n;
    *t2 = p + (h * LR) * u + (a.v * k * LR) * n;
    if (Len(*t1 - a.s) > kMinGap && Len(*t1 - *t2) > kMinGap) return true;
  }
  const double h = (LR + R) / w;
  if (h > 1) return false;
  const double k = std::sqrt(1 - h * h);
  *t1 = p + (w - h * R) * u + (a.v * R * k) * n;
  *t2 = p + (h * LR) * u - (a.v * k * LR) * n;
  return Len(*t1 - a.s) > kMinGap && Len(*t1 - *t2) > kMinGap;
}

// The point where the line from p touches the arc circle; false when p
// lies inside it or the touch lies too near the pass end or p.
bool TangentPoint(const EdmContext& ctx, const LeadArc& a, Pt p, Pt* t1) {
  const Pt d = a.c - p;
  const double w = Len(d), R = ctx.R;
  if (w < gEngineTol.tolFar + R) return false;
  const Pt u = (1.0 / w) * d, n = Turned(u);
  const double e = std::sqrt(w * w - R * R);
  *t1 = p + (e * e / w) * u + (a.v * e * R / w) * n;
  return Len(*t1 - a.s) >= kMinGap && Len(*t1 - p) >= ctx.LR;
}

// The free exits: the wire leaves the pass end and chooses its own point.
int FreeExit(const EdmContext& ctx, int mode, const EdmPassEnd& e, double alpha,
             BCntElement** out) {
  Lead lead(out);
  const LeadArc a = MakeArc(ctx, e, alpha);
  const double t2 = a.theta + a.v * 90.0 * kDegree;
  const Pt along{std::cos(t2), std::sin(t2)};
  const Pt inward = ctx.R > 0 ? (ctx.LR / ctx.R) * (a.c - a.q) : Pt{0, 0};
  lead.Point(kEdmCut, a.s);
  switch (mode) {
    case kEdmPerpendicular:
      lead.Point(kEdmCutSwitch, a.s + ctx.LR * (P(e.a) - a.s));
      break;
    case kEdmTangentCircles: {
      const Pt g = a.q + ctx.LR * along;
      lead.Arc(kEdmCut, a.q, a.c, ctx.R, a.v);
      lead.Point(kEdmCut, g);
      lead.Point(kEdmCutSwitch, g + inward);
      break;
    }
    case kEdmTangentArc:
      lead.Arc(kEdmCut, a.q, a.c, ctx.R, a.v);
      lead.Point(kEdmCutSwitch, a.q + ctx.LR * along);
      break;
    default:  // the radial exit, which mode 4 shares
      lead.Arc(kEdmCut, a.q, a.c, ctx.R, a.v);
      lead.Point(kEdmCutSwitch, a.q + inward);
      break;
  }
  return lead.Result();
}

}  // namespace

int EdmSideSign(const double a[2], const double s[2], const double t[2]) {
  Pt w = P(s) - P(a);
  const double l = Len(w);
  if (l > 0) w = (1.0 / l) * w;
  w = Turned(w);
  return Len((P(t) - P(s)) - w) > 1 ? 1 : -1;
}

int EdmLeadIn(const EdmContext& ctx, int mode, const double p[2], const EdmPassEnd& e,
              double alpha, BCntElement** out, bool* switchOnPass) {
  *switchOnPass = false;
  Lead lead(out);
  const LeadArc a = MakeArc(ctx, e, alpha);
  const Pt from = P(p);
  const int enter = -a.v;
  switch (mode) {
    case kEdmRadialArc: {
      const Pt l = a.q + (ctx.R > 0 ? (ctx.LR / ctx.R) * (a.c - a.q) : Pt{0, 0});
      lead.Point(kEdmCut, from);
      lead.Point(kEdmCut, l);
      lead.Point(kEdmCutSwitch, a.q);
      lead.Arc(kEdmCut, a.s, a.c, ctx.R, enter);
      break;
    }
    case kEdmPerpendicular: {
      const Pt f = Foot(from, a.s, P(e.t));
      lead.Point(kEdmCut, from);
      lead.Point(kEdmCutSwitch, f);
      if (Len(f - a.s) > gEngineTol.tolAccuracy) lead.Point(kEdmCut, a.s);
      break;
    }
    case kEdmTangentCircles: {
      Pt t1, t2;
      if (!TangentCircles(ctx, a, from, &t1, &t2)) return 0;
      lead.Point(kEdmCut, from);
      lead.Point(kEdmCutSwitch, t2);
      lead.Point(kEdmCut, t1);
      lead.Arc(kEdmCut, a.s, a.c, ctx.R, enter);
      break;
    }
    case kEdmTangentArc: {
      Pt t1;
      if (!TangentPoint(ctx, a, from, &t1)) return 0;
      lead.Point(kEdmCut, from);
      lead.Point(kEdmCutSwitch, t1);
      lead.Arc(kEdmCut, a.s, a.c, ctx.R, enter);
      break;
    }
    default:
      if (Len(from - a.s) < gEngineTol.tolFar) {
        *switchOnPass = true;
        return 0;
      }
      lead.Point(kEdmCut, from);
      lead.Point(kEdmCutSwitch, a.q);
      lead.Arc(kEdmCut, a.s, a.c, ctx.R, enter);
      break;
  }
  return lead.Result();
}

int EdmLeadOut(const EdmContext& ctx, int mode, const EdmPassEnd& e, double alpha,
               const double* z, BCntElement** out, bool* switchOnPass) {
  *switchOnPass = false;
  if (!z) return FreeExit(ctx, mode, e, alpha, out);
  Lead lead(out);
  const LeadArc a = MakeArc(ctx, e, alpha);
  const Pt to = P(z);
  switch (mode) {
    case kEdmRadialArc: {
      const Pt l = a.q + (ctx.R > 0 ? (ctx.LR / ctx.R) * (a.c - a.q) : Pt{0, 0});
      lead.Point(kEdmCut, a.s);
      lead.Arc(kEdmCut, a.q, a.c, ctx.R, a.v);
      lead.Point(kEdmCutSwitch, l);
      lead.Point(kEdmCut, to);
      break;
    }
    case kEdmPerpendicular: {
      const Pt f = Foot(to, a.s, P(e.t));
      lead.Point(kEdmCut, a.s);
      if (Len(f - a.s) > gEngineTol.tolAccuracy) lead.Point(kEdmCut, f);
      lead.Point(kEdmCutSwitch, to);
      break;
    }
    case kEdmTangentCircles: {
      Pt t1, t2;
      if (!TangentCircles(ctx, a, to, &t1, &t2)) return 0;
      lead.Point(kEdmCut, a.s);
      lead.Arc(kEdmCut, t1, a.c, ctx.R, a.v);
      lead.Point(kEdmCut, t2);
      lead.Point(kEdmCutSwitch, to);
      break;
    }
    case kEdmTangentArc: {
      Pt t1;
      if (!TangentPoint(ctx, a, to, &t1)) return 0;
      lead.Point(kEdmCut, a.s);
      lead.Arc(kEdmCut, t1, a.c, ctx.R, a.v);
      lead.Point(kEdmCutSwitch, to);
      break;
    }
    default:
      if (Len(to - a.s) < gEngineTol.tolFar) {
        *switchOnPass = true;
        return 0;
      }
      lead.Point(kEdmCut, a.s);
      lead.Arc(kEdmCut, a.q, a.c, ctx.R, a.v);
      lead.Point(kEdmCutSwitch, to);
      break;
  }
  return lead.Result();
}

}  // namespace zor2d
