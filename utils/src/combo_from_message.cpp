// A combo box filled from the lines of a numbered message.
#include <string>

#include "platform/winapi.h"
#include "utils/dialog_fields.h"

namespace {
constexpr int kNoMenuText = 762;
constexpr int kLineSize = 256;
}  // namespace

void FillComboFromMessage(utils::WindowRef dlg, int control, int index, int message) {
  char line[kLineSize];
  if (!GetMessageLine(message, 1, line, sizeof line)) {
    utils::show_error(dlg, kNoMenuText, std::to_string(message).c_str());
    return;
  }
  HWND combo = GetDlgItem(reinterpret_cast<HWND>(const_cast<void*>(dlg)), control);
  // Message lines count from 1, combo entries from 0. The loop stops at the first line the message
  // lacks.
  for (int n = 1; GetMessageLine(message, n, line, sizeof line); ++n)
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
