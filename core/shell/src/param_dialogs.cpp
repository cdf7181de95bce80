/*
 * Asks the user for values described by a message written like a printf format, and for a
 * confirmation or one of up to four alternatives. The text before the first percent sign is the
 * prompt and each conversion is a field; prepare collects the caller's variables, a dialog edits
 * them as one line separated by commas, and read_dialog_line parses it back. The variables are
 * written by deliver only after a line was accepted, so a cancelled dialog leaves them unchanged.
 * Callers must pass one pointer per field, of the matching type.
 */
#include "shell/param_dialogs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/dialog_buttons.h"
#include "platform/owner_draw.h"
#include "platform/window_input.h"
#include "shell/command_table.h"
#include "base/dialog_framework.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "model/session.h"
#include "utils/calculator.h"

namespace zor::shell {
namespace {

constexpr int kPrompt = 1004;
constexpr int kLine = 1003;
// Leaves room for the closing zero in a buffer of kMessageSize bytes.
constexpr int kLineLimit = kMessageSize - 1;
constexpr int kNoFields = 754;
constexpr int kValueUnreadable = 757;
constexpr int kValueMissing = 758;
constexpr int kNotInCodePage = 945;
constexpr int kBadAlternatives = 761;
constexpr int kConfirmText = 3183;
constexpr int kConfirmNo = 3182;
constexpr int kConfirmIcon = 3191;
constexpr int kFirstAlternative = 3079;
constexpr int kMaxAlternatives = 4;

// One call of a parameter dialog: the template, the caller's variables and
// the line. Each call has its own, so parallel callers never share a buffer.
struct ParamCall {
  ParamTemplate t;
  // The caller's own variables, not copies: they must live until the dialog has been answered.
  void* vars[ParamTemplate::kMaxFields] = {};
  ParamValues values;
  std::string line;
  std::string raw_template;
};

// Declared ahead because the initialiser of ParamDialogs names it.
INT_PTR editdlg_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);

// The dialogs' places, where the person left them for the run, and the
// modeless line editor.
struct ParamDialogs {
  DialogPlace editstr_place, editdlg_place, confirm_place, alt_place;
  ModelessDialog editdlg{"EDITDLG", nullptr, -1, editdlg_proc, nullptr};
};
ParamDialogs& dialogs() { return zor::model::session().state<ParamDialogs>(); }

bool is_sep(char c) { return c == ',' || c == ' ' || c == '\t'; }

// Parses the template of message and collects one variable per field.
bool prepare(ParamCall& call, int mode, int message, va_list args) {
  call.raw_template = get_message(message);
  call.t = parse_param_template(call.raw_template);
  if (!call.t.valid) {
    zor_error_message(kNoFields, call.raw_template.c_str());
    return false;
  }
  const size_t n = call.t.fields.size();
  // Both lists get a slot for every field, so field i is at index i whatever its type: for an
  // integer followed by a double the values are ints[0] and doubles[1].
  call.values.doubles.assign(n, 0.0);
  call.values.ints.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    // Nothing checks the type of a variable argument, so a pointer that does not match its field
    // would be read and written as the wrong type.
    call.vars[i] = va_arg(args, void*);
    // The variables are read in every mode, so they must hold a value even when the line starts
    // empty.
    if (call.t.fields[i] == ParamTemplate::Double) call.values.doubles[i] = *static_cast<double*>(call.vars[i]);
    if (call.t.fields[i] == ParamTemplate::Int) call.values.ints[i] = *static_cast<int*>(call.vars[i]);
    // Texts are kept in the program's code page; the dialog shows UTF-8.
    if (call.t.fields[i] == ParamTemplate::Text)
      call.values.text = plat::cp1251_to_utf8(
          std::string_view(static_cast<const char*>(call.vars[i]), strnlen(static_cast<const char*>(call.vars[i]), kLineLimit)));
  }
  // Mode 0 offers the current values for editing; in other modes the line starts empty.
  if (mode == 0) call.line = format_param_line(call.t, call.values);
  if (call.line.size() > static_cast<size_t>(kLineLimit)) call.line.resize(kLineLimit);
  return true;
}

// The values go to the caller's variables; a text variable holds 256 bytes.
void deliver(const ParamCall& call) {
  for (size_t i = 0; i < call.t.fields.size(); ++i) {
    switch (call.t.fields[i]) {
      case ParamTemplate::Double: *static_cast<double*>(call.vars[i]) = call.values.doubles[i]; break;
      case ParamTemplate::Int: *static_cast<int*>(call.vars[i]) = call.values.ints[i]; break;
      case ParamTemplate::Text:
        // Writes at most kMessageSize bytes with the closing zero, so the caller's text buffer
        // must be that large.
        std::snprintf(static_cast<char*>(call.vars[i]), kMessageSize, "%s", call.values.text.c_str());
        break;
    }
  }
}

