#pragma once
// Services of the other parts of the core that the window entry calls:
// the redraw thread, views, drawing layer, dialogs, levels, model
// document (the side panels are in shell/side_panels.h). Those of parts
// not in the core are reached through the core's entry table
// (neighbour_services.cpp).
#include "platform/win_types.h"

extern "C" {

// Redraw thread and view dragging.
void StartRedrawThread();
void StopRedrawThread();
void EndViewDrag();
// A mouse button went down (window thread): ends any drag; when the
// buttons and keys make a view binding, the drag that follows starts at
// (x, y), so it turns the view by the whole way the pointer went.
void BeginViewDrag(int buttons, int x, int y);
// Queues a request for the redraw thread: buttons, x, y (x = -1 repaint
// of the rectangle; x = -2 wheel with y the delta).
int MouseAction(int buttons, int x, int y, const RECT* rect);
void ViewFitWindow();
void view_default();
void gks_init_pens();
void gks_free_pens();

// Private messages of the main window.
void ProgressWindowMessage(int action);
void AptEditorCommand(int action);
void ModelessDialogMessage(int action, void* descriptor);
void OpenGLContextMessage();

// Dialogs, settings and the model document.
int MouseAnswerTopDialog(int button);
void SaveWindowState();
void ReadCursorSize();
int ConfirmCloseDocument();
void InitLevel();
void CreateBasePlanes();
void RegisterCtlClasses();
void ClearModelChanged();
int SaveModelAfterCrash();

}  // extern "C"

namespace zor::shell {

// The entity popup binding: middle 2 or right 4, plus Shift 16, Ctrl 8.
int popup_binding();
void set_popup_binding(int code);

}  // namespace zor::shell
