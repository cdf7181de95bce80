#pragma once
// Services of neighbouring parts of the shell and of the 3D model that the
// command framework calls: cursors, the pressed panel button, the Undo and
// Redo buttons and the pending entities of a command.
extern "C" {

// Asks the window thread for a cursor shape (posted message 1284):
// 0 input, 1 busy, 2..4 picking points, curves, surfaces.
void RequestCursor(int shape);
// Window thread: sets the cursors of the main and graphic window.
void SetCursorShape(int shape);
// Side panels: the pressed panel button of the starting command.
void MarkPanelButton(int running);
void ClearPendingPanelButton();
// Undo and Redo buttons from the undo journal of the current mode.
void UpdateUndoButtons();
void Undo_UpdateButtons();
// Frees the entities a command left on the pending list.
void DeletePendingEntities();

}  // extern "C"

namespace zor::shell {

// The cursor shape the window thread set last.
int cursor_shape();

}  // namespace zor::shell
