// The host program: stands in for the outside host of the core library.
// It creates the main window and the graphic window, runs the message loop
// and hands their messages to the core's message entry. Headless
// (zor --headless --script FILE) a script answers everything; without
// --headless the windows are shown on the screen and a person uses them
// (a script given as well answers first; with --stay the person takes over
// after its last step).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "headless_run.h"
#include "platform/messages.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  zorhost::RunOptions options;
  bool headless = false;
  options.command_line = "\"" + (plat::program_folder() / "zor").string() + "\"";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    options.command_line += " " + a;
    if (a == "--help" || a == "-h") {
      std::printf("%s\n", plat::get_message(12, "zor").c_str());
      std::printf("%s\n", plat::get_message(20, "zor").c_str());
      return 0;
    }
    if (a == "--headless") {
      headless = true;
    } else if (a == "--stay") {
      options.stay = true;
    } else if (a == "--input" && i + 1 < argc) {
      options.input = argv[++i];
    } else if (a == "--script" && i + 1 < argc) {
      options.script = argv[++i];
      options.command_line += " " + options.script;
    } else if (a == "--timeout") {
      const char* value = i + 1 < argc ? argv[++i] : "";
      char* end = nullptr;
      errno = 0;
      long t = std::strtol(value, &end, 10);
      if (!*value || !end || *end || errno || t <= 0 || t > 86400) {
        zorhost::say(19, value);
        zorhost::say(12);
        return zorhost::kBadScript;
      }
      options.timeout_seconds = static_cast<int>(t);
      options.timeout_given = true;
      options.command_line += " " + std::string(value);
    } else if (a == "--picture" && i + 1 < argc) {
      options.picture = argv[++i];
      options.command_line += " " + options.picture;
    } else if (a.rfind("--", 0) != 0 && options.model.empty()) {
      options.model = a;
    } else {
      zorhost::say(12);
      return zorhost::kBadScript;
    }
  }
  if (headless && options.script.empty()) {
    zorhost::say(12);
    return zorhost::kBadScript;
  }
  if (headless && (options.stay || !options.input.empty())) {
    zorhost::say(14);
    return zorhost::kBadScript;
  }
  options.screen = !headless;
  return zorhost::run_host(options);
}
