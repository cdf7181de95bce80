/*
 * Fits a chain of cubic Bezier segments to a row of points within a tolerance. The row is cut into
 * smooth sections at sharp corners; a section first gets a tangent at each point, then one segment
 * is tried over all that is left, with bisection for a shorter run when that fails. Results travel
 * as four control points per segment, joints repeated, and are handed out as a vector, as
 * coordinate arrays or as a spline entity with the joints merged. Neighbouring points are expected
 * to be distinct, which only the entity function ensures itself.
 */
#include "kernel/mbezfit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/giassert.h"
#include "kernel/gibezseg.h"
#include "kernel/xform3.h"
#include "kernel/segment_fit_steps.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/model_services.h"

namespace {
constexpr const char* gi_assert_unit = "mBezFit";
constexpr double kEps = 1.1920928955078125e-7;
// The cosine of the sharpest turn still taken as smooth, about 25.8 degrees.
constexpr double kCornerDot = 0.9;
constexpr int kFitRounds = 5;

enum class TangentMode { kStart, kInterior, kEnd };

// One fitting call: the points, their chords and the segments made so far.
class PointFitter {
 public:
  // The points are held by reference and must outlive the fitter.
  PointFitter(const std::vector<Vector3>& points, double tol) : p_(points), tol_(tol) {
    // The size is unsigned, so an empty list needs the test to keep size - 1 from wrapping round.
    chord_.resize(p_.size() > 0 ? p_.size() - 1 : 0);
    for (size_t i = 0; i + 1 < p_.size(); ++i) chord_[i] = (p_[i + 1] - p_[i]).length();
    tangent_.resize(p_.size());
  }

  std::vector<Vector3> run() {
    const int n = static_cast<int>(p_.size());
    GI_CHECK(n >= 2, "Bug");
    for (int s = 0; s + 1 < n;) {
      int e = section_end(s);
      GI_CHECK(s < e, "Bug");
      if (!(s < e)) break;
      fit_section(s, e);
      // The corner belongs to both sections: it ends one and starts the next, with a tangent
      // worked out separately for each.
      s = e;
    }
    return std::move(out_);
  }

 private:
  // The end of the smooth section from s: the first corner, or the last point.
  int section_end(int s) const {
    const int n = static_cast<int>(p_.size());
    if (s + 2 >= n) return n - 1;
    for (int k = s + 1; k + 1 < n; ++k) {
      Vector3 a = p_[k] - p_[k - 1], b = p_[k + 1] - p_[k];
      double la = a.length(), lb = b.length();
      GI_CHECK(la > kEps && lb > kEps, "Bug");
      // A chord without length has no direction, so no corner can be judged there.
      if (la == 0.0 || lb == 0.0) continue;
      // Chords (1,0,0) and (1,1,0) give 0.71 and make a corner; (1,0,0) and (5,1,0) give 0.98 and
      // do not.
      if (a.dot(b) / (la * lb) < kCornerDot) return k;
    }
    return n - 1;
  }

  // Each chord is weighted with the length of the other, so the result halves the angle between
  // them however long they are: (2,0,0) and (0,1,0) give (2/3, 2/3, 0).
  static Vector3 blend(const Vector3& a, const Vector3& b) {
    double la = a.length(), lb = b.length();
    GI_CHECK(la > 0.0 && lb > 0.0, "Bug");
    if (la + lb == 0.0) return a;
    return (scale3(lb, a) + scale3(la, b)) / (la + lb);
  }

