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

constexpr int kAltAcceptOrNext = 74;
constexpr int kMarkerColour = 13;
constexpr int kMarkerStyle = 1;

}  // namespace

int request_point(int prompt, double p[3]) {
  // The shell's point input: its dialog takes typed coordinates (a wrong
  // count shows error 758 with the count + 1 and asks again) and maps a
  // click into the work plane by the dialog's point type.
  auto request = shell::entry<int(int, int, int, double*, double*, double*)>("RequestPoint");
  if (!request) {
    model::unanswered("RequestPoint");
    return kStatusCancelled;
  }
  return request(0, 1, prompt, &p[0], &p[1], &p[2]);
}

int pick_entity(int prompt, uint32_t type_mask, PickResult* result, bool confirm) {
  for (;;) {
    if (prompt) zor_message(prompt);
    int x = 0, y = 0, status = kStatusEsc;
    PointWait(&x, &y, &status);
    if (status != kStatusPoint) return status;
    PickResult r;
    if (!PickEntityAt(x, y, static_cast<int>(type_mask), 0xFFFF, &r)) {
      model::beep();
      continue;
    }
    if (!confirm || IsShadingOn()) {
      *result = r;
      return kStatusPoint;
    }
    Obj3D_SetFlags(r.entity, kStateHighlighted);
    zor_display_entity(r.entity);
    const int answer = zor_get_alternative_u(kAltAcceptOrNext);
    Obj3D_SetFlags(r.entity, kStateClearBits | kStateHighlighted);
    zor_display_entity(r.entity);
    if (answer == kStatusPoint) {
      *result = r;
      return kStatusPoint;
    }
    if (answer < 0) return answer;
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
  EntList_Free(list);
  return status == kStatusPoint ? kStatusEnd : status;
}

int edit_double(int template_message, double* value, bool blank) {
  // The parameter dialogs belong to the shell, which registers them.
  auto edit = shell::entry<int(int, int, ...)>("zor_edit_params");
  if (!edit) {
    model::unanswered("parameter dialog");
    return 0;
  }
  return edit(blank ? 1 : 0, template_message, value) == 1 ? 1 : 0;
}

int edit_int_in_range(int dialog, int* value, int min, int max) {
  // The range dialog belongs to the shell, which registers it.
  auto edit = shell::entry<int(int, int, int*, int, int)>("EditIntInRange");
  if (!edit) {
    model::unanswered("EditIntInRange");
    return 0;
  }
  return edit(0, dialog, value, min, max) == 1 ? 1 : 0;
}

int edit_vector(int template_message, double v[3]) {
  auto edit = shell::entry<int(int, int, ...)>("zor_edit_params");
  if (!edit) {
    model::unanswered("parameter dialog");
    return 0;
  }
  return edit(0, template_message, &v[0], &v[1], &v[2]) == 1 ? 1 : 0;
}

int ask_copy_count(bool toolpath_mode, int* count, int* merge, int max, bool from_zero) {
  constexpr int kCopyCountDialog = 151;
  if (toolpath_mode) {
    // The toolpath number dialog belongs to the shell, which registers it.
    auto ask = shell::entry<int(int*, int, int*)>("NewPathNumber");
    if (!ask) {
      model::unanswered("NewPathNumber");
      return 0;
    }
    if (from_zero) *count = 0;
    return ask(count, max, merge) == 1 ? 1 : 0;
  }
  auto edit = shell::entry<int(int, int, int*, int, int)>("EditIntInRange");
  if (!edit) {
    model::unanswered("EditIntInRange");
    return 0;
  }
  return edit(from_zero ? 1 : 0, kCopyCountDialog, count, 0, max) == 1 ? 1 : 0;
}

void release_group(EntListNode* list) {
  if (auto release = shell::entry<int(EntListNode*)>("DeselectGroup3D")) {
    release(list);
    return;
  }
  EntList_Free(&list);
}

int pick_with_dialog(int prompt, PickResult* result) {
  // The object pick dialog belongs to the shell, which registers it.
  auto pick = shell::entry<int(int, PickResult*)>("PickEntityWithDialog");
  if (!pick) {
    model::unanswered("PickEntityWithDialog");
    return kStatusCancelled;
  }
  return pick(prompt, result);
}

int ask_alternative(int title, int alternatives, int n, int default_choice) {
  // The choice dialog belongs to the shell, which registers it.
  auto ask = shell::entry<int(int, int, int, int)>("zor_get_alternative");
  if (!ask) {
    model::unanswered("choice among alternatives");
    return kStatusCancelled;
  }
  return ask(title, alternatives, n, default_choice);
}

Obj3D* create_marker_point(const double p[3]) {
  Obj3D* e = Obj3D_CreatePoint(p[0], p[1], p[2]);
  if (!e) return nullptr;
  {
    model::DisplayLock lock;
    e->colour = kMarkerColour;
    e->style = kMarkerStyle;
  }
  Obj3D_SetFlags(e, kStateClearBits | kStatePickable);
  zor_display_entity(e);
  return e;
}

}  // namespace zor::modelling

using namespace zor;
using zor::modelling::kAltAcceptOrNext;
using zor::modelling::kStatusPoint;

extern "C" {

Obj3D* ChooseFromEntListIndex(EntListNode* list, int question, int* index) {
  if (!list) return nullptr;
  int i = 0;
  for (EntListNode* n = list;;) {
    Obj3D* e = n->entity;
    Obj3D_SetFlags(e, kStateVisible);
    zor_display_entity(e);
    const int answer = zor_get_alternative_u(question);
    if (answer == kStatusPoint) {
      if (index) *index = i;
      return e;
    }
    model::erase_entity(e);
    if (answer < 0) return nullptr;
    // Past the last candidate the first is shown again.
    n = n->next, ++i;
    if (!n) n = list, i = 0;
  }
}

Obj3D* ChooseFromEntList(EntListNode* list) { return ChooseFromEntListIndex(list, kAltAcceptOrNext, nullptr); }

}  // extern "C"
