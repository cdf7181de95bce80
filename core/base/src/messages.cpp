#include "base/messages.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/message_box.h"
#include "base/session_states.h"
#include "platform/messages.h"
#include "base/error_window.h"
#include "base/shell_state.h"
#include "platform/report_sink.h"
#include "base/text_format.h"
#include "utils/ui_hooks.h"

namespace zor::shell {
namespace {

// Size of the formatted error text and of its title.
constexpr int kErrorTextSize = 1024;
constexpr int kErrorTitleSize = 52;
// The title of every error: string 61 formatted with the error number.
constexpr int kErrorTitleMessage = 61;
constexpr int kErrorBase = 20000;

// The prepared message is shared by every thread (one command prepares it,
// a dialog of the same command shows it); the lock keeps copies whole.
struct Prepared {
  std::mutex mutex;
  char text[kMessageSize] = {};
};

Prepared& prepared() { return zor::base::session_state<Prepared>(); }

std::string prepared_text() {
  std::lock_guard lock(prepared().mutex);
  return prepared().text;
}

std::string message_text(int id) { return id < 0 ? prepared_text() : plat::get_message(id); }

// Message id formatted with the arguments, cut to the message size.
// What a command said it did, shown past its end.
struct ClosingNote {
  std::mutex mutex;
  std::string text;
};
ClosingNote& closing_note() { return zor::base::session_state<ClosingNote>(); }

struct Message {
  Message(int id, va_list args) { vformat_bounded(text, sizeof text, message_text(id).c_str(), args); }
  char text[kMessageSize];
};

int show_error(HWND owner, bool modal, int marked_error, va_list args) {
  // Error n is string n + 20000; below 0 that names the prepared message.
  // A number of the 2D library's table keeps its mark in the string's.
  const int id = marked_error + kErrorBase;
  const int error = plat::res::plain_number(marked_error);
  std::string format = id >= 0 ? plat::get_message(id) : prepared_text();
  char text[kErrorTextSize];
  vformat_bounded(text, sizeof text, format.c_str(), args);
  // The title holds the number where string 61 has its "%d".
  char title[kErrorTitleSize];
  std::string title_format = plat::get_message(kErrorTitleMessage);
  char wide_title[kErrorTextSize];
  std::snprintf(wide_title, sizeof wide_title, title_format.c_str(), error);
  plat::copy_bounded(wide_title, title, sizeof title);
  // Every error box is also reported, so that a run without a person (the
  // host's headless runs) shows it and can tell it was not expected.
  plat::report(error, text);
  SOUND();
  if (modal)
    ShowErrorDialog(owner ? owner : GethWnd(), text, title);
  else
    ShowErrorWindow(text, title);
  return 0;
}

}  // namespace
}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

const char* get_message(int id) {
  thread_local char buffer[kMessageSize];
  plat::copy_bounded(message_text(id), buffer, kMessageSize);
  return buffer;
}

int zor_make_message_tmp(int id, ...) {
  // The format is copied first: for an id below 0 it is the prepared
  // message itself, which the result replaces.
  std::string format = message_text(id);
  va_list args;
  va_start(args, id);
  std::string text = vformat(format.c_str(), args);
  va_end(args);
  std::lock_guard lock(prepared().mutex);
  plat::copy_bounded(text, prepared().text, kMessageSize);
  return -1;
}

int zor_error_message(int error, ...) {
  va_list args;
  va_start(args, error);
  show_error(nullptr, true, error, args);
  va_end(args);
  return 0;
}

int zor_error_message_wnd(HWND owner, int error, ...) {
  va_list args;
  va_start(args, error);
  show_error(owner, true, error, args);
  va_end(args);
  return 0;
}

int zor_error_message_low(int error, va_list args) {
  va_list copy;
  va_copy(copy, args);
  show_error(nullptr, true, error, copy);
  va_end(copy);
  return 0;
}

int zor_error_message_nowait(int error, ...) {
  va_list args;
  va_start(args, error);
  show_error(nullptr, false, error, args);
  va_end(args);
  return 0;
}

int zor_message(int id, ...) {
  va_list args;
  va_start(args, id);
  const Message text(id, args);
  va_end(args);
  _SB_Message(text.text);
  return 0;
}

void zor_clear_textwindow() { _SB_Message(""); }

int zor_closing_message(int id, ...) {
  va_list args;
  va_start(args, id);
  const Message text(id, args);
  va_end(args);
  _SB_Message(text.text);
  std::lock_guard lock(closing_note().mutex);
  closing_note().text = text.text;
  return 0;
}

void zor_end_command_message() {
  std::string note;
  {
    std::lock_guard lock(closing_note().mutex);
    note.swap(closing_note().text);
  }
  if (note.empty()) zor_clear_textwindow();
}

int zor_message_wait(int id, ...) {
  va_list args;
  va_start(args, id);
  const Message text(id, args);
  va_end(args);
  switch (MessageBoxA(GethWnd(), text.text, "Zorva-3D", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return 1;
    case IDNO: return 0;
    default: return -1;
  }
}

void SOUND() { MessageBeep(0); }

int gprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  MessageBoxA(GethWnd(), text.c_str(), "gprintf", MB_OK);
  return 1;
}

int gprintf_pos(int row, int column, const char* format, ...) {
  // Drawing into the current device context needs the drawing layer; until
  // it lands the text is only measured.
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  return static_cast<int>(text.size());
}

}  // extern "C"

namespace {

// The utility library shows its errors (field range checks, file errors)
// through the core's error dialog once the core is loaded, so every error
// of the application looks and behaves the same.
void core_error_for_utils(utils::WindowRef dlg, int id, const char* arg) {
  zor_error_message_wnd(static_cast<HWND>(const_cast<void*>(dlg)), id, arg ? arg : "");
}

const bool g_utils_errors_through_core = [] {
  utils::UiHooks hooks = utils::ui_hooks();
  hooks.error_message = core_error_for_utils;
  utils::set_ui_hooks(hooks);
  return true;
}();

}  // namespace
