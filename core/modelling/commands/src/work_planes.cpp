// Work planes: planes made from points, lines, curves and other planes,
// each shown with its axes, confirmed and given a name of its own.
#include "modelling/work_planes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/entry_table.h"
#include "base/messages.h"
#include "model/curve_eval.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/selection.h"
#include "model/vec3.h"
#include "model/views.h"
#include "model/work_planes.h"
#include "modelling/modelling_input.h"
#include "modelling/nearest_point.h"

using namespace zor::modelling;
using zor::model::kZeroLength;

namespace {

// Turns picked points, lines, curves and planes into an origin and two axes, and from those into a
// named plane. Commands that already know an in-plane direction build the axes themselves; the
// others work out a normal and leave the axes and the check for degenerate input to
// CreatePlaneFromPointNormal. Both routes end in make_plane, which asks for the axes and then the
// name before it creates anything. Renaming, deleting and copying entities into a plane work on
// existing planes, and one numbered dispatcher reaches all the commands.
constexpr int kErrDegenerate = 402, kErrNameTaken = 407;
constexpr int kQuestionAxes = 245, kQuestionTwins = 75;
constexpr int kDialogName = 426, kDialogValue = 263;
constexpr int kPromptP0 = 238, kPromptP1 = 239, kPromptP2 = 240, kPromptLine = 2, kPromptAny = 9;
constexpr int kPromptTransfer = 471;
constexpr int kTwinPickMask = 262235;
constexpr uint32_t kCurveMask = kTypeSpline | kTypeLine | kTypePolyline | kTypeChain;
constexpr double kDegToRad = 0.017453292519943295, kRadToDeg = 57.29577951308232;

// The distance and the angle last entered, offered again.
struct PlaneValues {
  double distance = 0.0;
  double angle = 0.0;
};
PlaneValues& values() {
  static PlaneValues v;
  return v;
}

Point3d P(const double* a) { return {a[0], a[1], a[2]}; }
void put(const Point3d& p, double* a) { a[0] = p.x, a[1] = p.y, a[2] = p.z; }
double len(const Point3d& v) { return vec3_len(v.x, v.y, v.z); }

void frame(Obj3D* plane, double o[3], double x[3], double y[3]) { Obj3D_GetPlaneFrame(plane, o, x, y); }

double view_diagonal(double share) {
  ViewWindow w{};
  GetViewRecord(&w, GetCurrentView());
  return share * std::hypot(w.x2 - w.x1, w.y2 - w.y1);
}

Obj3D* choose_plane() {
  if (auto choose = zor::shell::entry<Obj3D*()>("ChoosePlane")) return choose();
  zor::model::unanswered("ChoosePlane");
  return nullptr;
}

// Shows a displayed point at the position picked. Callers use p only when the status is
// kStatusPoint.
int ask(int prompt, double p[3]) {
  const int status = request_point(prompt, p);
  if (status == kStatusPoint)
    if (Obj3D* e = Obj3D_CreatePoint(p[0], p[1], p[2])) zor_display_entity(e);
  return status;
}

// A picked line's points at 0 and 1.
bool pick_line(double l0[3], double l1[3], Obj3D** picked = nullptr) {
  PickResult r;
  if (pick_entity(kPromptLine, kTypeLine, &r) != kStatusPoint) return false;
  Obj3D_EvalPoint(r.entity, 0, l0, nullptr, nullptr);
  Obj3D_EvalPoint(r.entity, 1, l1, nullptr, nullptr);
  if (picked) *picked = r.entity;
  return true;
}

// The plane made, named and committed after the marker was accepted.
Obj3D* make_plane(const double o[3], const double x[3], const double y[3], double size, const char* proposal) {
  // Both questions come before the plane exists, so declining either leaves nothing to undo. Null
  // therefore stands for a refusal as well as for a failed creation.
  if (ConfirmPlaneAxes(o, x, y, size) < 1) return nullptr;
  char name[256] = "";
  if (proposal) std::snprintf(name, sizeof name, "%s", proposal);
  if (EditPlaneName(1, name) != 1) return nullptr;
  Obj3D* plane = Obj3D_CreatePlane();
  if (!plane) return nullptr;
  Obj3D_SetPlaneFrame(plane, o, x, y);
  std::snprintf(PlaneOf(plane)->name, sizeof PlaneOf(plane)->name, "%s", name);
  // Committed last, once the frame and the name are in place.
  Obj3D_Commit(plane);
  return plane;
}

// The tangent of a curve at its point nearest to p.
bool curve_tangent_near(Obj3D* curve, const double p[3], double d[3]) {
  double foot[3], t = 0, t2 = 0;
  NearestPointOnEntity(p, curve, foot, &t, &t2);
  // The nearest-point parameter is divided by the number of spans to bring it into 0 to 1 for the
  // evaluation. A spline uses three more points for each span, so 7 points make 2 spans and t =
  // 1.5 becomes 0.75; the other kinds have one span between neighbouring points.
  int spans = 1;
  if ((curve->type & kTypeBits) == kTypeSpline) {
    if (const CurveRecord* c = CurveOf(curve)) spans = (c->count - 1) / 3;
  } else if (const CurveRecord* c = CurveOf(curve)) {
    spans = c->count - 1;
  } else if (const PointChain* ch = ChainOf(curve)) {
    spans = ch->count - 1;
  }
  double q[3];
  // Cleared first, so that if no tangent is written the zero vector is later refused as a
  // degenerate normal.
  d[0] = d[1] = d[2] = 0;
  Obj3D_EvalPoint(curve, spans > 0 ? t / spans : 0.0, q, d, nullptr);
  return true;
}

// The model's entities whose 2D twins lie in the plane.
EntListNode* twins_of(Obj3D* plane) {
  EntListNode* list = nullptr;
  for (Obj3D* e = Obj3D_GetFirst(); e; e = Obj3D_GetNext(e))
    if ((e->type & kTypeHasTwin) && e->twin_plane == plane) EntList_Prepend(&list, e);
  return list;
}

int delete_plane_asking(Obj3D* plane) {
  EntListNode* twins = twins_of(plane);
  // Starts at 1 so that a plane without twins is deleted unasked. The answer is handed back
  // because DeletePlanesByPick goes on after 0 but stops on a negative one.
  int answer = 1;
  if (twins) answer = ConfirmEntList(twins, kQuestionTwins);
  EntList_Free(&twins);
  if (answer >= 1) {
    Obj3D_Delete(plane);
    RedrawView();
  }
  return answer;
}

int send_points(void* detail, Obj3D* plane, const Point3d* points, int n, int kind) {
  auto f = zor::shell::entry<int(void*, Obj3D*, int, const double*, int)>("Create_2D_Object");
  if (!f) return zor::shell::command_unavailable("Create_2D_Object");
  // Passes the points as one flat array of doubles, which relies on Point3d being x, y, z with no
  // padding and on n being at least 1.
  return f(detail, plane, n, &points[0].x, kind);
}

// The kinds sent are 1 for a point, 2 for a line, 3 for a polyline and 4 for a spline. Surfaces go
// as their display lines and shells member by member; other types are skipped silently.
void transfer_entity(void* detail, Obj3D* plane, Obj3D* e) {
  const uint32_t type = e->type & kTypeBits;
  if (type == kTypePoint) {
    if (const PointNode* p = PointOf(e)) send_points(detail, plane, &p->point, 1, 1);
  } else if (type == kTypeLine || type == kTypePolyline || type == kTypeSpline) {
    const CurveRecord* c = CurveOf(e);
    const int kind = type == kTypeLine ? 2 : type == kTypePolyline ? 3 : 4;
    if (c && c->count > 0) send_points(detail, plane, c->points, c->count, kind);
  } else if (type == kTypeSurface) {
    TransferSurfaceIsoLinesToPlane(detail, plane, e);
  } else if (type == kTypeShell) {
    if (const ShellData* s = ShellOf(e))
      for (int k = 0; k < s->count; ++k) TransferSurfaceIsoLinesToPlane(detail, plane, s->members[k]);
  }
}

}  // namespace

