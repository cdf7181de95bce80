// Weak stand-ins for the neighbours of the display (see display_neighbours.h).
#include "display_neighbours.h"

#include "model/views.h"

#define ZOR_WEAK extern "C" __attribute__((weak))

ZOR_WEAK int DrawEntityGL(Obj3D* e) { return gks_draw_entity(e); }
ZOR_WEAK void RedrawGL() {}
ZOR_WEAK void RedrawGLKeepCurves() {}
ZOR_WEAK void DrawDirectionArrows() {}
ZOR_WEAK void RedrawPlaybackTool() {}
ZOR_WEAK void RedrawPlaybackMarks() {}
