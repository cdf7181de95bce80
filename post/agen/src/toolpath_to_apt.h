#pragma once
// The APT statements of one operation's toolpath file.
#include <string>

#include "uvpost/program_file.h"

namespace agen {

// What the statements of one toolpath depend on.
struct ToolpathContext {
  const uvpost::ProgOperation* op = nullptr;  // its feedrates and heights
  double last_feed = -2;                      // FEDRAT/ last written (-2: none, -1: after RAPID)
};

// Appends the toolpath's statements to out. false when the file cannot be
// read, is binary, or holds a record that cannot become statements (every
// move becomes one, or the toolpath is refused); the reason is in why.
bool AppendToolpath(const std::string& path, ToolpathContext* ctx, std::string* out, std::string* why);

}  // namespace agen
