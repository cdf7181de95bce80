#pragma once
// The 2D library's numbered texts are a table of their own ("zorres2d"),
// apart from the core's: the same number may name one text in a 2D command
// and another in the core. These are the library's message calls: each
// shows the library's own text through the core's message display, handing
// the number on marked for the 2D table (msg2d). A number the library gives
// to any other call of the core that takes a message number goes marked
// the same way.
#include <cstdarg>

#include "base/input_wait.h"
#include "base/list_dialogs.h"
#include "base/messages.h"
#include "platform/resources.h"
#include "platform/win_types.h"
#include "shell/file_dialogs.h"
#include "shell/param_dialogs.h"
#include "shell/table_dialog.h"

// A number of the 2D library's table (one below 0, the prepared message,
// stays as it is).
constexpr int msg2d(int number) { return plat::res::table2d(number); }

// Error n: the library's text n + 20000 under the core's error title.
template <class... Args>
int error_message2d(int error, Args... args) {
  return zor_error_message(msg2d(error), args...);
}
inline int error_message_low2d(int error, va_list args) { return zor_error_message_low(msg2d(error), args); }

// Text n formatted into the status bar's message pane.
template <class... Args>
int message2d(int message, Args... args) {
  return zor_message(msg2d(message), args...);
}
// Text n as a Yes/No/Cancel question: 1, 0, -1.
template <class... Args>
int message_wait2d(int question, Args... args) {
  return zor_message_wait(msg2d(question), args...);
}
// Text n formatted as the prepared message; -1, which names it.
template <class... Args>
int make_message_tmp2d(int message, Args... args) {
  return zor_make_message_tmp(msg2d(message), args...);
}
inline const char* get_message2d(int message) { return get_message(msg2d(message)); }

// Text n formatted as a table over the main window.
template <class... Args>
int show_table2d(int message, Args... args) {
  return zor_show_table(msg2d(message), args...);
}
// The parameter dialogs of template text n, modal and beside the window.
template <class... Args>
int edit_params2d(int mode, int templ, Args... args) {
  return zor_edit_params(mode, msg2d(templ), args...);
}
template <class... Args>
int edit_params_u2d(int mode, int templ, Args... args) {
  return ZorEditParams_u(mode, msg2d(templ), args...);
}
// One of n alternatives (the lines of text alternatives) under text title.
inline int get_alternative2d(int title, int alternatives, int n, int default_choice) {
  return zor_get_alternative(msg2d(title), msg2d(alternatives), n, default_choice);
}
// Text n in the status bar while waiting for the person's input; its status.
template <class... Args>
int get_alternative_u2d(int question, Args... args) {
  return zor_get_alternative_u(msg2d(question), args...);
}
inline int confirm_pw2d(HWND owner, int question) { return zor_confirm_pw(owner, msg2d(question)); }

// The core's file dialogs with the library's filter texts (each a pair
// "description\rpattern").
template <class... Filters>
int file_open_dialog2d(char* file, char* title, int must_exist, int filters, Filters... filter) {
  return ZorFileOpenDlg(file, title, must_exist, filters, msg2d(filter)...);
}
template <class... Filters>
int file_save_dialog2d(char* file, char* title, int filters, Filters... filter) {
  return ZorFileSaveDlg(file, title, filters, msg2d(filter)...);
}

// The core's list dialog under the library's caption and column texts.
inline int get_list2d(int caption, int column, int n, char** rows, ListDialogState* state) {
  return GetList(msg2d(caption), msg2d(column), n, rows, state);
}
