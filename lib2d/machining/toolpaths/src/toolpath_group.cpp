// The Toolpaths menu of the 2D mode: the core's command table calls
// M2D_Path with the menu row's sub-code.
#include "lib2d/machining/toolpath_group.h"

#include "base/entry_table.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/machining/toolpath_display.h"

namespace zor2d {
namespace {

// Chosen toolpaths are shown one after another until nothing is chosen.
void show_chosen_toolpaths() {
  DynamicDisplay() = 0;
  char path[260];
  int status = 0, tool = 0;
  while (Prefrace(path, &status, &tool) != 0) {
  }
}

// Several toolpaths joined into the next toolpath of the detail, which is
// confirmed like every other new toolpath.
void join_toolpaths() {
  using Join = int (*)();
  auto join = reinterpret_cast<Join>(zor::shell::find_entry("JoinToolpathsCommand"));
  if (!join) {
    zor::shell::command_unavailable("JoinToolpathsCommand");
    return;
  }
  if (InitPathName2D(CurrentToolpathFile()) < 0) return;
  BeginToolpathRun2D();
  FinishToolpathRun2D(join());
}

}  // namespace

void RunToolpathGroup2D(int sub_code) {
  switch (sub_code) {
    case 1: show_chosen_toolpaths(); break;
    case 2: join_toolpaths(); break;
    case 3: DeleteToolpaths(); break;
    case 4: EditToolpathComment(); break;
    case 5: ShowSeveralToolpaths(); break;
    case 6: ShowToolpathTime(); break;
    default: break;
  }
}

}  // namespace zor2d

extern "C" int M2D_Path(int sub_code) {
  zor2d::RunToolpathGroup2D(sub_code);
  return 0;
}
