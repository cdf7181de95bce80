#pragma once
// A host for test scripts: writes script text into a scratch folder, runs
// it through DoMacro and collects what it printed and the errors it reported.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "zsl/zsl.h"

namespace zsltest {

struct ErrorReport {
  int code;
  std::string text;     // "Line n: ..."
  std::string message;  // the code's text with its extra argument
};

struct RunResult {
  std::string out;  // printed lines, each ended by "\n"
  std::vector<ErrorReport> errors;
  int code() const { return errors.empty() ? -1 : errors.front().code; }
};

class ScriptHost {
 public:
  ScriptHost();
  ~ScriptHost();
  // Called before every run, after the callbacks are set and the call table is cleared.
  std::function<void()> prepare;
  std::string write(const std::string& name, const std::string& text);
  RunResult run(const std::string& text);
  RunResult run_file(const std::string& path);
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// Runs one script and returns its printed output (errors make the test fail).
std::string output_of(const std::string& script);

// A script that must stop with exactly one error, before printing anything.
struct ErrorCase {
  const char* script;
  int code;
  const char* message = "";  // the code's text with its argument; "" when not checked
};
void expect_single_error(const ErrorCase& c);
inline void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.script; }

}  // namespace zsltest
