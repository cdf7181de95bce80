// Operator-precedence evaluation of the arithmetic typed into numeric fields.
#include "utils/calculator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "utils/typed_states.h"
#include "utils/ui_hooks.h"

namespace {

constexpr double kDegPerRad = 57.29577951308232;
// Divisors below this in size count as zero in a division; tangents up to it do so in a cotangent.
constexpr double kTiny = 1.1920928955078125e-07;
constexpr double kHuge = 3.4028234663852886e+38;
// Bounds both stacks, values and operators alike; an item nested deeper than this fails instead of
// overrunning them.
constexpr int kStackSize = 19;
constexpr int kMaxItemLength = 80;

// Operator codes: 0 ends the item, 1..16 are the functions.
enum : int { OP_END = 0, OP_LPAREN = '(', OP_RPAREN = ')' };

// Because the parenthesis is part of the name, "sin (30)" with a blank is not recognised. Names
// match in lower case only; EvalExpressionList lowers the text beforehand.
struct Function {
  const char* name;  // as typed, with its opening parenthesis
  int code;
};
// Searched in this order; the first name the text starts with is taken.
constexpr Function kFunctions[] = {
    {"sqrt(", 1},  {"cos(", 2},  {"sin(", 3},     {"tan(", 4},     {"ctan(", 5},   {"ln(", 6},
    {"log10(", 7}, {"asin(", 8}, {"acos(", 9},    {"atan(", 10},   {"tg(", 11},    {"ctg(", 12},
    {"arcsin(", 13}, {"arccos(", 14}, {"arctg(", 15}, {"lg(", 16},
};

bool is_function(int op) { return op >= 1 && op <= 16; }

// Classes of the precedence table.
enum Class { C_EMPTY = 0, C_OPEN, C_ADD, C_MUL, C_CLOSE, C_POW, C_END };

Class class_of(int op) {
  if (op == OP_END) return C_END;
  if (op == OP_LPAREN || is_function(op)) return C_OPEN;
  if (op == '+' || op == '-') return C_ADD;
  if (op == '*' || op == '/') return C_MUL;
  if (op == OP_RPAREN) return C_CLOSE;
  return C_POW;
}

// PUSH stores the incoming operator; REDUCE_PUSH computes the top one first and stores the
// incoming one in its place; REDUCE_REPEAT computes the top one and looks the table up again. For
// 2+3*4 the * is pushed above the +, then the end of the item reduces 3*4 to 12 and 2+12 to 14
// before FINISH. Equal precedence reduces first, so 2^3^2 is 64.
enum Action { PUSH, FINISH, FAIL, REDUCE_PUSH, REDUCE_REPEAT, CLOSE };

// Rows: top of the stack (empty, '(' or function, + -, * /, ^);
// columns: incoming (end, '(' or function, + -, * /, ')', ^).
constexpr Action kTable[5][6] = {
    {FINISH, PUSH, PUSH, PUSH, FAIL, PUSH},
    {FAIL, PUSH, PUSH, PUSH, CLOSE, PUSH},
    {REDUCE_REPEAT, PUSH, REDUCE_PUSH, PUSH, REDUCE_REPEAT, PUSH},
    {REDUCE_REPEAT, PUSH, REDUCE_REPEAT, REDUCE_PUSH, REDUCE_REPEAT, PUSH},
    {REDUCE_REPEAT, PUSH, REDUCE_REPEAT, REDUCE_REPEAT, REDUCE_REPEAT, REDUCE_PUSH},
};

int row_of(Class top) {
  switch (top) {
    case C_EMPTY: return 0;
    case C_OPEN: return 1;
    case C_ADD: return 2;
    case C_MUL: return 3;
    // Only ^ gets here: the table never pushes a closing parenthesis or the end of the item.
    default: return 4;
  }
}

int column_of(Class in) {
  switch (in) {
    case C_END: return 0;
    case C_OPEN: return 1;
    case C_ADD: return 2;
    case C_MUL: return 3;
    case C_CLOSE: return 4;
    default: return 5;
  }
}

// Process-wide evaluator state, as the fields' callers expect it.
struct State {
  double values[kStackSize];
  int nvalues = 0;
  int ops[kStackSize];
  int nops = 0;
  // Filled by apply when an item finishes and read by EvalExpression right after.
  double reg = 0.0;  // the value register
  bool test_flag = false;
  double test_value = 1.1111;
  // Backs the pointer EvalExpressionList returns, so the next call to it overwrites that text.
  std::string result;
  ExpressionVariables variables = nullptr;
};
State& state() { return utils::session_states().get<State>(); }

bool push_value(double v) {
  if (state().nvalues >= kStackSize) return false;
  state().values[state().nvalues++] = v;
  return true;
}

// Angles are in degrees, both as arguments and as results. Only a negative square root is reported
// and fails; ln, log10, asin and acos outside their domain give an infinity or NaN and still
// return true, which parse_number of the dialog fields refuses later.
bool apply_function(int code, double x, double* out) {
  switch (code) {
    case 1:
      if (x < 0) {
        utils::show_error(nullptr, 715);
        return false;
      }
      *out = std::sqrt(x);
      return true;
    case 2: *out = std::cos(x / kDegPerRad); return true;
    case 3: *out = std::sin(x / kDegPerRad); return true;
    case 4:
    case 11: *out = std::tan(x / kDegPerRad); return true;
    case 5:
    case 12: {
      // Where the tangent is about zero the cotangent becomes a huge positive number, so nothing
      // is divided by zero.
      double t = std::tan(x / kDegPerRad);
      *out = std::fabs(t) <= kTiny ? kHuge : 1.0 / t;
      return true;
    }
    case 6: *out = std::log(x); return true;
    case 7:
    case 16: *out = std::log10(x); return true;
    case 8:
    case 13: *out = std::asin(x) * kDegPerRad; return true;
    case 9:
    case 14: *out = std::acos(x) * kDegPerRad; return true;
    case 10:
    case 15: *out = std::atan(x) * kDegPerRad; return true;
    default: return false;
  }
}

// Computes the top operator on the top two values and puts the result back. On failure the stacks
// are left partly consumed, which is harmless because EvalExpression empties both before each
// item.
bool reduce() {
  if (state().nops == 0 || state().nvalues == 0) return false;
  const int op = state().ops[state().nops - 1];
  // The right operand was pushed last and so comes off first: for 8-2, a is 2 and b is 8. A
  // missing left operand counts as 0.
  double a = state().values[--state().nvalues];
  double b = state().nvalues > 0 ? state().values[--state().nvalues] : 0.0;
  double r;
  switch (op) {
    case '-': r = b - a; break;
    case '+': r = b + a; break;
    case '*': r = b * a; break;
    case '/':
      if (std::fabs(a) < kTiny) {
        utils::show_error(nullptr, 713);
        return false;
      }
      r = b / a;
      break;
    case '^': r = std::pow(b, a); break;
    default: return false;
  }
  --state().nops;
  return push_value(r);
}

enum Applied { APPLIED, FINISHED, FAILED };

// Feeds one operator, function code or OP_END to the table. Each repeat has removed an operator
// from the stack, so the loop ends.
Applied apply(int op) {
  for (;;) {
    const Class top = state().nops == 0 ? C_EMPTY : class_of(state().ops[state().nops - 1]);
    switch (kTable[row_of(top)][column_of(class_of(op))]) {
      case PUSH:
        if (state().nops >= kStackSize) return FAILED;
        state().ops[state().nops++] = op;
        return APPLIED;
      case FINISH:
        if (state().nvalues == 0) return FAILED;
        state().reg = state().values[--state().nvalues];
        return FINISHED;
      case FAIL: return FAILED;
      case REDUCE_PUSH:
        if (!reduce() || state().nops >= kStackSize) return FAILED;
        state().ops[state().nops++] = op;
        return APPLIED;
      case REDUCE_REPEAT:
        if (!reduce()) return FAILED;
        continue;
      // A plain parenthesis just disappears and leaves its value on the stack; a function replaces
      // that value with its result.
      case CLOSE: {
        const int closed = state().ops[--state().nops];
        if (!is_function(closed)) return APPLIED;
        if (state().nvalues == 0) return FAILED;
        double v;
        if (!apply_function(closed, state().values[state().nvalues - 1], &v)) return FAILED;
        state().values[state().nvalues - 1] = v;
        return APPLIED;
      }
    }
  }
}

// The degree sign: 0xB0 in the program's code page, or its UTF-8 form.
int degree_sign_length(const char* p) {
  // The second byte is looked at only after 0xC2, so a text ending here is not read past its zero.
  const auto c = static_cast<unsigned char>(p[0]);
  if (c == 0xB0) return 1;
  if (c == 0xC2 && static_cast<unsigned char>(p[1]) == 0xB0) return 2;
  return 0;
}

// Reads a number at text[pos] (sign, digits, exponent, angle marks) and
// moves pos past it. false: malformed.
bool read_number(const char* text, int& pos, double* value) {
  const int start = pos;
  double sign = 1.0;
  if (text[pos] == '-' || text[pos] == '+') sign = text[pos++] == '-' ? -1.0 : 1.0;
  // In test mode a t, with or without a sign, stands for the stored test value.
  if (state().test_flag && (text[pos] == 't' || text[pos] == 'T')) {
    ++pos;
    *value = sign * state().test_value;
    return true;
  }
  if (!std::isdigit(static_cast<unsigned char>(text[pos])) && text[pos] != '.') {
    // A lone sign is the value 0 and consumes nothing: the sign is then
    // taken as the operator between 0 and what follows.
    pos = start;
    *value = 0.0;
    return true;
  }
  std::string part;  // digits of the unit being read
  std::string exponent;
  bool in_exponent = false;
  bool point = false;
  bool have_deg = false, have_min = false, have_sec = false, radians = false;
  double deg = 0, min = 0, sec = 0;
  // Converts and empties the digits gathered so far and permits a new decimal point, since each
  // unit may have its own.
  auto take = [&part, &point]() {
    double v = part.empty() ? 0.0 : std::strtod(part.c_str(), nullptr);
    part.clear();
    point = false;
    return v;
  };
  for (;;) {
    const char c = text[pos];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      (in_exponent ? exponent : part) += c;
      ++pos;
    } else if (c == '.') {
      if (point || in_exponent) return false;
      point = true;
      part += c;
      ++pos;
    } else if ((c == '+' || c == '-') && in_exponent && exponent.empty()) {
      // A sign is part of the exponent only directly after the e; in 2e3+1 the + ends the number
      // and is left for the caller.
      exponent += c;
      ++pos;
    } else if (c == 'e' || c == 'E') {
      if (in_exponent) return false;
      in_exponent = true;
      ++pos;
    } else if (int n = degree_sign_length(text + pos)) {
      // Marks must run from degrees to minutes to seconds, each at most once, though leading units
      // may be missing: 30' alone is 0.5 degrees. A mark after an exponent is malformed.
      if (have_deg || have_min || in_exponent) return false;
      deg = take();
      have_deg = true;
      pos += n;
    } else if (c == '\'') {
      if (in_exponent || have_min || have_sec) return false;
      min = take();
      have_min = true;
      ++pos;
    } else if (c == '"') {
      if (in_exponent) return false;
      sec = take();
      have_sec = true;
      ++pos;
      // Seconds are the smallest unit, so the number ends here whatever follows.
      break;
    } else if (c == 'r' || c == 'R') {
      if (in_exponent) return false;
      radians = true;
      ++pos;
      break;
    } else {
      break;
    }
  }
  // An exponent without digits counts as 0, so "5e" and "5e+" are both 5.
  const int exp10 = exponent.empty() || exponent == "+" || exponent == "-" ? 0 : std::atoi(exponent.c_str());
  if (radians) {
    // The value read so far is an angle in radians.
    double r = take();
    *value = sign * (deg + min / 60.0 + sec / 3600.0 + r * kDegPerRad);
    return true;
  }
  if (!have_deg && !have_min && !have_sec) {
    // A plain number: converted as written, so it keeps every digit.
    std::string whole = part + "e" + std::to_string(exp10);
    *value = sign * std::strtod(whole.c_str(), nullptr);
    return true;
  }
  // A value left after a mark counts in the next smaller unit.
  if (!part.empty()) {
    // After a degree mark the rest is minutes, after a minute mark seconds: 10°30 is 10.5. An
    // exponent then scales the whole angle, so 10°30e1 is 105.
    double rest = take();
    if (!have_min) min = rest;
    else if (!have_sec) sec = rest;
  }
  *value = std::pow(10.0, exp10) * sign * (deg + min / 60.0 + sec / 3600.0);
  return true;
}