extern "C" {

int PlaneFrameFromNormal(const double N[3], double X[3], double Y[3]) {
  Point3d n = P(N);
  if (vec3_normalize(&n) < kZeroLength) return 0;
  // (n.y, -n.x, 0) is perpendicular to n but vanishes when n runs along z, hence the separate
  // case. N = (0, 0, 5) gives X = (0, 1, 0) and Y = (1, 0, 0), so X x Y points along -N; code that
  // derives a normal from the axes gets that direction.
  Point3d x = std::fabs(n.x) < kZeroLength && std::fabs(n.y) < kZeroLength ? Point3d{0, n.z, 0} : Point3d{n.y, -n.x, 0};
  Point3d y = vec3_cross(x, n);
  vec3_normalize(&x);
  vec3_normalize(&y);
  put(x, X);
  put(y, Y);
  return 1;
}

Obj3D* CreatePlaneFromPointNormal(const double Pt[3], const double N[3]) {
  double X[3], Y[3];
  // The common check for the commands that compute a normal: parallel lines, a point on the line
  // or a missing tangent all arrive here as a zero vector.
  if (!PlaneFrameFromNormal(N, X, Y)) {
    zor_error_message(kErrDegenerate);
    return nullptr;
  }
  return make_plane(Pt, X, Y, view_diagonal(0.2), nullptr);
}

EntListNode* BuildPlaneAxesMarker(const double o[3], const double X[3], const double Y[3], double s) {
  struct Uv {
    double u, v;
  };
  // Coordinates are in units of s along X and Y, so with s = 10 the entry {1, 0} lies 10 along X
  // from the origin. The letters X and Y take two lines each, and the axes with both arrowheads
  // are one line of 9 points; pts below has room for no more than that.
  static const Uv x_a[] = {{0.9, -0.05}, {1.0, -0.25}}, x_b[] = {{0.9, -0.25}, {1.0, -0.05}};
  static const Uv y_stem[] = {{-0.15, 0.8}, {-0.15, 0.9}};
  static const Uv axes[] = {{0, 1}, {-0.05, 1.2}, {0.1, 1.2}, {0, 1}, {0, 0}, {1, 0}, {1.2, 0.1}, {1.2, -0.05}, {1, 0}};
  static const Uv y_arms[] = {{-0.2, 1.0}, {-0.15, 0.9}, {-0.1, 1.0}};
  const struct {
    const Uv* p;
    int n;
  } lines[] = {{x_a, 2}, {x_b, 2}, {y_stem, 2}, {axes, 9}, {y_arms, 3}};
  EntListNode* list = nullptr;
  for (const auto& l : lines) {
    double pts[9][3];
    for (int k = 0; k < l.n; ++k)
      for (int c = 0; c < 3; ++c) pts[k][c] = o[c] + X[c] * (s * l.p[k].u) + Y[c] * (s * l.p[k].v);
    Obj3D* e = Obj3D_PolylineFromPoints(&pts[0][0], l.n);
    if (!e) break;
    Obj3D_SetFlags(e, kStateClearBits | kStatePickable);
    Obj3D_SetFlags(e, kStateVisible);
    // An entity that did not get into the list would have no owner, so it is deleted here. The
    // caller owns the list and the entities in it, which may be fewer than five.
    if (!EntList_Prepend(&list, e)) {
      Obj3D_Delete(e);
      break;
    }
  }
  return list;
}

int ConfirmPlaneAxes(const double o[3], const double X[3], const double Y[3], double s) {
  EntListNode* marker = BuildPlaneAxesMarker(o, X, Y, s);
  const int answer = ConfirmEntList(marker, kQuestionAxes);
  // The marker goes whatever the answer was. Its entities are deleted while the list can still be
  // walked, the nodes after that.
  for (EntListNode* n = marker; n; n = n->next) {
    zor::model::erase_entity(n->entity);
    Obj3D_Delete(n->entity);
  }
  EntList_Free(&marker);
  return answer;
}

int EditPlaneName(int mode, char name[256]) {
  auto edit = zor::shell::entry<int(int, int, ...)>("zor_edit_params");
  if (!edit) {
    zor::model::unanswered("parameter dialog");
    return 0;
  }
  const std::string old = name;
  for (;;) {
    if (edit(0, kDialogName, name) != 1) return 0;
    // When renaming (mode 0), an unchanged name must pass before the lookup, which would find the
    // plane's own name and refuse it. A refused name stays in the buffer and is offered again for
    // editing.
    if (mode == 0 && old == name) return 1;
    if (!PlaneNameExists(name)) return 1;
    zor_error_message(kErrNameTaken, name);
  }
}

void OffsetPlaneName(const char* name, double delta, char out[256]) {
  char proposal[256];
  // "Top" moved by 5 becomes "Top (+5)". If that is taken, "Top (+5) (1)" and "Top (+5) (2)"
  // follow, each built from the first proposal and not from the last attempt.
  std::snprintf(proposal, sizeof proposal, "%s (%+lg)", name, delta);
  std::snprintf(out, 256, "%s", proposal);
  // The number goes after as much of the proposal as leaves room for it: a
  // long name cut at the end of the field would never differ.
  for (int k = 1; PlaneNameExists(out) && k + 1 < 100000; ++k) {
    const std::string suffix = " (" + std::to_string(k) + ")";
    std::string name_k(proposal, std::min(std::strlen(proposal), 255 - suffix.size()));
    name_k += suffix;
    std::memcpy(out, name_k.c_str(), name_k.size() + 1);
  }
}

int NormalAtAngle(const double d_in[3], const double n_in[3], double degrees, double m_out[3]) {
  Point3d d = P(d_in), n = P(n_in);
  if (vec3_normalize(&d) < kZeroLength || vec3_normalize(&n) < kZeroLength) return 0;
  // The line's tilt out of the plane is the smallest angle a normal across it can make with n. A
  // line tilted by 30 degrees can therefore reach 30 but not 20, and 20 returns 0.
  if (std::fabs(std::asin(std::clamp(vec3_dot(d, n), -1.0, 1.0))) * kRadToDeg > degrees) return 0;
  // The normal lies across the line; among those, the ones at the angle
  // to n are found from n's part across the line (any component of d may
  // be zero).
  Point3d e1 = vec3_sub(n, vec3_scale(d, vec3_dot(n, d)));
  const double a = vec3_normalize(&e1);
  // The line runs along n itself, so each direction across it is at 90 degrees to n. One is taken
  // from the x axis, or from the y axis when d is too close to x for a sound cross product.
  if (a < kZeroLength) {
    e1 = vec3_cross(d, std::fabs(d.x) < 0.9 ? Point3d{1, 0, 0} : Point3d{0, 1, 0});
    vec3_normalize(&e1);
  }
  const Point3d e2 = vec3_cross(d, e1);
  // A unit vector at theta from e1 has the dot product a * cos(theta) with n, which is solved for
  // theta. The clamp keeps rounding just past 1 from turning acos into NaN.
  const double c = a < kZeroLength ? 0.0 : std::clamp(std::cos(degrees * kDegToRad) / a, -1.0, 1.0);
  const double theta = std::acos(c);
  // Of the two mirrored solutions this takes the one towards e2. For d = (1, 0, 0), n = (0, 0, 1)
  // and 30 degrees it is (0, -0.5, 0.866); reversing the line's direction gives the other.
  put(vec3_add(vec3_scale(e1, std::cos(theta)), vec3_scale(e2, std::sin(theta))), m_out);
  return 1;
}

int RenamePlane() {
  Obj3D* plane = choose_plane();
  if (!plane || !PlaneOf(plane)) return 0;
  char name[256];
  std::snprintf(name, sizeof name, "%s", PlaneOf(plane)->name);
  // Edits a local copy, so cancelling leaves the plane's name as it was.
  if (EditPlaneName(0, name) != 1) return 0;
  std::snprintf(PlaneOf(plane)->name, sizeof PlaneOf(plane)->name, "%s", name);
  SetModelChanged(1);
  return 1;
}

int PlaneThroughThreePoints() {
  double p0[3], p1[3], p2[3];
  if (ask(kPromptP0, p0) != kStatusPoint || ask(kPromptP1, p1) != kStatusPoint || ask(kPromptP2, p2) != kStatusPoint)
    return 0;
  // X runs from the first point to the second, and Y is the part of the third point's offset
  // across X. Points (0,0,0), (4,0,0), (3,2,0) give X = (1,0,0), Y = (0,1,0) and a marker size of
  // 4. Coinciding or collinear points leave a zero length and are refused.
  Point3d x = vec3_sub(P(p1), P(p0));
  const double size = len(x);
  Point3d y{};
  if (vec3_normalize(&x) < kZeroLength ||
      (y = vec3_cross(vec3_cross(x, vec3_sub(P(p2), P(p0))), x), vec3_normalize(&y) < kZeroLength)) {
    zor_error_message(kErrDegenerate);
    return 0;
  }
  double X[3], Y[3];
  put(x, X), put(y, Y);
  return make_plane(p0, X, Y, size, nullptr) ? 1 : 0;
}

int DeletePlaneByName() {
  Obj3D* plane = choose_plane();
  if (!plane) return 0;
  return delete_plane_asking(plane) >= 1 ? 1 : 0;
}

int DeletePlanesByPick() {
  // Repeats until the pick ends or the question gets a negative answer. Entities without a twin
  // are passed over, and the result is 0 either way.
  for (;;) {
    PickResult r;
    if (pick_entity(kPromptAny, kTwinPickMask, &r, false) != kStatusPoint) return 0;
    if (!(r.entity->type & kTypeHasTwin) || !r.entity->twin_plane) continue;
    if (delete_plane_asking(r.entity->twin_plane) < 0) return 0;
  }
}

int TransferSurfaceIsoLinesToPlane(void* detail, Obj3D* plane, Obj3D* surface) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s || !s->display) return 0;
  if (surface->type & kTypeTrimmed) {
    for (int k = 0; k < s->trim_count; ++k) {
      // trim_starts holds one more entry than there are lines: starts 0, 5, 12 describe lines of 5
      // and 7 points.
      const int from = s->trim_starts[k], n = s->trim_starts[k + 1] - from;
      if (n > 0) send_points(detail, plane, s->display + from, n, 3);
    }
    return 1;
  }
  const Point3d* p = s->display;
  // The pointer runs on through both loops because the u lines are stored right after the v lines.
  // With 3 v lines of 10 points the first u line starts at index 30, so the loops cannot change
  // places.
  for (int k = 0; k < s->vline_count; ++k, p += s->pts_per_vline) send_points(detail, plane, p, s->pts_per_vline, 3);
  for (int k = 0; k < s->uline_count; ++k, p += s->pts_per_uline) send_points(detail, plane, p, s->pts_per_uline, 3);
  return 1;
}

