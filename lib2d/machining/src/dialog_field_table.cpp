/*
 * Moves values between dialog controls and the variables a field table points at: a spec with a
 * real pointer goes through the double helpers, otherwise through the integer ones.
 */
#include "dialog_field_table.h"

#include <cstring>

#include "platform/dialog.h"
#include "utils/dialog_fields.h"

namespace zor2d {

void ShowFields(HWND dlg, const FieldSpec* f, int n) {
  for (int i = 0; i < n; ++i) {
    if (f[i].real)
      SetDlgItemDoubleText(dlg, f[i].id, *f[i].real);
    else
      SetDlgItemIntText(dlg, f[i].id, *f[i].integer);
  }
}

bool ReadField(HWND dlg, const FieldSpec& f) {
  if (f.real) {
    double v = *f.real;
    if (!GetDlgItemDoubleRange(dlg, f.id, &v, f.min, f.max)) return false;
    *f.real = v;
  } else {
    int v = *f.integer;
    if (!GetDlgItemIntRange(dlg, f.id, &v, static_cast<int>(f.min), static_cast<int>(f.max))) return false;
    *f.integer = v;
  }
  return true;
}

// Stops at the first refused field; the fields before it have already been written to their
// variables.
bool ReadFields(HWND dlg, const FieldSpec* f, int n) {
  for (int i = 0; i < n; ++i)
    if (!ReadField(dlg, f[i])) return false;
  return true;
}

void ReadName(HWND dlg, int id, char* buffer, int size) {
  std::memset(buffer, 0, size);
  GetDlgItemTextA(dlg, id, buffer, size);
}

}  // namespace zor2d
