#pragma once
// The record reader's view for copying: the lines the last ReadPathRecord
// consumed, exactly as they were in the file (each ended by a line feed).
#include <string>

namespace zor::toolpath {

const std::string& last_record_lines();

}  // namespace zor::toolpath
