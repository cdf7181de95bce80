// The transformation panels: moves, copies, turns, mirrors and scalings of
// a selection of entities or of one toolpath, through the transformation
// list, one undo step per pass however many copies it makes.
#include "modelling/transform_panels.h"

#include <cmath>

#include "base/command_queries.h"
#include "base/messages.h"
#include "model/curve_eval.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"
#include "modelling/nonuniform_scale.h"
#include "toolpath/toolpath_confirm.h"
#include "toolpath/toolpath_store.h"

using namespace zor::modelling;
using zor::model::kZeroLength;

namespace {

constexpr int kMaxCopies = 256;
constexpr int kPromptSelect = 470, kPromptToolpath = 153;
constexpr int kPromptBase = 212, kPromptTarget = 213, kPromptAxisLine = 227, kPromptAxisPoint = 23;
constexpr int kPromptMirrorLine = 2, kPromptCentre = 22, kPromptSecond = 149;
constexpr int kDialogFactor = 148, kDialogVector = 149, kDialogAngle = 150;
constexpr int kErrRefusedScale = 768, kErrDegenerate = 401;
constexpr int kAllEntityClasses = kSelPoints | kSelLines | kSelSplines | kSelSurfaces | kSelShells;
// Degrees per radian: vec3_angle is converted with it because the rotations of the list take
// degrees, so pi/2 becomes 90.
constexpr double kRadToDeg = 57.29577951308232;

Point3d at(Obj3D* curve, double t) {
  double p[3] = {0, 0, 0};
  Obj3D_EvalPoint(curve, t, p, nullptr, nullptr);
  return {p[0], p[1], p[2]};
}

Point3d work_normal() {
  double n[3];
  GetWorkViewNormal(n);
  return {n[0], n[1], n[2]};
}

// A point shown while a pass is prepared; deleted before the pass runs.
Obj3D* shown_point(const Point3d& p) {
  Obj3D* e = Obj3D_CreatePoint(p.x, p.y, p.z);
  if (e) zor_display_entity(e);
  return e;
}

// Accepts null, since shown_point gives null when the point could not be created. The point leaves
// the screen before its entity is deleted.
void drop_point(Obj3D* e) {
  if (!e) return;
  zor::model::erase_entity(e);
  Obj3D_Delete(e);
}

// A marker that follows a moved selection.
void move_marker(Obj3D* marker, const Point3d& d) {
  if (!marker) return;
  // Erased while it still has its old coordinates, then drawn again at the new ones; moving it
  // first would leave the old image behind.
  zor::model::erase_entity(marker);
  MoveEntity(marker, d.x, d.y, d.z);
  zor_display_entity(marker);
}

// Writes *p only when a point was given and hands the status back, so that a caller can tell a
// plain end of input from a cancel, as RotateSelection does.
int ask_point(int prompt, Point3d* p) {
  double q[3];
  const int status = request_point(prompt, q);
  if (status == kStatusPoint) *p = {q[0], q[1], q[2]};
  return status;
}

Obj3D* marker_at(const Point3d& p) {
  const double q[3] = {p.x, p.y, p.z};
  return create_marker_point(q);
}

// One copy through the preparation a non-uniform scaling needs; null when
// the entity cannot follow it (the copy is gone then).
Obj3D* transformed_copy(Obj3D* e, int n, bool* refused) {
  // n is the number of copies asked for, and 0 means a move: the result then takes the place of
  // the entity, so it is copied with its attributes.
  Obj3D* copy = n > 0 ? Obj3D_Copy(e) : Obj3D_CopyWithAttributes(e);
  if (!copy) return nullptr;
  if (XfList_HasNonUniformScale()) {
    // The prepared entity may be a different one, so the returned pointer is used from here on.
    // Null sets *refused, which lets the caller tell a refusal from a failed copy.
    copy = PrepareNonUniformScale(copy);
    if (!copy) {
      *refused = true;
      return nullptr;
    }
  }
  XfList_ApplyToEntity(copy);
  return copy;
}

int run_operation(EntListNode* selection, int k) {
  switch (k) {
    case 1: return TranslateSelection(selection, 0);
    case 2: return TranslateSelection(selection, 1);
    case 3: return AlignByTwoPointPairs(selection, 0);
    case 4: return AlignByThreePointPairs(selection, 0);
    case 5: return AlignByTwoPointPairs(selection, 1);
    case 6: return AlignByThreePointPairs(selection, 1);
    case 7: return RotateSelection(selection);
    case 8: return MirrorSelection(selection);
    case 9: return ScaleSelectionUniform(selection);
    case 10:
    case 11:
    // Panel codes 10 to 12 become axis indices 0 to 2: code 11 gives 1, the Y factor.
    case 12: return ScaleSelectionAlongAxis(selection, k - 10);
    case 13: return ScaleSelectionAlongDirection(selection);
    default: return 0;
  }
}

}  // namespace

