// The answers the host gives the macro interpreter in a run of either
// mode: its errors shown as numbered messages, and its INPUT of a text.
#include <cstdarg>
#include <string>

#include "base/entry_table.h"
#include "base/messages.h"
#include "model/model_services.h"
#include "modelling/macro3d.h"
#include "zsl/messages.h"

namespace {

constexpr int kPromptMessage = 425;  // "%s": the INPUT prompt and its field

}  // namespace

extern "C" {

void ScriptErrorHandler(const char* text, int code, va_list args) {
  if (code == 0) return;  // a cancel stops the run without a word
  va_list copy;
  va_copy(copy, args);
  if (*get_message(code + 21000)) {
    zor_error_message_low(code + 1000, copy);
  } else {
    // The interpreter's own errors carry their texts with them.
    zor_error_message(1000, zsl::format_error(code, copy).c_str());
  }
  va_end(copy);
  gprintf("%s", text ? text : "");
}

int ScriptTextInput(const char* prompt, char* answer) {
  std::string field;
  for (const char* p = prompt ? prompt : ""; *p; ++p) field += *p == '%' ? std::string("%%") : std::string(1, *p);
  field += "%s";
  zor_make_message_tmp(kPromptMessage, field.c_str());
  // The parameter dialogs belong to the shell, which registers them.
  auto edit = zor::shell::entry<int(int, int, ...)>("zor_edit_params");
  if (!edit) {
    zor::model::unanswered("script input");
    return 0;
  }
  return edit(1, -1, answer);
}

}  // extern "C"
