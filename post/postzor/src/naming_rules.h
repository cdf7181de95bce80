#pragma once
// The rules that name the NC program written for an APT file: the rule
// choice of the manager window, stored as its position + 1.
#include <string>

namespace postzor {

inline constexpr int kRuleCount = 4;
// "*.* -> *.msh", "*.a?? -> *.m??", "*.a?? -> *.nc", "*.a?? -> *.iso".
extern const char* const kRuleTexts[kRuleCount];

// The extension a rule gives a program made from apt_name (rule 2 follows
// the APT extension: "apt" gives "msh", "A05" gives "m05", other texts nothing).
std::string RuleExtension(int rule, const std::string& apt_name);

// An empty program name becomes the APT name; then everything behind the
// program name's last "." becomes the rule's extension (a name without "."
// stays as it is). Case is kept: rule 2 on PART.APT gives PART.mPT.
void ApplyNamingRule(std::string* program, const std::string& apt_name, int rule);

}  // namespace postzor
