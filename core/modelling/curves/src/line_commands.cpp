/*
 * Interactive commands that make lines and polylines from picked points, curves and surfaces. A
 * command asks for its input, builds pending entities, lets the user choose where several
 * candidates are possible, and commits the result to undo; candidates not chosen are deleted.
 * Single results get an undo step of their own through commit_in_new_step, whereas the commands
 * that turn a whole selection into axes or polylines open one step for all their results and drop
 * it if it stays empty. Lengths and distances entered by the user are kept in line_settings
 * between calls.
 */
#include "modelling/line_commands.h"

#include <cmath>
#include <vector>

#include "base/command_queries.h"
#include "base/messages.h"
#include "model/curve_eval.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/modelling_input.h"
#include "modelling/nearest_point.h"
#include "modelling/spline_flatten.h"
#include "modelling/surface_isolines.h"

namespace zor::modelling {

// One instance lives for the whole run. The commands pass its members by address to edit_double,
// so a value entered once is still there at the next call.
LineSettings& line_settings() {
  static LineSettings settings;
  return settings;
}

namespace {

using namespace zor::model;

constexpr int kPromptPoint = 144;
constexpr int kPromptPickLine = 2;
constexpr int kPromptPickSpline = 6;
constexpr int kPromptPickCurveOrSurface = 9;
constexpr int kPromptSelectRevolved = 447;
constexpr int kPromptSelectPoints = 472;
constexpr int kPromptStartPoint = 473;
constexpr int kPromptNextPoint = 474;
constexpr int kTemplateLength = 286;
constexpr int kTemplateDistance = 263;
constexpr int kErrNoMemory = 201;
constexpr int kErrNoNormal = 316;
constexpr int kErrTooFewPoints = 504;
constexpr uint32_t kMaskCurveOrSurface = 94;
constexpr double kEps = 1.1920928955078125e-7;

Point3d point_of(Obj3D* e) { return PointOf(e)->point; }

// Commits the entity in an undo step of its own; without a step (no
// memory) it stays pending and is freed with the command, so that nothing
// enters the model that undo cannot take back.
bool commit_in_new_step(Obj3D* e) {
  if (!Undo_NewStep()) return false;
  Undo_CommitEntity(e, 0);
  return true;
}

// ---- Lines through point pairs ----

// The entities of the input in the order point, point, line, ...; grows by
// one entry at a time.
struct PairEntities {
  Obj3D** items = nullptr;
  int n = 0;
  // Frees the array alone. The entities in it are either committed or left pending, so they must
  // not be deleted here.
  ~PairEntities() { model_free(items); }
  bool push(Obj3D* e) {
    // The result goes into a separate variable first: when the array cannot grow, items still
    // points to the old block, which the destructor has to free.
    auto* grown = static_cast<Obj3D**>(model_realloc(items, sizeof(Obj3D*) * (n + 1)));
    if (!grown) return false;
    items = grown;
    items[n++] = e;
    return true;
  }
};

enum class PairStep { Going, Ended, NoMemory };

// A point given: its marker, and the line when it completes a pair. An
// entity that cannot be made ends the input; an array that cannot grow
// ends it without a result.
PairStep add_pair_point(PairEntities& es, const double p[3]) {
  SetModelChanged(1);
  Obj3D* point = Obj3D_CreatePoint(p[0], p[1], p[2]);
  if (!point) return PairStep::Ended;
  if (!es.push(point)) {
    Obj3D_Delete(point);
    error_message(kErrNoMemory);
    return PairStep::NoMemory;
  }
  zor_display_entity(point);
  // The count modulo 3 tells where the input stands. The first point makes n 1 and waits; the
  // second makes it 2 and gets a line, which makes it 3; the next point makes it 4 and starts a
  // new pair.
  if (es.n % 3 != 2) return PairStep::Going;
  // The point just pushed is the last entry, so its partner is the one before it.
  const Point3d from = point_of(es.items[es.n - 2]);
  Obj3D* line = Obj3D_CreateLine(&from.x, p);
  if (!line) return PairStep::Ended;
  if (!es.push(line)) {
    Obj3D_Delete(line);
    error_message(kErrNoMemory);
    return PairStep::NoMemory;
  }
  zor_display_entity(line);
  return PairStep::Going;
}

void take_back_pair_point(PairEntities& es) {
  if (es.n == 0) return;
  // A count divisible by 3 means that the last pair is complete, so its line goes along with its
  // second point: 3 entries become 1, and the next point forms a pair with the one left. Otherwise
  // only a lone first point is removed, so 4 entries become 3.
  if (es.n % 3 == 0) Obj3D_Delete(es.items[--es.n]);
  Obj3D_Delete(es.items[--es.n]);
  RedrawView();
}

// ---- Lines offered on both sides ----

// Offers the lines from p along each direction (the last one first) and
// commits the accepted one in a step of its own; the others are deleted.
int offer_lines(Point3d p, const std::vector<Point3d>& dirs, double length) {
  EntListNode* list = nullptr;
  bool ok = true;
  for (const Point3d& d : dirs) {
    // The directions must be unit vectors, or the line does not get the length asked for.
    const Point3d q = p + length * d;
    Obj3D* line = Obj3D_CreateLine(&p.x, &q.x);
    if (!line || !EntList_Prepend(&list, line)) {
      if (line) Obj3D_Delete(line);
      ok = false;
      break;
    }
  }
  Obj3D* chosen = ok ? ChooseFromEntList(list) : nullptr;
  // After a failure chosen is null, so this loop deletes all the lines made so far. EntList_Free
  // is called after it, because the loop still walks the nodes.
  for (EntListNode* n = list; n; n = n->next)
    if (n->entity != chosen) Obj3D_Delete(n->entity);
  EntList_Free(&list);
  const bool committed = chosen && commit_in_new_step(chosen);
  if (chosen && !committed) Obj3D_Delete(chosen);
  RedrawView();
  return committed ? 1 : 0;
}

// The entity parameter of a nearest-point parameter: span units of a
// spline, segment units of a line or polyline, over [0, 1].
double whole_curve_param(Obj3D* e, double t) {
  const CurveRecord* c = CurveOf(e);
  // A spline of 7 points has 7 / 3 = 2 spans, so t = 1.5 becomes 0.75. A polyline of 5 points has
  // 4 segments, so t = 1 becomes 0.25. With no span at all the parameter is 0 instead of a
  // division by zero.
  const double m = e->type == kTypeSpline ? c->count / 3 : c->count - 1;
  return m > 0 ? t / m : 0;
}

bool is_line_curve(uint32_t type) { return type == kTypeSpline || type == kTypeLine || type == kTypePolyline; }

// Picks the entity and the point; false when either was not given.
bool pick_entity_and_point(Obj3D** e, Point3d* p) {
  PickResult r;
  if (pick_entity(kPromptPickCurveOrSurface, kMaskCurveOrSurface, &r) != kStatusPoint) return false;
  *e = r.entity;
  return request_point(kPromptPoint, &p->x) == kStatusPoint;
}

// The direction of the normal line at p, or false with the reason: 0 no
// line at all, 316 p lies on the curve where it has no normal.
bool normal_direction(Obj3D* e, Point3d p, Point3d* dir, int* why) {
  *why = 0;
  Point3d foot;
  double t = 0, t2 = 0;
  if (!NearestPointOnEntity(&p.x, e, &foot.x, &t, &t2)) return false;
  const uint32_t type = e->type & kTypeBits;
  if (type == kTypeSurface) {
    // When this fails, why stays 0, so the caller gives up rather than asking for another point.
    return SurfaceNormal(SurfaceOf(e), t, t2, &dir->x) == 1;
  }
  if (!is_line_curve(type)) return false;
  Point3d f, d1{0, 0, 0}, d2{0, 0, 0};
  Obj3D_EvalPoint(e, whole_curve_param(e, t), &f.x, &d1.x, e->type == kTypeSpline ? &d2.x : nullptr);
  *dir = p - f;
  // Off the curve, the line from the nearest point to p is already the normal.
  if (len(*dir) > global_tolerance()) return true;
  // On a spline the direction is taken from the derivatives: d1 x (d1 x d2) is square to d1 in the
  // plane of both. With d1 = (1,0,0) and d2 = (0,1,0) it gives (0,-1,0); the sign does not matter,
  // since both sides are offered. It vanishes where the spline is straight, and then error 316
  // applies.
  if (e->type == kTypeSpline) {
    *dir = vec3_cross(d1, vec3_cross(d1, d2));
    if (len(*dir) >= global_tolerance()) return true;
  }
  *why = kErrNoNormal;
  return false;
}

// ---- Polyline through a point set ----

// The remaining point nearest to last along the last direction (within the
// angle tolerance), or -1 when none qualifies.
int next_in_row(const std::vector<Obj3D*>& rest, Point3d last, Point3d dir) {
  int best = -1;
  double best_len = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    const Point3d d = point_of(rest[i]) - last;
    // While dir is zero, after the first point, each remaining point qualifies. A point on top of
    // last has no direction to compare, so it qualifies too and, being nearest, is taken at once.
    // Of two points equally far away the one earlier in rest wins.
    const bool candidate =
        len(dir) < kEps || len(d) < kEps || std::fabs(vec3_angle(d, dir)) < tolerance_angle();
    if (candidate && (best < 0 || len(d) < best_len)) best = static_cast<int>(i), best_len = len(d);
  }
  return best;
}

// Picks a point entity of rest with the prompt: its index, or the status
// (<= 0) that ended the pick.
int pick_remaining(int prompt, const std::vector<Obj3D*>& rest, int* status) {
  // A picked point that is not in rest, such as one already used, is ignored and the prompt comes
  // again.
  for (;;) {
    PickResult r;
    *status = pick_entity(prompt, kTypePoint, &r);
    if (*status != kStatusPoint) return -1;
    for (size_t i = 0; i < rest.size(); ++i)
      if (rest[i] == r.entity) return static_cast<int>(i);
  }
}

}  // namespace
}  // namespace zor::modelling

