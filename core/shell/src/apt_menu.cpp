// The APT menu: making a machining program (new or saved) through the
// technology library's composition; items 3 and 4 open an APT or an NC
// program in the program editor.
#include "shell/command_handlers.h"
#include "shell/apt_editor.h"

using namespace zor::shell;

extern "C" int AptMenu(int sub_code) {
  using MakeProgFn = int (*)(int);
  if (sub_code == 1 || sub_code == 2) {
    if (auto make = reinterpret_cast<MakeProgFn>(find_entry("MakeProgAPT"))) return make(sub_code == 1 ? 0 : 1);
    return command_unavailable("MakeProgAPT");
  }
  if (sub_code == 3 || sub_code == 4) return AptEditorOpen(sub_code - 3);
  return 0;
}
