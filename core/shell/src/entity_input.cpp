// Picking one entity, the nesting of the object pick dialog, and the
// rectangle or line given by two clicks.
#include <utility>

#include "input_waits.h"
#include "model/selection.h"
#include "model/views.h"
#include "shell/entity_input.h"
#include "shell/object_pick_dialog.h"
#include "shell/rubber_band.h"
#include "base/command_queries.h"
#include "base/dialog_framework.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "model/session.h"

namespace zor::shell {
namespace {

constexpr int kErrPushedTooDeep = 741;
constexpr int kErrPoppedTooFar = 742;
constexpr int kPromptRectangle = 25;

// The settings of one nesting level of the dialog, as PushObjPickDialog saves them and
// PopObjPickDialog puts them back.
struct Settings {
  int pick_type, pick_mask, elem_types, elem_mask, colour_mask, enter_disabled;
};

// Object pick dialog nesting, and the element types and colours the
// one-entity picks remember.
struct EntityInput {
  // 0 when the dialog is closed, 1 when it is open, 2 when a second pick uses it while the
  // settings of the first wait in saved. Nesting stops at 2, so one saved set is enough.
  int level = 0;
  Settings saved{};
  int elem_types = 0xFFFF;
  int colour_mask = 0xFFFF;
};

EntityInput& state() { return zor::model::session().state<EntityInput>(); }

// Restores the pick mode and the type mask on every way out.
struct PickModeScope {
  int old;
  explicit PickModeScope(int mode) : old(SetPickMode(mode)) {}
  ~PickModeScope() {
    // The mask goes back to 65535 and not to its former value, so a caller with a mask of its own
    // must set it again after a pick.
    SetPickEntMask(65535);
    SetPickMode(old);
  }
};

// Two clicks with the rubber band anchored at the first (mode 1 rectangle,
// 2 line); the band's state is put back on every way out.
int two_clicks(int band, double* x1, double* y1, double* x2, double* y2) {
  struct Saved {
    int mode = 0, x = 0, y = 0;
    Saved() { GetRCursor(&mode, &x, &y); }
    ~Saved() { SetRCursor(mode, x, y); }
  } saved;
  // No band is drawn during the first wait, as there is no anchor yet.
  SetRCursor(0, 0, 0);
  int ax = 0, ay = 0, status = 0;
  PointWait(&ax, &ay, &status);
  // Input other than a click goes back as the status, with the caller's coordinates unchanged.
  if (status != 1) return status;
  SetRCursor(band, ax, ay);
  int bx = 0, by = 0;
  PointWait(&bx, &by, &status);
  if (status != 1) return status;
  *x1 = ax, *y1 = ay, *x2 = bx, *y2 = by;
  // Rectangle corners are sorted, while a line keeps the order of its clicks: (80, 10) and (20,
  // 50) become (20, 10) and (80, 50) for a rectangle.
  if (band == 1) {
    if (*x1 > *x2) std::swap(*x1, *x2);
    if (*y1 > *y2) std::swap(*y1, *y2);
  }
  return 1;
}

// Clicks until one finds an entity of the types (and, when asked, the user
// accepts it); any other input ends.
int pick_one(int prompt, int type_mask, PickResult* result, bool confirm) {
  PickModeScope mode(1);
  SetPickEntMask(type_mask);
  for (;;) {
    show_prompt(prompt);
    double x = 0, y = 0;
    const int status = WaitPoint(&x, &y);
    clear_prompt();
    if (status != 1) return status;
    // A click that hits nothing asks again.
    if (!PickEntityAtAnyColour(x, y, type_mask, result)) continue;
    // With shading on, the entity is accepted without a question.
    if (!confirm || IsShadingOn()) return 1;
    const int answer = ConfirmPickedEntity(result);
    // An answer of 0 refuses this entity and the loop waits for another click; other answers end
    // the pick and become its result.
    if (answer != 0) return answer;
  }
}

}  // namespace

int obj_pick_level() { return state().level; }
// The levels are popped one at a time so that the last pop closes the dialog; clearing the state
// alone would leave it open with a level of 0.
void reset_entity_input() {
  while (state().level > 0) PopObjPickDialog();
  state() = EntityInput{};
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int PickEntity(int prompt, int typeMask, PickResult* result) { return pick_one(prompt, typeMask, result, true); }

int PickEntityNoConfirm(int prompt, int typeMask, PickResult* result) {
  return pick_one(prompt, typeMask, result, false);
}

int PickEntityWithDialog(int prompt, PickResult* result) { return PickEntityMaskWithDialog(prompt, 65535, result); }

int PickEntityMaskWithDialog(int prompt, int typeMask, PickResult* result) {
  // The types and colours chosen in the dialog are kept in the session, so the next pick through
  // here starts with them.
  return PickEntityByDialog(prompt, &state().elem_types, typeMask, &state().colour_mask, result);
}

int PickEntityByDialog(int prompt, int* elementTypes, int typeMask, int* colourMask, PickResult* result) {
  PickModeScope mode(1);
  take_handed_status(nullptr);
  // Two levels are already in use: the error has been shown and nothing was pushed, so there is
  // nothing to pop.
  if (!PushObjPickDialog(1, 1, *elementTypes, typeMask, *colourMask, 1)) return -1;
  int status = 0;
  bool early = take_companion_status(&status);
  for (;;) {
    show_prompt(prompt);
    int px = 0, py = 0;
    // A status already taken above stands in for the first wait; later turns wait for input.
    if (!early) status = wait_companion_input(GetObjDialogWindow(), "GETOBJDLG", &px, &py);
    early = false;
    clear_prompt();
    if (status == -3) continue;
    if (status != 1) break;
    *elementTypes = GetObjElemType();
    *colourMask = GetObjColorType();
    // The types and colours are read again at each click, since the user can change them between
    // clicks. The caller's typeMask still limits what the dialog allows.
    const int mask = ElemTypeToMask(*elementTypes & typeMask);
    SetPickEntMask(mask);
    if (!PickEntityAt(px, py, mask, *colourMask, result)) continue;
    if (IsShadingOn()) break;
    // The dialog was opened with Enter disabled; it is enabled just for the question and disabled
    // again before the next click.
    EnableEnterBut(1);
    const int answer = ConfirmPickedEntity(result);
    EnableEnterBut(0);
    if (answer == 0 || answer == -3) continue;
    // The answer -4 also accepts the entity and is reported as 1.
    status = answer == -4 ? 1 : answer;
    break;
  }
  // The ways out of the loop all lead here, which keeps the push and the pop paired.
  PopObjPickDialog();
  return status;
}

int OpenObjPickInput(int pickType, int pickTypeMask, int elementTypes, int elementMask, int colourMask,
                     int enterDisabled) {
  take_handed_status(nullptr);
  return PushObjPickDialog(pickType, pickTypeMask, elementTypes, elementMask, colourMask, enterDisabled);
}

int CloseObjPickInput() { return PopObjPickDialog(); }

int WaitObjPickInput(int* x, int* y) {
  int status = 0;
  // On this path *x and *y are not written.
  if (take_companion_status(&status)) return status;
  return wait_companion_input(GetObjDialogWindow(), IsMode2D() ? "GETOBJDLG2D" : "GETOBJDLG", x, y);
}

int PushObjPickDialog(int pickType, int pickTypeMask, int elementTypes, int elementMask, int colourMask,
                      int enterDisabled) {
  EntityInput& s = state();
  if (s.level >= 2) {
    zor_error_message(kErrPushedTooDeep);
    return 0;
  }
  if (s.level == 0) {
    InitGetObjDialog(pickType, pickTypeMask, elementTypes, elementMask, colourMask, enterDisabled);
  } else {
    // Both levels share one dialog window. Its present settings, with what the user changed in
    // them, are saved before the new ones replace them.
    Settings& o = s.saved;
    GetGetObjCtrls(&o.pick_type, &o.pick_mask, &o.elem_types, &o.elem_mask, &o.colour_mask, &o.enter_disabled);
    SetGetObjCtrls(pickType, pickTypeMask, elementTypes, elementMask, colourMask);
    // SetGetObjCtrls does not take the Enter state, so the button is set separately.
    EnableEnterBut(enterDisabled ? 0 : 1);
  }
  ++s.level;
  return 1;
}

int PopObjPickDialog() {
  EntityInput& s = state();
  // A pop without a push reports an error and leaves the level at 0, so that a later push still
  // opens the dialog.
  if (s.level <= 0) {
    zor_error_message(kErrPoppedTooFar);
    return 0;
  }
  --s.level;
  // From 2 to 1 the outer pick gets its settings back and the window stays; from 1 to 0 the dialog
  // closes.
  if (s.level == 1) {
    const Settings& o = s.saved;
    SetGetObjCtrls(o.pick_type, o.pick_mask, o.elem_types, o.elem_mask, o.colour_mask);
    EnableEnterBut(o.enter_disabled ? 0 : 1);
  } else if (s.level == 0) {
    EndGetObjDialog();
  }
  return 1;
}

int GetWindowRect2Points(double* x1, double* y1, double* x2, double* y2) { return two_clicks(1, x1, y1, x2, y2); }

int GetLine2Points(double* x1, double* y1, double* x2, double* y2) { return two_clicks(2, x1, y1, x2, y2); }

int GetModelRect2Points(double* x1, double* y1, double* x2, double* y2) {
  show_prompt(kPromptRectangle);
  const int status = GetWindowRect2Points(x1, y1, x2, y2);
  clear_prompt();
  // Tested after the prompt is cleared, so a cancelled rectangle leaves no prompt behind.
  if (status != 1) return status;
  // The corners were sorted in device coordinates, and the conversion turns the order of y round,
  // so y is sorted once more below.
  ScreenToModel(x1, y1);
  ScreenToModel(x2, y2);
  // Device y grows downwards, view y upwards.
  if (*y1 > *y2) std::swap(*y1, *y2);
  return 1;
}

}  // extern "C"
