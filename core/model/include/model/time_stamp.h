#pragma once
// The local time of an export as the exchange files write it.
#include <string>

namespace zor::model {

// format filled with the year, month (1..12), day, hour, minute and second
// of the local time now.
std::string local_time_text(const char* format);

}  // namespace zor::model