const Function* function_at(const char* p) {
  for (const auto& f : kFunctions)
    if (std::strncmp(p, f.name, std::strlen(f.name)) == 0) return &f;
  return nullptr;
}

}  // namespace

// Evaluates one item and returns how many characters it used, a closing comma included, or 0 on
// failure; value is written only on success and may be null. Numbers go to the value stack and
// operators through apply. expect_value says that an operand must come next, value_read that one
// has just been completed, and blank_after that a blank followed it.
int EvalExpression(const char* text, double* value) {
  if (!text) return 0;
  state().nvalues = 0;
  state().nops = 0;
  bool expect_value = true, value_read = false, blank_after = false;
  int pos = 0;
  for (;;) {
    // Blanks count towards the limit as well; 79 characters still pass because the ending zero
    // then sits at index 79.
    if (pos >= kMaxItemLength) return 0;
    const char c = text[pos];
    // A sign starts a number only where an operand is due, so "12 -7" is a subtraction giving 5,
    // while the minus in "2*-7" belongs to the 7.
    const bool starts_number = std::isdigit(static_cast<unsigned char>(c)) || c == '.' ||
                               ((c == '+' || c == '-') && expect_value) ||
                               (state().test_flag && (c == 't' || c == 'T'));
    if (starts_number) {
      if (!expect_value) {
        // Two values apart: the item ends before the second one.
        if (!blank_after || apply(OP_END) != FINISHED) return 0;
        if (value) *value = state().reg;
        return pos;
      }
      double v;
      if (!read_number(text, pos, &v) || !push_value(v)) return 0;
      expect_value = false;
      value_read = true;
      blank_after = false;
      continue;
    }
    // A name of the caller's variables comes before the function names.
    if (state().variables && expect_value && (std::isalpha(static_cast<unsigned char>(c)) || c == '$')) {
      // The name is passed with its length, not ended by a zero. If the lookup refuses it, the
      // same text is still tried as a function, so for "sin(30)" the lookup is asked about "sin"
      // first.
      int n = 0;
      while (std::isalnum(static_cast<unsigned char>(text[pos + n])) || text[pos + n] == '$') ++n;
      double v;
      if (state().variables(text + pos, n, &v)) {
        if (!push_value(v)) return 0;
        pos += n;
        expect_value = false;
        value_read = true;
        blank_after = false;
        continue;
      }
    }
    if (const Function* f = function_at(text + pos)) {
      // There is no implied multiplication: "2sin(30)" fails.
      if (!expect_value) return 0;
      pos += static_cast<int>(std::strlen(f->name));
      // The function code takes the place of its opening parenthesis on the stack, and the
      // matching ) applies it.
      if (apply(f->code) != APPLIED) return 0;
      expect_value = true;
      value_read = false;
      continue;
    }
    switch (c) {
      case '(':
        if (!expect_value || apply(OP_LPAREN) != APPLIED) return 0;
        ++pos;
        expect_value = true;
        value_read = false;
        continue;
      case ')':
        // Refuses "()" and "(2+)", where no operand precedes the parenthesis.
        if (!value_read || apply(OP_RPAREN) != APPLIED) return 0;
        ++pos;
        expect_value = false;
        value_read = true;
        blank_after = false;
        continue;
      case '+':
      case '-':
      case '*':
      case '/':
      case '^':
        if (!value_read || apply(c) != APPLIED) return 0;
        ++pos;
        expect_value = true;
        value_read = false;
        blank_after = false;
        continue;
      case ',':
      case 0:
        // An unclosed parenthesis fails here through the table. The comma is consumed but the
        // ending zero is not: "1,2" returns 2, the start of the next item.
        if (!value_read || apply(OP_END) != FINISHED) return 0;
        if (value) *value = state().reg;
        return c == ',' ? pos + 1 : pos;
      case ' ':
      case '\t':
        blank_after = true;
        ++pos;
        continue;
      default: return 0;
    }
  }
}

