// The local time of an export.
#include "model/time_stamp.h"

#include <cstdio>
#include <ctime>

namespace zor::model {

std::string local_time_text(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char text[64];
  std::snprintf(text, sizeof text, format, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

}  // namespace zor::model
