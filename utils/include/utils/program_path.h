#pragma once
#include "utils/export.h"
// The program's own path, as the host hands it over before start-up; the
// parameter file, the ini file (without ZORINI) and the programs started by
// name alone are found beside it. The state lives here, in the library every
// deliverable links; the core's exports ZorSetExePath, ZorGetExePath and
// ZorGetIniPath forward to these functions.
#include <string>

namespace utils {

// Takes the host's command line: one leading double quote is skipped and
// the rest is cut at the next double quote or, when there is none, at the
// first blank. An empty text goes back to the running executable.
UTILS_API void set_exe_path(const char* command_line);
// The program path; the running executable until the host sets one.
UTILS_API std::string exe_path();
// The path exactly as the host's command line gave it (empty when none).
UTILS_API std::string exe_path_as_set();
// The parameter file: the program path with the name "zorparam" and the
// extension "ini", unless the environment variable ZORPARAM names its folder
// (as ZORINI does for "zorva.ini"), so that a test or a second installation
// keeps its parameters apart from the program folder's.
UTILS_API std::string param_file_path();

}  // namespace utils
