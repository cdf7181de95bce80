#pragma once
// The table display "SHOWMES": the first line of the text is the caption,
// the rest a table whose rows end at carriage returns and whose cells end
// at tabs; a cell starting with '!' is a wide cell (the '!' not shown).
#include <string>
#include <string_view>

#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

// 1 when closed with OK, else 0 (also when the text cannot be copied).
int ZorShowBox(HWND owner, const char* text);
// Formats message id with the arguments and shows it over the main window.
ZOR3D_API int zor_show_table(int message, ...);
int zor_show_table_pw(HWND owner, int message, ...);
// The same with the message of the named resource library.
int zor_show_table_from(const char* library, int message, ...);

}  // extern "C"

namespace zor::shell {

// The measures of a table text in pixels: row height, the widths of the
// first column, of the other columns and of wide cells, the table and the
// dialog.
struct TableLayout {
  std::string caption;
  int rows = 0;
  int row_height = 0;
  int first = 0, other = 0, wide = 0;
  int table_width = 0;
  int dialog_width = 0, dialog_height = 0;
};
TableLayout table_layout(std::string_view text);

}  // namespace zor::shell
