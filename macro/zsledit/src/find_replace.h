#pragma once
// Find and replace of the script editor: plain search through the editing
// component, regular expressions through PCRE2.
#include <string>

#include "component.h"

namespace zsledit {

struct SearchState {
  std::string find_text;  // at most 1024 characters
  bool up = false;
  bool whole_word = false;
  bool match_case = false;
  bool regex = false;
  bool found = false;  // a match is selected
};

// Selects the next match from the selection (towards the start when up);
// sets and returns found. An invalid pattern finds nothing. A match of no
// characters is passed over by one character, so repeated searches and
// replacements always move on.
bool FindNext(const Component& sci, SearchState& state);
// Replaces the selected match (when one is found) and finds the next one.
void Replace(const Component& sci, SearchState& state, const std::string& with);
// Replaces every match from the selection on; the number replaced.
int ReplaceAll(const Component& sci, SearchState& state, const std::string& with);

}  // namespace zsledit
