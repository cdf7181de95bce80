#pragma once
// The size of the graphic window's input cursor: registry value
// "CursorSize" under "\GKS", 0..4 (0 the system cross).

extern "C" {

int GetCursorSize();
// Keeps 0..4 (anything else becomes 0), stores it and asks for the input
// cursor again.
void SetCursorSize(int size);

}  // extern "C"
