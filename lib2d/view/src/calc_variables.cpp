/*
 * Keeps the session's calculator variables in a singly linked list and runs the dialog that edits
 * the name and value texts of one of them. New entries go to the end, so positions, counted from
 * 1, follow the order of adding, and removing an entry moves the later ones down by one. The list
 * owns its nodes: a pointer handed out is valid until that variable is removed or the list is
 * freed. The dialog never touches the list; it only passes texts through session state, which the
 * caller then applies.
 */
#include "lib2d/calc_variables.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "platform/dialog.h"
#include "platform/dialog_buttons.h"
#include "platform/fault_injection.h"
#include "lib2d/context2d.h"

namespace {

constexpr int kNameLength = 30;
constexpr int kScanLength = 31;
constexpr int kTextBuffer = 52;
constexpr int kTextRead = 49;
constexpr int kNameField = 1350;
constexpr int kValueField = 1351;

// The run's variables, in the order they were added.
struct CalcVariables {
  CalcVariable* head = nullptr;
};
CalcVariables& vars() {
  return session_context2d().parts.get<CalcVariables>();
}

// A dollar sign may only open an identifier. The cast is needed because std::isalpha is undefined
// for negative char values.
bool starts_identifier(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '$'; }
bool continues_identifier(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// The texts of one CALCVAL dialog while it is open.
struct CalcValDialog {
  char name[kTextBuffer];
  char value[kTextBuffer];
  int focus_value;
};

// The open dialog's texts and the place it keeps for the run.
struct CalcValState {
  CalcValDialog texts{};
  zor::shell::DialogPlace place;
};
CalcValState& calcval() {
  return session_context2d().parts.get<CalcValState>();
}

INT_PTR calcval_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  // EditCalcVariableText fills these texts before the dialog opens and reads them after it closes.
  CalcValDialog* d = &calcval().texts;
  switch (msg) {
    case WM_INITDIALOG:
      ZorSetDlgName(dlg, reinterpret_cast<const char*>(lp));
      calcval().place.restore(dlg);
      SetDlgItemTextA(dlg, kNameField, d->name);
      SetDlgItemTextA(dlg, kValueField, d->value);
      SetFocus(GetDlgItem(dlg, d->focus_value ? kValueField : kNameField));
      // FALSE tells the dialog manager that the focus has been set here; with TRUE it would move
      // it to its own default control.
      return FALSE;
    case WM_COMMAND:
      if (EndOnOkCancel(dlg, LOWORD(wp), [&] {
            // The size passed includes the terminating zero, so at most 49 characters are read.
            GetDlgItemTextA(dlg, kNameField, d->name, kTextRead + 1);
            GetDlgItemTextA(dlg, kValueField, d->value, kTextRead + 1);
            return true;
          }))
        return TRUE;
      return FALSE;
    case WM_DESTROY:
      calcval().place.keep(dlg);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

extern "C" {

// Appends without looking for an equal name; SetCalcVariable makes that check. Returns null when
// memory runs out.
CalcVariable* AddCalcVariable(const char* text) {
  if (plat::fault::fails(plat::fault::Point::allocation)) return nullptr;
  // Zeroed memory gives the node the value 0 and a null next, so it can end the list as it is.
  auto* v = static_cast<CalcVariable*>(std::calloc(1, sizeof(CalcVariable)));
  if (!v) return nullptr;
  int n = 0;
  // The name ends at a newline or after 30 characters, and a null text gives an empty name.
  for (; text && text[n] && text[n] != '\n' && n < kNameLength; ++n) v->name[n] = text[n];
  v->name[n] = '\0';
  // Walking the address of each link lets one store serve both an empty list and the tail of a
  // filled one.
  CalcVariable** end = &vars().head;
  while (*end) end = &(*end)->next;
  *end = v;
  return v;
}

CalcVariable* GetCalcVariable(const char* name) {
  if (!name) return nullptr;
  for (CalcVariable* v = vars().head; v; v = v->next)
    if (std::strcmp(v->name, name) == 0) return v;
  return nullptr;
}

int CalcVariableExists(const char* name) { return GetCalcVariable(name) ? 1 : 0; }

// Returns the position after the identifier, or null if none starts the text. For "ab1+2" name
// becomes "ab1" and the result points at the plus sign. The name buffer needs 32 bytes.
const char* ScanCalcIdentifier(const char* text, char* name) {
  name[0] = '\0';
  if (!text || !starts_identifier(*text)) return nullptr;
  int n = 0;
  const char* p = text;
  name[n++] = *p++;
  // Longer identifiers are read whole and kept to the buffer's length.
  for (; continues_identifier(*p); ++p)
    if (n < kScanLength) name[n++] = *p;
  name[n] = '\0';
  return p;
}

// Text after the identifier is ignored, so "width*2" finds the variable "width".
CalcVariable* FindCalcVariable(const char* text) {
  char name[kScanLength + 1];
  if (!ScanCalcIdentifier(text, name)) return nullptr;
  return GetCalcVariable(name);
}

int RemoveCalcVariable(CalcVariable* variable) {
  if (!variable) return 0;
  // The node is freed only if it is found in the list; for any other pointer the result is 0 and
  // nothing is freed.
  for (CalcVariable** at = &vars().head; *at; at = &(*at)->next) {
    if (*at != variable) continue;
    *at = variable->next;
    std::free(variable);
    return 1;
  }
  return 0;
}

int CountCalcVariables() {
  int n = 0;
  for (CalcVariable* v = vars().head; v; v = v->next) ++n;
  return n;
}

CalcVariable* GetCalcVariableAt(int position) {
  // Positions start at 1; 0, negative ones and those past the end give null.
  if (position < 1) return nullptr;
  CalcVariable* v = vars().head;
  for (int i = 1; v && i < position; ++i) v = v->next;
  return v;
}

double GetCalcVariableValueAt(int position) {
  const CalcVariable* v = GetCalcVariableAt(position);
  // A missing position gives 0.0, which can't be told from a variable that holds 0.
  return v ? v->value : 0.0;
}

CalcVariable* SetCalcVariable(const char* name, double value) {
  CalcVariable* v = CalcVariableExists(name) ? GetCalcVariable(name) : AddCalcVariable(name);
  if (v) v->value = value;
  return v;
}

void FreeCalcVariables() {
  for (CalcVariable* v = vars().head; v;) {
    // The link is read before the node that holds it is freed.
    CalcVariable* next = v->next;
    std::free(v);
    v = next;
  }
  // Without this the head would still point at freed memory; now the list can be filled again.
  vars().head = nullptr;
}

int EditCalcVariableText(HWND owner, char* name, char* value, int focus_value) {
  CalcValDialog& d = calcval().texts;
  // Clearing first leaves a zero in the last byte, which strncpy does not write when a text fills
  // its limit of 51 characters.
  d = {};
  std::strncpy(d.name, name ? name : "", kTextBuffer - 1);
  std::strncpy(d.value, value ? value : "", kTextBuffer - 1);
  d.focus_value = focus_value;
  // Any result other than 1, the value of IDOK, leaves the caller's texts unchanged.
  if (ZorDialogBox(GetResInstance2D(), "CALCVAL", owner, calcval_proc) != 1) return 0;
  // Each buffer passed in must hold 50 bytes: the 49 characters read from the field and the zero.
  if (name) std::strcpy(name, d.name);
  if (value) std::strcpy(value, d.value);
  return 1;
}

}  // extern "C"
