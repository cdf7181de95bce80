#pragma once
// The standard questions of every command: a one-line parameter dialog
// built from a message template with printf-style fields, the
// confirmation, the choice among two to four alternatives.
#include <string>
#include <string_view>
#include <vector>

#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

// Modal "EDITSTR_BOX" over the graphic window. The template (message id;
// below 0 the prepared message) holds up to six fields: %d int*, %lg (or
// %g, %e) double*, %s a text buffer of 256 bytes that must be last; %%
// is a percent sign. Mode 0 shows the variables' values, any other mode an
// empty line. 1 when confirmed (the variables are set), 0 when cancelled
// or the template has no field (error 754).
ZOR3D_API int zor_edit_params(int mode, int message, ...);
int EditParams(HWND owner, int mode, int message, ...);
// The same in the modeless "EDITDLG" beside the graphic window, answered
// like any input of the waiting command: the status, above 0 confirmed.
ZOR3D_API int ZorEditParams_u(int mode, int message, ...);
// "GETCONFIRM": 1 yes, 0 no, -1 cancelled.
int zor_confirm(int message);
ZOR3D_API int zor_confirm_pw(HWND owner, int message);
// One of n (1..4) alternatives, the lines of message alternatives, in
// "GET_ALT4" with the default (1-based) checked: the choice, or -1 when
// cancelled or the numbers are wrong (error 761).
ZOR3D_API int zor_get_alternative(int title, int alternatives, int n, int default_choice);
// Waits for the next click or key; its input status.
int WaitAnyInput();

}  // extern "C"

namespace zor::shell {

// A parsed parameter template.
struct ParamTemplate {
  enum Field { Double = 0, Int = 1, Text = 2 };
  static constexpr int kMaxFields = 6;
  std::string prompt;
  std::vector<Field> fields;
  bool valid = false;  // at least one field, no '%' at the end, at most six
};
ParamTemplate parse_param_template(std::string_view text);

// Values of a parameter line, one slot per field.
struct ParamValues {
  std::vector<double> doubles;
  std::vector<int> ints;
  std::string text;
};
// Formats the values as the line the dialog shows ("%d", "%lg", text, joined by ",").
std::string format_param_line(const ParamTemplate& t, const ParamValues& v);
// Reads a typed line (evaluated unless the first field is text). 0 when
// every field read, else the error (757 a value that does not read, 758 a
// value missing) with the 1-based field number in field.
int read_param_line(const ParamTemplate& t, const std::string& line, ParamValues* out, int* field);

}  // namespace zor::shell