// Reads the dialog's line; on an error shows it and returns false. A text
// typed (UTF-8) goes back to the program's code page; one with a character
// that code page lacks is refused rather than kept with a '?'.
bool read_dialog_line(HWND dlg, ParamCall& call) {
  // The field is limited to kLineLimit characters, and a character takes up to four bytes in
  // UTF-8.
  char buf[4 * kMessageSize];
  GetDlgItemTextA(dlg, kLine, buf, sizeof buf);
  int field = 0;
  // Parsed into a copy, so a line with an error leaves the values of the call as they were.
  ParamValues values = call.values;
  if (int error = read_param_line(call.t, buf, &values, &field)) {
    zor_error_message(error, field);
    return false;
  }
  const std::string text = plat::utf8_to_cp1251(values.text);
  // Converting back and comparing finds a character the code page lacks, since it does not survive
  // the round trip.
  if (plat::cp1251_to_utf8(text) != values.text) {
    zor_error_message(kNotInCodePage);
    return false;
  }
  // From here on the text is in the program's code page, as deliver hands it out.
  values.text = text;
  call.values = std::move(values);
  return true;
}

INT_PTR editstr_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* call = reinterpret_cast<ParamCall*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      // The stored pointer is still null at this message, so the call is taken from lp.
      call = reinterpret_cast<ParamCall*>(lp);
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      ZorSetDlgName(dlg, "EDITSTR_BOX");
      dialogs().editstr_place.restore(dlg);
      SetDlgItemTextA(dlg, kPrompt, call->t.prompt.c_str());
      SendDlgItemMessageA(dlg, kLine, EM_LIMITTEXT, kLineLimit, 0);
      SetDlgItemTextA(dlg, kLine, call->line.c_str());
      return TRUE;
    case WM_DESTROY:
      dialogs().editstr_place.keep(dlg);
      return FALSE;
    case WM_COMMAND:
      // The line is read while the window still exists; once it is closed its text is gone.
      if (EndOnOkCancel(dlg, LOWORD(wp), [&] { return read_dialog_line(dlg, *call); })) return TRUE;
      break;
  }
  return FALSE;
}

// Returns 1 with the variables written; a bad template, Cancel or a dialog that cannot be created
// gives 0 and leaves them alone.
int edit_params(HWND owner, int mode, int message, va_list args) {
  ParamCall call;
  if (!prepare(call, mode, message, args)) return 0;
  if (DialogBoxParamA(GetResInstance(), "EDITSTR_BOX", owner, editstr_proc, reinterpret_cast<LPARAM>(&call)) != 1)
    return 0;
  deliver(call);
  return 1;
}

// The modeless form: the dialog only hands the button's status over.
INT_PTR editdlg_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      dialogs().editdlg_place.restore(dlg, FirstPlace::LowerRight);
      // The prompt and the line are not set here, as this procedure is given no call;
      // ZorEditParams_u fills them in once the window is open.
      SendDlgItemMessageA(dlg, kLine, EM_LIMITTEXT, kLineLimit, 0);
      return TRUE;
    case WM_DESTROY:
      dialogs().editdlg_place.keep(dlg);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        // Leaves the window open: ZorEditParams_u reads the line after this status and may wait
        // again.
        hand_dialog_status(LOWORD(wp) == IDOK ? 1 : -1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

INT_PTR confirm_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, "GETCONFIRM");
      dialogs().confirm_place.restore(dlg);
      // Points into a string held by confirm, which lives as long as the modal dialog runs.
      SetDlgItemTextA(dlg, kConfirmText, reinterpret_cast<const char*>(lp));
      return TRUE;
    case WM_DESTROY:
      dialogs().confirm_place.keep(dlg);
      return FALSE;
    case WM_DRAWITEM: {
      // The owner-drawn control beside the question shows the question icon.
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (!d || d->CtlID != static_cast<UINT>(kConfirmIcon)) return FALSE;
      // A shared system icon, which must not be destroyed after drawing.
      DrawIcon(d->hDC, d->rcItem.left, d->rcItem.top, LoadIconA(nullptr, IDI_QUESTION));
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        // Three different results keep No (0) apart from Cancel, which confirm turns into -1.
        case IDOK: EndDialog(dlg, 1); return TRUE;
        case kConfirmNo: EndDialog(dlg, 0); return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
      }
      break;
  }
  return FALSE;
}