  Vector3 tangent(int i, TangentMode mode) const {
    const int n = static_cast<int>(p_.size());
    Vector3 t;
    if (n == 2) {
      t = p_[1] - p_[0];
    } else if (i == 0 || (mode == TangentMode::kStart && i < n - 2)) {
      // At a start only points from i onwards count, so the section before a corner has no
      // influence. The blend is mirrored about the first chord to carry the bend on backwards:
      // chords (1,0,0) and (0,1,0) give (1.5,-0.5,0).
      Vector3 b1 = p_[i + 1] - p_[i], b2 = p_[i + 2] - p_[i + 1];
      t = scale3(2.0, b1) - blend(b1, b2);
    } else if (i != n - 1 && (mode != TangentMode::kEnd || i < 2)) {
      // This also serves a section start or end that lacks the second neighbour the one-sided
      // formulas need. Such a section has only two points, and fit_section lays it down straight
      // without using the tangent.
      t = blend(p_[i] - p_[i - 1], p_[i + 1] - p_[i]);
    } else {
      Vector3 a = p_[i - 1] - p_[i - 2], b = p_[i] - p_[i - 1];
      t = scale3(2.0, b) - blend(a, b);
    }
    double len = t.length();
    GI_CHECK(len > 0.0, "Bug");
    // A direction that cannot be formed falls back on the chord.
    if (len == 0.0) t = i + 1 < n ? p_[i + 1] - p_[i] : p_[i] - p_[i - 1];
    if (t.length() > 0.0) t.normalize();
    return t;
  }

  // The segment over first..last with the end tangents; true on success.
  bool fit_one(int first, int last, giBezSeg& seg) {
    const int n = static_cast<int>(p_.size());
    GI_CHECK(0 <= first && first < last && last < n, "Bug");
    // Fitted segments that meet at a split inside a section read the same tangent there, so they
    // join without a kink.
    Vector3 t0 = tangent_[first], t1 = tangent_[last];
    const int m = last - first + 1;
    const Vector3& P0 = p_[first];
    const Vector3& P3 = p_[last];
    seg.set_hull(0, P0);
    seg.set_hull(3, P3);
    if (m == 2) {
      seg.set_hull(1, P0 + scale3(chord_[first] / 3.0, t0));
      seg.set_hull(2, P3 - scale3(chord_[first] / 3.0, t1));
      return true;
    }
    u_.assign(m, 0.0);
    // The parameters follow the chord lengths: chords of 1 and 3 give 0, 1, 4 and, after the
    // division, 0, 0.25, 1.
    for (int j = 1; j < m; ++j) u_[j] = u_[j - 1] + chord_[first + j - 1];
    double total = u_[m - 1];
    GI_CHECK(total != 0.0, "Bug");
    if (total == 0.0) return false;
    for (int j = 1; j < m; ++j) u_[j] /= total;
    // Set exactly, so that rounding cannot move the last point off the end of the segment.
    u_[m - 1] = 1.0;
    // Each round solves the inner hull points for fixed parameters and then improves the
    // parameters for that segment. It stops early once the points fit or the gain drops below a
    // hundredth of the tolerance.
    for (int round = 0; round < kFitRounds; ++round) {
      solve_hull_legs(&p_[first], m, u_.data(), t0, t1, seg);
      double e1 = 0.0;
      for (int j = 0; j < m; ++j) e1 = std::max(e1, (seg.value(u_[j]) - p_[first + j]).length());
      if (e1 <= tol_) break;
      double e1b = reparametrise(&p_[first], m, u_.data(), seg);
      GI_CHECK(e1b <= e1, "Bug");
      if (e1 - e1b < 0.01 * tol_) break;
    }
    // The error is measured again because reparametrise may have changed u_ since e1. The end
    // points are left out, as the hull passes through them.
    double e2 = 0.0;
    for (int j = 1; j < m - 1; ++j) e2 = std::max(e2, (seg.value(u_[j]) - p_[first + j]).length());
    // The denser test between the points is made only when the points themselves fit.
    if (e2 < tol_) e2 = std::max(e2, chord_deviation(first, m, seg));
    return e2 <= tol_ && seg.is_hull_forward();
  }

