#pragma once
// A dialog's numeric fields as a table: shown together, read in order.
#include "platform/win_types.h"

namespace zor2d {

inline constexpr double kFloatMax = 3.4028234663852886e38;

struct FieldSpec {
  int id;
  double* real;    // one of real and integer is set
  int* integer;
  double min;
  double max;
};

inline FieldSpec RealField(int id, double* v, double min, double max) { return {id, v, nullptr, min, max}; }
inline FieldSpec IntField(int id, int* v, int min, int max) { return {id, nullptr, v, double(min), double(max)}; }

void ShowFields(HWND dlg, const FieldSpec* fields, int n);
// Reads the fields in order; the first refused one (shown with the range
// message, holding the focus) ends the reading and it and the fields after
// it keep their values. true when every field was read.
bool ReadFields(HWND dlg, const FieldSpec* fields, int n);
bool ReadField(HWND dlg, const FieldSpec& field);
// The same, except that the refused field takes the limit it now shows
// (its old value after a text that is no number).
bool ReadFieldsTakingLimits(HWND dlg, const FieldSpec* fields, int n);
// The text field id into buffer (size bytes, cut to size - 1), in the
// program's code page; ShowName puts such a text into the field.
void ReadName(HWND dlg, int id, char* buffer, int size);
void ShowName(HWND dlg, int id, const char* name);

template <int N>
void ShowFields(HWND dlg, const FieldSpec (&f)[N]) { ShowFields(dlg, f, N); }
template <int N>
bool ReadFields(HWND dlg, const FieldSpec (&f)[N]) { return ReadFields(dlg, f, N); }

// A page's fields as its function `fields` fills them in: shown, or read as
// above.
template <int N>
void ShowFields(HWND dlg, void (*fields)(FieldSpec (&)[N])) {
  FieldSpec f[N];
  fields(f);
  ShowFields(dlg, f);
}
template <int N>
bool ReadFields(HWND dlg, void (*fields)(FieldSpec (&)[N])) {
  FieldSpec f[N];
  fields(f);
  return ReadFields(dlg, f);
}

}  // namespace zor2d
