// The y-curves of a net pulled onto the x-curves: each stretch between two
// consecutive crossings is moved, turned and scaled uniformly so that its
// ends land on the crossing points, and the stretches are joined into one
// smooth composite.
#include <cmath>
#include <memory>

#include "kernel/angle.h"
#include "kernel/giassert.h"
#include "kernel/gibezseg.h"
#include "kernel/gicombez.h"
#include "kernel/xform3.h"
#include "model/curve_eval.h"
#include "model/eval_services.h"
#include "modelling/net_surface.h"

namespace {

constexpr const char* gi_assert_unit = "NET2BEZ";

Vector3 point_at(const CurveRecord* c, double t) {
  double p[3];
  curve_eval(c, t, p);
  return Vector3(p);
}

Vector3 ctrl(const CurveRecord* c, int i) { return Vector3(c->points[i].x, c->points[i].y, c->points[i].z); }

// The similarity that maps prevP to prevQ and P to Q.
Xform3 stretch_transform(const Vector3& prevP, const Vector3& prevQ, const Vector3& P, const Vector3& Q) {
  // The turn and the scaling are both about prevQ, where the translation has just put prevP, so
  // the start of the stretch stays fixed while its end is brought to Q.
  Xform3 M = Xform3::translation(prevQ - prevP);
  Vector3 a = P - prevP, b = Q - prevQ;
  Vector3 axis = a.cross(b);
  if (axis.length() > 1e-15) {
    Angle turn;
    turn.set_between(a, b);
    if (turn.sin() != 0.0) M.rotate_about(prevQ, axis, turn);
  }
  // A chord of no length gives no scale factor, so the division is skipped. A chord of 2 going to
  // one of 3 scales the stretch by 1.5 in all directions.
  if (a.length() != 0.0) M.scale_about(prevQ, b.length() / a.length());
  return M;
}

// Appends the segments of Y over [t0, t1], moved by M, to comp.
void append_stretch(const CurveRecord* Y, double t0, double t1, const Xform3& M, double tol, giCompBez& comp) {
  // Span s covers parameters s to s + 1. With t0 = 1.25 and t1 = 3, first is 1 and last is 2: span
  // 1 gives [0.25, 1], span 2 gives [0, 1], and span 3, which is only touched at its start, is
  // left out.
  const int first = static_cast<int>(std::floor(t0)), last = static_cast<int>(std::ceil(t1)) - 1;
  for (int s = first; s <= last; ++s) {
    Vector3 hull[4];
    for (int k = 0; k < 4; ++k) hull[k] = M.apply(ctrl(Y, 3 * s + k));
    giBezSeg B(hull);
    const double a = s == first ? t0 - s : 0.0, b = s == last ? t1 - s : 1.0;
    if (B.hull_length() == 0.0 || !(a < b)) continue;
    if (B.arc_length(a, b, tol) < 0.01 * tol && !comp.is_empty()) {
      // A sliver after a joint: the previous segment ends at the crossing.
      comp.bez(comp.num_segs() - 1)->set_hull(3, B.value(b));
      continue;
    }
    giBezSeg S;
    B.sub_segment(S, a, b);
    // The start is copied from the end of the composite, so rounding in the transforms of two
    // neighbouring stretches leaves no gap at the joint.
    if (!comp.is_empty()) S.set_hull(0, comp.value(comp.num_segs()));
    comp.append(S);
  }
}

CurveRecord* record_of(const giCompBez& comp, int closed_x) {
  // Neighbouring segments share a point, so n segments need 3n + 1 points; two segments give 7,
  // with point 3 written by both.
  const int n = comp.num_segs();
  CurveRecord* r = zor::model::new_curve_record(3 * n + 1);
  if (!r) return nullptr;
  for (int s = 0; s < n; ++s)
    for (int k = 0; k < 4; ++k) {
      const Vector3& p = comp.bez(s)->hull(k);
      r->points[3 * s + k] = {p.x(), p.y(), p.z()};
    }
  if (closed_x) r->points[3 * n] = r->points[0];
  return r;
}

}  // namespace

namespace zor::modelling {

int AdjustNetYCurves(const std::vector<CurveRecord*>& xs, std::vector<CurveRecord*>& ys, int closed_x,
                     int closed_y, std::vector<CurveRecord*>& made) {
  const int nx = static_cast<int>(xs.size()), ny = static_cast<int>(ys.size());
  const double tol = zor::model::global_tolerance();
  post_net_progress(0);
  // counts[xi] is the number of segments laid before crossing xi, refilled for each y-curve; it
  // tells smooth_joints where the crossings lie.
  std::vector<int> counts(nx, 0);
  for (int k = 0; k < ny; ++k) {
    CurveRecord* Y = ys[k];
    post_net_progress(std::min(100, (k + 1) * 100 / ny));
    if (zor::model::esc_pressed()) return -2;
    // The last curve of a closed list repeats the first, so it is not rebuilt but takes the first
    // one's record after the loop. That record is then in ys twice but in made once.
    if (closed_y && k == ny - 1) break;
    zor::modelling::NetCrossing first;
    const int rev = OrientNetCurve(xs, Y, &first);
    const double spans = zor::model::span_count(Y);
    double d = first.dist, tY = first.tC, tX = first.tOther;
    // A reversal changes the parameters along Y, so the crossing must be searched again on the
    // reversed curve.
    if (rev || !first.found) FindNetCrossing(Y, 0, spans, xs[0], 0, zor::model::span_count(xs[0]), &d, &tY, &tX);
    giCompBez comp(1);
    counts[0] = comp.num_segs();
    if (closed_y && k == 0) tX = 0;
    // With the x-list closed, Y is used over its whole length: the first crossing is put at 0 and
    // the last at spans.
    if (closed_x) tY = 0;
    Vector3 P = point_at(Y, tY), Q = point_at(xs[0], tX);
    for (int xi = 1; xi < nx; ++xi) {
      const double prevT = tY;
      const Vector3 prevP = P, prevQ = Q;
      if (prevT >= spans) return -1;
      // Searching from the previous crossing onward keeps the parameters on Y in rising order; one
      // equal to the last would leave an empty stretch and ends the call with -1.
      FindNetCrossing(Y, prevT, spans, xs[xi], 0, zor::model::span_count(xs[xi]), &d, &tY, &tX);
      GI_CHECK(tY >= prevT, "defect");
      if (closed_y && k == 0) tX = 0;
      if (closed_x && xi == nx - 1) tY = spans;
      if (tY == prevT) return -1;
      P = point_at(Y, tY);
      Q = point_at(xs[xi], tX);
      append_stretch(Y, prevT, tY, stretch_transform(prevP, prevQ, P, Q), tol, comp);
      counts[xi] = comp.num_segs();
      GI_CHECK(counts[xi] > counts[xi - 1], "defect");
    }
    GI_CHECK(!comp.has_short_piece(0.00001), "degenerate segs found");
    GI_CHECK(!comp.is_empty(), "invalid argument | empty comp_bez");
    if (comp.is_empty()) return -1;
    if (closed_x) comp.bez(comp.num_segs() - 1)->set_hull(3, comp.bez(0)->hull(0));
    comp.smooth_joints(counts.data(), nx);
    CurveRecord* r = record_of(comp, closed_x);
    if (!r) return 0;
    made.push_back(r);
    // Y was reversed in place, so it is turned back before its slot passes to the new record.
    if (rev) curve_reverse(Y);
    ys[k] = r;
  }
  if (closed_y) ys[ny - 1] = ys[0];
  post_net_progress(100);
  return zor::model::esc_pressed() ? -2 : 1;
}

}  // namespace zor::modelling
