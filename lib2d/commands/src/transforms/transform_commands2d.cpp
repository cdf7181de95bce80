// The transformation commands: rotate, move and scale with copies, mirror
// about a line, stretch across a line and move by point pairs.
#include "lib2d/transform_commands2d.h"

#include <cmath>

#include "lib2d/context2d.h"
#include "lib2d/input2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/view2d.h"
#include "base/entry_table.h"
#include "shell/param_dialogs.h"
#include "../named_commands2d.h"
#include "lib2d/messages2d.h"

namespace {

// Transforms selected objects, in place or as copies, by rotating, scaling, moving, mirroring,
// stretching or matching point pairs. A command gathers a selection, geometry and a count, packs
// the geometry into a small struct and hands it with a step function to ApplyTransformCopies2D,
// which gets the transformation of a copy and stage from that function. Values and counts live in
// the session context, so the dialogs start from the last answers. Statuses run through the
// helpers as 1 for go on, 0 for back and negative for end, and a selection obtained must be freed
// on the way out.
constexpr int kSelectPrompt = 470, kScaleCentre = 20, kRotateCentre = 21, kBasePrompt = 26, kTargetPrompt = 27;
constexpr int kSecondBase = 234, kSecondTarget = 235;
constexpr int kFactorDialog = 148, kAngleDialog = 150, kCountDialog = 151, kShiftDialog = 192;
constexpr int kEveryKind = 223, kNoDimensions = 95, kLines = 2;
constexpr double kDegToRad = 0.017453292519943;
constexpr double kZero = 1.1920928955078125e-07;

// What the commands keep between runs: their values and copy counts.
struct TransformValues {
  double angle = 45, dx = 10, dy = 10, factor = 2, stretch = 2;
  int rotate_count = 0, move_count = 0, scale_count = 0, mirror_count = 0, stretch_count = 0, points_count = 0;
};
TransformValues& V() {
  return session_context2d().parts.get<TransformValues>();
}

// For a move, x and y hold the shift and value is unused; for a rotation value is in radians, for
// a scaling it is the factor.
struct Pivot {
  double x, y, value;
};

// The angle is measured from the original, not from the previous copy: at 45 degrees, copies 1, 2
// and 3 stand at 45, 90 and 135. The result tells whether the stage is in use, and here stage 0 is
// the sole one.
bool rotate_step(int i, int stage, const void* d) {
  const Pivot& p = *static_cast<const Pivot*>(d);
  set_transform_rotate(p.x, p.y, i * p.value);
  return stage == 0;
}
bool scale_step(int i, int stage, const void* d) {
  const Pivot& p = *static_cast<const Pivot*>(d);
  // Powers make the sizes grow evenly: factor 2 gives 2, 4 and 8 times the original.
  set_transform_scale(p.x, p.y, std::pow(p.value, i));
  return stage == 0;
}
bool move_step(int i, int stage, const void* d) {
  const Pivot& p = *static_cast<const Pivot*>(d);
  set_transform_move(i * p.x, i * p.y);
  return stage == 0;
}
struct Line {
  double x1, y1, x2, y2, k;
};
// The copy index is ignored, so further copies would coincide; the count is therefore cut to one
// beforehand.
bool mirror_step(int, int stage, const void* d) {
  const Line& l = *static_cast<const Line*>(d);
  set_transform_mirror(l.x1, l.y1, l.x2, l.y2);
  return stage == 0;
}
bool stretch_step(int, int stage, const void* d) {
  const Line& l = *static_cast<const Line*>(d);
  set_transform_stretch(l.x1, l.y1, l.x2, l.y2, l.k);
  return stage == 0;
}

// The caller owns the list, and has to free it, when 1 is returned. An accepted but empty
// selection counts as a step back.
int select(int kinds, ObjectList2D** list) {
  *list = nullptr;
  const int status = SelectObjects2D(kSelectPrompt, kinds, list);
  if (status < 1 || !*list) {
    FreeSelection2D(list);
    return status < 0 ? -1 : 0;
  }
  return 1;
}

// The count dialog unless the command already works in place; 1 go on,
// 0 back, -1 end.
int ask_count(int* count, bool* in_place_mode) {
  if (*in_place_mode) return 1;
  const int r = edit_params_u2d(0, kCountDialog, count);
  if (r < 1) return r < 0 ? -1 : 0;
  if (*count <= 0) *in_place_mode = true, *count = 0;
  return 1;
}

// One of the rotate, scale and move commands: select, the centre (none for
// the move), then value and count dialogs and an application per answer.
void copies_command(int kinds, int centre_prompt, int dialog, double* v1, double* v2, int* count,
                    TransformSetter2D set) {
  // Declared outside the loops: once a count of 0 or less is given, the count is not asked again
  // for later values or selections in this run.
  bool in_place_mode = false;
  for (;;) {
    ObjectList2D* list = nullptr;
    if (select(kinds, &list) < 1) break;
    Pivot p{0, 0, 0};
    if (centre_prompt) {
      if (pick_point(centre_prompt, &p.x, &p.y) < 1) {
        FreeSelection2D(&list);
        break;
      }
      AddTempPoint2D(p.x, p.y);
    }
    int answer;
    for (;;) {
      answer = v2 ? edit_params_u2d(0, dialog, v1, v2) : edit_params_u2d(0, dialog, v1);
      if (answer < 1) break;
      // A factor of practically zero would collapse the objects into the centre, so it leads back
      // to the selection.
      if (set == scale_step && std::fabs(*v1) < kZero) {
        answer = 0;
        break;
      }
      if ((answer = ask_count(count, &in_place_mode)) < 1) break;
      // The step function also decides how the dialog values are stored; a new step needs its own
      // branch here, or it is treated as a move and reads v2.
      if (set == rotate_step) p.value = *v1 * kDegToRad;
      else if (set == scale_step) p.value = *v1;
      else p.x = *v1, p.y = *v2;
      if (!ApplyTransformCopies2D(list, *count, set, &p)) {
        answer = -1;
        break;
      }
    }
    FreeSelection2D(&list);
    if (in_place_mode && set != move_step) RedrawDetail();
    if (answer < 0) break;
  }
  if (in_place_mode) *count = 0;
}

}  // namespace

