#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace postaux {

// The conversions below give the texts of printf's "%.6e" and "%.0f" (the
// character conversions are specified to), without the cost of printf's
// format parsing and locale, which a long program pays once per field.
Digits real_digits(double value) {
  Digits d;
  d.negative = value < 0;
  // "d.dddddde±xx"; anything else (infinity, NaN) has no digits.
  if (!std::isfinite(value)) return d;
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(value), std::chars_format::scientific, 6);
  *r.ptr = '\0';
  d.digits.reserve(7);
  d.digits.push_back(buf[0]);
  d.digits.append(buf + 2, 6);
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
  char buf[400];
  const double magnitude = std::fabs(t);
  std::to_chars_result r;
  if (magnitude < 1e18)
    r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(magnitude));
  else
    r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, 0);
  d.digits.assign(buf, r.ptr);
  d.point = static_cast<int>(d.digits.size());
  return d;
}

namespace {

// The decimal number at the start of s (0 when there is none).
int leading_number(const std::string& s, bool* any) {
  int n = 0;
  size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (n < 100000) n = n * 10 + (s[i] - '0');
    ++i;
  }
  *any = i > 0;
  return n;
}

}  // namespace

std::string format_number(Digits d, const std::string& format) {
  if (format.empty()) return d.digits;
  std::string digits = d.digits.empty() ? "0" : d.digits;
  int point = d.point;
  if (point < 1) {
    digits.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  }
  std::string int_spec = format, frac_spec;
  bool write_point = false, bare_point = false;
  size_t cut = format.find('.');
  if (cut == std::string::npos) {
    cut = format.find('!');
    if (cut != std::string::npos) bare_point = true;
  }
  if (cut != std::string::npos) {
    int_spec = format.substr(0, cut);
    frac_spec = format.substr(cut + 1);
    write_point = true;
  }
  bool always_sign = false, leading_zero = false, zero_fill = false;
  if (!int_spec.empty() && int_spec[0] == '+') {
    always_sign = true;
    int_spec.erase(0, 1);
  }
  if (int_spec.empty()) leading_zero = true;
  if (!int_spec.empty() && int_spec[0] == '0') {
    zero_fill = true;
    int_spec.erase(0, 1);
  }
  bool any = false;
  int width = leading_number(int_spec, &any);
  if (int_spec.empty()) {
    width = 0;
    zero_fill = false;
  }
  bool keep_zeros = false;
  int count = 0;
  if (write_point) {
    if (frac_spec.empty()) {
      bare_point = false;
    } else {
      if (frac_spec.back() == '0') {
        keep_zeros = true;
        frac_spec.pop_back();
      }
      count = leading_number(frac_spec, &any);
      if (frac_spec.empty()) {
        count = 0;
        keep_zeros = false;
      }
    }
  }
  std::string out;
  if (zero_fill && width > point) out.append(static_cast<size_t>(width - point), '0');
  const size_t whole = std::min(digits.size(), static_cast<size_t>(point));
  out += digits.substr(0, whole);
  const std::string fraction = digits.substr(whole);
  if (leading_zero)
    while (out.size() > 1 && out[0] == '0') out.erase(0, 1);
  if (write_point) {
    out += '.';
    const size_t fc = static_cast<size_t>(count);
    if (fraction.empty()) {
      if (keep_zeros && !bare_point && count > 0) out.append(fc, '0');
    } else if (keep_zeros && !bare_point) {
      if (fc > fraction.size()) {
        out += fraction;
        out.append(fc - fraction.size(), '0');
      } else if (count > 0) {
        out += fraction.substr(0, fc);
      } else {
        out += fraction;
        while (!out.empty() && out.back() == '0') out.pop_back();
        if (!out.empty() && out.back() == '.') out.pop_back();
      }
    } else {
      out += fraction.substr(0, std::min(fc, fraction.size()));
      while (!out.empty() && out.back() == '0') out.pop_back();
      if (bare_point && !out.empty() && out.back() == '.') out.pop_back();
    }
  }
  if (always_sign) out.insert(0, d.negative ? "-" : "+");
  else if (d.negative) out.insert(0, "-");
  return out;
}

std::string template_text(const std::string& text, const std::string& format) {
  if (text.empty()) return "";
  const size_t at = format.find("$$");
  if (at == std::string::npos) return text;
  std::string s = format;
  s.replace(at, 2, text);
  return s;
}

std::string numeric_field_text(const std::string& code, const std::string& format, const Digits& d) {
  std::string address = template_text(code, format);
  std::string work = format;
  if (!work.empty() && work[0] == '$') {
    address.insert(0, " ");
    work.erase(0, 1);
  }
  return address + format_number(d, work);
}

}  // namespace postaux
