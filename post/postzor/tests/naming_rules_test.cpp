/*
 * Checks, from a table of cases, the program names that rules 1 to 4 give for an APT file name and
 * a name already in place.
 */
#include "naming_rules.h"

#include <gtest/gtest.h>

namespace {

using postzor::ApplyNamingRule;

TEST(NamingRules, ProgramNamesByRule) {
  const struct {
    const char* apt;
    const char* program;  // before the rule ("" for a fresh entry)
    int rule;
    const char* expected;
  } cases[] = {
      {"X.A01", "", 1, "X.msh"},    {"X.A01", "", 2, "X.m01"},     {"X.apt", "", 2, "X.msh"},
      {"X.APT", "", 2, "X.mPT"},    {"X.A01", "", 3, "X.nc"},      {"X.A01", "", 4, "X.iso"},
      {"X.A01", "NEW.MSH", 3, "NEW.nc"}, {"PART.A01", "", 2, "PART.m01"}, {"X.b01", "", 2, "X."},
      {"X", "", 1, "X"},            {"X", "", 2, "X"},             {"X", "", 3, "X"},
      {"X.A01", "PROG", 4, "PROG"}, {"a.b.A07", "", 2, "a.b.m07"},
  };
  for (const auto& c : cases) {
    std::string program = c.program;
    // The name is rewritten in place. Under rule 2 the capital A of the APT extension becomes m
    // and the rest stays: X.A01 gives X.m01, but X.apt gives X.msh.
    ApplyNamingRule(&program, c.apt, c.rule);
    EXPECT_EQ(program, c.expected) << c.apt << " " << c.program << " rule " << c.rule;
  }
}

}  // namespace
