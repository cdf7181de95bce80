/*
 * Maps a rule number to an extension and swaps it in behind the last dot of a program name.
 */
#include "naming_rules.h"

namespace postzor {

const char* const kRuleTexts[kRuleCount] = {"*.* -> *.msh", "*.a?? -> *.m??", "*.a?? -> *.nc", "*.a?? -> *.iso"};

std::string RuleExtension(int rule, const std::string& apt_name) {
  switch (rule) {
    case 2: {
      const size_t dot = apt_name.rfind('.');
      const std::string ext = dot == std::string::npos ? std::string() : apt_name.substr(dot + 1);
      if (ext == "apt") return "msh";
      // Only the first letter changes, so "APT", which fails the exact test above, gives "mPT".
      if (!ext.empty() && (ext[0] == 'a' || ext[0] == 'A')) return "m" + ext.substr(1);
      return {};
    }
    case 3: return "nc";
    case 4: return "iso";
    default: return "msh";
  }
}

void ApplyNamingRule(std::string* program, const std::string& apt_name, int rule) {
  if (program->empty()) *program = apt_name;
  const std::string ext = RuleExtension(rule, apt_name);
  const size_t dot = program->rfind('.');
  if (dot == std::string::npos) return;
  // The dot itself stays, so an empty extension turns "part.txt" into "part.".
  program->resize(dot + 1);
  *program += ext;
}

}  // namespace postzor
