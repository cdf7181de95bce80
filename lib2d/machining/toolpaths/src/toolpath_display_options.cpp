// The display options of the toolpath drawing: the step delay of the
// dynamic display, the viewing section's height and what the drawing
// shows, edited in the one TPDRAW dialog of the operation dialogs.
#include "lib2d/machining/operation_dialogs.h"
#include "lib2d/machining/toolpath_display.h"

namespace zor2d {

int EditToolpathDisplayOptions() {
  ToolpathDisplayOptions& o = toolpath_display_options();
  double delay = o.step_delay;
  double section = o.section_level;
  int shown[4] = {o.show_rapids, o.show_compensation, o.show_trace, o.show_direction};
  if (!ToolpathDrawDialog(&delay, &section, &shown[0], &shown[1], &shown[2], &shown[3])) return 0;
  o.step_delay = o.step_wait = static_cast<int32_t>(delay);
  o.section_level = section;
  o.show_rapids = shown[0];
  o.show_compensation = shown[1];
  o.show_trace = shown[2];
  o.show_direction = shown[3];
  return 1;
}

}  // namespace zor2d