int TransferEntitiesToPlane() {
  for (;;) {
    EntListNode* group = nullptr;
    if (select_group(kPromptTransfer, kSelPoints | kSelLines | kSelSplines | kSelSurfaces | kSelShells, &group) !=
        kStatusPoint)
      return 0;
    Obj3D* plane = choose_plane();
    if (!plane || !PlaneOf(plane)) {
      // Each way out after a successful selection has to release the group.
      release_group(group);
      return 0;
    }
    for (EntListNode* n = group; n; n = n->next) transfer_entity(PlaneOf(plane)->detail, plane, n->entity);
    release_group(group);
    DisplayPlaneEntities(plane);
    SetModelChanged(1);
  }
}

int PlaneThroughLinePerpendicularToView() {
  double l0[3], l1[3], v[3];
  if (!pick_line(l0, l1)) return 0;
  GetWorkViewNormal(v);
  Point3d x = vec3_sub(P(l1), P(l0));
  const double size = len(x);
  Point3d y{};
  // Y is the part of the view normal across the line, so the plane holds both the line and the
  // viewing direction. A line along that direction leaves nothing for Y and is refused.
  if (vec3_normalize(&x) < kZeroLength || (y = vec3_cross(vec3_cross(x, P(v)), x), vec3_normalize(&y) < kZeroLength)) {
    zor_error_message(kErrDegenerate);
    return 0;
  }
  double X[3], Y[3];
  put(x, X), put(y, Y);
  return make_plane(l0, X, Y, size, nullptr) ? 1 : 0;
}

