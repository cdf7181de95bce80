#pragma once
// The commands of the 3D strategy panel (the menu's cases): 1 when cutter
// positions are on the path list, else 0.
#include "base/export.h"

extern "C" {

// Argument 0 hatch, 1 equidistant finishing.
ZOR3D_API int MillEquidTrix(int equidistant);
ZOR3D_API int MillBetween2B();
ZOR3D_API int MillBetween2B2();
ZOR3D_API int MillBetween2B3();
ZOR3D_API int MillCont3D();
ZOR3D_API int MillCont3DFromPath();
ZOR3D_API int MillZLevel();
ZOR3D_API int MillSrfUV();
ZOR3D_API int MillSrfUVShell();
ZOR3D_API int MillCntOnSrf();
ZOR3D_API int MillCrvOnSrf();
ZOR3D_API int RecalcToolpath3D();

}  // extern "C"
