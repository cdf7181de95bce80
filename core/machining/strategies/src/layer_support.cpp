// Heights, curve contours and section contours for the layer strategies.
#include "strategies/layer_support.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "contour/chain_edit.h"
#include "contour/tolerances.h"
#include "mesh/zlevel.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
#include "modelling/modelling_input.h"
#include "utils/param_store.h"

namespace zor::strategies {
namespace {

constexpr double kTiny = 1.1920928955078125e-7;  // 2^-23
constexpr int kMsgOutOfMemory = 201;
constexpr int kMsgEsc = 702;
// Spline ends nearer than this in plan are made to coincide before the approximation.
constexpr double kCloseEnds = 0.1;

using Crlapr = int(const double*, const double*, double*, double*, const double*, double*, double*, int*, int*,
                   double*, double*, double*);

// Appends one element; false out of memory.
bool add(BCntElement** cursor, BCnt* head, int kind, int dir, double x, double y, double z, double cx = 0.0,
         double cy = 0.0, double r = 0.0) {
  // A nonzero return from AddBCntElement means failure, and the head is then left as it was. On
  // success the cursor is the newest element, so `first` is set once and `last` follows the
  // cursor.
  if (AddBCntElement(cursor, 0, kind, dir, x, y, z, cx, cy, r, 0.0, 0.0, 0.0, 0.0)) return false;
  if (!head->first) head->first = *cursor;
  head->last = *cursor;
  return true;
}

// A spline's spans by lines and arcs within the model accuracy; 0 done,
// 1 out of memory, 2 Esc or a failed approximation.
int spline_elements(const double* pts, int count, BCnt* head, BCntElement** cursor) {
  // The approximation routine is looked up by name at run time; without it, or with fewer points
  // than one cubic span needs, the result is 2.
  auto* approx = shell::entry<Crlapr>("crlapr");
  if (!approx || count < 4) return 2;
  std::vector<double> x(count), y(count);
  for (int i = 0; i < count; ++i) x[i] = pts[3 * i], y[i] = pts[3 * i + 1];
  if (std::hypot(x[count - 1] - x[0], y[count - 1] - y[0]) < kCloseEnds) x[count - 1] = x[0], y[count - 1] = y[0];
  // The whole contour lies at the height of the first control point; the heights of the other
  // points are not used.
  const double z = pts[2];
  if (!add(cursor, head, 0, 0, x[0], y[0], z)) return 1;
  std::vector<double> px(1000), py(1000), rad(1000), cx(1000), cy(1000);
  std::vector<int> codes(1000);
  // Neighbouring spans share a control point, so 7 points make 6 / 3 = 2 spans and the parameter
  // runs from 0 to 2.
  double t0 = 0.0, t1 = (count - 1) / 3;
  const double tol = LayerModelTolerance();
  // The loop ends when the two parameters meet, so it relies on the routine moving them through
  // the pointers it is given.
  while (std::fabs(t1 - t0) > kTiny) {
    int n = 0;
    const int r = approx(x.data(), y.data(), &t0, &t1, &tol, px.data(), py.data(), codes.data(), &n, rad.data(),
                         cx.data(), cy.data());
    if (r != 1) return 2;
    for (int i = 1; i < n; ++i) {
      // A negative code marks an arc: point i lies on it, point i + 1 ends it, and -code - 1 is
      // the index of its centre and radius, so -1 means entry 0. The extra ++i below steps over
      // the end point already used.
      if (codes[i] < 0 && i + 1 < n) {
        const int k = -codes[i] - 1;
        const BCntElement* from = *cursor;
        // The cross product of the two chords gives the sense of the arc. From (0, 0) over (1, 1)
        // to (2, 0) it is -1 - 1 = -2, so the direction is -1, clockwise.
        const double turn = (px[i] - from->x) * (py[i + 1] - py[i]) - (py[i] - from->y) * (px[i + 1] - px[i]);
        if (!add(cursor, head, 2, turn > 0 ? 1 : -1, px[i + 1], py[i + 1], z, cx[k], cy[k], rad[k])) return 1;
        ++i;
      } else if (!add(cursor, head, 1, 0, px[i], py[i], z)) {
        return 1;
      }
    }
    // A batch with fewer than two points adds no element; going on could repeat the same call
    // without end.
    if (n < 2) return 2;
  }
  return 0;
}

constexpr int kPromptHeightCurve = 401;
constexpr int kSamplesPerSpan = 64;

// The curve as a dense polyline: its own points for a line or polyline,
// each Bezier span sampled for a spline.
std::vector<Point3d> curve_points(Obj3D* e) {
  // Stays empty for an entity that has no curve record or fewer than two points, and
  // HeightsAlongPoints then gives no heights.
  std::vector<Point3d> out;
  const CurveRecord* c = CurveOf(e);
  if (!c || c->count < 2) return out;
  if ((e->type & kTypeBits) != kTypeSpline) {
    out.assign(c->points, c->points + c->count);
    return out;
  }
  // Each span starts where the one before ended, so sampling begins at i = 1 and no point is
  // doubled: two spans give 1 + 2 * 64 = 129 points.
  const int spans = model::span_count(c);
  out.push_back(c->points[0]);
  for (int s = 0; s < spans; ++s)
    for (int i = 1; i <= kSamplesPerSpan; ++i) {
      double p[3];
      bezier_point(static_cast<double>(i) / kSamplesPerSpan, c->points + 3 * s, p);
      out.push_back({p[0], p[1], p[2]});
    }
  return out;
}

double seg_length(const Point3d& a, const Point3d& b) { return std::hypot(b.x - a.x, b.y - a.y, b.z - a.z); }

}  // namespace

// Walks the polyline by its length in space, from the higher end down, and takes the height at
// every `step` of that length. The step is thus not a height difference: on a flat stretch many
// stops may add no layer. The points come by value, so reversing them leaves the caller's copy
// alone.
std::vector<double> HeightsAlongPoints(std::vector<Point3d> pts, double step, double accuracy, bool mark) {
  std::vector<double> out;
  if (pts.size() < 2 || !(step > 0.0)) return out;
  if (pts.front().z < pts.back().z) std::reverse(pts.begin(), pts.end());
  double total = 0.0;
  for (size_t i = 1; i < pts.size(); ++i) total += seg_length(pts[i - 1], pts[i]);
  // Rounding up makes the last stop the end of the curve: a length of 25 with a step of 10 gives
  // stops at 10, 20 and 25.
  const int n = static_cast<int>(std::ceil(total / step));
  size_t seg = 1;
  double walked = 0.0;  // length up to pts[seg - 1]
  for (int i = 1; i <= n; ++i) {
    const double s = std::min(i * step, total);
    // The stops only move forward, so `seg` and `walked` carry on from the stop before. The size
    // test keeps `seg` on the last segment when rounding puts s just past the end.
    while (seg + 1 < pts.size() && walked + seg_length(pts[seg - 1], pts[seg]) < s) {
      walked += seg_length(pts[seg - 1], pts[seg]);
      ++seg;
    }
    const Point3d& a = pts[seg - 1];
    const Point3d& b = pts[seg];
    const double len = seg_length(a, b);
    // A segment of no length would divide by zero, so its end point is taken.
    const double f = len > 0.0 ? std::clamp((s - walked) / len, 0.0, 1.0) : 1.0;
    const double p[3] = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
    // Marked before the height is judged, so a stop that adds no layer gets its marker too.
    if (mark) modelling::create_marker_point(p);
    // A height that does not go down by the accuracy adds no layer.
    if (out.empty() || p[2] <= out.back() - accuracy) out.push_back(p[2]);
  }
  return out;
}

// Never returns zero or less, so callers can use it as an approximation tolerance without a test
// of their own.
double LayerModelTolerance() {
  double t = 0.0;
  ZorGetTolerance(&t);
  return t > 0.0 ? t : 0.01;
}

// The top is no height itself and the bottom is the last one. From 25 down to 0 by 10 gives 15, 5
// and 0, the last step being cut short. Each height is worked out from the top, so rounding errors
// do not add up.
std::vector<double> UniformZLevelHeights(double bottom, double top, double step) {
  std::vector<double> out;
  if (!(step > 0.0) || !(top > bottom)) return out;
  const int n = static_cast<int>(std::ceil((top - bottom) / step));
  for (int i = 1; i <= n; ++i) {
    const double h = top - i * step;
    if (h < bottom + kTiny) {
      out.push_back(bottom);
      break;
    }
    out.push_back(h);
  }
  return out;
}

// With step type 1 the heights come from a curve the user picks, and `bottom` and `top` play no
// part. An empty result stands for a pick that was given up, for input that yields no heights, or
// for lack of memory, which alone gives a message here.
std::vector<double> ZLevelHeights(double bottom, double top, double* step) {
  double s = 10.0;
  int type = 0;
  ZPRM_Get("Sys/Mill/ZLevel/Step", ZPRM_DOUBLE, &s);
  ZPRM_Get("Sys/Mill/ZLevel/nStepType", ZPRM_INT, &type);
  *step = s;
  try {
    if (type == 1) {
      PickResult r;
      if (modelling::pick_entity(kPromptHeightCurve, kMaskCurves, &r, false) != modelling::kStatusPoint || !r.entity)
        return {};
      return HeightsAlongPoints(curve_points(r.entity), s, LayerModelTolerance(), true);
    }
    return UniformZLevelHeights(bottom, top, s);
  } catch (const std::bad_alloc&) {
    zor_message(kMsgOutOfMemory);
    return {};
  }
}

// True with the list unchanged means there was nothing to convert: no entity, another type, or
// fewer than two points. False means the conversion failed after a message, with the unfinished
// contour taken off the list again.
bool CurveToContour(Obj3D* entity, BCnt** list) {
  if (!entity) return true;
  const uint32_t type = entity->type & kTypeBits;
  if (type != kTypeSpline && type != kTypeLine && type != kTypePolyline) return true;
  int kind = 0, count = 0, colour = 0, level = 0, visible = 0;
  Obj3D_GetInfo(entity, &kind, &count, &colour, &level, &visible);
  if (count < 2) return true;
  std::vector<double> pts;
  try {
    pts.resize(3 * static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    zor_message(kMsgOutOfMemory);
    return false;
  }
  Obj3D_GetData(entity, pts.data());
  // The new contour goes to the end, so contours gathered earlier keep their places.
  BCnt** tail = list;
  while (*tail) tail = &(*tail)->next;
  if (AddBCnt(tail, 0, nullptr, nullptr, 0)) {
    zor_message(kMsgOutOfMemory);
    return false;
  }
  BCnt* head = *tail;
  double acc = 0.0, far = 0.0;
  GetEngineTolerances(&acc, &far);
  // Judged in plan only: ends that differ just in height still count as closed.
  const bool closed = std::hypot(pts[3 * (count - 1)] - pts[0], pts[3 * (count - 1) + 1] - pts[1]) < acc;
  BCntElement* cursor = nullptr;
  int r = 0;
  if (type == kTypeSpline) {
    r = spline_elements(pts.data(), count, head, &cursor);
  } else {
    for (int i = 0; i < count && !r; ++i)
      if (!add(&cursor, head, i ? 1 : 0, 0, pts[3 * i], pts[3 * i + 1], pts[3 * i + 2])) r = 1;
  }
  // A closed line or polyline already ends within `acc` of its start, so this closing line serves
  // a spline whose approximation stopped further away.
  if (!r && closed && head->last && std::hypot(head->last->x - pts[0], head->last->y - pts[1]) > acc &&
      !add(&cursor, head, 1, 0, pts[0], pts[1], pts[2]))
    r = 1;
  if (r == 2) zor_message(kMsgEsc);
  if (r || !head->first) {
    // A half-built contour would bound the wrong area: it goes.
    FreeBCnt(RemoveBCnt(head, list));
    if (r == 1) zor_message(kMsgOutOfMemory);
    return false;
  }
  head->closed = closed ? 1 : 0;
  UpdateBCnt(head);
  return true;
}

namespace {

// The section lines at height z as closed contours (the lines deleted).
BCnt* LinesToContours(mesh::ZLevelLine* lines, double z, int* status) {
  // Runs through even when *status is already set: the loop is then skipped, the lines are still
  // deleted and the result is null. The caller must not use `lines` afterwards.
  BCnt* list = nullptr;
  for (mesh::ZLevelLine* l = lines; l && !*status; l = l->Next) {
    if (l->count < 1) break;
    BCnt* head = nullptr;
    if (AddBCnt(&head, 0, nullptr, nullptr, 1)) {
      *status = 1;
      break;
    }
    BCntElement* cursor = nullptr;
    // The start of piece 0 opens the contour and each piece then adds its own end point. A dir of
    // 0 makes a line, any other value an arc with that sense.
    bool ok = add(&cursor, head, 0, 0, l->X[0], l->Y[0], z);
    for (int i = 0; i < l->count && ok; ++i) {
      double x0, y0, x1, y1, r, cx, cy;
      int dir = 0;
      mesh::ZLevelLineAt(l, i, &x0, &y0, &x1, &y1, &r, &cx, &cy, &dir);
      ok = add(&cursor, head, dir ? 2 : 1, dir, x1, y1, z, cx, cy, dir ? r : 0.0);
    }
    if (!ok) {
      FreeBCnt(head);
      *status = 1;
      break;
    }
    UpdateBCnt(head);
    // Added at the front, so the contours come out in the reverse order of the lines.
    head->next = list;
    list = head;
  }
  delete lines;
  if (*status) FreeBCntList(&list);
  return list;
}

}  // namespace

BCnt* ZLevelSectionContours(mesh::Zlevel& grid, double z, int* status) {
  int count = 0;
  mesh::ZLevelLine* lines = nullptr;
  *status = grid.ZLevelSections(z, &count, &lines);
  return LinesToContours(lines, z, status);
}

// Entry k of `out` holds the contours at z[k], null where there are none. It is all or nothing:
// after the first failure the remaining lines are deleted without being converted, and the lists
// already made are freed at the end. n must not be negative, as it is cast to a size.
int ZLevelSectionContoursAt(mesh::Zlevel& grid, const double* z, int n, std::vector<BCnt*>* out) {
  std::vector<mesh::ZLevelLine*> lines(static_cast<std::size_t>(n), nullptr);
  std::vector<int> counts(static_cast<std::size_t>(n), 0);
  out->assign(static_cast<std::size_t>(n), nullptr);
  int status = grid.ZLevelSectionsAt(z, n, 0, lines.data(), counts.data());
  for (int k = 0; k < n; ++k) {
    if (status == 0) {
      (*out)[static_cast<std::size_t>(k)] = LinesToContours(lines[static_cast<std::size_t>(k)], z[k], &status);
    } else {
      delete lines[static_cast<std::size_t>(k)];
    }
  }
  if (status != 0)
    for (BCnt*& list : *out) FreeBCntList(&list);
  return status;
}

}  // namespace zor::strategies
