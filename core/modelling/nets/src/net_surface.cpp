// The Bezier surface through a net of curves: list checks, the net's own
// tolerance, the crossings that cut the curves into pieces for the
// kernel's builder, and the grid copied out.
#include "modelling/net_surface.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "kernel/giassert.h"
#include "kernel/net_surf_builder.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/views.h"

namespace {

// Turns two crossing lists of spline curves, x and y, into one grid of Bezier control points. It
// works on copies: both lists are read and checked, loops are closed, a tolerance is chosen and,
// with flag 0, the y-curves are adjusted to the x-curves. add_pieces then cuts one family at its
// crossings with the other, once for x and once for y, and the builder needs both sets of pieces
// before it solves. A call yields 1 on success, 0 when the grid cannot be allocated, -1 when no
// net can be built and -2 on Esc; the user's curves change after success alone.
constexpr const char* gi_assert_unit = "NET2BEZ";
// 2^-23 is both the widest end gap that still counts as a loop and the floor below which the net's
// own tolerance is dropped.
constexpr double kEqual = 1.1920928955078125e-07;

using zor::model::span_count;
using zor::modelling::FindNetCrossing;
using zor::modelling::OrientNetCurve;
using zor::modelling::post_net_progress;

// Measures the control polygon, not the curve; a Bezier curve is never longer than its polygon, so
// this is an upper bound.
double polygon_length(const CurveRecord* c) {
  double L = 0;
  for (int i = 1; i < c->count; ++i) {
    const Point3d &a = c->points[i - 1], &b = c->points[i];
    L += std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  }
  return L;
}

double end_gap(const CurveRecord* c) {
  const Point3d &a = c->points[0], &b = c->points[c->count - 1];
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// One family of the net: the copies the call works on (a closed list names
// its first copy again at the end), the originals in list order.
struct Family {
  std::vector<CurveRecord*> curves;
  std::vector<CurveRecord*> originals;
  std::vector<EntListNode*> nodes;
  double min_len = 0.0;
  // 1 when the last entry repeats the first; also subtracted from the curve count to leave that
  // repeat out.
  int closed = 0;
};

// Frees its records on every way out of giNetToBezierSurface, so a record may be entered here just
// once.
struct Work {
  std::vector<CurveRecord*> owned;
  ~Work() {
    for (CurveRecord* r : owned) zor::model::free_curve_record(r);
  }
};

// Reads a list into copies; false (reported) when the list is too short or
// names something that is not a spline.
bool read_family(EntListNode* list, const char* too_few, Family& f, Work& w) {
  std::map<const CurveRecord*, CurveRecord*> copies;
  for (EntListNode* n = list; n; n = n->next) {
    Obj3D* e = n->entity;
    CurveRecord* c = e && (e->type & kTypeBits) == kTypeSpline ? static_cast<CurveRecord*>(e->data) : nullptr;
    GI_CHECK(c && c->count >= 4, "not a spline");
    if (!c || c->count < 4) return false;
    // A record named twice shares one copy: the closed list A, B, C, A gives four entries but
    // three copies, each owned once.
    CurveRecord*& copy = copies[c];
    if (!copy) {
      copy = zor::model::copy_curve_record(c);
      if (!copy) return false;
      w.owned.push_back(copy);
    }
    f.curves.push_back(copy);
    f.originals.push_back(c);
    f.nodes.push_back(n);
    double L = polygon_length(c);
    if (f.curves.size() == 1 || L < f.min_len) f.min_len = L;
  }
  const int n = static_cast<int>(f.curves.size());
  GI_CHECK(n >= 2, too_few);
  if (n < 2) return false;
  // Closure goes by record identity, not by shape or position.
  f.closed = f.originals.back() == f.originals.front() ? 1 : 0;
  GI_CHECK(!(f.closed && n <= 2), "two coincident curves");
  for (int i = 1; i < n - f.closed; ++i)
    for (int k = 0; k < i; ++k)
      if (f.originals[i] == f.originals[k]) {
        GI_FAIL("two coincident curves");
        return false;
      }
  return !(f.closed && n <= 2);
}

// A closed family makes every curve of the other a loop: ends within 2^-23
// are made equal; false when one is open.
bool close_loops(const Family& closed, Family& other) {
  if (!closed.closed) return true;
  for (CurveRecord* c : other.curves) {
    if (end_gap(c) > kEqual) return false;
    // Only the copy is closed here; the user's curve follows in close_originals once the surface
    // exists.
    c->points[c->count - 1] = c->points[0];
  }
  return true;
}

// The pieces of every curve of `cut` between its crossings with the curves
// of `by`; percent from base by 15. 1, -1 or -2.
int add_pieces(Family& cut, const Family& by, giNetSurfBuilder& b, bool y_pieces, int base) {
  const int n = static_cast<int>(cut.curves.size());
  const double tol = zor::model::global_tolerance();
  for (int k = 0; k < n; ++k) {
    CurveRecord* X = cut.curves[k];
    post_net_progress(std::min(base + 15, base + (k + 1) * 15 / n));
    if (zor::model::esc_pressed()) return -2;
    zor::modelling::NetCrossing first;
    // X may be reversed in place here, so the failures below set result and break instead of
    // returning: the reversal has to be undone before the next family uses X.
    const int rev = OrientNetCurve(by.curves, X, &first);
    const double spans = span_count(X);
    double dist = first.dist, tX = first.tC, tOther = first.tOther;
    if (rev || !first.found) FindNetCrossing(X, 0, spans, by.curves[0], 0, span_count(by.curves[0]), &dist, &tX, &tOther);
    int result = dist > tol ? -1 : 1;
    // Crossings must follow the order of the list: each search starts at the previous parameter,
    // and a hit that does not advance ends the net. On a loop this places the repeated last curve
    // at the far end of X, not at 0 again.
    for (size_t p = 1; result == 1 && p < by.curves.size(); ++p) {
      const double prevT = tX;
      if (prevT >= spans) {
        if (!y_pieces) {
          result = -1;
          break;
        }
        GI_FAIL("defect");
      }
      if (zor::model::esc_pressed()) {
        result = -2;
        break;
      }
      FindNetCrossing(X, prevT, spans, by.curves[p], 0, span_count(by.curves[p]), &dist, &tX, &tOther);
      if (dist > tol || tX <= prevT) {
        result = -1;
        break;
      }
      // A piece may cover several spans. From 0.5 to 2.25 it takes spans 0 to 2 with local ranges
      // 0.5-1, 0-1 and 0-0.25; an end at exactly 2 stops with span 1, so no empty piece is added.
      const int first = static_cast<int>(std::floor(prevT)), last = static_cast<int>(std::ceil(tX)) - 1;
      for (int s = first; s <= last; ++s) {
        Vector3 hull[4];
        for (int i = 0; i < 4; ++i) {
          // Neighbouring spans share an end point, hence the step of 3 for hulls of 4.
          const Point3d& q = X->points[3 * s + i];
          hull[i] = Vector3(q.x, q.y, q.z);
        }
        const double t0 = s == first ? prevT - s : 0.0, t1 = s == last ? tX - s : 1.0;
        if (y_pieces)
          b.add_y_piece(hull, k, static_cast<int>(p) - 1, t0, t1);
        else
          b.add_x_piece(hull, k, static_cast<int>(p) - 1, t0, t1);
      }
    }
    if (rev) curve_reverse(X);
    if (result != 1) return result;
  }
  return 1;
}

// The new entities of the adjusted y-curves, named by the y-list's nodes.
void replace_y_entities(Family& ys, const std::vector<CurveRecord*>& adjusted) {
  std::map<const CurveRecord*, Obj3D*> made;
  for (size_t k = 0; k < ys.nodes.size(); ++k) {
    // Keyed by record, so the two ends of a closed list name the same new entity.
    Obj3D*& e = made[adjusted[k]];
    if (!e) {
      const CurveRecord* r = adjusted[k];
      e = Obj3D_PolylineFromPoints(&r->points[0].x, r->count);
      if (!e) continue;
      {
        zor::model::DisplayLock lock;
        Obj3D_SetType(e, kTypeSpline);
      }
      zor_display_entity(e);
    }
    ys.nodes[k]->entity = e;
  }
}

// The closures of the copies carried over to the user's curves.
void close_originals(const Family& closed, const Family& other) {
  if (!closed.closed) return;
  zor::model::DisplayLock lock;
  for (CurveRecord* c : other.originals) c->points[c->count - 1] = c->points[0];
}

}  // namespace

extern "C" int giNetToBezierSurface(EntListNode* x_curves, EntListNode* y_curves, int* nu, int* nv,
                                    double** points, int flag) {
  GI_CHECK(nu && nv && points, "invalid argument | zero ptr");
  GI_CHECK(x_curves, "invalid argument | zero ptr");
  GI_CHECK(y_curves, "invalid argument | zero ptr");
  if (!nu || !nv || !points || !x_curves || !y_curves) return -1;
  Work work;
  Family xs, ys;
  if (!read_family(x_curves, "invalid argument | too few x_curves", xs, work)) return -1;
  if (!read_family(y_curves, "invalid argument | too few y_curves", ys, work)) return -1;
  if (!close_loops(xs, ys) || !close_loops(ys, xs)) return -1;
  const int nx = static_cast<int>(xs.curves.size()), ny = static_cast<int>(ys.curves.size());
  const double saved = zor::model::global_tolerance();
  // At most a tenth of the shortest polygon's share per crossing curve: length 0.1 with 5 curves
  // allows 0.002. A result under 2^-23 falls back to the caller's tolerance.
  double tol = std::min(saved, 0.1 * xs.min_len / nx);
  tol = std::min(tol, 0.1 * ys.min_len / ny);
  if (tol < kEqual) tol = saved;
  zor::model::ToleranceScope scope(tol);
  std::vector<CurveRecord*> adjusted = ys.curves;
  if (flag == 0) {
    std::vector<CurveRecord*> made;
    int r = zor::modelling::AdjustNetYCurves(xs.curves, adjusted, xs.closed, ys.closed, made);
    // Handed to work before r is tested, so that records made by a failed adjustment are freed
    // too.
    work.owned.insert(work.owned.end(), made.begin(), made.end());
    if (r != 1) return r == 0 ? 0 : r;
    ys.curves = adjusted;
  }
  // A closed y-list is what makes the x-curves loops, and the reverse; see close_loops.
  giNetSurfBuilder builder(nx, ny, tol, ys.closed, xs.closed);
  builder.progress = [](int percent) { post_net_progress(percent); };
  int r = add_pieces(xs, ys, builder, false, 0);
  if (r != 1) return r;
  post_net_progress(15);
  if (zor::model::esc_pressed()) return -2;
  r = add_pieces(ys, xs, builder, true, 15);
  if (r != 1) return r;
  post_net_progress(30);
  if (zor::model::esc_pressed()) return -2;
  if (flag == 0 && !builder.is_complete()) return -1;
  r = builder.solve();
  if (r == -2 || zor::model::esc_pressed()) return -2;
  if (r != 0) return -1;
  const int cols = builder.num_cols(), rows = builder.num_rows();
  double* out = static_cast<double*>(zor::model::model_malloc(sizeof(double) * 3 * cols * rows));
  GI_CHECK(out, "Allocation failure");
  if (!out) return 0;
  // Points along b are adjacent: with 4 rows, a = 1 and b = 2 is point 6, at doubles 18 to 20. On
  // success the caller takes over the array.
  for (int b = 0; b < rows; ++b)
    for (int a = 0; a < cols; ++a) builder.grid(b, a).get(out + 3 * (a * rows + b));
  *nu = cols;
  *nv = rows;
  *points = out;
  close_originals(xs, ys);
  close_originals(ys, xs);
  if (flag == 0) replace_y_entities(ys, adjusted);
  post_net_progress(100);
  return 1;
}

// Flag 0 also means that the nodes of y_curves name new, adjusted entities afterwards.
extern "C" int giSurfaceFromCurveNet(EntListNode* x_curves, EntListNode* y_curves, int* nu, int* nv,
                                     double** points) {
  return giNetToBezierSurface(x_curves, y_curves, nu, nv, points, 0);
}
