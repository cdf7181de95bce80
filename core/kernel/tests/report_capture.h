#pragma once
// Reads the kernel's check reports back from the report sink.
#include <string>
#include <vector>

#include "platform/report_sink.h"

namespace kernel_test {

// Check texts (the part after "Assertion: ") of all reports since the last
// call, in order; every report must be message -19575.
inline std::vector<std::string> take_checks() {
  std::vector<std::string> texts;
  for (const plat::Report& r : plat::take_reports()) {
    std::string t = r.text;
    const std::string head = "Assertion: ";
    std::string::size_type end = t.find("\n in file ");
    if (r.message_id == -19575 && t.rfind(head, 0) == 0 && end != std::string::npos)
      texts.push_back(t.substr(head.size(), end - head.size()));
    else
      texts.push_back("<not a kernel check: " + t + ">");
  }
  return texts;
}

using Texts = std::vector<std::string>;

}  // namespace kernel_test
