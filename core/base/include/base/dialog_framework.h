#pragma once
// The common machinery of every dialog: creation that remembers the
// template name (the key of the context help), remembered screen positions
// and the stack of open dialogs, the answering of an open modal dialog by
// clicks on the disabled main window, and the table of modeless dialogs
// that the window thread creates and destroys for command threads
// (message 1294).
#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

// Modal dialog; the procedure gets the template name as the WM_INITDIALOG
// parameter so that it can call ZorSetDlgName. Returns the dialog's result.
ZOR3D_API INT_PTR ZorDialogBox(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc);
// Modeless dialog with creation parameter 0, named; null when the template is missing.
ZOR3D_API HWND ZorCreateDialog(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc);
// Attaches the template name to a dialog: 1, or 0 for a null handle or name.
ZOR3D_API int ZorSetDlgName(HWND dialog, const char* name);
// Called on WM_DESTROY: pops the open-dialog stack and gives the window's
// top-left screen corner.
ZOR3D_API void GetDialogOrigin(HWND dialog, int* x, int* y);
// Called on WM_INITDIALOG: pushes the dialog on the open-dialog stack and
// centres it over the graphic window (centre set) or moves it to x, y.
ZOR3D_API void SetDialogOrigin(HWND dialog, int x, int y, int centre);
// The place that puts the dialog's lower-left corner at the left edge of
// the main window's client area, level with the graphic window's bottom.
void GetBottomLeftPos(HWND dialog, int* x, int* y);
// The same for the lower-right corner at the client area's right edge:
// the first place of the companions of interactive commands.
void DefaultDialogOrigin(HWND dialog, int* x, int* y);
// Clicks on the main window answer the top modal dialog while on; returns
// the previous value.
int SetMouseAnswersDialogs(int on);
// Button 1 (left) posts IDOK, 2 (right) IDCANCEL to the dialog on top of
// the open-dialog stack; 1 when it posted.
int MouseAnswerTopDialog(int button);

// A modeless dialog that the window thread opens and closes.
struct ModelessDialog {
  const char* name;
  HWND window;
  int slot;
  DLGPROC proc;
  void (*notify)(int action);
  HINSTANCE instance = nullptr;  // resources of the template; null: the core's
};
// Window thread, message 1294: action 0 creates, 1 destroys; any other
// action calls the notification of the dialog in slot (int)descriptor.
void ModelessDialogMessage(int action, void* descriptor);

}  // extern "C"

namespace zor::shell {

// Where a dialog goes the first time: centred over the graphic window, at
// its lower right (the companions of interactive commands) or its lower
// left (the parameter panels).
enum class FirstPlace { Centred, LowerRight, BottomLeft };

// The screen position a dialog keeps for the run; x = -1: not placed yet.
struct ZOR3D_API DialogPlace {
  int x = -1;
  int y = -1;
  // WM_INITDIALOG: at its first place the first time, else where it was left.
  void restore(HWND dialog, FirstPlace first = FirstPlace::Centred);
  // WM_DESTROY.
  void keep(HWND dialog);
};

// Command thread: asks the window thread to open (0) or close (1) the
// dialog and returns when it is done. Directly when there is no main
// window or the caller is its thread.
ZOR3D_API void modeless_request(int action, ModelessDialog* dialog);
// The host's loop: the message is for an open modeless dialog.
bool modeless_takes_message(MSG* msg);
// Number of slots of the modeless table (never shrinks) and the dialog in one.
int modeless_slots();
ModelessDialog* modeless_slot(int slot);
// The open modeless dialog of template name (null when none is open).
ZOR3D_API HWND modeless_window(const char* name);
// Depth of the open-dialog stack and the window at index i (tests).
HWND open_dialog_at(int index);
int open_dialog_top();
void reset_open_dialogs();

// A button of a modeless dialog answers the waiting command: the status is
// handed over and kept for the driver's headless answer.
void hand_dialog_status(int status);
// The status a modeless dialog's button handed over since the last call;
// false when none was. A dialog answered by the driver as it opens hands
// its status before the command waits, so the command takes it here.
bool take_handed_status(int* status);
// Waits for the answer of an open modeless dialog: the driver's answer for
// template name when one is queued (its button's status), else the next
// input of the waiting command.
int wait_dialog_answer(HWND dialog, const char* name);
// Applies the driver's queued answer for template name, if the next one is
// for it; true when it did.
bool take_queued_answer(HWND dialog, const char* name);

}  // namespace zor::shell
