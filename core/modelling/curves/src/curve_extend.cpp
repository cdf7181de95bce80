// A curve extended at one of its ends, by a length along its end direction
// or up to a point, with a span that continues it smoothly.
#include <cmath>

#include "base/input_wait.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_edit.h"
#include "modelling/modelling_input.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptCurve = 3;
constexpr int kPromptTarget = 213;
constexpr int kQuestionEnd = 285;
constexpr int kQuestionTarget = 291;
constexpr int kTitleKind = 289;
constexpr int kKindLines = 290;
constexpr int kTemplateLength = 286;
constexpr int kErrOutOfRange = 312;

// What the extension remembers while the program runs.
struct ExtendSettings {
  double length = 1.0;
  int kind = 1;  // 1 by a length, 2 to a point
};
ExtendSettings& settings() {
  static ExtendSettings s;
  return s;
}

void span_in(const Point3d* p, double x[4], double y[4], double z[4]) {
  for (int i = 0; i < 4; ++i) x[i] = p[i].x, y[i] = p[i].y, z[i] = p[i].z;
}
Point3d at(const double x[4], const double y[4], const double z[4], int i) { return {x[i], y[i], z[i]}; }
void span_out(const Point3d q[4], double x[4], double y[4], double z[4]) {
  for (int i = 0; i < 4; ++i) x[i] = q[i].x, y[i] = q[i].y, z[i] = q[i].z;
}

// A chain of the curve's points with the new points appended, made into
// the result of the type; the chain and the curve are deleted.
Obj3D* append_points(Obj3D* C, const Point3d* extra, int n, uint32_t type) {
  Obj3D* chain = Obj3D_CurveToChain(C);
  if (!chain) return nullptr;
  bool ok = true;
  for (int i = 0; ok && i < n; ++i) ok = Obj3D_ChainAddPoint(chain, extra[i].x, extra[i].y, extra[i].z) == 1;
  Obj3D* R = ok ? Obj3D_ChainToPolyline(chain) : nullptr;
  Obj3D_Delete(chain);
  if (!R) return nullptr;
  Obj3D_Delete(C);
  Obj3D_SetType(R, type);
  Obj3D_UpdateExtent(R);
  zor_display_entity(R);
  return R;
}

// The span after the curve's last span (its last four control points),
// made by the extension.
template <typename F>
void new_span(const CurveRecord* c, Point3d q[4], F extend) {
  double x[4], y[4], z[4], ox[4], oy[4], oz[4];
  span_in(c->points + c->count - 4, x, y, z);
  extend(x, y, z, ox, oy, oz);
  for (int i = 0; i < 4; ++i) q[i] = at(ox, oy, oz, i);
}

bool is_spline(const Obj3D* e) { return (e->type & kTypeBits) == kTypeSpline; }

// Which end to extend: 1 the end, 0 the start, -1 cancelled. The side
// offered first is the one chosen last.
int choose_end(Obj3D* E, int* offered) {
  for (;;) {
    double p[3];
    Obj3D_EvalPoint(E, *offered, p, nullptr, nullptr);
    Obj3D* marker = create_marker_point(p);
    const int answer = zor_get_alternative_u(kQuestionEnd);
    if (marker) {
      erase_entity(marker);
      Obj3D_Delete(marker);
    }
    if (answer < 0) return -1;
    if (answer == kStatusPoint) return *offered;
    *offered = 1 - *offered;
  }
}

// Extends E (already in the model) again and again, one undo step each.
void extend_repeatedly(Obj3D* E, bool reverse) {
  Obj3D_DeleteTwin2D(E);
  Obj3D* C = CurveCopyInSpace(E);
  if (C && reverse) curve_reverse(CurveOf(C));
  while (C) {
    Obj3D* R = settings().kind == 1 ? ExtendCurveByLength(C) : ExtendCurveToPoint(C);
    if (!R) break;
    Obj3D_Commit(R);
    Undo_NewStep();
    Undo_AddEntity(R);
    Undo_RemoveEntity(E);
    zor_display_entity(R);
    E = R;
    C = Obj3D_Copy(R);
  }
  if (C) Obj3D_Delete(C);
}

}  // namespace

