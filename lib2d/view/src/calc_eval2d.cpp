// The expression evaluator of the calculator table: numbers with degrees,
// minutes, seconds and radians, the calculator's variables, sixteen
// functions of degrees, and operator precedence over two bounded stacks.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib2d/param2d.h"
#include "base/messages.h"
#include "utils/calculator.h"

namespace {

constexpr double kEps = 1.1920929e-7;
constexpr double kFar = 3.4028234663852886e38;
constexpr double kDeg = 0.017453292519943295;
constexpr double kRad = 57.29577951308232;
constexpr int kStack = 19;
constexpr int kLongest = 80;
constexpr int kDivisionByZero = 713;
constexpr int kNegativeRoot = 715;
constexpr int kCannotEvaluate = 1100;
constexpr unsigned char kDegreeSign = 0xB0;

struct Variable2D {
  std::string name;
  double value;
};
std::vector<Variable2D>& vars() {
  static std::vector<Variable2D> v;
  return v;
}

const char* const kFunctions[16] = {"sqrt(", "cos(",  "sin(",   "tan(",    "ctan(",  "ln(",   "log10(", "asin(",
                                    "acos(", "atan(", "tg(",    "ctg(",    "arcsin(", "arccos(", "arctg(", "lg("};

// The degree sign: the byte of the Windows code page, or its UTF-8 form.
int degree_sign(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  if (u[0] == kDegreeSign) return 1;
  if (u[0] == 0xC2 && u[1] == kDegreeSign) return 2;
  return 0;
}

// Digits with at most one decimal point; false on a second point.
bool read_digits(const char*& p, std::string& out, bool* any) {
  bool point = false;
  *any = false;
  for (;; ++p) {
    if (std::isdigit(static_cast<unsigned char>(*p))) {
      out += *p;
      *any = true;
    } else if (*p == '.') {
      if (point) return false;
      point = true;
      out += '.';
    } else {
      return true;
    }
  }
}

double apply_function(int code, double x, bool* ok) {
  switch (code) {
    case 1:
      if (x < 0) {
        zor_error_message(kNegativeRoot);
        *ok = false;
        return 0;
      }
      return std::sqrt(x);
    case 2: return std::cos(x * kDeg);
    case 3: return std::sin(x * kDeg);
    case 4: case 11: return std::tan(x * kDeg);
    case 5: case 12: {
      const double t = std::tan(x * kDeg);
      return std::fabs(t) <= kEps ? kFar : 1 / t;
    }
    case 6: return std::log(x);
    case 7: case 16: return std::log10(x);
    case 8: case 13: return std::asin(x) * kRad;
    case 9: case 14: return std::acos(x) * kRad;
    case 10: case 15: return std::atan2(x, 1) * kRad;
    default: return x;
  }
}

// Operator codes: the characters, 0 the end, 1..16 the functions.
int top_class(int op) {
  if (op < 0) return 0;
  if (op == '(' || (op >= 1 && op <= 16)) return 1;
  if (op == '+' || op == '-') return 2;
  if (op == '*' || op == '/') return 3;
  return 4;
}
int incoming_class(int op) {
  if (op == 0) return 0;
  if (op == '(' || (op >= 1 && op <= 16)) return 1;
  if (op == '+' || op == '-') return 2;
  if (op == '*' || op == '/') return 3;
  if (op == ')') return 4;
  return 5;
}

enum Action { kEnd, kPush, kReduceAgain, kReducePush, kClose, kError };
constexpr Action kTable[5][6] = {
    {kEnd, kPush, kPush, kPush, kError, kPush},
    {kError, kPush, kPush, kPush, kClose, kPush},
    {kReduceAgain, kPush, kReducePush, kPush, kReduceAgain, kPush},
    {kReduceAgain, kPush, kReduceAgain, kReducePush, kReduceAgain, kPush},
    {kReduceAgain, kPush, kReduceAgain, kReduceAgain, kReduceAgain, kReducePush},
};

struct Evaluator {
  double values[kStack];
  int ops[kStack];
  int nv = 0, no = 0;
  bool failed = false;
  double result = 0;

