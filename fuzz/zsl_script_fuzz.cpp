// A macro script run as the script runner runs it (DoMacro on the script
// file, preprocessing, loading and execution), with the errors, the output
// and the string prompts answered by this target and a step limit through
// the interpreter's break function, so that no script runs for ever.
//
// A fuzzed script must not touch the machine: every file name the
// interpreter resolves (OPEN, #include, #uses, SHELL) goes through the
// platform's path resolution, which this target replaces with its own that
// names the script itself or /dev/null. Files read as empty, written output
// is dropped, and no program can be started.
#include "fuzz_support.h"

#include <cstdarg>
#include <cstring>

#include "platform/paths.h"
#include "zsl/zsl.h"

namespace {

constexpr int kMaxSteps = 20000;

std::string g_script;
int g_steps = 0;

void on_error(const char*, int, va_list) {}
int on_print(int, int, const char*) { return 0; }
int on_prompt(const char*, char* answer) {
  std::strcpy(answer, "1");
  return 1;
}
int on_break() { return ++g_steps > kMaxSteps; }

}  // namespace

namespace plat {

// The only path resolution of this program (see above).
std::filesystem::path resolve_path(std::string_view path, const std::filesystem::path&) {
  return path == g_script ? std::filesystem::path(g_script) : std::filesystem::path("/dev/null");
}

}  // namespace plat

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zor::fuzz::start();
  g_script = (zor::fuzz::scratch() / "script.zsl").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zor::fuzz::put("script.zsl", data, size);
  ZSL_SetErrorHandler(on_error);
  ZSL_SetPrintString(on_print);
  ZSL_SetStringEditor(on_prompt);
  ZSL_SetBreakFxn(on_break);
  ZSL_ClearCallTable();
  g_steps = 0;
  DoMacro(g_script.c_str());
  zor::fuzz::forget_shown();
  return 0;
}
