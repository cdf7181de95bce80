// postzor: the postprocessor manager. Converts the APT files of a folder
// into NC programs with a postprocessor script chosen by group.
//
//   postzor                          the manager window
//   postzor --headless --script F    the window answered by the UI-driver
//                                    script F (exit 1 when an answer is
//                                    missing or does not fit)
#include <cstdio>
#include <cstring>
#include <string>

#include "manager.h"
#include "platform/ui_driver.h"

int main(int argc, char** argv) {
  std::string script;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) continue;
    if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
      script = argv[++i];
      continue;
    }
    std::fprintf(stderr, "usage: postzor [--headless --script file.zui]\n");
    return 2;
  }
  try {
    if (!script.empty()) plat::ui::queue_script(plat::ui::load_script(script));
    const int result = postzor::PostManagerMain();
    if (plat::ui::pending() > 0) {
      std::fprintf(stderr, "postzor: %zu answers of the script were not used\n", plat::ui::pending());
      return 1;
    }
    return result == 1040 || result == 2 ? 0 : 1;
  } catch (const plat::ui::DriverError& e) {
    std::fprintf(stderr, "postzor: %s\n", e.what());
    return 1;
  }
}
