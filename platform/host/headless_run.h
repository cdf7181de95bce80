#pragma once
// A run of the host: the windows come up, the script's answers go to the UI
// driver and its steps run in order; the run's status is the process's
// exit status. Headless nothing is shown; on a screen the windows are shown
// and a person may answer (from the start without a script, after the last
// step with --stay), the run then ending when the main window is closed.
#include <string>
#include <vector>

namespace zorhost {

// Exit statuses of a run.
enum Status : int {
  kOk = 0,          // every step ran and every expectation held
  kFailed = 1,      // an expectation failed, the driver failed, an answer was left unused, a thread died
  kBadScript = 2,   // usage or script error: nothing ran
  kNoCore = 3,      // a step needs the core, which is absent or broken
  kTimeOut = 4,     // the run did not end in time
  kNoScreen = 5,    // no screen could be opened for the windows
};

struct RunOptions {
  std::string script;
  std::string model;         // handed to the core before the main window exists
  std::string command_line;  // the program's own, for the core
  int timeout_seconds = 600;
  std::string picture;       // PNG of the graphic window written after the last step
  bool screen = false;       // the windows shown on a screen
  bool stay = false;         // on a screen: the person takes over after the last step
  std::string input;         // on a screen: a recorded session of input (see input_script.h)
  bool timeout_given = false;
};

int run_host(const RunOptions& options);

// Step verbs of a host script (the rest of a script are answers).
const std::vector<std::string>& step_verbs();

// Prints a message of the host's table formatted with the arguments.
void say(int id, ...);

}  // namespace zorhost
