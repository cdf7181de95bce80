#pragma once
// Two modeless bars that stay open while a command picks points: the
// reference-point selector, which says which of nine points of a placed
// rectangle the picked point stands for, and the entity colour bar with
// the seven current colours of the drafting entities.
#include "platform/win_types.h"

// ---- Reference-point selector ("PUANSPR") ----
void OpenBasePointBar2D(int* kind);
void CloseBasePointBar2D();
int GetBasePointKind2D(int* kind);
void SetBaseRect2D(double width, double height, double x, double y);
void SetBaseRectAngle2D(double angle);
// The position plus the offset from the chosen reference point to the
// rectangle's centre; a kind outside 0..8 leaves the outputs unchanged.
void BasePointOfRect2D(double* x, double* y);
int SetBasePointBarWindow2D(HWND window);
INT_PTR BasePointBarProc2D(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// ---- Entity colour bar ("CLRENT") ----
void OpenEntityColourBar(const int colours[7]);
void ReadEntityColourBar(int colours[7]);
void CloseEntityColourBar(int colours[7]);
INT_PTR EntityColourBarProc2D(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Back to the state at load (tests).
void reset_base_point_bars2d();
