/*
 * Runs a script through DoMacro and collects its printed text and errors in one RunResult. The
 * error and print callbacks carry no context, so a run publishes its result in a file-wide pointer
 * while the macro executes, and runs must not overlap. The two checking functions each use a fresh
 * host and its scratch folder.
 */
#include "script_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "platform/files.h"
#include "zsl/messages.h"

namespace zsltest {

namespace {

RunResult* g_current = nullptr;
bool g_pending = false;
int g_row = 0;

void on_error(const char* text, int code, va_list args) {
  if (g_current) g_current->errors.push_back(ErrorReport{code, text, zsl::format_error(code, args)});
}

// Text on the same row is joined and a new row starts a new line; the column is ignored. Prints of
// a and b on row 1, then c on row 2, give ab, a line break and c; run_file adds the last break.
int on_print(int row, int, const char* text) {
  if (!g_current) return 0;
  if (g_pending && row != g_row) g_current->out += "\n";
  g_current->out += text;
  g_pending = true;
  g_row = row;
  return 0;
}

}  // namespace

ScriptHost::ScriptHost() {
  // In the temporary folder the run names (TMPDIR), as the other tests'.
  dir_ = plat::make_temp_folder("zsltest");
  if (dir_.empty()) throw std::runtime_error("no scratch folder for the script host");
}

ScriptHost::~ScriptHost() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string ScriptHost::write(const std::string& name, const std::string& text) {
  std::filesystem::path p = dir_ / name;
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

RunResult ScriptHost::run(const std::string& text) { return run_file(write("main.zsl", text)); }

RunResult ScriptHost::run_file(const std::string& path) {
  RunResult r;
  g_current = &r;
  g_pending = false;
  ZSL_SetErrorHandler(on_error);
  ZSL_SetPrintString(on_print);
  ZSL_ClearCallTable();
  // Comes after the call table is cleared, so that whatever it enters there is still present when
  // the macro runs.
  if (prepare) prepare();
  DoMacro(path.c_str());
  if (g_pending) r.out += "\n";
  g_current = nullptr;
  return r;
}

std::string output_of(const std::string& script) {
  ScriptHost h;
  RunResult r = h.run(script);
  EXPECT_TRUE(r.errors.empty()) << "script:\n" << script << "\nerror " << r.code() << ": "
                                << (r.errors.empty() ? "" : r.errors[0].text + " / " + r.errors[0].message);
  return r.out;
}

void expect_single_error(const ErrorCase& c) {
  ScriptHost h;
  RunResult r = h.run(c.script);
  // A wrong count leaves the function here, so errors[0] exists below.
  ASSERT_EQ(r.errors.size(), 1u) << c.script;
  EXPECT_EQ(r.code(), c.code) << c.script;
  if (*c.message) {
    EXPECT_EQ(r.errors[0].message, c.message) << c.script;
  }
  EXPECT_EQ(r.out, "") << c.script;
}

}  // namespace zsltest
