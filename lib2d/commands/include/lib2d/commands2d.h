#pragma once
// The interactive commands of the 2D mode: its hot keys and the right-click
// popup of the 2D window, and their entries in the core's entry table.

// Switches the grid over (2D settings and the core's); redraws the whole
// detail when asked or when the grid goes off, else draws only the grid.
void ToggleGrid2D(bool redraw_all);

// ---- Exports the core calls ----
extern "C" {
int M_hot_2D(int code);
int PopupEntityEnquiry_2D(int x, int y, int* menu, int* state);
int PopupEntityFlash_2D();
int PopupEntityCommand_2D(int command);
// Registers the exports in the core's entry table.
void Zor2DRegisterCommandEntries();
}
