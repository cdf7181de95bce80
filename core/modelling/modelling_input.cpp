/*
 * Gets points, entities, groups and numbers from the user for the modelling commands. The point
 * and entity requests loop until an answer is usable, and hand other wait statuses back to the
 * caller unchanged. kStatusPoint is the sign of success, and the output arguments are meant to be
 * read just after it. Dialogs are looked up in the shell's entry table or the person services at
 * the time of the call, so a missing one ends in a refusal rather than a crash.
 */
#include "modelling/modelling_input.h"

#include "base/command_queries.h"
#include "base/entry_table.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "model/entity_data.h"
#include "model/gdi_layer.h"
#include "model/model_services.h"
#include "model/views.h"

namespace zor::modelling {
namespace {

constexpr int kErrArbitraryView = 303;
constexpr int kErrTypedPoint = 758;
constexpr int kAltAcceptOrNext = 74;
constexpr int kMarkerColour = 13;
constexpr int kMarkerStyle = 1;

// The click (device pixels) in the work plane of the view: 0 when the view
// is the arbitrary one, where a click names no plane point.
bool click_to_work_plane(int x, int y, double p[3]) {
  const int view = GetWorkView();
  if (view < 0 || view > 2) return false;
  double wx = x, wy = y;
  gks_device_to_world(&wx, &wy);
  const double depth = GetWorkDepth();
  // The click supplies the two coordinates of the plane and the work depth the third. With depth
  // 5, a click at world (2, 3) gives (2, 3, 5) in view 0, (2, 5, 3) in view 1 and (5, 2, 3) in
  // view 2.
  switch (view) {
    case 0: p[0] = wx, p[1] = wy, p[2] = depth; break;
    case 1: p[0] = wx, p[1] = depth, p[2] = wy; break;
    default: p[0] = depth, p[1] = wx, p[2] = wy; break;
  }
  return true;
}

// Coordinates typed in the point dialog (the shell registers its reader).
bool typed_point(double p[3]) {
  auto read = shell::entry<int(double*, double*, double*)>("GetPnt_XYZ");
  // The reader must deliver three numbers; fewer count as a failed entry, and request_point then
  // asks again.
  return read && read(&p[0], &p[1], &p[2]) == 3;
}

}  // namespace

int request_point(int prompt, double p[3]) {
  for (;;) {
    if (prompt) zor_message(prompt);
    int x = 0, y = 0, status = kStatusEsc;
    PointWait(&x, &y, &status);
    if (status == kStatusTyped) {
      if (typed_point(p)) return kStatusPoint;
      model::error_message(kErrTypedPoint);
      continue;
    }
    if (status != kStatusPoint) return status;
    if (click_to_work_plane(x, y, p)) return kStatusPoint;
    model::error_message(kErrArbitraryView);
  }
}

int pick_entity(int prompt, uint32_t type_mask, PickResult* result, bool confirm) {
  for (;;) {
    if (prompt) zor_message(prompt);
    int x = 0, y = 0, status = kStatusEsc;
    PointWait(&x, &y, &status);
    if (status != kStatusPoint) return status;
    PickResult r;
    // A miss beeps and asks again, so the caller is not told about it.
    if (!PickEntityAt(x, y, static_cast<int>(type_mask), 0xFFFF, &r)) {
      model::beep();
      continue;
    }
    // With shading on, the pick is accepted without the highlight and the question.
    if (!confirm || IsShadingOn()) {
      *result = r;
      return kStatusPoint;
    }
    Obj3D_SetFlags(r.entity, kStateHighlighted);
    zor_display_entity(r.entity);
    const int answer = zor_get_alternative_u(kAltAcceptOrNext);
    // The highlight is taken off before the answer is looked at, so no way out of the loop leaves
    // the entity marked.
    Obj3D_SetFlags(r.entity, kStateClearBits | kStateHighlighted);
    zor_display_entity(r.entity);
    if (answer == kStatusPoint) {
      *result = r;
      return kStatusPoint;
    }
    // A negative answer ends the request; other answers go back to waiting for a new pick.
    if (answer < 0) return answer;
  }
}

// Shows the candidates one at a time. The accepted one stays visible on the screen, a declined one
// is erased before the next appears, and after the last the round starts again at the head. The
// list itself is not freed here.
Obj3D* choose_entity_alternative(EntListNode* list) {
  if (!list) return nullptr;
  for (EntListNode* n = list;;) {
    Obj3D* e = n->entity;
    Obj3D_SetFlags(e, kStateVisible);
    zor_display_entity(e);
    const int answer = zor_get_alternative_u(kAltAcceptOrNext);
    if (answer == kStatusPoint) return e;
    model::erase_entity(e);
    if (answer < 0) return nullptr;
    n = n->next ? n->next : list;
  }
}

int select_group(int prompt, int selector, EntListNode** list) {
  *list = nullptr;
  const auto& person = model::person();
  if (!person.select_group) {
    model::unanswered("selection of a group of entities");
    return kStatusCancelled;
  }
  // The selector's bits are the pick dialog's element classes (points,
  // lines, splines, surfaces, shells); every pick type is offered.
  constexpr int kAllPickTypes = 0xFFFF;
  const int status = person.select_group(prompt, kAllPickTypes, selector, list);
  if (status == kStatusPoint && *list) return kStatusPoint;
  // The caller has a list to free just after kStatusPoint. A dialog that succeeds with an empty
  // list is reported as kStatusEnd, so success implies at least one entity.
  EntList_Free(list);
  return status == kStatusPoint ? kStatusEnd : status;
}

int edit_double(int template_message, double* value) {
  // The parameter dialogs belong to the shell, which registers them.
  auto edit = shell::entry<int(int, int, ...)>("zor_edit_params");
  if (!edit) {
    model::unanswered("parameter dialog");
    return 0;
  }
  return edit(0, template_message, value) == 1 ? 1 : 0;
}

Obj3D* create_marker_point(const double p[3]) {
  Obj3D* e = Obj3D_CreatePoint(p[0], p[1], p[2]);
  if (!e) return nullptr;
  {
    // The lock covers the change of the attributes and is released at the brace, before the point
    // is displayed.
    model::DisplayLock lock;
    e->colour = kMarkerColour;
    e->style = kMarkerStyle;
  }
  // Clears the pickable state, so that later picks do not land on the marker.
  Obj3D_SetFlags(e, kStateClearBits | kStatePickable);
  zor_display_entity(e);
  return e;
}

}  // namespace zor::modelling