extern "C" {

void ExtendSpanByLength(const double x[4], const double y[4], const double z[4], double L, double ox[4], double oy[4],
                        double oz[4]) {
  const Point3d P0 = at(x, y, z, 0), P1 = at(x, y, z, 1), P2 = at(x, y, z, 2), P3 = at(x, y, z, 3);
  Point3d q[4];
  q[0] = P3;
  Point3d t = P3 - P2;
  const double tl = len(t);
  if (tl + 1 != 1) {
    const double R2 = vec3_dot(P1 - P0, P1 - P0) + vec3_dot(P2 - P1, P2 - P1) + vec3_dot(P3 - P2, P3 - P2);
    q[1] = q[0] + (L / (3 * tl)) * t;
    // The old span's end curvature is carried over.
    const Point3d q2 = 2.0 * q[1] - q[0] + (L * L / R2) * (P1 - 2.0 * P2 + P3);
    const Point3d e = q2 - q[1];
    const double el = len(e);
    q[3] = el > 0 ? q[1] + ((L - len(q[1] - q[0])) / el) * e : q[1] + 2.0 * (q[1] - q[0]);
    q[2] = 0.5 * (q[1] + q[3]);
  } else {
    // No end tangent: a straight span along the chord of the last points.
    t = P3 - P1;
    vec3_normalize(&t);
    q[1] = q[0] + (L / 3) * t;
    q[2] = 2.0 * q[1] - q[0];
    q[3] = 2.0 * q[2] - q[1];
  }
  span_out(q, ox, oy, oz);
}

void ExtendSpanToPoint(const double x[4], const double y[4], const double z[4], double tx, double ty, double tz,
                       double ox[4], double oy[4], double oz[4]) {
  const Point3d P0 = at(x, y, z, 0), P2 = at(x, y, z, 2), P3 = at(x, y, z, 3), T{tx, ty, tz};
  Point3d q[4];
  q[0] = P3;
  q[3] = T;
  const double c = len(P3 - P0);
  q[1] = c + 1 == 1 ? q[0] + (1.0 / 3) * (T - q[0]) : q[0] + (len(T - q[0]) / c) * (P3 - P2);
  q[2] = 0.5 * (q[1] + q[3]);
  span_out(q, ox, oy, oz);
}

Obj3D* ExtendCurveByLength(Obj3D* C) {
  double& length = settings().length;
  if (edit_double(kTemplateLength, &length) != 1) return nullptr;
  CurveRecord* c = CurveOf(C);
  if (!c) return C;
  Obj3D* R = C;
  if (is_spline(C)) {
    if (length < 0) {
      error_message(kErrOutOfRange);
      return C;
    }
    Point3d q[4];
    new_span(c, q, [&](const double* x, const double* y, const double* z, double* ox, double* oy, double* oz) {
      ExtendSpanByLength(x, y, z, length, ox, oy, oz);
    });
    return append_points(C, q + 1, 3, kTypeSpline);
  }
  if (C->type & (kTypeLine | kTypePolyline)) {
    Point3d P, D;
    Obj3D_EvalPoint(C, 1, &P.x, &D.x, nullptr);
    vec3_normalize(&D);
    DisplayLock lock;
    c->points[c->count - 1] = P + length * D;
  }
  Obj3D_UpdateExtent(R);
  zor_display_entity(R);
  return R;
}

Obj3D* ExtendCurveToPoint(Obj3D* C) {
  Point3d T;
  for (;;) {
    if (request_point(kPromptTarget, &T.x) != kStatusPoint) return nullptr;
    Obj3D* marker = create_marker_point(&T.x);
    const int answer = zor_get_alternative_u(kQuestionTarget);
    if (marker) {
      erase_entity(marker);
      Obj3D_Delete(marker);
    }
    if (answer < 0) return nullptr;
    if (answer == kStatusPoint) break;
  }
  const CurveRecord* c = CurveOf(C);
  if (c && is_spline(C)) {
    Point3d q[4];
    new_span(c, q, [&](const double* x, const double* y, const double* z, double* ox, double* oy, double* oz) {
      ExtendSpanToPoint(x, y, z, T.x, T.y, T.z, ox, oy, oz);
    });
    return append_points(C, q + 1, 3, kTypeSpline);
  }
  return append_points(C, &T, 1, kTypePolyline);
}

int ExtendCurvesCommand() {
  int offered = 0;
  PickResult pick;
  int status = pick_entity(kPromptCurve, kMaskCurves, &pick);
  while (status >= kStatusPoint && pick.entity) {
    const int end = choose_end(pick.entity, &offered);
    if (end < 0) break;
    const int kind = ask_alternative(kTitleKind, kKindLines, 2, settings().kind);
    if (kind < 1) break;
    settings().kind = kind;
    extend_repeatedly(pick.entity, end == 0);
    pick = PickResult{};
    status = pick_entity(kPromptCurve, kMaskCurves, &pick);
  }
  return 0;
}

}  // extern "C"