using namespace zor::model;
using namespace zor::modelling;

extern "C" {

int LinesThroughPointPairs() {
  PairEntities es;
  PairStep step = PairStep::Going;
  while (step == PairStep::Going) {
    // Taking back is offered only while there is something to take back.
    enable_undo(es.n > 0);
    double p[3];
    const int status = request_point(kPromptPoint, p);
    if (status == kStatusPoint)
      step = add_pair_point(es, p);
    else if (status == kStatusTakeBack)
      take_back_pair_point(es);
    else
      step = PairStep::Ended;
  }
  enable_undo(0);
  // Running out of memory commits nothing. In the other cases the lines stand at 2, 5, 8 and so
  // on, and only they are committed; the marker points are not.
  if (step == PairStep::NoMemory) return 0;
  // Every line is undone by itself.
  for (int i = 2; i < es.n; i += 3)
    if (!commit_in_new_step(es.items[i])) break;
  return 0;
}

// The chain and the vector of markers grow and shrink together, one marker per chain point. The
// chain is only a preview: it is converted to a polyline at the end and deleted in any case.
int PolylineThroughPoints() {
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return 0;
  Obj3D_SetFlags(chain, kStateClearBits | kStateMayHide);
  std::vector<Obj3D*> markers;
  int status;
  for (;;) {
    double p[3];
    status = request_point(kPromptPoint, p);
    PointChain* ch = ChainOf(chain);
    if (status == kStatusPoint) {
      // A point within tolerance of the last one is skipped, so the polyline gets no segment of
      // zero length.
      if (ch->tail && len(P3(p) - ch->tail->point) < global_tolerance()) continue;
      Obj3D* marker = Obj3D_CreatePoint(p[0], p[1], p[2]);
      // A failure here leaves the loop with the status still kStatusPoint, so the points given
      // before it can still become a polyline.
      if (!marker || !Obj3D_ChainAddPoint(chain, p[0], p[1], p[2])) {
        if (marker) Obj3D_Delete(marker);
        break;
      }
      Obj3D_SetFlags(marker, kStateClearBits | kStateMayHide);
      zor_display_entity(marker);
      markers.push_back(marker);
      enable_undo(1);
      SetModelChanged(1);
    } else if (status == kStatusTakeBack) {
      // The count guards markers.back() as well, since both hold the same number of points.
      if (ch->count > 0) {
        Obj3D_ChainRemoveLast(chain);
        Obj3D_Delete(markers.back());
        markers.pop_back();
        if (ch->count == 0) enable_undo(0);
      }
    } else {
      break;
    }
    Obj3D_UpdateExtent(chain);
    zor_display_entity(chain);
    if (status == kStatusTakeBack) RedrawView();
  }
  Obj3D_SetFlags(chain, kStateMayHide);
  enable_undo(0);
  // Esc discards the input, while other endings keep it as long as there are two points to join.
  if (status != kStatusEsc && ChainOf(chain)->count >= 2) {
    if (Obj3D* poly = Obj3D_ChainToPolyline(chain)) {
      Obj3D_UpdateExtent(poly);
      if (!commit_in_new_step(poly)) Obj3D_Delete(poly);
    }
  }
  Obj3D_Delete(chain);
  return status >= 0 ? 1 : 0;
}

int LineNormalFromPoint() {
  Obj3D* e = nullptr;
  Point3d p;
  if (!pick_entity_and_point(&e, &p)) return 0;
  for (;;) {
    Obj3D* marker = create_marker_point(&p.x);
    double& length = line_settings().normal_length;
    Point3d dir;
    int why = 0;
    // When the length is cancelled, normal_direction is not called and why stays 0, so the command
    // ends below without an error message.
    const bool ok = edit_double(kTemplateLength, &length) == 1 && normal_direction(e, p, &dir, &why);
    int result = 0;
    if (ok) {
      // The direction may be the whole vector from the curve to p, so it has to be normalised
      // before it is scaled by the length.
      vec3_normalize(&dir);
      result = offer_lines(p, {dir, -1.0 * dir}, length);
    }
    if (marker) Obj3D_Delete(marker);
    // Only error 316 leads to another round, which keeps the entity and asks for a new point.
    if (ok || why != kErrNoNormal) return result;
    error_message(kErrNoNormal);
    if (request_point(kPromptPoint, &p.x) != kStatusPoint) return 0;
  }
}

int LineAlongTangent() {
  Obj3D* e = nullptr;
  Point3d p;
  if (!pick_entity_and_point(&e, &p)) return 0;
  Obj3D* marker = create_marker_point(&p.x);
  double& length = line_settings().tangent_length;
  int result = 0;
  Point3d foot;
  double t = 0, t2 = 0;
  if (edit_double(kTemplateLength, &length) == 1 && NearestPointOnEntity(&p.x, e, &foot.x, &t, &t2)) {
    const uint32_t type = e->type & kTypeBits;
    if (is_line_curve(type)) {
      Point3d f, d1{0, 0, 0};
      Obj3D_EvalPoint(e, whole_curve_param(e, t), &f.x, &d1.x, nullptr);
      const Point3d tangent = vec3_unit(d1.x, d1.y, d1.z);
      // The list is built from the front, so the line along the tangent is offered before the one
      // against it.
      result = offer_lines(p, {-1.0 * tangent, tangent}, length);
    } else if (type == kTypeSurface) {
      Point3d s, su, sv;
      GeomQuery(SurfaceOf(e), t, t2, &s.x, &su.x, &sv.x, nullptr, nullptr, nullptr);
      su = vec3_unit(su.x, su.y, su.z), sv = vec3_unit(sv.x, sv.y, sv.z);
      // A surface has two parameter directions, so four lines are offered, those along v before
      // those along u. They start at the picked point, not at its foot on the surface.
      result = offer_lines(p, {su, -1.0 * su, sv, -1.0 * sv}, length);
    }
  }
  if (marker) Obj3D_Delete(marker);
  return result;
}

// Returns a pending chain that the caller must delete, or null when the selection or a pick is
// cancelled or a step fails.
Obj3D* ChainPointSet() {
  EntListNode* group = nullptr;
  if (select_group(kPromptSelectPoints, kSelPoints, &group) != kStatusPoint) return nullptr;
  std::vector<Obj3D*> rest;
  for (EntListNode* n = group; n; n = n->next)
    if (n->entity && (n->entity->type & kTypeBits) == kTypePoint) rest.push_back(n->entity);
  // From here on rest holds the entities itself, so the selection list is no longer needed.
  deselect_group(&group);
  if (rest.size() < 2) {
    error_message(kErrTooFewPoints);
    return nullptr;
  }
  Obj3D* chain = Obj3D_CreateChain();
  if (!chain) return nullptr;
  int status = 0;
  int at = pick_remaining(kPromptStartPoint, rest, &status);
  Point3d dir{0, 0, 0}, last{0, 0, 0};
  while (at >= 0) {
    const Point3d q = point_of(rest[at]);
    // The direction is that of the latest step, so a row may bend gradually as long as each turn
    // stays within the angle tolerance.
    if (ChainOf(chain)->count > 0) dir = q - last;
    if (!Obj3D_ChainAddPoint(chain, q.x, q.y, q.z)) break;
    last = q;
    // A used point leaves the set, so it cannot be chained twice and the loop must come to an end.
    rest.erase(rest.begin() + at);
    if (rest.empty()) return chain;
    at = next_in_row(rest, last, dir);
    // The row is broken, so the user sees the chain so far and picks where it goes on. The second
    // point is found without asking, because dir is still zero then, so the chain has at least two
    // points here.
    if (at < 0) {
      Obj3D_UpdateExtent(chain);
      zor_display_entity(chain);
      at = pick_remaining(kPromptNextPoint, rest, &status);
      // Ending the pick keeps the chain as it is; other statuses leave the loop and delete it.
      if (at < 0 && status == kStatusEnd) return chain;
    }
  }
  Obj3D_Delete(chain);
  return nullptr;
}

int PolylineThroughPointSet() {
  Obj3D* chain = ChainPointSet();
  if (!chain) return 0;
  Obj3D* poly = Obj3D_ChainToPolyline(chain);
  // The chain is deleted before the polyline is tested, so it goes away on failure too.
  Obj3D_Delete(chain);
  if (!poly) return 0;
  Obj3D_UpdateExtent(poly);
  if (!commit_in_new_step(poly)) {
    Obj3D_Delete(poly);
    return 0;
  }
  return 1;
}

int ParallelLineAtDistance() {
  PickResult r;
  if (pick_entity(kPromptPickLine, kTypeLine, &r) != kStatusPoint) return 0;
  double& d = line_settings().parallel_distance;
  if (edit_double(kTemplateDistance, &d) != 1) return 0;
  Point3d a, b, n;
  // Parameters 0 and 1 are the two ends of the line.
  Obj3D_EvalPoint(r.entity, 0, &a.x, nullptr, nullptr);
  Obj3D_EvalPoint(r.entity, 1, &b.x, nullptr, nullptr);
  GetWorkViewNormal(&n.x);
  // The cross product lies in the view plane, square to the line: a normal of (0,0,1) and a line
  // along (1,0,0) give (0,1,0), so the candidates lie at plus and minus d in y.
  Point3d w = vec3_cross(n, b - a);
  vec3_normalize(&w);
  // The candidate on the minus side is offered first.
  EntListNode* list = nullptr;
  for (double side : {1.0, -1.0}) {
    const Point3d p = a + side * d * w, q = b + side * d * w;
    Obj3D* line = Obj3D_CreateLine(&p.x, &q.x);
    if (!line || !EntList_Prepend(&list, line)) {
      if (line) Obj3D_Delete(line);
      // If the second side fails, the line of the first side is already in the list and has to be
      // deleted with it.
      for (EntListNode* k = list; k; k = k->next) Obj3D_Delete(k->entity);
      EntList_Free(&list);
      return 0;
    }
  }
  Obj3D* chosen = ChooseFromEntList(list);
  for (EntListNode* k = list; k; k = k->next)
    if (k->entity != chosen) Obj3D_Delete(k->entity);
  EntList_Free(&list);
  if (!chosen) return 0;
  if (!commit_in_new_step(chosen)) {
    Obj3D_Delete(chosen);
    return 0;
  }
  return 1;
}

int ShowEscState() {
  gprintf("%d", zor_esc_hit() ? 1 : 0);
  return 0;
}

int RevolvedSurfaceAxes() {
  EntListNode* group = nullptr;
  if (select_group(kPromptSelectRevolved, kSelSurfaces | kSelShells, &group) != kStatusPoint) return 0;
  // Without a step of their own the axes would join an older command's.
  if (!Undo_NewStep()) {
    deselect_group(&group);
    return 1;
  }
  auto axis_of = [](Obj3D* surface) {
    const SurfaceData* s = SurfaceOf(surface);
    if (!s || s->kind != kSurfRevolution) return;
    Point3d dir = P3(s->h.revolution.axis_dir);
    vec3_normalize(&dir);
    const Point3d a = P3(s->h.revolution.axis_point);
    // The axis is drawn as long as the diagonal of the surface's extent box, so a box of 3 x 4 x 0
    // gives a length of 5. It starts at the stored axis point.
    const double size = len(P3(surface->ext_max) - P3(surface->ext_min));
    const Point3d b = a + size * dir;
    if (Obj3D* line = Obj3D_CreateLine(&a.x, &b.x)) Undo_CommitEntity(line, 0);
  };
  // A shell is searched member by member, other entities directly. All axes share one step, so a
  // single undo takes them back together.
  for (EntListNode* n = group; n; n = n->next) {
    if (const ShellData* sh = ShellOf(n->entity))
      for (int i = 0; i < sh->count; ++i) axis_of(sh->members[i]);
    else
      axis_of(n->entity);
  }
  // A selection without surfaces of revolution commits nothing, and an undo step without effect
  // must not remain.
  Undo_DropEmptyStep();
  deselect_group(&group);
  return 1;
}

int SplinesToPolylines() {
  EntListNode* group = nullptr;
  if (select_group(kPromptPickSpline, kSelSplines, &group) != kStatusPoint) return 0;
  if (!Undo_NewStep()) {
    deselect_group(&group);
    return 1;
  }
  for (EntListNode* n = group; n; n = n->next) {
    const CurveRecord* c = n->entity && n->entity->type == kTypeSpline ? CurveOf(n->entity) : nullptr;
    if (!c) continue;
    Point3d* points = nullptr;
    int count = 0;
    // A failure stops the run, but the polylines already committed stay in the step.
    if (!FlattenSpline(c->points, c->count, &points, &count, global_tolerance())) break;
    Obj3D* poly = Obj3D_PolylineFromPoints(&points[0].x, count);
    // The buffer from FlattenSpline is freed before poly is tested, so it is released on failure
    // too.
    model_free(points);
    if (!poly) break;
    Obj3D_UpdateExtent(poly);
    Undo_CommitEntity(poly, 0);
  }
  Undo_DropEmptyStep();
  deselect_group(&group);
  return 1;
}

}  // extern "C"