  // How far the segment strays from the lines through neighbouring points.
  double chord_deviation(int first, int m, const giBezSeg& seg) const {
    double worst = 0.0;
    for (int j = 0; j + 1 < m; ++j) {
      double len = chord_[first + j];
      if (len < kEps) continue;
      Vector3 c = (p_[first + j + 1] - p_[first + j]) / len;
      // Tenths rather than fifths of each interval: the chain is then held
      // to the tolerance between the points as well, not only near them.
      for (int k = 1; k <= 10; ++k) {
        double s = 0.1 * k;
        Vector3 w = seg.value((1.0 - s) * u_[j] + s * u_[j + 1]) - p_[first + j];
        // Removing the part along the chord leaves the distance from its line: w = (3,4,0) and c =
        // (1,0,0) give 4.
        worst = std::max(worst, (w - scale3(w.dot(c), c)).length());
      }
    }
    return worst;
  }

  void append(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    out_.push_back(a);
    out_.push_back(b);
    out_.push_back(c);
    out_.push_back(d);
  }
  void append(const giBezSeg& s) { append(s.hull(0), s.hull(1), s.hull(2), s.hull(3)); }
  // Inner points lying on the ends mark a straight segment, and mBezFitEntity recognises it by
  // that.
  void append_straight(int a, int b) { append(p_[a], p_[a], p_[b], p_[b]); }

  void fit_section(int s, int e) {
    // At a corner this replaces the end tangent of the previous section, which is finished by
    // then.
    tangent_[s] = tangent(s, TangentMode::kStart);
    for (int i = s + 1; i < e; ++i) tangent_[i] = tangent(i, TangentMode::kInterior);
    tangent_[e] = tangent(e, TangentMode::kEnd);
    for (int start = s;;) {
      if (start + 1 == e) {
        append_straight(start, e);
        return;
      }
      giBezSeg seg;
      if (fit_one(start, e, seg)) {
        append(seg);
        return;
      }
      // The farthest end that still fits, by bisection; two points always do.
      int lo = start + 1, hi = e;
      giBezSeg kept, trial;
      // lo is the farthest end known to fit and hi one that failed, and kept belongs to lo once lo
      // has moved. From start 0 with hi 8 the first trial ends at 4; if it fits, the next ends at
      // 6.
      while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        if (fit_one(start, mid, trial)) {
          kept = trial;
          lo = mid;
        } else {
          hi = mid;
        }
      }
      if (lo > start + 1) {
        append(kept);
        start = lo;
      } else {
        // Not even three points fit, so a single chord is laid down straight. The start thus moves
        // on in each round and the loop ends.
        append_straight(start, start + 1);
        start = start + 1;
      }
    }
  }

  const std::vector<Vector3>& p_;
  double tol_;
  std::vector<double> chord_;
  std::vector<Vector3> tangent_;
  std::vector<double> u_;
  std::vector<Vector3> out_;
};

// The entity's points, in order, with each point at most eps from the last
// kept one dropped.
std::vector<Vector3> distinct_points(Obj3D* e) {
  std::vector<Vector3> pts;
  auto keep = [&pts](double x, double y, double z) {
    Vector3 v(x, y, z);
    if (pts.empty() || (v - pts.back()).length() > kEps) pts.push_back(v);
  };
  // A chain is read node by node, other curves from their stored points. An entity with neither
  // gives an empty list, which mBezFitEntity turns into null.
  if (const PointChain* ch = ChainOf(e)) {
    for (const PointNode* nd = ch->head; nd; nd = nd->next) keep(nd->point.x, nd->point.y, nd->point.z);
  } else if (const CurveRecord* rec = CurveOf(e)) {
    for (int i = 0; rec->points && i < rec->count; ++i) keep(rec->points[i].x, rec->points[i].y, rec->points[i].z);
  }
  return pts;
}
}  // namespace

std::vector<Vector3> mBezFitPointList(const std::vector<Vector3>& points, double tolerance) {
  if (points.size() < 2) {
    GI_FAIL("Bug");
    return {};
  }
  return PointFitter(points, tolerance).run();
}

