#include "number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace postaux {

namespace {

using u128 = unsigned __int128;

// Powers of ten up to 10^38, the largest below 2^128.
struct PowersOfTen {
  u128 p[39];
  constexpr PowersOfTen() : p() {
    p[0] = 1;
    for (int i = 1; i < 39; ++i) p[i] = p[i - 1] * 10;
  }
};
constexpr PowersOfTen kTen;

int bit_length(u128 n) {
  const uint64_t high = static_cast<uint64_t>(n >> 64);
  if (high) return 128 - __builtin_clzll(high);
  const uint64_t low = static_cast<uint64_t>(n);
  return low ? 64 - __builtin_clzll(low) : 0;
}

// The seven significant digits of a positive finite value, rounded to the
// nearest with ties to even as printf's "%.6e" rounds, and the decimal
// exponent of the first; false when the value's exact decimal expansion does
// not fit 128 bits (the library converts those). Values that went through
// single precision, as field values do, always fit.
bool seven_digits(double x, char* digits, int* exponent) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t m = bits & ((uint64_t{1} << 52) - 1);
  int e = biased - 1075;
  if (biased == 0) e = -1074;
  else m |= uint64_t{1} << 52;
  if (m == 0) return false;
  const int zeros = __builtin_ctzll(m);
  m >>= zeros;
  e += zeros;
  // x = n / 10^k exactly.
  u128 n = m;
  int k = 0;
  if (e >= 0) {
    if (bit_length(n) + e > 127) return false;
    n <<= e;
  } else {
    k = -e;
    // 5^k grows by less than 2^2.33 a step.
    if (bit_length(n) + (k * 233 + 99) / 100 > 127) return false;
    for (int i = 0; i < k; ++i) n *= 5;
  }
  int count = (bit_length(n) * 30103) / 100000;  // at most the digit count
  while (count < 39 && n >= kTen.p[count]) ++count;
  uint64_t q;
  if (count <= 7) {
    q = static_cast<uint64_t>(n * kTen.p[7 - count]);
  } else {
    const u128 p = kTen.p[count - 7];
    u128 whole = n / p;
    const u128 rest = n - whole * p;
    if (rest * 2 > p || (rest * 2 == p && (whole & 1))) ++whole;
    if (whole == kTen.p[7]) {
      whole = kTen.p[6];
      ++count;
    }
    q = static_cast<uint64_t>(whole);
  }
  for (int i = 6; i >= 0; --i, q /= 10) digits[i] = static_cast<char>('0' + q % 10);
  *exponent = count - 1 - k;
  return true;
}

}  // namespace

// The conversions below give the texts of printf's "%.6e" and "%.0f" (the
// character conversions are specified to), without the cost of printf's
// format parsing and locale, which a long program pays once per field.
Digits real_digits(double value) {
  Digits d;
  d.negative = value < 0;
  // "d.dddddde±xx"; anything else (infinity, NaN) has no digits.
  if (!std::isfinite(value)) return d;
  int exponent = 0;
  if (value != 0 && seven_digits(std::fabs(value), d.digits, &exponent)) {
    d.count = 7;
    d.point = exponent + 1;
    return d;
  }
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, 6);
  *r.ptr = '\0';
  d.digits[0] = buf[0];
  std::memcpy(d.digits + 1, buf + 2, 6);
  d.count = 7;
  const char* e = std::strchr(buf, 'e');
  d.point = (e ? std::atoi(e + 1) : 0) + 1;
  if (value == 0) d.point = 1;
  return d;
}

Digits integer_digits(double value) {
  Digits d;
  if (!std::isfinite(value)) return d;
  const double t = std::trunc(value);
  d.negative = t < 0;
  const double magnitude = std::fabs(t);
  std::to_chars_result r;
  if (magnitude < 1e18)
    r = std::to_chars(d.digits, d.digits + Digits::kMax, static_cast<long long>(magnitude));
  else
    r = std::to_chars(d.digits, d.digits + Digits::kMax, magnitude, std::chars_format::fixed, 0);
  d.count = static_cast<int>(r.ptr - d.digits);
  d.point = d.count;
  return d;
}