int OffsetPlane() {
  Obj3D* plane = choose_plane();
  if (!plane || !PlaneOf(plane)) return 0;
  double o[3], x[3], y[3];
  frame(plane, o, x, y);
  if (edit_double(kDialogValue, &values().distance) != 1) return 0;
  const double delta = values().distance;
  // The offset runs along X x Y, and a negative distance goes the other way. The new plane keeps
  // the old axes, so only the origin moves.
  Point3d n = vec3_cross(P(x), P(y));
  vec3_normalize(&n);
  const double origin[3] = {o[0] + delta * n.x, o[1] + delta * n.y, o[2] + delta * n.z};
  char proposal[256];
  OffsetPlaneName(PlaneOf(plane)->name, delta, proposal);
  return make_plane(origin, x, y, view_diagonal(0.1), proposal) ? 1 : 0;
}

int PlaneNormalToCurveAtPoint() {
  double p[3], d[3];
  if (ask(kPromptP0, p) != kStatusPoint) return 0;
  PickResult r;
  if (pick_entity(kPromptLine, kCurveMask, &r) != kStatusPoint) return 0;
  curve_tangent_near(r.entity, p, d);
  return CreatePlaneFromPointNormal(p, d) ? 1 : 0;
}

int PlaneNormalToCurve() {
  double p[3], d[3];
  PickResult r;
  if (pick_entity(kPromptLine, kCurveMask, &r) != kStatusPoint) return 0;
  if (ask(kPromptP0, p) != kStatusPoint) return 0;
  curve_tangent_near(r.entity, p, d);
  return CreatePlaneFromPointNormal(p, d) ? 1 : 0;
}

