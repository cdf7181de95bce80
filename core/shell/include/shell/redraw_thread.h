#pragma once
// The redraw thread: the window thread turns paint messages, mouse moves
// with a bound button combination and wheel turns into requests; the
// redraw thread applies the newest request to the view (zoom, pan,
// rotate, repaint) and redraws, keeping a command's rubber band (the
// dynamic cursor) in step with the picture.
#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

// Rubber band of a waiting command: mode 0 first call at the mouse, 1 draw
// at (x, y), 2 erase (called with 0, 0).
using DinamicCursorFn = void (*)(int x, int y, int mode);

// Queues a request (window thread): buttons as in mouse messages (MK_*),
// x = -1 repaint of rect, x = -2 wheel step with y the delta. 1 when
// queued, 0 when the move is no view action and no dynamic cursor is set.
int MouseAction(int buttons, int x, int y, const RECT* rect);
// Pending view requests; view plus cursor requests.
ZOR3D_API int DrawReq();
ZOR3D_API int DrawCurReq();
// For headless runs: the host takes a picture only when this is 0 (no
// redraw asked for or under way).
ZOR3D_API int ZorDrawingPending();
ZOR3D_API void SetDinamicCursor(DinamicCursorFn callback);
void InvalidateGW();
void EndViewDrag();
// A mouse button went down (window thread): ends any drag; when the
// buttons and keys make a view binding, the drag that follows starts at
// (x, y), so it turns the view by the whole way the pointer went.
void BeginViewDrag(int buttons, int x, int y);
void StartRedrawThread();
void StopRedrawThread();
// Reads "CTLROT", "CTLMOV", "CTLSCL" (start-up and the settings dialog).
void ReadMouseBindings();
// The four bindings from the registry: those three and "CTLPOPMENU"
// (stored with the left-button bit cleared); a missing value keeps the
// binding (defaults 9, 17, 25 and 20).
void LoadMouseBindings();

}  // extern "C"

namespace zor::shell {

// The bindings: action codes (left 1, middle 2 or 3, right +4, Ctrl +8,
// Shift +16).
struct MouseBindings {
  int rotate;
  int pan;
  int zoom;
};
MouseBindings mouse_bindings();
// The dynamic cursor set now (null for none).
DinamicCursorFn dinamic_cursor();
void set_mouse_bindings(const MouseBindings& b);
// The action code of mouse-message buttons and keys.
int mouse_action_code(int buttons);
// Waits until the redraw thread has handled every queued request (tests,
// and the host before it writes a picture); false on time-out.
bool wait_redraw_idle(unsigned timeout_ms);
// The repaint rectangle the pending repaint requests add up to.
RECT repaint_rect();
// The rubber band of the cursor module, drawn at the mouse position; the
// cursor module installs it (none: no band is drawn).
void set_rubber_band(void (*draw)(int x, int y));

}  // namespace zor::shell