  bool overflow() {
    zor_error_message(kCannotEvaluate);
    failed = true;
    return false;
  }
  bool push_value(double v) {
    if (nv >= kStack) return overflow();
    values[nv++] = v;
    return true;
  }
  bool push_op(int op) {
    if (no >= kStack) return overflow();
    ops[no++] = op;
    return true;
  }
  bool reduce() {
    if (nv < 1 || no < 1) return !(failed = true);
    const double right = values[--nv];
    const double left = nv > 0 ? values[--nv] : 0;
    double v = 0;
    switch (ops[--no]) {
      case '+': v = left + right; break;
      case '-': v = left - right; break;
      case '*': v = left * right; break;
      case '/':
        if (std::fabs(right) < kEps) {
          zor_error_message(kDivisionByZero);
          return !(failed = true);
        }
        v = left / right;
        break;
      default: v = std::pow(left, right); break;
    }
    values[nv++] = v;
    return true;
  }
  // One operator through the reduction step; true when the expression ended.
  bool step(int op) {
    for (;;) {
      switch (kTable[top_class(no ? ops[no - 1] : -1)][incoming_class(op)]) {
        case kPush: push_op(op); return false;
        case kReducePush:
          if (reduce()) push_op(op);
          return false;
        case kReduceAgain:
          if (!reduce()) return false;
          continue;
        case kClose: {
          const int top = ops[--no];
          if (top >= 1 && top <= 16) {
            bool ok = true;
            if (nv < 1) {
              failed = true;
              return false;
            }
            values[nv - 1] = apply_function(top, values[nv - 1], &ok);
            if (!ok) failed = true;
          }
          return false;
        }
        case kEnd:
          if (nv != 1) failed = true;
          else result = values[0];
          return true;
        case kError: failed = true; return false;
      }
    }
  }
};

bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '$'; }

}  // namespace

// ---- Variables ----

int CalcVariableCount() { return static_cast<int>(vars().size()); }
const char* CalcVariableName(int i) { return i >= 0 && i < CalcVariableCount() ? vars()[i].name.c_str() : ""; }
double CalcVariableValue(int i) { return i >= 0 && i < CalcVariableCount() ? vars()[i].value : 0; }
int FindCalcVariable(const char* name) {
  for (int i = 0; i < CalcVariableCount(); ++i)
    if (vars()[i].name == name) return i;
  return -1;
}
int SetCalcVariable(const char* name, double value) {
  if (!name || !*name) return -1;
  const int i = FindCalcVariable(name);
  if (i >= 0) {
    vars()[i].value = value;
    return i;
  }
  vars().push_back({std::string(name).substr(0, 30), value});
  return CalcVariableCount() - 1;
}
void RenameCalcVariable(int i, const char* name) {
  if (i >= 0 && i < CalcVariableCount()) vars()[i].name = std::string(name).substr(0, 31);
}
void RemoveCalcVariable(int i) {
  if (i >= 0 && i < CalcVariableCount()) vars().erase(vars().begin() + i);
}
void ClearCalcVariables() { vars().clear(); }

// ---- Numbers ----

const char* ParseCalcNumber(const char* text, double* value) {
  const char* p = text;
  double sign = 1;
  if (*p == '-') sign = -1, ++p;
  else if (*p == '+') ++p;
  std::string digits;
  bool any = false;
  if (!read_digits(p, digits, &any)) return nullptr;
  if (!any) {
    *value = 0;
    return text;
  }
  double v = std::strtod(digits.c_str(), nullptr);
  if (*p == 'E' || *p == 'e') {
    ++p;
    std::string exp;
    if (*p == '-' || *p == '+') exp += *p++;
    bool exp_digits = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) exp += *p++, exp_digits = true;
    if (!exp_digits || *p == '.' || degree_sign(p) || *p == '\'' || *p == '"' || *p == 'R' || *p == 'r') return nullptr;
    v *= std::pow(10.0, std::atof(exp.c_str()));
  } else if (const int deg = degree_sign(p)) {
    p += deg;
    double minutes = 0, seconds = 0;
    std::string m;
    bool has;
    if (!read_digits(p, m, &has)) return nullptr;
    if (has) minutes = std::strtod(m.c_str(), nullptr);
    if (degree_sign(p)) return nullptr;
    if (*p == '\'') ++p;
    std::string s;
    if (!read_digits(p, s, &has)) return nullptr;
    if (has) seconds = std::strtod(s.c_str(), nullptr);
    if (degree_sign(p) || *p == '\'') return nullptr;
    if (*p == '"') ++p;
    v = v + minutes * 0.016666666666666666 + seconds * 0.0002777777777777778;
  } else if (*p == '\'') {
    ++p;
    double seconds = 0;
    std::string s;
    bool has;
    if (!read_digits(p, s, &has)) return nullptr;
    if (has) seconds = std::strtod(s.c_str(), nullptr);
    if (degree_sign(p) || *p == '\'') return nullptr;
    if (*p == '"') ++p;
    v = v * 0.016666666666666666 + seconds * 0.0002777777777777778;
  } else if (*p == '"') {
    ++p;
    v *= 0.0002777777777777778;
  } else if (*p == 'R' || *p == 'r') {
    ++p;
    v *= kRad;
  }
  *value = sign * v;
  return p;
}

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