void RotateCopiesCommand() {
  copies_command(kEveryKind, kRotateCentre, kAngleDialog, &V().angle, nullptr, &V().rotate_count, rotate_step);
}
void ScaleCopiesCommand() {
  copies_command(kNoDimensions, kScaleCentre, kFactorDialog, &V().factor, nullptr, &V().scale_count, scale_step);
}
void MoveCopiesCommand() {
  copies_command(kEveryKind, 0, kShiftDialog, &V().dx, &V().dy, &V().move_count, move_step);
}

namespace {

// The picked line as the mirror or stretch line (from its end to its
// start); the pick's status.
int pick_line(Line* l) {
  ObjectRef2D ref{};
  const int status = PickObject2D(0, kLines, &ref);
  if (status < 1) return status;
  const Element2D* e = static_cast<const Element2D*>(ref.object);
  // Copying the coordinates keeps the line fixed even if the picked element is itself transformed.
  l->x1 = e->end->x, l->y1 = e->end->y, l->x2 = e->start->x, l->y2 = e->start->y;
  return 1;
}

// The count dialog of mirror and stretch: one copy above 0, in place
// otherwise; its status.
int one_copy_or_in_place(int* count) {
  const int r = edit_params_u2d(0, kCountDialog, count);
  if (r < 1) return r;
  if (*count > 0) *count = 1;
  return 1;
}

}  // namespace

void MirrorCommand() {
  for (;;) {
    ObjectList2D* list = nullptr;
    if (select(kNoDimensions, &list) < 1) return;
    int status;
    for (;;) {
      Line l{};
      if ((status = pick_line(&l)) < 1) break;
      if (V().mirror_count <= 0) V().mirror_count = 0;
      if ((status = one_copy_or_in_place(&V().mirror_count)) < 1) break;
      if (!ApplyTransformCopies2D(list, V().mirror_count, mirror_step, &l)) {
        status = -1;
        break;
      }
    }
    FreeSelection2D(&list);
    RedrawDetail();
    if (status < 0) return;
  }
}

// Unlike the mirror, this works on a single selection: a step back at the line, factor or count
// ends the command.
void StretchToLineCommand() {
  ObjectList2D* list = nullptr;
  if (select(kNoDimensions, &list) < 1) return;
  for (;;) {
    Line l{};
    if (pick_line(&l) < 1) break;
    if (edit_params_u2d(0, kFactorDialog, &V().stretch) < 1 || std::fabs(V().stretch) < kZero) break;
    l.k = V().stretch;
    if (one_copy_or_in_place(&V().stretch_count) < 1) break;
    if (!ApplyTransformCopies2D(list, V().stretch_count, stretch_step, &l)) break;
  }
  FreeSelection2D(&list);
  RedrawDetail();
}

// ---- Move by point pairs ----

