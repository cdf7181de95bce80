#pragma once
// Modeless parameter panels of surface and display commands: the display
// line and point counts of surfaces ("SETUV"), the colours of entities by
// type ("SETCOLOR") and the shading tolerance ("SETSHADETOL").

extern "C" {

// Counts 2..1000 in fields 3003, 3004, 3001, 3002 (a, b, c, d).
void SetUvPanelOpen(int a, int b, int c, int d);
int SetUvPanelRead(int* a, int* b, int* c, int* d);
void SetUvPanelClose();
// Colour items for points, lines, polylines, splines and surfaces; with
// "one colour for all" set, Read gives the single colour five times.
void SetColorPanelOpen(const int colours[5]);
void SetColorPanelRead(int colours[5]);
void SetColorPanelClose(int colours[5]);
// One tolerance, 1e-5..10000.
void ShadeTolPanelOpen(double tolerance);
int ShadeTolPanelRead(double* tolerance);
void ShadeTolPanelClose();

}  // extern "C"
