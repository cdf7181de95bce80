#pragma once
// The APT statements of one operation's toolpath file.
#include <string>

#include "uvpost/program_file.h"

namespace agen {

// What the statements of one toolpath depend on.
struct ToolpathContext {
  const uvpost::ProgOperation* op = nullptr;
  double safe_height = 0, begin_height = 0;  // the settings' heights for symbolic z
  double last_feed = -2;                     // FEDRAT/ last written (-2: none)
};

// Appends the toolpath's statements to out. false when the file cannot be
// read or is binary (not converted); the reason is in why.
bool AppendToolpath(const std::string& path, ToolpathContext* ctx, std::string* out, std::string* why);

// "%.4f" with the trailing zeros (and a bare full stop) dropped.
std::string apt_number(double v);

}  // namespace agen
