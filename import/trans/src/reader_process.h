#pragma once
// A reader of outside files run as a program of its own: a damaged file
// that crashes or hangs it ends in a message and the session goes on. The
// program is started with fork and exec (nothing of this process's locks
// or threads goes with it), asked the break test while it works, stopped at
// a deadline, and killed and reaped on every way out.
#include <chrono>
#include <string>
#include <vector>

namespace trans {

struct ReaderRun {
  enum class End { Exited, Crashed, Stopped, TimedOut, NotStarted };
  End end = End::NotStarted;
  int status = 0;      // the exit status, for Exited
  std::string output;  // what the program wrote on its standard output
  std::string why;     // for NotStarted: the system's reason
};

// Runs program with args; break_test is asked every few milliseconds.
ReaderRun run_reader(const std::string& program, const std::vector<std::string>& args,
                     std::chrono::milliseconds deadline, bool (*break_test)());

// The IGES reader program beside the system's libraries ("igesread"),
// unless tests named another.
std::string iges_reader_program();
void set_iges_reader_program(const std::string& path);  // empty: the real one

// How long the IGES reader may take over a file of that many bytes, unless
// tests set another time (zero: the computed one).
std::chrono::milliseconds iges_reader_deadline(long long bytes);
void set_iges_reader_deadline(std::chrono::milliseconds deadline);

}  // namespace trans
