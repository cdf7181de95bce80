#pragma once
// The scanner of script text for the editor: splits a range into the
// tokens of the macro language, longest match first, the earlier rule
// winning between matches of one length; letters match without regard to
// case. The kind of each token is also its style number.
#include <string_view>

namespace zsledit {

enum TokenKind : int {
  kEnd = 0,
  kKeyword = 1,
  kOperator = 2,
  kComment = 3,
  kIntegerName = 4,  // ends in "#"
  kHandleName = 5,   // ends in "@"
  kStringName = 6,   // ends in "$"
  kName = 7,
  kBuiltin = 9,  // a built-in function, or a name of the API word list
  kString = 10,
  kParenthesis = 11,
  kBlanks = 12,
  kLineFeed = 13,
  kLabel = 14,
  kDirective = 15,
  kOther = 16,
};
constexpr int kErrorStyle = 32;  // added to the style of a token with the error mark

class ScriptScanner {
 public:
  // The next range to scan; it starts at the start of a line. The depth of
  // parentheses and the error mark start afresh; the directive condition
  // carries over from the previous range.
  void set_range(std::string_view text);
  // The next token's kind (kEnd at the end of the range).
  int next();
  std::string_view token() const { return token_; }
  // Whether the last token carries the error mark (an unmatched ")" or a
  // string without its closing quote); reading it clears it.
  bool take_error() {
    const bool e = error_;
    error_ = false;
    return e;
  }
  bool in_directive() const { return directive_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  bool directive_ = false;
  int depth_ = 0;
  bool error_ = false;
  std::string_view token_;
};

}  // namespace zsledit
