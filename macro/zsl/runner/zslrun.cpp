// zslrun: runs a macro script from the command line.
//
//   zslrun [-x extension-library]... [--ui answers.zui] script
//
// PRINT output goes to standard output, one line per printed line; INPUT
// prompts on standard error and reads standard input; errors are written
// to standard error as "Line n: text" and "error code: message", and make
// the exit status 1. Each -x library is loaded and registered before the
// run by the function it exports: InitMacroDopTab (the NC block
// formatter), RegisterDlgFunc (script dialogs), RegisterSplfit (spline
// fitting). With --ui the UI driver answers the dialogs a script shows from
// the answers of a UI-driver script; a dialog it cannot answer, or an
// answer left unused, makes the exit status 1.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/ui_driver.h"
#include "platform/win_types.h"
#include "zsl/messages.h"
#include "zsl/zsl.h"

namespace {

bool g_error = false;
bool g_pending_line = false;
int g_last_row = 0;

void on_error(const char* text, int code, va_list args) {
  g_error = true;
  std::fflush(stdout);
  std::fprintf(stderr, "%s\nerror %d: %s\n", text, code, zsl::format_error(code, args).c_str());
}

int on_print(int row, int column, const char* text) {
  if (g_pending_line && row != g_last_row) std::fputc('\n', stdout);
  std::fputs(text, stdout);
  g_pending_line = true;
  g_last_row = row;
  return 0;
}

int on_input(const char* prompt, char* answer) {
  std::fprintf(stderr, "%s", prompt);
  std::fflush(stderr);
  if (!std::fgets(answer, 256, stdin)) return 0;
  answer[std::strcspn(answer, "\r\n")] = '\0';
  return 1;
}

int on_engine_message(const char* text, int code) {
  std::fprintf(stderr, "%s (%d)\n", text ? text : "", code);
  return 0;
}

using EngineMessage = int (*)(const char*, int);
using InitFn = EngineMessage (*)(EngineMessage);
using RegisterDlgFn = void (*)(HWND);
using RegisterFn = void (*)();

int usage() {
  std::fprintf(stderr, "usage: zslrun [-x extension-library]... [--ui answers.zui] script\n");
  return 2;
}

// Answers of a UI-driver script for the dialogs of the run; false when the
// script cannot be read or holds steps.
bool queue_answers(const std::string& path) {
  try {
    plat::ui::Script s = plat::ui::load_script(path);
    plat::ui::queue_script(s);
    return true;
  } catch (const plat::ui::DriverError& e) {
    std::fprintf(stderr, "zslrun: %s\n", e.what());
    return false;
  }
}

// The driver failed, or answers were left unused.
bool driver_failed() {
  for (const std::string& e : plat::ui::errors()) std::fprintf(stderr, "zslrun: %s\n", e.c_str());
  if (plat::ui::pending() != 0)
    std::fprintf(stderr, "zslrun: %zu answers were left unused, the first: %s\n", plat::ui::pending(),
                 plat::ui::describe(plat::ui::pending_answers().front()).c_str());
  return !plat::ui::errors().empty() || plat::ui::pending() != 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> extensions;
  std::string script, answers;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-x" && i + 1 < argc) {
      extensions.push_back(argv[++i]);
    } else if (a == "--ui" && i + 1 < argc) {
      answers = argv[++i];
    } else if (a == "-h" || a == "--help") {
      return usage();
    } else if (script.empty()) {
      script = a;
    } else {
      return usage();
    }
  }
  if (script.empty()) return usage();
  if (!std::filesystem::exists(script)) {
    std::fprintf(stderr, "zslrun: %s: no such file\n", script.c_str());
    return 1;
  }
  if (std::filesystem::is_directory(script)) {
    std::fprintf(stderr, "zslrun: %s: is a folder, not a script\n", script.c_str());
    return 1;
  }
  if (!answers.empty() && !queue_answers(answers)) return 2;
  // The interpreter takes its include folder from the script path.
  script = std::filesystem::absolute(script).string();

  ZSL_SetErrorHandler(on_error);
  ZSL_SetPrintString(on_print);
  ZSL_SetStringEditor(on_input);
  ZSL_ClearCallTable();
  for (const std::string& lib : extensions) {
    void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!h) {
      std::fprintf(stderr, "zslrun: %s\n", dlerror());
      return 1;
    }
    if (auto init = reinterpret_cast<InitFn>(dlsym(h, "InitMacroDopTab"))) init(on_engine_message);
    if (auto reg = reinterpret_cast<RegisterDlgFn>(dlsym(h, "RegisterDlgFunc"))) reg(nullptr);
    if (auto reg = reinterpret_cast<RegisterFn>(dlsym(h, "RegisterSplfit"))) reg();
  }
  DoMacro(script.c_str());
  if (g_pending_line) std::fputc('\n', stdout);
  std::fflush(stdout);
  const bool failed = driver_failed();
  return g_error || failed ? 1 : 0;
}