namespace {

struct PointPairs {
  double bx, by, dx, dy, angle, scale;
  bool rotate, scaled;
};

// Copy k: moved by k·d, then turned by k·angle and scaled once about B + k·d.
bool pairs_step(int k, int stage, const void* d) {
  const PointPairs& p = *static_cast<const PointPairs*>(d);
  // Stage 0 carries the base point B here, so turning and scaling about this point leave it on its
  // target. With B = (1, 2), d = (10, 0) and k = 2 the pivot is (21, 2).
  const double px = p.bx + k * p.dx, py = p.by + k * p.dy;
  switch (stage) {
    case 0: set_transform_move(k * p.dx, k * p.dy); return true;
    case 1:
      if (p.rotate) set_transform_rotate(px, py, k * p.angle);
      else set_transform_move(0, 0);
      return p.rotate || p.scaled;
    case 2:
      if (!p.scaled) return false;
      // The factor is not raised to the power k, so the copies come out equally large.
      set_transform_scale(px, py, p.scale);
      return true;
    default: return false;
  }
}

// The second point of a pair; 1 given, 0 right button, -1 ended.
int second_point(int prompt, double x, double y, double* x2, double* y2) {
  const int status = pick_point(prompt, x2, y2);
  if (status < 0) return -1;
  if (status == 0) return 0;
  // Coinciding points give no direction and would make the base length a zero divisor in the
  // scale, so they count as no second point.
  return std::hypot(*x2 - x, *y2 - y) < kZero ? 0 : 1;
}

}  // namespace

// Mode 2 and above ask for a second point in the pairs, which adds a turn; mode 3 also scales and
// insists on the second base point. In mode 2 the right button there leaves a plain move.
void MoveByPointsCommand(int mode) {
  ObjectList2D* list = nullptr;
  if (select(mode == 3 ? kNoDimensions : kEveryKind, &list) < 1) return;
  PointPairs p{};
  double b2x = 0, b2y = 0;
  bool turn = false;
  const auto pick_base = [&]() {
    if (pick_point(kBasePrompt, &p.bx, &p.by) < 1) return false;
    turn = false;
    if (mode >= 2) {
      const int s = second_point(kSecondBase, p.bx, p.by, &b2x, &b2y);
      if (s < 0 || (s == 0 && mode == 3)) return false;
      turn = s == 1;
    }
    return true;
  };
  bool going = pick_base();
  while (going) {
    double tx, ty;
    // Giving no target returns to the base point; giving no base point then ends the command.
    if (pick_point(kTargetPrompt, &tx, &ty) < 1) {
      going = pick_base();
      continue;
    }
    AddTempPoint2D(tx, ty);
    double t2x = 0, t2y = 0;
    if (turn) {
      const int s = second_point(kSecondTarget, tx, ty, &t2x, &t2y);
      if (s < 0) break;
      if (s == 0) {
        EndCommand2D();
        continue;
      }
      AddTempPoint2D(t2x, t2y);
    }
    if (V().points_count <= 0) V().points_count = 0;
    const int r = edit_params_u2d(0, kCountDialog, &V().points_count);
    if (r < 0) break;
    if (r == 0) {
      EndCommand2D();
      continue;
    }
    p.dx = tx - p.bx, p.dy = ty - p.by, p.rotate = turn, p.scaled = turn && mode == 3;
    // Base pair (0, 0), (10, 0) and target pair (5, 5), (5, 25) give d = (5, 5), a turn of 90
    // degrees and scale 20 / 10 = 2. The difference may pass half a turn, which is harmless
    // because k is whole.
    p.angle = turn ? std::atan2(t2y - ty, t2x - tx) - std::atan2(b2y - p.by, b2x - p.bx) : 0;
    p.scale = turn ? std::hypot(t2x - tx, t2y - ty) / std::hypot(b2x - p.bx, b2y - p.by) : 1;
    const bool done = ApplyTransformCopies2D(list, V().points_count, pairs_step, &p);
    EndCommand2D();
    if (!done) break;
    // Objects transformed in place now lie at the target, so the target pair becomes the next base
    // pair. With copies the originals have not moved and the base stays.
    if (V().points_count <= 0) p.bx = tx, p.by = ty, b2x = t2x, b2y = t2y;
  }
  FreeSelection2D(&list);
  RedrawDetail();
}

// Assigning through the reference overwrites the session's own values, and the dragging and
// alignment state is reset along with them.
void reset_transform_commands2d() {
  V() = TransformValues{};
  reset_drag_align2d();
}

namespace {
using zor2d::NamedCommand;
constexpr NamedCommand kCommands[] = {
    {"ScaledCopies2D", &zor2d::command_entry<ScaleCopiesCommand>},
    {"MovedCopies2D", &zor2d::command_entry<MoveCopiesCommand>},
    {"MirroredCopies2D", &zor2d::command_entry<MirrorCommand>},
    {"RotatedCopies2D", &zor2d::command_entry<RotateCopiesCommand>},
    {"TransformObjects2D", [](int mode) {
       // This entry needs its own function because the mode has to reach the command.
       MoveByPointsCommand(mode);
       return 0;
     }},
    {"MoveRelativeToObject2D", &zor2d::command_entry<StretchToLineCommand>},
    {"DynamicMoveCopies2D", &zor2d::command_entry<MoveByDragCommand>},
    {"DynamicRotateCopies2D", &zor2d::command_entry<RotateByDragCommand>},
    {"DragCopies2D", &zor2d::command_entry<AlignToBoxCommand>},
};
}  // namespace

void Zor2DRegisterTransformCommands() {
  zor2d::register_named_commands(kCommands);
}
