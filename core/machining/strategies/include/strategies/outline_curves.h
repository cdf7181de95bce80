#pragma once
// The outline of picked surfaces as a flat cutter of a given radius sees
// them from above, added to the model as a polyline at a chosen height.
#include "base/export.h"

extern "C" {

// The command of the curves and milling-boundaries panels: the surfaces
// picked, the outline dialog "OBRIS", the outline traced and committed.
// The core's tolerance keeps the dialog's accuracy afterwards. Always 0.
ZOR3D_API int OutlineCurves();

}  // extern "C"