namespace {

// The decimal number at the start of s (0 when there is none).
int leading_number(std::string_view s) {
  int n = 0;
  for (size_t i = 0; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    if (n < 100000) n = n * 10 + (s[i] - '0');
  return n;
}

}  // namespace

NumberFormat read_number_format(std::string_view format) {
  NumberFormat f;
  if (format.empty()) return f;
  f.empty = false;
  std::string_view int_spec = format, frac_spec;
  size_t cut = format.find('.');
  if (cut == std::string_view::npos) {
    cut = format.find('!');
    if (cut != std::string_view::npos) f.bare_point = true;
  }
  if (cut != std::string_view::npos) {
    int_spec = format.substr(0, cut);
    frac_spec = format.substr(cut + 1);
    f.write_point = true;
  }
  if (!int_spec.empty() && int_spec[0] == '+') {
    f.always_sign = true;
    int_spec.remove_prefix(1);
  }
  if (int_spec.empty()) f.leading_zero = true;
  if (!int_spec.empty() && int_spec[0] == '0') {
    f.zero_fill = true;
    int_spec.remove_prefix(1);
  }
  f.width = leading_number(int_spec);
  if (int_spec.empty()) {
    f.width = 0;
    f.zero_fill = false;
  }
  if (f.write_point) {
    if (frac_spec.empty()) {
      f.bare_point = false;
    } else {
      if (frac_spec.back() == '0') {
        f.keep_zeros = true;
        frac_spec.remove_suffix(1);
      }
      f.count = leading_number(frac_spec);
      if (frac_spec.empty()) {
        f.count = 0;
        f.keep_zeros = false;
      }
    }
  }
  return f;
}

void append_number(std::string& out, const Digits& d, const NumberFormat& f) {
  if (f.empty) {
    out += d.text();
    return;
  }
  // The digits (a lone 0 when there are none), with zeros before them when
  // the point lies before the first digit.
  const char* digits = d.count ? d.digits : "0";
  const int pad = d.point < 1 ? 1 - d.point : 0;
  const int point = d.point < 1 ? 1 : d.point;
  const int total = pad + (d.count ? d.count : 1);
  const auto digit = [&](int i) { return i < pad ? '0' : digits[i - pad]; };
  if (f.always_sign) out += d.negative ? '-' : '+';
  else if (d.negative) out += '-';
  if (f.zero_fill && f.width > point) out.append(static_cast<size_t>(f.width - point), '0');
  const int whole = std::min(total, point);
  int first = 0;
  if (f.leading_zero)
    while (whole - first > 1 && digit(first) == '0') ++first;
  for (int i = first; i < whole; ++i) out += digit(i);
  if (!f.write_point) return;
  out += '.';
  const int fraction = total - whole;
  const auto append_fraction = [&](int n) {
    for (int i = 0; i < n; ++i) out += digit(whole + i);
  };
  const auto strip_zeros = [&] {  // stops at the point
    while (out.back() == '0') out.pop_back();
  };
  if (fraction == 0) {
    if (f.keep_zeros && !f.bare_point && f.count > 0) out.append(static_cast<size_t>(f.count), '0');
  } else if (f.keep_zeros && !f.bare_point) {
    if (f.count > fraction) {
      append_fraction(fraction);
      out.append(static_cast<size_t>(f.count - fraction), '0');
    } else if (f.count > 0) {
      append_fraction(f.count);
    } else {
      append_fraction(fraction);
      strip_zeros();
      if (out.back() == '.') out.pop_back();
    }
  } else {
    append_fraction(std::min(f.count, fraction));
    strip_zeros();
    if (f.bare_point && out.back() == '.') out.pop_back();
  }
}

void FieldFormat::read() {
  template_at_ = text_.find("$$");
  blank_ = !text_.empty() && text_[0] == '$';
  number_ = read_number_format(std::string_view(text_).substr(blank_ ? 1 : 0));
}

void FieldFormat::append_template(std::string& out, std::string_view text) const {
  if (text.empty()) return;
  if (template_at_ == std::string::npos) {
    out += text;
    return;
  }
  out.append(text_, 0, template_at_);
  out += text;
  out.append(text_, template_at_ + 2);
}

void FieldFormat::append_numeric(std::string& out, std::string_view code, const Digits& d) const {
  if (blank_) out += ' ';
  append_template(out, code);
  append_number(out, d, number_);
}

std::string format_number(const Digits& d, const std::string& format) {
  std::string s;
  append_number(s, d, read_number_format(format));
  return s;
}

std::string numeric_field_text(const std::string& code, const std::string& format, const Digits& d) {
  std::string s;
  FieldFormat(format).append_numeric(s, code, d);
  return s;
}

std::string template_text(const std::string& text, const std::string& format) {
  std::string s;
  FieldFormat(format).append_template(s, text);
  return s;
}

}  // namespace postaux
