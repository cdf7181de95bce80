// zslrun: runs a macro script from the command line.
//
//   zslrun [-x extension-library]... [--ui answers.zui] [--time-limit SECONDS] script
//
// PRINT output goes to standard output, one line per printed line; INPUT
// prompts on standard error and reads standard input; errors are written
// to standard error as "Line n: text" and "error code: message", and make
// the exit status 1. Each -x library is loaded and registered before the
// run by the function it exports: InitMacroDopTab (the NC block
// formatter), RegisterDlgFunc (script dialogs), RegisterSplfit (spline
// fitting). With --ui the UI driver answers the dialogs a script shows from
// the answers of a UI-driver script; a dialog it cannot answer, or an
// answer left unused, makes the exit status 1. A run is stopped between two
// statements by Esc typed on the terminal, by SIGINT (Ctrl+C) or SIGTERM,
// or when it has run for the time limit: it says so and the exit status
// is 3.
#include <dlfcn.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

constexpr int kStopped = 3;
constexpr char kEsc = 27;

// Why the run was stopped: not at all, by a person, by the time limit.
enum class Stop { none, person, time_limit };
// Set by the signal handler, which may touch nothing else.
volatile sig_atomic_t g_signal = 0;

// Esc reaches the run only when standard input is a terminal, which is
// then read without waiting for a line while statements run. What else is
// typed meanwhile begins the answer to the next INPUT.
struct Terminal {
  bool raw = false;
  termios saved{};
  std::string typed;
};

// The runner's state. The interpreter's callbacks carry no context of their
// own, so they find it here: the program's one state object.
struct Runner {
  Stop stop = Stop::none;
  // The time limit of the run, when there is one.
  std::chrono::steady_clock::time_point deadline;
  bool has_deadline = false;
  Terminal terminal;
  unsigned break_tests = 0;
  bool error = false;
  bool pending_line = false;  // printed text not yet ended by a line end
  int last_row = 0;
} g_runner;

void terminal_raw(bool on) {
  if (!isatty(STDIN_FILENO)) return;
  if (on && !g_runner.terminal.raw) {
    if (tcgetattr(STDIN_FILENO, &g_runner.terminal.saved) != 0) return;
    termios t = g_runner.terminal.saved;
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0) g_runner.terminal.raw = true;
  } else if (!on && g_runner.terminal.raw) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_runner.terminal.saved);
    g_runner.terminal.raw = false;
  }
}

bool esc_typed() {
  if (!g_runner.terminal.raw) return false;
  char buf[64];
  const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
  bool esc = false;
  for (ssize_t i = 0; i < got; ++i) {
    if (buf[i] == kEsc) esc = true;
    else g_runner.terminal.typed += buf[i];
  }
  return esc;
}

void on_signal(int signal) { g_signal = signal; }

// The interpreter's break test, asked between statements: a signal at
// once, the clock and the terminal every 256 statements.
int break_test() {
  if (g_signal) {
    g_runner.stop = Stop::person;
    return 1;
  }
  if (++g_runner.break_tests % 256 != 0) return 0;
  if (esc_typed()) {
    g_runner.stop = Stop::person;
    return 1;
  }
  if (g_runner.has_deadline && std::chrono::steady_clock::now() >= g_runner.deadline) {
    g_runner.stop = Stop::time_limit;
    return 1;
  }
  return 0;
}

void on_error(const char* text, int code, va_list args) {
  g_runner.error = true;
  std::fflush(stdout);
  std::fprintf(stderr, "%s\nerror %d: %s\n", text, code, zsl::format_error(code, args).c_str());
}

int on_print(int row, int column, const char* text) {
  if (g_runner.pending_line && row != g_runner.last_row) std::fputc('\n', stdout);
  std::fputs(text, stdout);
  g_runner.pending_line = true;
  g_runner.last_row = row;
  return 0;
}

int on_input(const char* prompt, char* answer) {
  // What was typed while statements ran begins the answer.
  const std::string typed = std::move(g_runner.terminal.typed);
  g_runner.terminal.typed.clear();
  std::fprintf(stderr, "%s%s", prompt, typed.c_str());
  std::fflush(stderr);
  const bool raw = g_runner.terminal.raw;
  terminal_raw(false);
  char rest[256] = {};
  const bool read = std::fgets(rest, sizeof rest, stdin) != nullptr;
  if (raw) terminal_raw(true);
  if (!read && typed.empty()) return 0;
  std::snprintf(answer, 256, "%s%s", typed.c_str(), rest);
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
  std::fprintf(stderr, "usage: zslrun [-x extension-library]... [--ui answers.zui] [--time-limit SECONDS] script\n");
  return 2;
}

// A positive number of seconds; false for anything else.
bool parse_seconds(const char* text, double* seconds) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end || !(v > 0) || v > 1e9) return false;
  *seconds = v;
  return true;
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
  double time_limit = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-x" && i + 1 < argc) {
      extensions.push_back(argv[++i]);
    } else if (a == "--ui" && i + 1 < argc) {
      answers = argv[++i];
    } else if (a == "--time-limit" && i + 1 < argc) {
      if (!parse_seconds(argv[++i], &time_limit)) {
        std::fprintf(stderr, "zslrun: --time-limit takes a positive number of seconds, not \"%s\"\n", argv[i]);
        return 2;
      }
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
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  if (time_limit > 0) {
    g_runner.has_deadline = true;
    g_runner.deadline = std::chrono::steady_clock::now() +
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(time_limit));
  }
  ZSL_SetBreakFxn(break_test);
  terminal_raw(true);
  DoMacro(script.c_str());
  terminal_raw(false);
  ZSL_SetBreakFxn(nullptr);
  // A signal while INPUT waited ended the run without a break test.
  if (g_signal && g_runner.stop == Stop::none) g_runner.stop = Stop::person;
  if (g_runner.pending_line) std::fputc('\n', stdout);
  std::fflush(stdout);
  if (g_runner.stop != Stop::none) {
    if (g_runner.stop == Stop::time_limit)
      std::fprintf(stderr, "zslrun: %s: stopped after the time limit of %g s\n", script.c_str(), time_limit);
    else
      std::fprintf(stderr, "zslrun: %s: stopped\n", script.c_str());
    driver_failed();
    return kStopped;
  }
  const bool failed = driver_failed();
  return g_runner.error || failed ? 1 : 0;
}