namespace zor::modelling {

// One state for the whole program. Values entered in one operation are still there for the next,
// and a toolpath operation keeps its target and backup paths here between passes.
TransformState& transform_state() {
  static TransformState s;
  return s;
}

int ask_transform_copies(int max, bool from_zero) {
  TransformState& s = transform_state();
  return ask_copy_count(s.toolpath_mode != 0, &s.copy_count, &s.merge_copies, max, from_zero);
}

}  // namespace zor::modelling

extern "C" {

// Runs one pass: i counts from 1, n is the number of copies, 0 for a move. It applies whatever the
// transformation list holds at that moment, so the list must be filled first. A return of 0
// reports that the pass was broken off. In toolpath mode the selection is not touched and may be
// null.
int ApplyTransformToSelection(EntListNode* selection, int i, int n) {
  TransformState& s = transform_state();
  if (s.toolpath_mode) return TransformToolpath(s.source_path.c_str(), i, n);
  // Opened on the first pass only; the later copies join the same step, so one undo takes them
  // back together.
  if (i == 1) Undo_NewStep();
  bool refused = false;
  for (EntListNode* node = selection; node; node = node->next) {
    if (zor_esc_hit()) return 0;
    Obj3D* e = node->entity;
    bool not_scalable = false;
    Obj3D* copy = transformed_copy(e, n, &not_scalable);
    if (!copy) {
      // A failed copy ends the operation, while an entity that cannot follow the scaling is
      // skipped and reported once after the loop.
      if (!not_scalable) return 0;
      refused = true;
      continue;
    }
    Obj3D_Commit(copy);
    if (n == 0) {
      // The moved entity takes the selected one's place, so that the next
      // pass moves it on.
      Obj3D_SetFlags(e, kStateClearBits | kStateSelected);
      Undo_RemoveEntity(e);
      Obj3D_SetFlags(copy, kStateSelected);
      node->entity = copy;
    }
    Undo_AddEntity(copy);
    zor_display_entity(copy);
  }
  if (refused) zor_error_message(kErrRefusedScale);
  // The view is redrawn after the last pass only. A move has i = 1 and n = 0 and so gets here at
  // once.
  if (i < n) return 1;
  RedrawView();
  return 1;
}

int TranslateSelection(EntListNode* selection, int by_points) {
  TransformState& s = transform_state();
  Point3d base{};
  Obj3D* base_mark = nullptr;
  if (by_points) {
    if (ask_point(kPromptBase, &base) != kStatusPoint) return 0;
    base_mark = marker_at(base);
  }
  for (;;) {
    if (by_points) {
      Point3d target{};
      if (ask_point(kPromptTarget, &target) != kStatusPoint) return 0;
      Obj3D* target_point = shown_point(target);
      const Point3d d = vec3_sub(target, base);
      s.vector[0] = d.x, s.vector[1] = d.y, s.vector[2] = d.z;
      const int asked = ask_transform_copies(kMaxCopies);
      // Dropped before the answer is looked at, so that a cancel leaves no stray point either.
      drop_point(target_point);
      if (asked != 1) return 0;
      // After a move the selection stands at the target, so the next vector starts there: from
      // base (0,0,0) to (10,0,0), then a target (10,5,0) moves by (0,5,0). Copies leave the
      // selection, and so the base, where they were.
      if (s.copy_count == 0) {
        base = target;
        move_marker(base_mark, d);
      }
    } else {
      if (edit_vector(kDialogVector, s.vector) != 1 || ask_transform_copies(kMaxCopies) != 1) return 0;
    }
    const double v[3] = {s.vector[0], s.vector[1], s.vector[2]};
    // Copies are made from the unmoved source, so pass i needs i times the vector: (10,0,0) with
    // three copies gives shifts of 10, 20 and 30.
    if (!run_transform_passes(selection, s.copy_count,
                              [&](int i) { XfList_AddTranslation(i * v[0], i * v[1], i * v[2]); }))
      return 0;
  }
}

// The axis is a picked line or, when that pick is ended without one, a point with the work view's
// normal through it. Ending the point request goes back to the line pick; other statuses cancel.
int RotateSelection(EntListNode* selection) {
  TransformState& s = transform_state();
  Point3d origin{}, axis{};
  for (;;) {
    PickResult r;
    const int status = pick_entity(kPromptAxisLine, kTypeLine, &r);
    if (status == kStatusPoint) {
      if (!ConfirmCurveDirection(r.entity, r.u)) return 0;
      origin = at(r.entity, 0);
      const Point3d end = at(r.entity, 1);
      axis = vec3_sub(end, origin);
      vec3_normalize(&axis);
      marker_at(end);
      break;
    }
    if (status != kStatusEnd) return 0;
    const int point = ask_point(kPromptAxisPoint, &origin);
    if (point == kStatusPoint) {
      axis = work_normal();
      break;
    }
    if (point != kStatusEnd) return 0;
  }
  marker_at(origin);
  for (;;) {
    if (edit_double(kDialogAngle, &s.angle) != 1 || ask_transform_copies(kMaxCopies) != 1) return 0;
    const double a = s.angle;
    if (!run_transform_passes(selection, s.copy_count, [&](int i) {
          XfList_AddRotation(origin.x, origin.y, origin.z, axis.x, axis.y, axis.z, i * a);
        }))
      return 0;
  }
}

int MirrorSelection(EntListNode* selection) {
  TransformState& s = transform_state();
  for (;;) {
    PickResult r;
    if (pick_entity(kPromptMirrorLine, kTypeLine, &r) != kStatusPoint) return 0;
    const Point3d l0 = at(r.entity, 0), l1 = at(r.entity, 1);
    // The mirror plane holds the line and the view's normal, so its own normal is their cross
    // product.
    Point3d m = vec3_cross(vec3_sub(l1, l0), work_normal());
    // A line along the view's normal spans no mirror plane across the view.
    if (vec3_len(m.x, m.y, m.z) == 0.0) return 0;
    vec3_normalize(&m);
    // Plane offset in m.p + d = 0. A line along X through (0,5,0) seen along Z gives m = (0,-1,0)
    // and d = 5, the plane y = 5.
    const double d = -vec3_dot(m, l0);
    // At most one copy, as a second pass with the same mirror would land on the first.
    if (ask_transform_copies(1, true) != 1) return 0;
    if (!run_transform_passes(selection, s.copy_count, [&](int) { XfList_AddMirror(m.x, m.y, m.z, d); }))
      return 0;
  }
}

int ScaleSelectionUniform(EntListNode* selection) {
  TransformState& s = transform_state();
  Point3d c{};
  if (ask_point(kPromptCentre, &c) != kStatusPoint) return 0;
  marker_at(c);
  for (;;) {
    if (edit_double(kDialogFactor, &s.uniform_factor) != 1 || ask_transform_copies(kMaxCopies) != 1) return 0;
    const double k = s.uniform_factor;
    double f = k;
    if (!run_transform_passes(selection, s.copy_count, [&](int) {
          XfList_AddUniformScale(c.x, c.y, c.z, f);
          // The next copy's factor, its sign kept by the absolute value: k = 2 gives 2, 4, 8 and k
          // = -2 gives -2, -4, -8.
          f *= std::fabs(k);
        }))
      return 0;
  }
}

int ScaleSelectionAlongAxis(EntListNode* selection, int axis) {
  TransformState& s = transform_state();
  Point3d c{};
  if (ask_point(kPromptCentre, &c) != kStatusPoint) return 0;
  marker_at(c);
  double factors[3] = {1, 1, 1};
  for (;;) {
    if (edit_double(kDialogFactor, &s.axis_factor) != 1 || ask_transform_copies(kMaxCopies) != 1) return 0;
    const double k = s.axis_factor;
    // Set again each round, because the passes before it have multiplied this entry; the other two
    // stay 1.
    factors[axis] = k;
    if (!run_transform_passes(selection, s.copy_count, [&](int) {
          XfList_AddScale(c.x, c.y, c.z, factors[0], factors[1], factors[2]);
          factors[axis] *= std::fabs(k);
        }))
      return 0;
  }
}

int ScaleSelectionAlongDirection(EntListNode* selection) {
  TransformState& s = transform_state();
  Point3d p1{}, p2{};
  if (ask_point(kPromptCentre, &p1) != kStatusPoint) return 0;
  marker_at(p1);
  if (ask_point(kPromptSecond, &p2) != kStatusPoint) return 0;
  const double a[3] = {p1.x, p1.y, p1.z}, b[3] = {p2.x, p2.y, p2.z};
  if (Obj3D* line = Obj3D_CreateLine(a, b)) zor_display_entity(line);
  Point3d u = vec3_sub(p2, p1);
  // The returned length is that from before normalising, so two coinciding points are caught here.
  if (vec3_normalize(&u) < kZeroLength) {
    zor_error_message(kErrDegenerate);
    return 0;
  }
  // The direction is turned onto X, scaled there and turned back.
  const Point3d x_axis{1, 0, 0};
  const double beta = vec3_angle(u, x_axis) * kRadToDeg;
  // Turning by beta about u x X brings u onto X: u = (0,1,0) gives the axis (0,0,-1) and 90
  // degrees.
  Point3d r = vec3_cross(u, x_axis);
  // A direction along X has no cross product to turn about. Z serves for both cases: beta is 0 for
  // +X and 180 for -X.
  if (vec3_len(r.x, r.y, r.z) < kZeroLength) r = {0, 0, 1};
  for (;;) {
    if (edit_double(kDialogFactor, &s.direction_factor) != 1 || ask_transform_copies(kMaxCopies) != 1) return 0;
    const double k = s.direction_factor;
    double f = k;
    if (!run_transform_passes(selection, s.copy_count, [&](int) {
          XfList_AddRotation(p1.x, p1.y, p1.z, r.x, r.y, r.z, beta);
          XfList_AddScale(p1.x, p1.y, p1.z, f, 1, 1);
          XfList_AddRotation(p1.x, p1.y, p1.z, r.x, r.y, r.z, -beta);
          f *= k;
        }))
      return 0;
  }
}

int M3D_Trans(int k) {
  TransformState& s = transform_state();
  XfList_Clear();
  s.toolpath_mode = 0;
  EntListNode* selection = nullptr;
  if (select_group(kPromptSelect, kAllEntityClasses, &selection) < 1) return 0;
  run_operation(selection, k);
  release_group(selection);
  SetModelChanged(1);
  return 0;
}

int M3D_MlTrans(int k) {
  TransformState& s = transform_state();
  XfList_Clear();
  s.toolpath_mode = 1;
  char path[260] = "";
  for (;;) {
    if (zor_get_toolpath_number(path) < 1) return 0;
    // Negative cancels, 0 asks for another toolpath and other answers accept this one.
    const int answer = ConfirmToolpathEx(path, 0, kPromptToolpath);
    if (answer < 0) return 0;
    if (answer != 0) break;
  }
  s.source_path = path;
  // The scalings along an axis or a direction, 10 to 13, are not run on toolpaths. The null
  // selection is fine because the passes go to TransformToolpath with source_path.
  if (k >= 1 && k <= 9) run_operation(nullptr, k);
  return 0;
}

}  // extern "C"
