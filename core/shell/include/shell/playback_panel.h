#pragma once
// The play/pause panel "DINPATH" of the toolpath playback: a speed
// trackbar and a play/pause button, shared with the playing command under
// the panel's lock.

extern "C" {

// Opens the panel with speed (limited to 0..1; below 0 or not a number 0).
void InitDinPathDialog(double speed);
// 0 when the panel is not open; else the pending request (0 none, 1 speed
// changed, 2 pause, 3 go on), with the speed when not 0; the request is
// cleared.
int DinPathGetParams(double* speed);
// Toggles pause and play as the button does.
void DinPathContinuePlay();
void EndDinPathDialog();

}  // extern "C"
