// Editing one picked object by dragging its defining points (grips): a
// point's position, a line's ends, an arc's start, middle and end, a
// spline's nodes and control points, and a polyline's vertices; a contour
// made as a primitive shape is reopened in the dialog of its shape.
#include <cmath>
#include <vector>

#include "lib2d/bezier_numerics.h"
#include "lib2d/context2d.h"
#include "lib2d/copy2d.h"
#include "lib2d/core_link.h"
#include "lib2d/create2d.h"
#include "lib2d/draw2d.h"
#include "lib2d/geometry2d.h"
#include "lib2d/grip_edits2d.h"
#include "lib2d/input2d.h"
#include "lib2d/primitive_commands2d.h"
#include "lib2d/element_edits2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "lib2d/rubber_band2d.h"
#include "lib2d/select2d.h"
#include "lib2d/transform2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "base/input_wait.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kGripPrompt = 397, kPickKinds = 31, kPreviewColour = 15, kSplineGripModes = 139;
constexpr double kZero = 1.1920928955078125e-07;

// How a picked grip is dragged: the rubber band set up for it (none:
// nothing follows the cursor), how it moves (none: it takes the position
// alone; 0 when the move is refused) and what is drawn after a move.
struct GripDrag {
  void (*preview)() = nullptr;
  void (*rubber)(TempPoint2D* grip, int mode) = nullptr;
  int (*move)(int mode, TempPoint2D* grip, double x, double y) = nullptr;
  int mode = 0;
};

// The grips picked and moved until the right button (true: finished) or
// Esc (false); *moved tells whether any grip moved.
bool move_grips(bool* moved, const GripDrag& drag) {
  *moved = false;
  for (;;) {
    TempPoint2D* grip = nullptr;
    const int picked = PickTempPoint2D(&grip);
    if (picked == -2) return true;
    if (picked < 0) return false;
    if (picked == 0 || !grip) return true;
    double x, y;
    if (drag.rubber) {
      drag.rubber(grip, drag.mode);
      SetRubberBand2D(RubberBezierEdit2D);
    }
    const int status = pick_point(kGripPrompt, &x, &y);
    if (drag.rubber) SetRubberBand2D(nullptr);
    if (status == -2) return true;
    if (status < 0) return false;
    if (status == 0) return true;
    if (drag.move) {
      if (!drag.move(drag.mode, grip, x, y)) continue;
    } else {
      grip->x = x, grip->y = y;
    }
    *moved = true;
    if (drag.preview) drag.preview();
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
  const bool finished = move_grips(&moved, GripDrag{preview_line});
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
  const bool finished = move_grips(&moved, GripDrag{preview_arc});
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

namespace {

// The spline whose grips are being dragged; its own node list follows the
// grips so that the preview is the spline itself.
struct GripSpline2D {
  Element2D* spline = nullptr;
};
Element2D*& edited_spline() { return session_context2d().parts.get<GripSpline2D>().spline; }

void preview_spline() {
  Element2D* e = edited_spline();
  if (!e) return;
  EraseElement2D(e);
  TempPointsToSplineControls2D(&e->geom.spline);
  DrawElement2D(e);
}

Point2D spline_point_at(const SplineData2D& s, double p) {
  int i = static_cast<int>(std::floor(p));
  if (i > s.node_count - 2) i = s.node_count - 2;
  if (i < 0) i = 0;
  const SplineNode2D* n = s.nodes;
  for (int k = 0; k < i && n && n->next; ++k) n = n->next;
  const SplineNode2D* m = n ? n->next : nullptr;
  if (!m) return n ? Point2D{n->x, n->y} : Point2D{0, 0};
  const double t = p - i;
  return {bezier_value(t, n->x, n->out_x, m->in_x, m->x), bezier_value(t, n->y, n->out_y, m->in_y, m->y)};
}

// One end of a spline element moved onto the curve; false when it lies
// there already.
bool refit_end(Element2D* e, bool at_start) {
  const SplineData2D& s = e->geom.spline;
  const Point2D c = spline_point_at(s, at_start ? s.first_param : s.last_param);
  DetailPoint*& slot = at_start ? e->start : e->end;
  if (Hypot2D(c.x - slot->x, c.y - slot->y) <= kZero) return false;
  DetailPoint* p = create_point(c.x, c.y);
  if (!p) return false;
  DetailPoint* old = slot;
  {
    DisplayLock2D lock;
    slot = p;
  }
  ReplaceContourEndPoint2D(e, old, p);
  release_point(old);
  return true;
}

}  // namespace

void set_spline_grip_preview(TempPoint2D* grip, int mode) {
  const int index = TempPointIndex2D(grip);
  if (index < 1) return;
  // The node nearest to the grip and up to three grips on either side.
  int node = static_cast<int>(std::lround((index - 4) / 3.0 + 1));
  if (node < 1) node = 1;
  const int from = 3 * node - 2;
  double x[7] = {}, y[7] = {};
  int count = 0;
  for (TempPoint2D* p = grip_at(from - 1); p && count < 7; p = p->next, ++count) x[count] = p->x, y[count] = p->y;
  set_bezier_edit_rubber(index - from, count < 7 ? 1 : 0, x, y, mode);
}

void refit_shared_splines(SplineData2D* data) {
  if (!data || !data->nodes) return;
  std::vector<Element2D*> sharing;
  next_spline_sharing_data(nullptr);
  while (Element2D* e = next_spline_sharing_data(data->nodes)) sharing.push_back(e);
  next_spline_sharing_data(nullptr);
  for (Element2D* e : sharing) {
    // The edited element is drawn by its editor; the others are redrawn.
    const bool others = &e->geom.spline != data;
    if (others) EraseElement2D(e);
    const bool moved_start = refit_end(e, true);
    const bool moved_end = refit_end(e, false);
    if (moved_start || moved_end) set_detail_changed(1);
    if (others) DrawElement2D(e);
  }
}

int edit_spline_grips(Element2D* e) {
  if (!e || e->type != kElemSpline) return 0;
  // Whether a node's control points stay in line when one of them moves.
  const int mode = get_alternative_u2d(kSplineGripModes);
  if (mode < 0) return 0;
  EraseElement2D(e);
  EndCommand2D();
  SplineControlsToTempPoints2D(&e->geom.spline);
  DrawElement2D(e);
  edited_spline() = e;
  bool moved = false;
  const bool finished = move_grips(&moved, GripDrag{preview_spline, set_spline_grip_preview, MoveTempPoint2D, mode});
  edited_spline() = nullptr;
  if (!finished || !moved) {
    EndCommand2D();
    return 0;
  }
  EraseElement2D(e);
  TempPointsToSplineControls2D(&e->geom.spline);
  refit_shared_splines(&e->geom.spline);
  set_detail_changed(1);
  EndCommand2D();
  DrawElement2D(e);
  return 1;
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
  const bool finished = move_grips(&moved, GripDrag{});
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
    case kElemSpline: {
      // The copy takes its own node list, so that the elements sharing
      // the old one keep their curve.
      set_transform_move(0, 0);
      made = copy_element_transformed(e);
      set_transform_none();
      if (!made) return true;
      if (!edit_spline_grips(made)) {
        delete_element(made);
        DrawElement2D(e);
        return false;
      }
      break;
    }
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
