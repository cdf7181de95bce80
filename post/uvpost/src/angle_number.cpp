// The number reader of program titles and angles.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "uvpost/program_settings_dialogs.h"

namespace uvpost {
namespace {

// One part (degrees, minutes or seconds) being read.
struct Part {
  double value = 0;
  // While scale is 0, digits build the whole part. A point sets it to 0.1 and each later digit
  // divides it by ten, so "2.75" runs 2, 2.7, 2.75. A scale other than 0 also tells the reader
  // that a second point is malformed.
  double scale = 0;  // 0: no fractional part yet
  bool any = false;
  void digit(int d) {
    if (scale == 0) {
      value = value * 10 + d;
    } else {
      value += d * scale;
      scale /= 10;
    }
    any = true;
  }
};

}  // namespace

const char* ParseAngleNumber(const char* text, double* value) {
  if (!text) return nullptr;
  const char* p = text;
  double sign = 1, exp_sign = 1, exponent = 0;
  double degrees = 0, minutes = 0, seconds = 0;
  bool in_exponent = false, had_degrees = false, had_minutes = false, took_any = false;
  Part cur;
  const char* last = text;  // after the last character taken
  for (;; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= '0' && c <= '9') {
      if (in_exponent) {
        exponent = exponent * 10 + (c - '0');
      } else {
        cur.digit(c - '0');
      }
      took_any = true;
    } else if (c == '.') {
      if (in_exponent || cur.scale != 0) return nullptr;
      cur.scale = 0.1;
    } else if (c == '-' || c == '+') {
      if (in_exponent) {
        exp_sign = c == '-' ? -1 : 1;
      } else if (!took_any && (p == text || (p == text + 1 && *text == '-' && c == '+'))) {
        sign = c == '-' ? -1 : 1;
      } else {
        break;
      }
    } else if (c == 'E' || c == 'e') {
      if (in_exponent || !took_any) break;
      // The mantissa read so far is banked in degrees, because the digits that follow go to the
      // exponent and not to cur.
      degrees += cur.value, cur = Part{};
      in_exponent = true;
    } else if (c == 0xF8) {
      if (in_exponent || had_degrees || had_minutes) return nullptr;
      degrees = cur.value, cur = Part{}, had_degrees = true;
    } else if (c == '\'') {
      if (in_exponent || had_minutes) return nullptr;
      minutes = cur.value, cur = Part{}, had_minutes = true;
    } else if (c == '"') {
      if (in_exponent) return nullptr;
      seconds = cur.value, cur = Part{};
      last = p + 1;
      break;
    } else if (c == 'R' || c == 'r') {
      // A closing mark: taken, the digits pending before it are dropped.
      cur = Part{};
      last = p + 1;
      break;
    } else {
      break;
    }
    last = p + 1;
  }
  // Digits left without a closing mark belong to the next smaller unit: 30 after a degree sign
  // counts as minutes, 15 after an apostrophe as seconds.
  if (!in_exponent) {
    if (had_minutes)
      seconds += cur.value;
    else if (had_degrees)
      minutes += cur.value;
    else
      degrees += cur.value;
  }
  // A lone sign or point has moved last but is no number, so the start is returned instead.
  if (!took_any) {
    if (value) *value = 0;
    return text;
  }
  if (value) *value = (degrees + minutes / 60 + seconds / 3600) * sign * std::pow(10.0, exp_sign * exponent);
  return last;
}

char* ParseLeadingInteger(char* text, int* value) {
  // The value is clamped to the int range before the cast, since casting a double beyond it is
  // undefined. "12.9 abc" stores 12, turns the text into "12.9,abc" and returns "abc". text must
  // be writable, and value must not be null.
  double v = 0;
  const char* end = ParseAngleNumber(text, &v);
  if (!end) return nullptr;
  if (end == text) {
    *value = 0;
    return text;
  }
  *value = static_cast<int>(std::trunc(std::fmax(std::fmin(v, 2147483647.0), -2147483648.0)));
  char* after = text + (end - text);
  if (*after == 0) return after;  // nothing follows: keep the terminator
  *after = ',';
  return after + 1;
}

void SplitProgramTitle(const char* title, char* number, int number_size, char* comment, int comment_size) {
  double v;
  const char* end = ParseAngleNumber(title, &v);
  // A malformed number counts as no number.
  if (!end) end = title;
  // title must not be null here, since it is dereferenced below.
  const size_t n = static_cast<size_t>(end - title);
  const char* rest = end;
  if (n == 0) {
    std::snprintf(number, static_cast<size_t>(number_size), "1");
  } else {
    std::snprintf(number, static_cast<size_t>(number_size), "%.*s", static_cast<int>(n), title);
  }
  if (*rest) ++rest;  // the separator after the number (or the title's first character)
  // Without a number nothing was consumed, so "cover" stays whole as the comment, while ",cover"
  // loses its comma and "25,cover" gives "25" and "cover".
  if (n == 0 && *title != ',') rest = title;
  // Number and comment share 130 characters, so a longer number leaves less room for the comment.
  const size_t room = n < 130 ? 130 - n : 0;
  std::snprintf(comment, static_cast<size_t>(comment_size), "%.*s", static_cast<int>(std::min(room, std::strlen(rest))),
                rest);
}

}  // namespace uvpost