int EvalCalcExpression(const char* text, double* value) {
  if (!text) return 0;
  Evaluator ev;
  bool expect_operand = true, after_blank = false;
  for (int i = 0; !ev.failed;) {
    if (i >= kLongest) return 0;
    const char c = text[i];
    const bool starts_number = std::isdigit(static_cast<unsigned char>(c)) || c == '.' ||
                               ((c == '+' || c == '-') && expect_operand);
    if (starts_number) {
      if (!expect_operand) {
        if (!after_blank) return 0;
        // "1 2": the expression ends at the second number.
        if (!ev.step(0) || ev.failed) return 0;
        *value = ev.result;
        return i;
      }
      double v;
      const char* p = ParseCalcNumber(text + i, &v);
      if (!p || (p == text + i && c != '+' && c != '-')) return 0;
      if (!ev.push_value(v)) return 0;
      i = static_cast<int>(p - text);
      expect_operand = after_blank = false;
      continue;
    }
    if (expect_operand && (std::isalpha(static_cast<unsigned char>(c)) || c == '$')) {
      int n = 0;
      while (identifier_char(text[i + n])) ++n;
      const std::string name(text + i, static_cast<size_t>(n));
      if (const int k = FindCalcVariable(name.c_str()); k >= 0) {
        if (!ev.push_value(CalcVariableValue(k))) return 0;
        i += n;
        expect_operand = after_blank = false;
        continue;
      }
      int code = 0;
      for (int f = 0; f < 16 && !code; ++f)
        if (std::strncmp(text + i, kFunctions[f], std::strlen(kFunctions[f])) == 0) code = f + 1;
      if (!code) return 0;
      ev.step(code);
      i += static_cast<int>(std::strlen(kFunctions[code - 1]));
      after_blank = false;
      continue;
    }
    if (c == 0 || c == ',') {
      if (expect_operand) return 0;
      if (!ev.step(0) || ev.failed) return 0;
      *value = ev.result;
      return i + 1;
    }
    if (c == ' ') {
      after_blank = true;
      ++i;
      continue;
    }
    after_blank = false;
    if (c == '(') {
      if (!expect_operand) return 0;
      ev.step('(');
    } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == ')') {
      if (expect_operand) return 0;
      ev.step(c);
      expect_operand = c != ')';
    } else {
      return 0;
    }
    ++i;
  }
  return 0;
}

// The items of a comma-separated list: each expression by its value, any
// other item as typed. The result holds at most 255 characters; a longer
// one is cut at the last item that fits, after message 1100.
extern "C" const char* calculator_v(char* text) {
  static char out[256];
  out[0] = 0;
  if (!text) return out;
  for (char* p = text; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  std::string result;
  const char* p = text;
  bool first = true;
  while (*p) {
    std::string item;
    double v = 0;
    const int n = EvalExpression(p, &v);
    if (n > 0) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%g", v);
      item = buf;
      p += n;
      if (p > text + std::strlen(text)) p = text + std::strlen(text);
    } else {
      const char* comma = std::strchr(p, ',');
      item.assign(p, comma ? static_cast<size_t>(comma - p) : std::strlen(p));
      p = comma ? comma + 1 : p + item.size();
    }
    const std::string next = first ? item : "," + item;
    if (result.size() + next.size() >= sizeof out) {
      zor_error_message(kCannotEvaluate);
      break;
    }
    result += next;
    first = false;
  }
  std::memcpy(out, result.c_str(), result.size() + 1);
  return out;
}
