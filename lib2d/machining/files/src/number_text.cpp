#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zor2d::detail {
namespace {

// Powers of ten a double holds exactly: one multiplication or division by
// one of them rounds once.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxPow = 22;

// |value| · 10^shift; false when the power is not exact.
bool scale(double value, int shift, double* out) {
  if (shift > kMaxPow || shift < -kMaxPow) return false;
  *out = shift >= 0 ? value * kPow10[shift] : value / kPow10[-shift];
  return true;
}

char* pad_left(char* out, const char* text, int length, int width) {
  for (int i = length; i < width; ++i) *out++ = ' ';
  std::memcpy(out, text, static_cast<size_t>(length));
  return out + length;
}

char* put_printf(char* out, double value) {
  char text[40];
  const int n = std::snprintf(text, sizeof text, "%15.7e", value);
  std::memcpy(out, text, static_cast<size_t>(n));
  return out + n;
}

// The eight significant digits of |value| rounded as printf rounds them,
// and the decimal exponent; false where the one rounding of the scaling
// could turn the last digit (a half within its error) or the power is not
// exact: printf decides those.
bool digits(double a, uint32_t* mantissa, int* exponent) {
  // floor(log2(a) · log10(2)), one below the decimal exponent at most.
  int e = (std::ilogb(a) * 78913) >> 18;
  double s = 0;
  if (!scale(a, 7 - e, &s)) return false;
  if (s >= 1e8) {
    ++e;
    if (!scale(a, 7 - e, &s)) return false;
  } else if (s < 1e7) {
    --e;
    if (!scale(a, 7 - e, &s)) return false;
  }
  // The scaled value is off by 2^-53 of 10^8 at most.
  const double whole = std::floor(s), fraction = s - whole;
  if (std::fabs(fraction - 0.5) < 1e-6) return false;
  uint32_t m = static_cast<uint32_t>(whole) + (fraction > 0.5 ? 1 : 0);
  if (m >= 100000000u) m /= 10, ++e;
  *mantissa = m;
  *exponent = e;
  return true;
}

}  // namespace

char* PutExp15(char* out, double value) {
  if (!std::isfinite(value)) return put_printf(out, value);
  const bool negative = std::signbit(value);
  const double a = std::fabs(value);
  uint32_t m = 0;
  int e = 0;
  if (a != 0 && !digits(a, &m, &e)) return put_printf(out, value);
  char text[24];
  char* p = text;
  if (negative) *p++ = '-';
  char d[8];
  for (int i = 7; i >= 0; --i, m /= 10) d[i] = static_cast<char>('0' + m % 10);
  *p++ = d[0];
  *p++ = '.';
  std::memcpy(p, d + 1, 7);
  p += 7;
  *p++ = 'e';
  *p++ = e < 0 ? '-' : '+';
  const int x = e < 0 ? -e : e;
  if (x >= 100) *p++ = static_cast<char>('0' + x / 100);
  *p++ = static_cast<char>('0' + x / 10 % 10);
  *p++ = static_cast<char>('0' + x % 10);
  return pad_left(out, text, static_cast<int>(p - text), 15);
}

char* PutInt(char* out, int value) { return std::to_chars(out, out + 11, value).ptr; }

char* PutInt3(char* out, int value) {
  char text[12];
  const int n = static_cast<int>(std::to_chars(text, text + sizeof text, value).ptr - text);
  return pad_left(out, text, n, 3);
}

}  // namespace zor2d::detail
