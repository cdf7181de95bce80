#pragma once
#include "utils/export.h"
// Starting another program of the system. Arguments are handed over one by
// one as the program's argument vector: no shell ever sees them, so blanks,
// quotes and shell characters in file names arrive exactly as given.
#include <string>
#include <vector>

// Starts program with the arguments; wait = 1 waits until it ends.
// A program path with neither drive nor folder names a program of the
// program folder; a name ending in ".exe" that does not exist is also tried
// without that extension. Standard input and output are those of the
// caller; no other open file is passed on. 1 started, 0 not started.
UTILS_API int RunProgram(int wait, const char* program, const std::vector<std::string>& arguments);

// RunProgram(wait, program, "arg1", "arg2", ...).
template <typename... Args>
int RunProgram(int wait, const char* program, const Args&... args) {
  return RunProgram(wait, program, std::vector<std::string>{std::string(args)...});
}

namespace utils {
// The file that RunProgram would start for program (empty when none exists).
UTILS_API std::string resolve_program(const char* program);
// Exit status of the last program RunProgram waited for (-1 when it did not
// end normally or was not waited for).
UTILS_API int last_exit_status();
}  // namespace utils
