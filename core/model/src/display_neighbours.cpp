// The shaded display, the direction arrows and the playback marks are
// reached through the core's entry table; without them the display draws
// through the GDI layer alone.
#include "display_neighbours.h"

#include "model/views.h"
#include "base/entry_table.h"

using zor::shell::call_if_registered;

extern "C" {

int DrawEntityGL(Obj3D* e) {
  if (auto f = zor::shell::entry<int(Obj3D*)>("DrawEntityGL")) return f(e);
  return gks_draw_entity(e);
}
void RedrawGL() { call_if_registered("RedrawGL"); }
void RedrawGLKeepCurves() { call_if_registered("RedrawGLKeepCurves"); }
void DrawDirectionArrows() { call_if_registered("DrawDirectionArrows"); }
void RedrawPlaybackTool() { call_if_registered("RedrawPlaybackTool"); }
void RedrawPlaybackMarks() { call_if_registered("RedrawPlaybackMarks"); }

}  // extern "C"
