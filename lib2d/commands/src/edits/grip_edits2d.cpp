// Editing one picked object by dragging its defining points (grips): a
// point's position, a line's ends, an arc's start, middle and end, and a
// polyline's vertices; a contour made as a primitive shape is reopened in
// the dialog of its shape.
#include <cmath>
#include <vector>

#include "lib2d/create2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/grip_edits2d.h"
#include "lib2d/input2d.h"
#include "lib2d/primitive_commands2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "lib2d/select2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"

namespace {

constexpr int kGripPrompt = 397, kPickKinds = 31, kPreviewColour = 15;

// The grips picked and moved until the right button (true: finished) or
// Esc (false); *moved tells whether any grip moved.
bool move_grips(bool* moved, void (*preview)()) {
  *moved = false;
  for (;;) {
    TempPoint2D* grip = nullptr;
    const int picked = PickTempPoint2D(&grip);
    if (picked == -2) return true;
    if (picked < 0) return false;
    if (picked == 0 || !grip) return true;
    double x, y;
    const int status = pick_point(kGripPrompt, &x, &y);
    if (status == -2) return true;
    if (status < 0) return false;
    if (status == 0) return true;
    grip->x = x, grip->y = y;
    *moved = true;
    if (preview) preview();
  }
}

TempPoint2D* grip_at(int i) {
  TempPoint2D* p = FirstTempPoint2D();
  for (; p && i > 0; --i) p = NextTempPoint2D(p);
  return p;
}

void preview_line() {
  const TempPoint2D *a = grip_at(0), *b = grip_at(1);
  if (a && b) DrawLine2D(kPreviewColour, a->x, a->y, b->x, b->y);
}

void preview_arc() {
  const TempPoint2D *a = grip_at(0), *m = grip_at(1), *b = grip_at(2);
  if (a && m && b) DrawArcThroughPoints2D(kPreviewColour, a->x, a->y, m->x, m->y, b->x, b->y);
}

}  // namespace

Element2D* edit_line_grips(Element2D* e) {
  EndCommand2D();
  AddTempPoint2D(e->start->x, e->start->y);
  AddTempPoint2D(e->end->x, e->end->y);
  bool moved = false;
  const bool finished = move_grips(&moved, preview_line);
  const TempPoint2D *a = grip_at(0), *b = grip_at(1);
  Element2D* made = finished && moved && a && b ? create_line(a->x, a->y, b->x, b->y) : nullptr;
  EndCommand2D();
  if (made) set_detail_changed(1);
  return made;
}

Element2D* edit_arc_grips(Element2D* e) {
  EndCommand2D();
  AddTempPoint2D(e->start->x, e->start->y);
  AddTempPoint2D(e->geom.arc.inner_x, e->geom.arc.inner_y);
  AddTempPoint2D(e->end->x, e->end->y);
  bool moved = false;
  const bool finished = move_grips(&moved, preview_arc);
  Element2D* made = nullptr;
  const TempPoint2D *a = grip_at(0), *m = grip_at(1), *b = grip_at(2);
  if (finished && moved && a && m && b) {
    double cx = 0, cy = 0, r = 0;
    int direction = 0, collinear = 0;
    dug(a->x, a->y, m->x, m->y, b->x, b->y, &cx, &cy, &r, &direction, &collinear);
    if (!collinear) made = create_arc(a->x, a->y, m->x, m->y, b->x, b->y, cx, cy, r);
  }
  EndCommand2D();
  if (made) set_detail_changed(1);
  return made;
}

int edit_polyline_grips(Contour2D* c) {
  EraseContour2D(c);
  c->level = ~c->level;
  EndCommand2D();
  // The vertices in the contour's running order.
  AddTempPoint2D(c->start->x, c->start->y);
  double x = c->start->x, y = c->start->y;
  for (const ContourLink* l = c->first; l; l = l->next) {
    const Element2D* e = l->element;
    const bool forward = std::hypot(e->start->x - x, e->start->y - y) < kPointEps2D * 8;
    const DetailPoint* far = forward ? e->end : e->start;
    AddTempPoint2D(far->x, far->y);
    x = far->x, y = far->y;
  }
  bool moved = false;
  const bool finished = move_grips(&moved, nullptr);
  c->level = ~c->level;
  if (!finished) {
    EndCommand2D();
    DrawContour2D(c);
    return -1;
  }
  Contour2D* rebuilt = new_contour();
  if (rebuilt) {
    for (TempPoint2D* p = FirstTempPoint2D(); p && p->next; p = p->next)
      if (Element2D* e = create_line_nodraw(p->x, p->y, p->next->x, p->next->y)) add_contour_element(rebuilt, e);
  }
  EndCommand2D();
  if (!rebuilt || !rebuilt->first) {
    if (rebuilt) delete_contour(rebuilt);
    DrawContour2D(c);
    return 0;
  }
  const double zero[7] = {};
  attach_record(&rebuilt->record, new_primitive(kPrimPolyline, 0, 0, zero));
  // Older undo steps must not reach the contour freed here.
  ObjectRef2D old{kKindContour, c, nullptr, 0, 0, 0, 0};
  Undo_forgetObject(&old);
  delete_contour(c);
  DrawContour2D(rebuilt);
  set_detail_changed(1);
  return 0;
}

namespace {

// One picked object edited; false ends the command.
bool edit_picked(const ObjectRef2D& ref) {
  Element2D* e = nullptr;
  if (ref.kind == kKindContour) {
    Contour2D* c = static_cast<Contour2D*>(ref.object);
    if (c->record && c->record->record_kind == kRecPrimitive) {
      if (c->record->type == kPrimPolyline) edit_polyline_grips(c);
      else EditPrimitive2D(c);
      return true;
    }
    e = static_cast<Element2D*>(ref.sub_object);
  } else {
    e = static_cast<Element2D*>(ref.object);
  }
  if (!e) return true;
  Element2D* made = nullptr;
  switch (e->type) {
    case kElemMarker: {
      EndCommand2D();
      AddTempPoint2D(e->start->x, e->start->y);
      double x, y;
      if (pick_point(kGripPrompt, &x, &y) < 1) return true;
      made = create_marker(x, y);
      break;
    }
    case kElemLine:
      if (!(made = edit_line_grips(e))) return false;
      break;
    case kElemArc:
      if (!(made = edit_arc_grips(e))) return false;
      break;
    default: return true;
  }
  if (!made) return true;
  Undo_beginStep();
  Undo_createE(made);
  // A contour's member stays in its contour; only a free element goes.
  if (ref.kind != kKindContour) {
    EraseElement2D(e);
    Undo_deleteE(e);
  }
  Undo_closeStep();
  DrawElement2D(made);
  return true;
}

}  // namespace

void EditGeometryCommand() {
  for (;;) {
    EndCommand2D();
    ObjectRef2D ref{};
    if (PickObject2D(0, kPickKinds, &ref) < 1 || !ref.object) break;
    if (!edit_picked(ref)) break;
  }
  EndCommand2D();
}