int PlaneThroughPointAndLine() {
  double p[3], l0[3], l1[3], n[3];
  if (ask(kPromptP0, p) != kStatusPoint || !pick_line(l0, l1)) return 0;
  // A point on the line makes this product zero, which is refused as degenerate.
  put(vec3_cross(vec3_sub(P(l1), P(l0)), vec3_sub(P(p), P(l0))), n);
  return CreatePlaneFromPointNormal(p, n) ? 1 : 0;
}

int PlaneThroughPointParallel() {
  double p[3], o[3], x[3], y[3], n[3];
  if (ask(kPromptP0, p) != kStatusPoint) return 0;
  Obj3D* plane = choose_plane();
  if (!plane || !PlaneOf(plane)) return 0;
  frame(plane, o, x, y);
  // Only the normal is taken over; the new axes come from PlaneFrameFromNormal and may be turned
  // against those of the chosen plane.
  put(vec3_cross(P(x), P(y)), n);
  return CreatePlaneFromPointNormal(p, n) ? 1 : 0;
}

// The plane contains the first line and runs parallel to the second, so the lines need not meet.
int PlaneThroughTwoLines() {
  double a0[3], a1[3], b0[3], b1[3], n[3];
  if (!pick_line(a0, a1) || !pick_line(b0, b1)) return 0;
  // The normal of both directions; parallel lines span no plane (402).
  put(vec3_cross(vec3_sub(P(b1), P(b0)), vec3_sub(P(a1), P(a0))), n);
  return CreatePlaneFromPointNormal(a0, n) ? 1 : 0;
}

