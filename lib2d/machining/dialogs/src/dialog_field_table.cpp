/*
 * Moves numbers and names between dialog controls and program variables. Each FieldSpec points at
 * either a double or an int, and the same table drives showing and range-checked reading. Reading
 * stops at the first refused field, with earlier ones already stored.
 */
#include "dialog_field_table.h"

#include <cstring>
#include <vector>

#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/messages.h"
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

namespace {

// The variable changes only on success unless take_limit is set; then whatever the range check
// left in v is stored even though false is returned.
bool read_field(HWND dlg, const FieldSpec& f, bool take_limit) {
  if (f.real) {
    double v = *f.real;
    const bool ok = GetDlgItemDoubleRange(dlg, f.id, &v, f.min, f.max) != 0;
    if (ok || take_limit) *f.real = v;
    return ok;
  }
  int v = *f.integer;
  const bool ok = GetDlgItemIntRange(dlg, f.id, &v, static_cast<int>(f.min), static_cast<int>(f.max)) != 0;
  if (ok || take_limit) *f.integer = v;
  return ok;
}

}  // namespace

bool ReadFieldsTakingLimits(HWND dlg, const FieldSpec* f, int n) {
  for (int i = 0; i < n; ++i)
    if (!read_field(dlg, f[i], true)) return false;
  return true;
}

bool ReadField(HWND dlg, const FieldSpec& f) { return read_field(dlg, f, false); }

bool ReadFields(HWND dlg, const FieldSpec* f, int n) {
  for (int i = 0; i < n; ++i)
    if (!ReadField(dlg, f[i])) return false;
  return true;
}

// The dialog's texts are UTF-8; names and comments are kept in the
// program's code page (a character it lacks becomes '?').
void ReadName(HWND dlg, int id, char* buffer, int size) {
  std::memset(buffer, 0, size);
  // UTF-8 needs up to four bytes for a character, so a 40-byte name gets 161 bytes here and is
  // shortened only after conversion.
  std::vector<char> typed(static_cast<size_t>(size) * 4 + 1, '\0');
  GetDlgItemTextA(dlg, id, typed.data(), static_cast<int>(typed.size()));
  plat::copy_bounded(plat::utf8_to_cp1251(typed.data()), buffer, size);
}

void ShowName(HWND dlg, int id, const char* name) {
  SetDlgItemTextA(dlg, id, plat::cp1251_to_utf8(name ? name : "").c_str());
}

}  // namespace zor2d
