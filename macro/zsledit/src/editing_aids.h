#pragma once
// The script editor's editing aids: word completion, call tips, automatic
// indentation, indenting and unindenting line blocks, tab conversion, go to
// line and the word for context help. All work on the editing component.
#include <string>
#include <string_view>
#include <vector>

#include "api_words.h"
#include "component.h"

namespace zsledit {

// Candidates for a prefix: the API names that begin with it (without
// regard to case), then the script's own names (with or without a type
// suffix) in the order of their first appearance, each once, leaving out
// API names and names equal to the prefix.
std::vector<std::string> CollectCompletions(std::string_view prefix, const ApiWordList& api, std::string_view text);
// Shows the completion list for the word before the caret.
void CompleteWord(const Component& sci, const ApiWordList& api);
// After "(" typed at position p - 1: the description of the API function
// named after CALL, as a call tip at p.
void ShowCallTip(const Component& sci, const ApiWordList& api, long p);
// After a line feed: a line of at most 2 characters takes the previous
// line's leading blanks and tabs.
void AutoIndent(const Component& sci);
void IndentLines(const Component& sci);
void UnindentLines(const Component& sci);

struct TabOptions {
  int direction = 0;  // 0 tabs to blanks, 1 blanks to tabs
  bool whole_text = false;
  int width = 4;
};
// The text with every run of width blanks (left to right, not
// overlapping) made a tab, or every tab made width blanks.
std::string ConvertTabsText(std::string_view text, const TabOptions& options);
void ConvertTabs(const Component& sci, TabOptions options);

// Moves the caret to line n (counted from 1); 0 does nothing.
void GoToLine(const Component& sci, int n);

// The word around the caret (leading blanks skipped), for context help.
std::string ContextWord(const Component& sci);

bool IsWordChar(char c);

}  // namespace zsledit
