// The interactive commands of the swept-area operations: the shape and its
// reference point are picked, then the path (or the points); the area is
// shown and, confirmed, stored as drawing contours.
#include "base/input_wait.h"
#include "base/messages.h"
#include "contour/chain_edit.h"
#include "contour/records.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/bcnt_builder.h"
#include "lib2d/machining/contour_utilities.h"
#include "lib2d/machining/quasi_equidistant.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "lib2d/messages2d.h"

namespace zor2d {

namespace {

// The machining contour of one picked contour (exact arcs).
BCnt* picked_contour(int prompt) {
  ClearDetailEntityIds();
  ObjectRef2D ref{};
  if (PickObject2D(prompt, 16, &ref) <= 0 || !ref.object) return nullptr;
  ObjectList2D node{nullptr, &ref, 0};
  FreeBCntBuilder();
  BuildBCnts(&node, 1, 0);
  return TakeBCntBuilderList();
}

struct CommandState {
  BCnt* shape = nullptr;
  BCnt* path = nullptr;
  BCnt* result = nullptr;
  BCntElement* points = nullptr;
  double rx = 0, ry = 0;
  ~CommandState() {
    FreeBCntList(&shape);
    FreeBCntList(&path);
    FreeBCntList(&result);
    FreeBCntElements(&points);
    EndCommand2D();
    RedrawDetail();
  }
};

// The shape (a closed valid contour) and its reference point; false when
// the user ends or the shape is refused (error 820).
bool pick_shape(CommandState* s) {
  s->shape = picked_contour(218);
  if (!s->shape) return false;
  if (UpdateBCnt(s->shape) || !s->shape->closed) {
    error_message2d(820);
    return false;
  }
  if (pick_point(26, &s->rx, &s->ry) <= 0) return false;
  AddTempPoint2D(s->rx, s->ry);
  return true;
}

// The path contour; false when the user ends or it is invalid (815).
bool pick_path(CommandState* s) {
  s->path = picked_contour(217);
  if (!s->path) return false;
  if (UpdateBCnt(s->path)) {
    error_message2d(815);
    return false;
  }
  return true;
}

// Shows the area, asks question 82 and, on a point or Enter, stores it in
// one undo step; otherwise it is drawn once and not kept.
void show_and_store(BCnt* result) {
  SetShownBCnts2D(result, nullptr);
  RedrawDetail();
  const int answer = get_alternative_u2d(82, 0, 1, 1);
  SetShownBCnts2D(nullptr, nullptr);
  if (answer == 1) {
    ToleranceScope2D fine(1.1920928955078125e-07);
    Undo_beginStep();
    StoreBCntsAsEntities(result);
    for (BCnt* c = result; c; c = c->next)
      if (c->owner) Undo_createC(static_cast<Contour2D*>(c->owner));
    Undo_closeStep();
  } else {
    DrawBCntList(result, 0);
  }
}

// The selected point elements as a chain, in selection order; false when
// nothing is selected or memory ran out (error 201).
bool pick_points(CommandState* s) {
  SetReverseSelection2D(0);
  ObjectList2D* list = nullptr;
  const int picked = SelectObjects2D(472, 1, &list);
  SetReverseSelection2D(0);
  bool ok = picked > 0;
  BCntElement* cursor = nullptr;
  for (ObjectList2D* n = list; ok && n; n = n->next) {
    if (!n->ref || n->ref->kind != kKindElement) continue;
    const auto* e = static_cast<const Element2D*>(n->ref->object);
    if (!e || e->type != kElemMarker || !e->start) continue;
    if (AddBCntElement(&cursor, 0, 0, 0, e->start->x, e->start->y, 0, 0, 0, 0, 0, 0, 0, 0)) {
      error_message2d(201);
      ok = false;
    } else if (!s->points) {
      s->points = cursor;
    }
  }
  FreeSelection2D(&list);
  return ok && s->points;
}

}  // namespace

void QuasiEquidistantCommand2D() {
  CommandState s;
  if (!pick_shape(&s) || !pick_path(&s)) return;
  if (QuasiEquidistant(s.path, s.shape, s.rx, s.ry, 0, &s.result)) {
    error_message2d(815);
    return;
  }
  show_and_store(s.result);
}

void SweepContourCommand2D() {
  CommandState s;
  if (!pick_shape(&s) || !pick_path(&s)) return;
  if (SweepBCntAlongPath(s.path, s.shape, s.rx, s.ry, &s.result)) return;
  show_and_store(s.result);
}

void StampPointsCommand2D() {
  CommandState s;
  if (!pick_shape(&s) || !pick_points(&s)) return;
  if (StampBCntAtPoints(s.points, s.shape, s.rx, s.ry, &s.result)) return;
  show_and_store(s.result);
}

}  // namespace zor2d