// Passed to alt_proc and back. The labels stand in lines, separated by carriage returns, and
// choice counts from 1.
struct Alternatives {
  std::string title;
  std::string lines;
  int n;
  int choice;
};

INT_PTR alt_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* a = reinterpret_cast<Alternatives*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      a = reinterpret_cast<Alternatives*>(lp);
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      ZorSetDlgName(dlg, "GET_ALT4");
      dialogs().alt_place.restore(dlg);
      SetWindowTextA(dlg, a->title.c_str());
      size_t start = 0;
      for (int k = 0; k < kMaxAlternatives; ++k) {
        HWND b = GetDlgItem(dlg, kFirstAlternative + k);
        if (k >= a->n) {
          // Buttons past n are disabled as well as hidden, so the keyboard cannot reach them
          // either.
          EnableWindow(b, FALSE);
          ShowWindow(b, SW_HIDE);
          continue;
        }
        size_t end = a->lines.find('\r', start);
        std::string line = a->lines.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // When there are fewer labels than buttons, start stays at the end of the text and the
        // remaining buttons get an empty label.
        start = end == std::string::npos ? a->lines.size() : end + 1;
        SetWindowTextA(b, line.c_str());
      }
      // The choice counts from 1, so choice 2 checks button 3080.
      CheckRadioButton(dlg, kFirstAlternative, kFirstAlternative + kMaxAlternatives - 1,
                       kFirstAlternative + a->choice - 1);
      return TRUE;
    }
    case WM_DESTROY:
      dialogs().alt_place.keep(dlg);
      return FALSE;
    case WM_COMMAND:
      if (EndOnOkCancel(dlg, LOWORD(wp), [&] {
            // If no button is checked the default passed in remains the choice.
            for (int k = 0; k < a->n; ++k)
              if (IsDlgButtonChecked(dlg, kFirstAlternative + k)) a->choice = k + 1;
            return true;
          }))
        return TRUE;
      break;
  }
  return FALSE;
}

int confirm(HWND owner, int message) {
  std::string text = get_message(message);
  INT_PTR r = DialogBoxParamA(GetResInstance(), "GETCONFIRM", owner, confirm_proc, reinterpret_cast<LPARAM>(text.c_str()));
  // Cancel ends with IDCANCEL; a missing template counts as cancelled.
  return r == 1 ? 1 : r == 0 ? 0 : -1;
}

}  // namespace

// Splits a template into prompt and fields: "Size %lg, count %d" gives the prompt "Size " and the
// fields Double and Int. Text between the conversions is skipped.
ParamTemplate parse_param_template(std::string_view text) {
  ParamTemplate t;
  const size_t first = text.find('%');
  t.prompt = std::string(text.substr(0, first));
  if (first == std::string_view::npos) return t;
  for (size_t i = first; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    bool done = false;
    for (++i;; ++i) {
      if (i >= text.size()) return t;  // a '%' that ends the template
      const char c = text[i];
      // The l is passed over, so %lg and %g are the same field. No width is understood: %5d stops
      // at the 5 and makes no field.
      if (c == 'l') continue;
      if (c == 'd') t.fields.push_back(ParamTemplate::Int);
      else if (c == 'e' || c == 'g') t.fields.push_back(ParamTemplate::Double);
      else if (c == 's') {
        t.fields.push_back(ParamTemplate::Text);
        // A text field ends the template, because a text may itself contain blanks and commas and
        // so can only come last.
        done = true;
      }
      break;  // '%' (a percent sign) and other letters make no field
    }
    if (done) break;
  }
  // The upper limit also keeps prepare within the fixed array of variables.
  t.valid = !t.fields.empty() && t.fields.size() <= ParamTemplate::kMaxFields;
  return t;
}

std::string format_param_line(const ParamTemplate& t, const ParamValues& v) {
  std::string line;
  char buf[64];
  for (size_t i = 0; i < t.fields.size(); ++i) {
    if (i) line += ',';
    switch (t.fields[i]) {
      // Gives six significant digits, so 1234567.0 appears as 1.23457e+06.
      case ParamTemplate::Double: std::snprintf(buf, sizeof buf, "%lg", v.doubles[i]); line += buf; break;
      case ParamTemplate::Int: std::snprintf(buf, sizeof buf, "%d", v.ints[i]); line += buf; break;
      case ParamTemplate::Text: line += v.text; break;
    }
  }
  return line;
}

