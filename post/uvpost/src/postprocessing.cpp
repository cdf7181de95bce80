/*
 * Runs the postprocessor over an APT file and connects it to the shell's progress bar, messages
 * and input dialog. DoPostproc installs the three callbacks before it calls Post, so what the run
 * reports or asks for arrives in the handlers defined here. The progress bar is opened first and
 * closed when the function is left.
 */
#include "uvpost/postprocessing.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "post/post.h"
#include "base/messages.h"
#include "shell/param_dialogs.h"
#include "shell/progress_bar.h"
#include "uvpost/make_program.h"

namespace uvpost {
namespace {

constexpr int kPostprocessing = 247;
constexpr int kEditTemplate = 426;
constexpr int kTextError = 1000;
constexpr size_t kMessageLimit = 255;

// Closes the progress bar however the run ends.
struct ProgressScope {
  ProgressScope() { InitProgressBar(kPostprocessing); }
  ~ProgressScope() { EndProgressBar(); }
};

}  // namespace

void DoPostproc(const char* apt, const char* nc, const char* script) {
  ProgressScope progress;
  SetProgressProc(ProgressBar);
  SetOutMessProc(PostOutMessage);
  SetEditStrProc(PostEditString);
  Post(apt, nc, script);
}

int PostOutMessage(const char* text, int code, va_list args) {
  std::string all;
  if (text) all = std::string(text) + "\r";
  char formatted[kMessageLimit + 1];
  va_list copy;
  // vsnprintf uses up the list it is given, so a copy keeps the caller's args usable.
  va_copy(copy, args);
  // The sign of the code is dropped: 12 and -12 both select message 20012.
  std::vsnprintf(formatted, sizeof formatted, get_message(20000 + std::abs(code)), copy);
  va_end(copy);
  all += formatted;
  if (all.size() > kMessageLimit) all.resize(kMessageLimit);
  zor_error_message(kTextError, all.c_str());
  return 1;
}

int PostEditString(const char* prompt, char* value) {
  const int tmpl = zor_make_message_tmp(kEditTemplate, prompt ? prompt : "");
  return zor_edit_params(0, tmpl, value) ? 1 : 0;
}

int CurrentPostScriptPath(char* path) {
  std::string script;
  const int found = PostScriptPath(&script, current_post());
  // The caller's buffer must hold 260 bytes; a longer path is cut.
  std::snprintf(path, 260, "%s", script.c_str());
  return found;
}

}  // namespace uvpost