int PlaneThroughLineAtAngle() {
  double l0[3], l1[3], o[3], x[3], y[3], d[3], n[3], m[3];
  Obj3D* line = nullptr;
  if (!pick_line(l0, l1, &line)) return 0;
  zor_display_entity(line);
  Obj3D* plane = choose_plane();
  if (!plane || !PlaneOf(plane)) return 0;
  if (edit_double(kDialogValue, &values().angle) != 1) return 0;
  frame(plane, o, x, y);
  put(vec3_sub(P(l1), P(l0)), d);
  put(vec3_cross(P(x), P(y)), n);
  if (!NormalAtAngle(d, n, values().angle, m)) return 0;
  return CreatePlaneFromPointNormal(l0, m) ? 1 : 0;
}

// The numbers are the contract with the caller of the table entry. Operations 5 and 6 repeat until
// stopped and return 0 in any case, and an unknown number also gives 0.
int WorkPlaneOperation(int k) {
  switch (k) {
    case 2: return RenamePlane();
    case 3: return PlaneThroughThreePoints();
    case 4: return DeletePlaneByName();
    case 5: return DeletePlanesByPick();
    case 6: return TransferEntitiesToPlane();
    case 7: return PlaneThroughLinePerpendicularToView();
    case 8: return OffsetPlane();
    case 9: return PlaneNormalToCurveAtPoint();
    case 10: return PlaneThroughPointAndLine();
    case 11: return PlaneThroughLineAtAngle();
    case 12: return PlaneThroughPointParallel();
    case 13: return PlaneThroughTwoLines();
    case 14: return PlaneNormalToCurve();
    default: return 0;
  }
}

}  // extern "C"

namespace {
// The shell's planes handler runs the operations it does not hold itself
// through the entry table (it lies above this layer).
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("M3D_Planes", reinterpret_cast<void*>(&WorkPlaneOperation)), true);
}  // namespace