void mBezFitPoints(const double* const coordinates[3], int n, double tolerance, double*** result,
                   int* count) {
  // The outputs are cleared before the arguments are checked, so they read null and 0 after a
  // failure.
  if (result) *result = nullptr;
  if (count) *count = 0;
  GI_CHECK(coordinates && coordinates[0] && coordinates[1] && coordinates[2] && result && count, "Bug");
  if (!coordinates || !coordinates[0] || !coordinates[1] || !coordinates[2] || !result || !count) return;
  std::vector<Vector3> pts;
  pts.reserve(std::max(n, 0));
  for (int i = 0; i < n; ++i) pts.emplace_back(coordinates[0][i], coordinates[1][i], coordinates[2][i]);
  std::vector<Vector3> out = mBezFitPointList(pts, tolerance);
  if (out.empty()) return;
  // On success the caller owns four malloc blocks: the three coordinate arrays and the array that
  // points to them. The count is four times the number of segments.
  double** arrays = static_cast<double**>(std::malloc(3 * sizeof(double*)));
  if (!arrays) return;
  for (int k = 0; k < 3; ++k) arrays[k] = static_cast<double*>(std::malloc(out.size() * sizeof(double)));
  if (!arrays[0] || !arrays[1] || !arrays[2]) {
    // Freeing a null pointer does nothing, so the arrays that were allocated need not be told
    // apart.
    for (int k = 0; k < 3; ++k) std::free(arrays[k]);
    std::free(arrays);
    return;
  }
  for (size_t i = 0; i < out.size(); ++i) {
    arrays[0][i] = out[i].x();
    arrays[1][i] = out[i].y();
    arrays[2][i] = out[i].z();
  }
  *result = arrays;
  *count = static_cast<int>(out.size());
}

Obj3D* mBezFitEntity(Obj3D* entity, double tolerance) {
  // Written as a negation so that a NaN tolerance is refused as well.
  if (!entity || !(tolerance >= 0.0)) return nullptr;
  std::vector<Vector3> pts = distinct_points(entity);
  if (pts.size() < 2) return nullptr;
  std::vector<Vector3> ctrl = mBezFitPointList(pts, tolerance);
  const int segs = static_cast<int>(ctrl.size() / 4);
  if (segs < 1) return nullptr;
  // Room is made for 4 points per segment, although only 3 per segment and one more are used: two
  // segments allocate 8 and keep 7. The count is corrected at the end.
  Obj3D* r = Obj3D_CreatePolyline(static_cast<int>(ctrl.size()));
  if (!r) return nullptr;
  CurveRecord* rec = CurveOf(r);
  auto put = [rec](int k, const Vector3& v) { rec->points[k] = Point3d{v.x(), v.y(), v.z()}; };
  put(0, ctrl[0]);
  for (int k = 0; k < segs; ++k) {
    Vector3 p0 = ctrl[4 * k], p1 = ctrl[4 * k + 1], p2 = ctrl[4 * k + 2], p3 = ctrl[4 * k + 3];
    // A straight segment (inner points on its ends) gets them at the thirds.
    if ((p1 - p0).length() < kEps && (p3 - p2).length() < kEps) {
      // With inner points on the ends the derivative vanishes there; at the thirds the parameter
      // runs evenly. From x = 0 to 9 they move to 3 and 6.
      p1 = p0 + scale3(1.0 / 3.0, p3 - p0);
      p2 = p0 + scale3(2.0 / 3.0, p3 - p0);
    }
    put(3 * k + 1, p1);
    put(3 * k + 2, p2);
    // The end of this segment is the start of the next, so a joint is stored once and p0 is not
    // written again.
    put(3 * k + 3, p3);
  }
  zor::model::DisplayLock lock;
  rec->count = 3 * segs + 1;
  Obj3D_SetType(r, kTypeSpline);
  Obj3D_UpdateExtent(r);
  return r;
}
