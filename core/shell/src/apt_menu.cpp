// The APT menu: making a machining program (new or saved) through the
// technology library's composition; its other items belong to the APT
// editor and the postprocessor tools.
#include "shell/command_handlers.h"

using namespace zor::shell;

extern "C" int AptMenu(int sub_code) {
  using MakeProgFn = int (*)(int);
  if (sub_code == 1 || sub_code == 2) {
    if (auto make = reinterpret_cast<MakeProgFn>(find_entry("MakeProgAPT"))) return make(sub_code == 1 ? 0 : 1);
    return command_unavailable("MakeProgAPT");
  }
  return command_unavailable("AptMenu");
}
