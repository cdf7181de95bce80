// The built-in functions of expressions and the RND generator.
#include <cmath>
#include <cstdio>
#include <string>

#include "interp.h"
#include "platform/crt_random.h"

namespace zsl {

namespace {

constexpr double kTiny = 1.1920929e-7;
constexpr double kPi = 3.141592653589793;

using Args = std::vector<Val>;
using Handler = Val (*)(Args&);

// Integers widen to double without loss, so the mathematical functions take either number type. A
// string or handle ends in fail, which must not return here: no value follows it.
double num(const Val& v) {
  if (v.t() == ZSL_INTEGER) return v.v.v.i;
  if (v.t() == ZSL_REAL) return v.v.v.r;
  fail(kFuncArgType);
}
// Does not convert: a real is refused even when it is whole, so LEFT$ with a length of 2.0 is an
// error.
int32_t integer(const Val& v) {
  if (v.t() != ZSL_INTEGER) fail(kFuncArgType);
  return v.v.v.i;
}
// The result may be null, which callers must handle, and it points into the argument's own
// storage, so it is good only while that value lives.
const char* str(const Val& v) {
  if (v.t() != ZSL_STRING) fail(kFuncArgType);
  return v.v.v.s;
}
Val text(const std::string& s) { return Val::string(dup_bytes(s.data(), s.size())); }
// Tests a length before the text is built, so that an oversized request ends as a script error and
// not as a huge allocation. A negative n becomes a very large size_t.
size_t text_count(int32_t n) {
  if (static_cast<size_t>(n) > kMaxTextLength) fail(kNoMemory);
  return static_cast<size_t>(n);
}
// Gives an empty result as the null string, the form in which a string variable starts.
Val text_or_null(const std::string& s) { return s.empty() ? Val::string(nullptr) : text(s); }
Val real(double d) { return Val::real(d); }

// Results longer than 511 characters are cut at the buffer's end.
std::string printf_str(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

// One byte of a character code. Codes wrap modulo 256, so that every byte,
// 255 included, can be produced.
char code_byte(int32_t n) { return static_cast<char>(static_cast<unsigned char>(n & 0xFF)); }

// STR_FP$: fixed notation with n digits, a point always present, trailing zeros dropped.
std::string fixed_text(double x, int32_t n) {
  // The precision is first printed into a format: n = 3 makes "%-.3f", so 2.5 gives "2.500" and
  // then "2.5". With n = 0 or less, printf's default of six decimals applies.
  std::string s;
  if (n > 0) {
    char fmt[32];
    std::snprintf(fmt, sizeof fmt, "%%-.%-df", n);
    s = printf_str(fmt, x);
  } else {
    s = printf_str("%-f", x);
  }
  // The point must be there before zeros are dropped, since it is what stops the loop: 100.00 ends
  // as "100." and not as "1".
  if (s.find('.') == std::string::npos) s += '.';
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

Val f_abs(Args& a) {
  // Negates in unsigned arithmetic because -2147483648 has no positive counterpart; it comes back
  // unchanged instead of overflowing a signed integer.
  if (a[0].t() == ZSL_INTEGER) return Val::integer(a[0].v.v.i < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a[0].v.v.i)) : a[0].v.v.i);
  return real(std::fabs(num(a[0])));
}
Val f_acos(Args& a) {
  double x = num(a[0]);
  if (x < -1 || x > 1) fail(kDomain);
  return real(std::acos(x));
}
Val f_asc(Args& a) {
  const char* s = str(a[0]);
  // Bytes above 127 give negative codes: byte 200 gives -56, which CHR$ turns back into byte 200
  // through its wrap modulo 256.
  return Val::integer(s ? static_cast<signed char>(s[0]) : 0);
}
Val f_asin(Args& a) {
  double x = num(a[0]);
  if (x < -1 || x > 1) fail(kDomain);
  return real(std::asin(x));
}
Val f_atan(Args& a) { return real(std::atan(num(a[0]))); }
Val f_atan2(Args& a) { return real(std::atan2(num(a[0]), num(a[1]))); }
Val f_ceil(Args& a) { return real(std::ceil(num(a[0]))); }
Val f_chr(Args& a) {
  char c = code_byte(integer(a[0]));
  return Val::string(dup_bytes(&c, 1));
}
Val f_cos(Args& a) { return real(std::cos(num(a[0]))); }
Val f_cosh(Args& a) { return real(std::cosh(num(a[0]))); }
Val f_eof(Args& a) {
  if (a[0].t() != ZSL_INTEGER) fail(kBadFile);
  FILE* f = GetFilePtr(a[0].v.v.i);
  // The stream's end flag is set by a read that runs into the end, so standing just behind the
  // last byte does not yet count.
  return Val::integer(std::feof(f) ? 1 : 0);
}
Val f_etype(Args& a) {
  if (a[0].t() != ZSL_HANDLE) fail(kFuncArgType);
  if (!a[0].v.v.h) fail(kNullValue);
  // Takes the fourth 32-bit integer of the host object, at byte 12, so the handle must point to an
  // object that keeps its type there.
  return Val::integer(static_cast<const int32_t*>(a[0].v.v.h)[3]);
}
Val f_exp(Args& a) { return real(std::exp(num(a[0]))); }
Val f_floor(Args& a) { return real(std::floor(num(a[0]))); }
// Degrees to radians: 90 gives about 1.5708. RADGRAD is the inverse.
Val f_gradrad(Args& a) { return real(num(a[0]) / 180.0 * kPi); }
// Negative numbers show their two's complement bits: -1 gives ffffffff. OCT$ does the same.
Val f_hex(Args& a) { return text(printf_str("%x", static_cast<unsigned>(integer(a[0])))); }
Val f_hypot(Args& a) { return real(std::hypot(num(a[0]), num(a[1]))); }
Val f_int(Args& a) {
  if (a[0].t() == ZSL_INTEGER) return Val::integer(a[0].v.v.i);
  return Val::integer(to_int32(num(a[0])));
}
// Changes only the Latin letters A to Z, whatever the locale; other Windows-1251 letters pass
// unchanged.
Val f_case(Args& a, bool up) {
  const char* s = str(a[0]);
  if (!s) return Val::string(nullptr);
  std::string t(s);
  for (char& c : t) {
    if (up && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!up && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text(t);
}
Val f_lcase(Args& a) { return f_case(a, false); }
Val f_ucase(Args& a) { return f_case(a, true); }
Val f_left(Args& a) {
  const char* s = str(a[0]);
  int32_t n = integer(a[1]);
  if (!s) return Val::string(nullptr);
  std::string t(s);
  return text(t.substr(0, n < 0 ? 0 : static_cast<size_t>(n)));
}
Val f_right(Args& a) {
  const char* s = str(a[0]);
  int32_t n = integer(a[1]);
  if (!s) return Val::string(nullptr);
  std::string t(s);
  size_t k = n < 0 ? 0 : static_cast<size_t>(n);
  // Without the length test, RIGHT$ of "abc" with 5 would wrap 3 - 5 to a huge start and substr
  // would throw.
  return text(k >= t.size() ? t : t.substr(t.size() - k));
}
Val f_len(Args& a) {
  const char* s = str(a[0]);
  return Val::integer(s ? static_cast<int32_t>(std::strlen(s)) : 0);
}
Val f_lg(Args& a) {
  double x = num(a[0]);
  // The negated test refuses NaN along with zero and negative numbers.
  if (!(x > 0)) fail(kDomain);
  return real(std::log10(x));
}
Val f_ln(Args& a) {
  double x = num(a[0]);
  if (!(x > 0)) fail(kDomain);
  return real(std::log(x));
}
// Returns the chosen argument itself, so its type survives: MAX(3, 2.5) is the integer 3, MAX(2,
// 2.5) the real 2.5. A tie keeps the first argument. The value is moved out of the argument list.
Val f_max(Args& a) { return num(a[1]) > num(a[0]) ? std::move(a[1]) : std::move(a[0]); }
Val f_min(Args& a) { return num(a[1]) >= num(a[0]) ? std::move(a[0]) : std::move(a[1]); }
Val f_mid(Args& a) {
  const char* s = str(a[0]);
  int32_t start = integer(a[1]);
  int32_t count = integer(a[2]);
  if (start < 0) start = 0;
  if (!s) return Val::string(nullptr);
  const size_t len = std::strlen(s);
  // Positions count from 0. A start at or past the end gives null before the count is looked at,
  // so a count below 1 is an error only for a start inside the text. For "abcdef", start 2 and
  // count 10 give "cdef".
  if (static_cast<size_t>(start) >= len) return Val::string(nullptr);
  if (count < 1) fail(kDomain);
  return text(std::string(s + start, std::min(len - static_cast<size_t>(start), static_cast<size_t>(count))));
}
Val f_oct(Args& a) { return text(printf_str("%o", static_cast<unsigned>(integer(a[0])))); }
Val f_radgrad(Args& a) { return real(num(a[0]) * 180.0 / kPi); }
Val f_real(Args& a) { return real(num(a[0])); }
// Halves go up, not away from zero: 2.5 gives 3, -2.5 gives -2.
Val f_round(Args& a) { return real(std::floor(num(a[0]) + 0.5)); }
Val f_sgn(Args& a) {
  double x = num(a[0]);
  return Val::integer((x > 0) - (x < 0));
}
Val f_sin(Args& a) { return real(std::sin(num(a[0]))); }
Val f_sinh(Args& a) { return real(std::sinh(num(a[0]))); }
Val f_space(Args& a) {
  int32_t n = integer(a[0]);
  if (n <= 0) return Val::string(nullptr);
  return text(std::string(text_count(n), ' '));
}
Val f_sqrt(Args& a) {
  double x = num(a[0]);
  if (x < 0) fail(kSqrtNeg);
  return real(std::sqrt(x));
}
Val f_str(Args& a) {
  if (a[0].t() == ZSL_INTEGER) return text(printf_str("%-d", a[0].v.v.i));
  // Six significant digits: 1234567.0 becomes "1.23457e+06".
  return text(printf_str("%-lg", num(a[0])));
}
Val f_str_fp(Args& a) { return text(fixed_text(num(a[0]), integer(a[1]))); }
Val f_str_nz(Args& a) {
  std::string s = fixed_text(num(a[0]), integer(a[1]));
  // Drops the zero before the point, 0.5 becoming ".5". The size test keeps "0." for zero itself,
  // and -0.5 keeps its zero because the text starts with the sign.
  if (s.size() > 2 && s[0] == '0') s.erase(0, 1);
  return text(s);
}
// The arguments of STR_INS$ and STR_OVR$: a text, a position, a text.
struct TextAtPosition {
  std::string s, t;
  size_t pos;
};
TextAtPosition text_at_position(Args& a) {
  const char* s = str(a[0]);
  const int32_t pos = integer(a[1]);
  const char* t = str(a[2]);
  if (pos < 0) fail(kNegative);
  return {s ? s : "", t ? t : "", static_cast<size_t>(pos)};
}
Val f_str_ins(Args& a) {
  TextAtPosition p = text_at_position(a);
  // A position past the end is reached with blanks: inserting "X" at 4 into "ab" gives "ab", two
  // blanks and "X".
  if (p.pos > p.s.size()) p.s.resize(p.pos, ' ');
  p.s.insert(p.pos, p.t);
  return text_or_null(p.s);
}
Val f_str_ovr(Args& a) {
  TextAtPosition p = text_at_position(a);
  // Lengthened first so that the replaced range lies wholly inside: "XY" over "abcd" at 3 needs 5
  // characters and gives "abcXY".
  if (p.s.size() < p.pos + p.t.size()) p.s.resize(p.pos + p.t.size(), ' ');
  p.s.replace(p.pos, p.t.size(), p.t);
  return text_or_null(p.s);
}
Val f_string(Args& a) {
  int32_t n = integer(a[0]);
  char c;
  if (a[1].t() == ZSL_STRING) c = a[1].v.v.s ? a[1].v.v.s[0] : '\0';
  else c = code_byte(integer(a[1]));
  if (n <= 0) return Val::string(nullptr);
  // Passing through c_str ends the text at the first zero byte, so character code 0 yields an
  // empty text, not n zero bytes.
  return text(std::string(text_count(n), c).c_str());
}
Val f_tan(Args& a) {
  double x = num(a[0]);
  // Near a pole the cosine is almost zero; this reports a domain error instead of returning an
  // enormous number.
  if (std::fabs(std::cos(x)) < kTiny) fail(kDomain);
  return real(std::tan(x));
}
Val f_tanh(Args& a) {
  double x = num(a[0]);
  if (std::fabs(std::cosh(x)) < kTiny) fail(kDomain);
  return real(std::tanh(x));
}
Val f_val(Args& a) {
  const char* s = str(a[0]);
  // Reads the leading number and ignores the rest: "12abc" gives 12, "abc" gives 0.
  return real(s ? std::atof(s) : 0.0);
}

struct FunctionRow {
  const char* name;
  Handler fn;
  int nargs;
};

// A function's index in this table is the row number that find_function returns and the functions
// below accept. Each count must match the arguments its handler indexes, as handlers do not check
// the size.
const FunctionRow kFunctions[] = {
    {"ABS", f_abs, 1},         {"ACOS", f_acos, 1},       {"ASC", f_asc, 1},
    {"ASIN", f_asin, 1},       {"ATAN", f_atan, 1},       {"ATAN2", f_atan2, 2},
    {"CEIL", f_ceil, 1},       {"CHR$", f_chr, 1},        {"COS", f_cos, 1},
    {"COSH", f_cosh, 1},       {"EOF", f_eof, 1},         {"ETYPE", f_etype, 1},
    {"EXP", f_exp, 1},         {"FLOOR", f_floor, 1},     {"GRADRAD", f_gradrad, 1},
    {"HEX$", f_hex, 1},        {"HYPOT", f_hypot, 2},     {"INT", f_int, 1},
    {"LCASE$", f_lcase, 1},    {"LEFT$", f_left, 2},      {"LEN", f_len, 1},
    {"LG", f_lg, 1},           {"LN", f_ln, 1},           {"MAX", f_max, 2},
    {"MID$", f_mid, 3},        {"MIN", f_min, 2},         {"OCT$", f_oct, 1},
    {"RADGRAD", f_radgrad, 1}, {"REAL", f_real, 1},       {"RIGHT$", f_right, 2},
    {"ROUND", f_round, 1},     {"SGN", f_sgn, 1},         {"SIN", f_sin, 1},
    {"SINH", f_sinh, 1},       {"SPACE$", f_space, 1},    {"SQRT", f_sqrt, 1},
    {"STR$", f_str, 1},        {"STR_FP$", f_str_fp, 2},  {"STR_INS$", f_str_ins, 3},
    {"STR_NZ$", f_str_nz, 2},  {"STR_OVR$", f_str_ovr, 3}, {"STRING$", f_string, 2},
    {"TAN", f_tan, 1},         {"TANH", f_tanh, 1},       {"UCASE$", f_ucase, 1},
    {"VAL", f_val, 1},
};

// RND's sequence goes on from run to run, as the C runtime's does.
plat::CrtRandom& generator() { return g_interpreter.random; }

}  // namespace

// Compares exactly, so the name must already be in upper case and include any "$". Returns -1 for
// a name that is not a function; the functions below do not check for it.
int find_function(const std::string& upper_name) {
  for (size_t i = 0; i < sizeof kFunctions / sizeof kFunctions[0]; ++i)
    if (upper_name == kFunctions[i].name) return static_cast<int>(i);
  return -1;
}

int function_arity(int row) { return kFunctions[row].nargs; }

// args must hold at least function_arity(row) values, and may be left with moved-out entries, as
// by MAX.
Val apply_function(int row, std::vector<Val>& args) { return kFunctions[row].fn(args); }

// Starts just after the function's name and consumes tokens through the closing parenthesis. eval
// reads from the same token stream, so the order of these steps is the grammar; too few or too
// many arguments end as a syntax error.
Val call_function(int row) {
  const FunctionRow& f = kFunctions[row];
  if (!is_delim(next(), '(')) fail(kSyntax);
  Args args;
  args.reserve(static_cast<size_t>(f.nargs));
  for (int i = 0; i < f.nargs; ++i) {
    if (i > 0 && !is_delim(next(), ',')) fail(kSyntax);
    args.push_back(eval());
  }
  if (!is_delim(next(), ')')) fail(kSyntax);
  return f.fn(args);
}

// A draw of 32767 gives exactly 1, so scripts scaling the result to an index must allow for the
// upper end.
double real_rnd() { return generator().next() / 32767.0; }
void seed_rnd(uint32_t seed) { generator().seed(seed); }

}  // namespace zsl