// Returns 0, or the number of an error message with the field counted from 1. The result is stored
// only on success, and both out and field may be null.
int read_param_line(const ParamTemplate& t, const std::string& typed, ParamValues* out, int* field) {
  std::string line = typed.substr(0, kLineLimit);
  if (!t.fields.empty() && t.fields[0] != ParamTemplate::Text) {
    // The calculator is given a writable buffer, so it works on a copy. A line that begins with a
    // text field is not calculated.
    std::string work = line;
    line = EvalExpressionList(work.data());
  }
  ParamValues v;
  v.doubles.assign(t.fields.size(), 0.0);
  v.ints.assign(t.fields.size(), 0);
  size_t pos = 0;
  for (size_t i = 0; i < t.fields.size(); ++i) {
    if (i > 0) {
      // The next value starts after the next blank or comma.
      size_t sep = line.find_first_of(" ,", pos);
      if (sep == std::string::npos) {
        if (field) *field = static_cast<int>(i) + 1;
        return kValueMissing;
      }
      // For "10, 20" the first value ends at the comma, position 2; reading goes on at 3, skips
      // the blank and finds 20 at 4. Repeated separators count as one.
      pos = sep + 1;
    }
    while (pos < line.size() && is_sep(line[pos])) ++pos;
    if (t.fields[i] == ParamTemplate::Text) {
      // Takes the line as typed rather than as calculated, and ends the reading because a text
      // field is the last one.
      v.text = typed.substr(0, kLineLimit);
      break;
    }
    const char* at = line.c_str() + pos;
    // Only the start of the value has to be a number: 2.7 in an integer field gives 2, and the
    // rest up to the next separator is skipped.
    const int got = t.fields[i] == ParamTemplate::Int ? std::sscanf(at, "%d", &v.ints[i]) : std::sscanf(at, "%lg", &v.doubles[i]);
    if (got != 1) {
      if (field) *field = static_cast<int>(i) + 1;
      return kValueUnreadable;
    }
    // Past the value just read, so that its own characters are no separator.
    while (pos < line.size() && !is_sep(line[pos])) ++pos;
  }
  if (out) *out = std::move(v);
  return 0;
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int zor_edit_params(int mode, int message, ...) {
  va_list args;
  va_start(args, message);
  const int r = edit_params(GethWndGW(), mode, message, args);
  va_end(args);
  return r;
}

int EditParams(HWND owner, int mode, int message, ...) {
  va_list args;
  va_start(args, message);
  const int r = edit_params(owner, mode, message, args);
  va_end(args);
  return r;
}

// The modeless form of zor_edit_params, for a command that waits for its answer. It returns the
// status of the dialog, positive when the variables were written.
int ZorEditParams_u(int mode, int message, ...) {
  ParamCall call;
  va_list args;
  va_start(args, message);
  const bool ok = prepare(call, mode, message, args);
  // The pointers are already in call, so the argument list is not needed while the dialog is open.
  va_end(args);
  if (!ok) return 0;
  ModelessDialog& editdlg = dialogs().editdlg;
  modeless_request(0, &editdlg);
  // The window may be missing after the request, so it is filled only if it is there.
  if (editdlg.window) {
    SetWindowTextA(editdlg.window, call.t.prompt.c_str());
    SetDlgItemTextA(editdlg.window, kLine, call.line.c_str());
  }
  int status;
  for (;;) {
    status = wait_dialog_answer(editdlg.window, "EDITDLG");
    // A positive status with a line that fails waits for another answer, with the user's text
    // still in the field; any other status ends the loop.
    if (status <= 0 || read_dialog_line(editdlg.window, call)) break;
  }
  modeless_request(1, &editdlg);
  if (status > 0) deliver(call);
  return status;
}

int zor_confirm(int message) { return confirm(GethWndGW(), message); }
int zor_confirm_pw(HWND owner, int message) { return confirm(owner, message); }

int zor_get_alternative(int title, int alternatives, int n, int default_choice) {
  // With one alternative there is nothing to choose, so the title becomes a question, answered 1,
  // 0 or -1.
  if (n == 1) return title != 0 ? zor_confirm(title) : zor_get_alternative_u(0);
  zor_message(title);
  int result = -1;
  // The dialog has four buttons and the default must be one of those shown: n = 3 with default 4
  // is refused and gives -1, just like Cancel.
  if (n < 1 || n > kMaxAlternatives || default_choice < 1 || default_choice > n) {
    zor_error_message(kBadAlternatives);
  } else {
    Alternatives a{get_message(title), get_message(alternatives), n, default_choice};
    if (DialogBoxParamA(GetResInstance(), "GET_ALT4", GethWndGW(), alt_proc, reinterpret_cast<LPARAM>(&a)) == 1)
      result = a.choice;
  }
  _SB_Message(nullptr);
  return result;
}

int WaitAnyInput() { return zor_get_alternative_u(0); }

}  // extern "C"