namespace {

// The most digits of one number typed in an item (exponents not counted).
int typed_digits(const char* item, int length) {
  // A decimal point does not break a run, so 12.345678 counts as 8 digits; leading zeros count
  // too. The e must be lower case, which EvalExpressionList has seen to.
  int most = 0, run = 0;
  bool exponent = false;
  for (int i = 0; i < length; ++i) {
    const char c = item[i];
    // The previous character exists whenever exponent is set. In 1.5e+3 the sign keeps the
    // exponent going, so the 3 is not counted; in 2e3+1 the + ends it.
    const bool sign_of_exponent = exponent && (c == '+' || c == '-') && (item[i - 1] == 'e');
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (!exponent) most = std::max(most, ++run);
    } else if (c == 'e' && run > 0) {
      exponent = true;
      run = 0;
    } else if (c != '.' && !sign_of_exponent) {
      exponent = false;
      run = 0;
    }
  }
  return most;
}

}  // namespace

// Evaluates a whole list and returns it as text: "1+1,abc,3*2" gives "2,abc,6". The caller's text
// is lowered in place, so variable lookups see lower-case names too. Empty items vanish, and
// values separated by blanks come out separated by commas.
const char* EvalExpressionList(char* text) {
  state().result.clear();
  if (!text) return state().result.c_str();
  for (char* p = text; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  const size_t length = std::strlen(text);
  size_t pos = 0;
  bool written = false;
  while (pos < length) {
    double v;
    const int n = EvalExpression(text + pos, &v);
    if (n > 0) {
      pos += static_cast<size_t>(n);
      if (written) state().result += ',';
      // Six significant digits, or as many as the user typed in one number,
      // so that a typed 1234567 or 12.345678 keeps its value.
      const int digits = std::min(17, std::max(6, typed_digits(text + pos - n, n)));
      // Seventeen digits with sign, point and exponent need at most 24 characters, so nothing is
      // cut.
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.*g", digits, v);
      state().result += buf;
      written = true;
    } else {
      // Not an expression: kept as typed up to the next comma.
      size_t end = pos;
      while (end < length && text[end] != ',') ++end;
      if (end > pos) {
        if (written) state().result += ',';
        state().result.append(text + pos, end - pos);
        written = true;
      }
      // Steps over the comma even when the item was empty; otherwise the loop would stay on it for
      // ever.
      pos = end < length ? end + 1 : end;
    }
  }
  return state().result.c_str();
}

// Returns the position after the number, or null for a malformed one. Text without a number is not
// an error: it gives 0 and returns text itself.
const char* ParseExpressionNumber(const char* text, double* value) {
  if (!text || !value) return nullptr;
  int pos = 0;
  double v;
  if (!read_number(text, pos, &v)) return nullptr;
  *value = v;
  return text + pos;
}

// A null lookup turns variables off; the previous one is returned so that a caller can put it
// back.
ExpressionVariables SetExpressionVariables(ExpressionVariables lookup) {
  const ExpressionVariables previous = state().variables;
  state().variables = lookup;
  return previous;
}

void SetTestCurveOption(int flag) { state().test_flag = flag != 0; }
void SetTestCurveRange(double value) { state().test_value = value; }
