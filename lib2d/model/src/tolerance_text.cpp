// Deviation texts of dimensions and angles in degrees, minutes, seconds.
#include "lib2d/tolerance_text.h"

#include "lib2d/context2d.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib2d/settings2d.h"
#include "lib2d/transform2d.h"

namespace {

// Deviations smaller than this count as zero, and two closer than this as equal.
constexpr double kSmall = 0.0001;
constexpr int kPlusMinus = 0x81;
constexpr int kDegreeSign = 0x80;
constexpr size_t kTextRoom = 64;  // callers hand buffers of at least this size

// Angles written as degrees, minutes and seconds: a display mode of the
// session.
struct DmsFormat2D {
  int flag = 0;
};
int& dms_flag() { return session_context2d().parts.get<DmsFormat2D>().flag; }

// A given sign character is put in front of the number; without one the number brings its own, so
// 0.1 becomes +0.1.
void write_value(double value, int sign, char* text) {
  if (dms_flag())
    format_dms(value, sign, text);
  else if (sign)
    std::snprintf(text, kTextRoom, "%c%lg", sign, value);
  else
    std::snprintf(text, kTextRoom, "%+lg", value);
}

}  // namespace

void set_dms_format(int flag) { dms_flag() = flag; }
int dms_format() { return dms_flag(); }

int format_tolerance_text(int line, double upper, double lower, double dx, double dy, double* factor,
                          double* x, double* y, char* text) {
  if (std::fabs(upper) < kSmall && std::fabs(lower) < kSmall) return -1;
  if (std::fabs(upper - lower) < kSmall) lower = 0;
  if (std::fabs(upper + lower) < kSmall) {
    if (line == 1) return -1;
    write_value(upper, kPlusMinus, text);
    *factor = 1.0;
    return 0;
  }
  if (line == 0 && std::fabs(lower) > kSmall) {
    write_value(lower, 0, text);
    *factor = 0.5;
    return 0;
  }
  if (std::fabs(upper) <= kSmall || line > 1 || (line == 1 && std::fabs(lower) < kSmall)) return -1;
  write_value(upper, 0, text);
  *x += dx * 0.5;
  *y += dy * 0.5;
  *factor = line == 1 ? 1.0 : 0.5;
  return 0;
}

void format_dms(double value, int sign, char* text) {
  DraftingToleranceScope2D scope;
  double degrees = 0, minutes = 0, seconds = 0;
  split_degrees(value, &degrees, &minutes, &seconds);
  size_t n = 0;
  auto put = [&](int written) {
    // The return value of snprintf is the length wanted, not written. The limit of 63 keeps the
    // next write inside the buffer.
    if (written > 0) n = std::min(kTextRoom - 1, n + static_cast<size_t>(written));
  };
  if (sign)
    put(std::snprintf(text, kTextRoom, "%c", sign));
  else
    put(std::snprintf(text, kTextRoom, "%s", value > 0 ? "+" : "-"));
  if (degrees >= 1) put(std::snprintf(text + n, kTextRoom - n, "%lg%c", degrees, kDegreeSign));
  // Zero minutes are still written when seconds follow, so 5 degrees and 30 seconds show 0'
  // between them.
  if (minutes >= 1 || seconds >= 1) put(std::snprintf(text + n, kTextRoom - n, "%lg'", minutes));
  if (seconds >= 1) put(std::snprintf(text + n, kTextRoom - n, "%lg\"", seconds));
}
