// The calculator table's evaluation: the expression calculator of the
// utility library over the table's named variables, and the syntax check
// of the value texts the table takes.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib2d/param2d.h"
#include "lib2d/context2d.h"
#include "lib2d/calc_variables.h"
#include "base/messages.h"
#include "utils/calculator.h"
#include "lib2d/messages2d.h"

namespace {

constexpr int kCannotEvaluate = 1100;


// The degree sign: the byte of the Windows code page, or its UTF-8 form.
int degree_sign(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  if (u[0] == 0xB0) return 1;
  if (u[0] == 0xC2 && u[1] == 0xB0) return 2;
  return 0;
}

int lookup_variable(const char* name, int length, double* value) {
  for (int i = 1, n = CountCalcVariables(); i <= n; ++i) {
    const CalcVariable* v = GetCalcVariableAt(i);
    if (static_cast<int>(std::strlen(v->name)) == length && std::strncmp(v->name, name, static_cast<size_t>(length)) == 0) {
      *value = v->value;
      return 1;
    }
  }
  return 0;
}

}  // namespace

// ---- Variables ----

// The variables are the 2D library's one list of calculator variables;
// the table addresses them by index from 0.
int CalcVariableCount() { return CountCalcVariables(); }
const char* CalcVariableName(int i) {
  const CalcVariable* v = GetCalcVariableAt(i + 1);
  return v ? v->name : "";
}
double CalcVariableValue(int i) { return GetCalcVariableValueAt(i + 1); }
int CalcVariableIndex(const char* name) {
  for (int i = 0; i < CalcVariableCount(); ++i)
    if (std::strcmp(CalcVariableName(i), name) == 0) return i;
  return -1;
}
int SetCalcVariableValue(const char* name, double value) {
  if (!name || !*name) return -1;
  char kept[31] = {};
  std::snprintf(kept, sizeof kept, "%s", name);
  return SetCalcVariable(kept, value) ? CalcVariableIndex(kept) : -1;
}
void RenameCalcVariableAt(int i, const char* name) {
  if (CalcVariable* v = GetCalcVariableAt(i + 1)) std::snprintf(v->name, sizeof v->name, "%s", name);
}
void RemoveCalcVariableAt(int i) { RemoveCalcVariable(GetCalcVariableAt(i + 1)); }
void ClearCalcVariables() { FreeCalcVariables(); }

// ---- Numbers ----

const char* ParseCalcNumber(const char* text, double* value) { return ParseExpressionNumber(text, value); }

int CheckCalcNumberText(const char* text) {
  const char* p = text;
  if (*p == '+' || *p == ' ') ++p;
  if (*p == '-') ++p;
  bool digit = false;
  // The marks in their order: decimal point, degree sign, apostrophe, quote.
  int mark = 0;
  while (*p && *p != '\n') {
    const unsigned char c = static_cast<unsigned char>(*p);
    int next = 0;
    if (std::isdigit(c)) {
      digit = true;
    } else if ((c == ' ' || c == '+' || c == '-') && !digit) {
    } else if (c == 'E' || c == 'e' || c == 'R' || c == 'r') {
    } else if (c == '.') {
      next = 1;
    } else if (const int d = degree_sign(p)) {
      next = 2;
      p += d - 1;
    } else if (c == '\'') {
      next = 3;
    } else if (c == '"') {
      next = 4;
    } else {
      return 0;
    }
    if (next) {
      if (next <= mark) return 0;
      mark = next;
    }
    ++p;
  }
  return digit ? 1 : 0;
}

// ---- Expressions ----

// The length counts the comma or the terminating zero that ends the
// expression.
int EvalCalcExpression(const char* text, double* value) {
  if (!text) return 0;
  const ExpressionVariables previous = SetExpressionVariables(lookup_variable);
  double v = 0;
  int n = EvalExpression(text, &v);
  SetExpressionVariables(previous);
  if (n <= 0) return 0;
  if (text[n] == 0 && text[n - 1] != ',') ++n;
  *value = v;
  return n;
}

namespace {
// The text calculator_v hands back, kept until the next call.
struct CalcResult2D {
  char text[256] = {};
};
}  // namespace

// The items of a comma-separated list, each expression by its value. The
// result holds at most 255 characters: a longer one is cut after the last
// item that fits, after message 1100.

extern "C" const char* calculator_v(char* text) {
  char* out = session_context2d().parts.get<CalcResult2D>().text;
  out[0] = 0;
  if (!text) return out;
  const std::string all = EvalExpressionList(text);
  size_t length = all.size();
  if (length >= sizeof out) {
    error_message2d(kCannotEvaluate);
    length = all.rfind(',', sizeof out - 1);
    if (length == std::string::npos) length = 0;
  }
  std::memcpy(out, all.data(), length);
  out[length] = 0;
  return out;
}
