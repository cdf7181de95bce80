#pragma once
// The model settings dialog "PARAMDLG": display densities, tolerances,
// grid, angle tolerance, the colours of new entities and the polygon
// approximation, all kept as "Sys/Main/..." parameters.

extern "C" {

// 1 on OK (the settings are taken), 0 on Cancel. Button 3 (Apply) writes
// the values into the program's parameter file without closing.
int ModelSettingsDialog();
// The same dialog as the polygon approximation command opens it; the view
// is regenerated afterwards.
int PlgApprDialog();

}  // extern "C"
