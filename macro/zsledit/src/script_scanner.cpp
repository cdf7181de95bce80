/*
 * Cuts a range of script text into tokens, one for each call of next(). The rules that match at
 * the current position offer their lengths to a Best, and the winner sets the token, the new
 * position and the returned kind. Inside a directive the rules are bypassed until the line ends.
 * The winning rule number also decides the side effects: starting a directive, counting
 * parentheses, setting the error mark. That mark stays set until take_error() reads it, so a
 * caller has to read it after each token.
 */
#include "script_scanner.h"

#include <cctype>
#include <cstring>

namespace zsledit {
namespace {

bool letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool blank(char c) { return c == ' ' || c == '\t'; }
char upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

// Keywords; a blank in a keyword stands for one or more blanks or tabs.
const char* const kKeywords[] = {
    "EXIT FOR", "APPEND", "AS", "CALL", "CLOSE", "CONST", "DIM", "DO", "ELSE", "ELSEIF", "ENDIF", "END IF",
    "END", "ENDFUNCTION", "ENDSUB", "EXIT", "FOR OUTPUT", "FOR INPUT", "FOR", "FUNCTION", "GOTO", "GOSUB",
    "IF", "INPUT", "LOOP", "NEXT", "ON", "OPEN", "OUTPUT", "PRINT", "RANDOMIZE", "READ", "RETURN", "RND",
    "SUB", "THEN", "TO", "UNTIL", "USING", "WEND", "STEP", "WHILE", "WRITE"};
// These 17 entries take rules 47 to 63 in next(); one more would take 64 and be counted as an
// opening parenthesis.
const char* const kOperators[] = {"+", "-", "*", "/", "~", "^", "%", "|", "&", "<", "<=", ">", ">=", "=", "<>", "AND", "OR"};
const char* const kBuiltins[] = {
    "EOF",  "PI",    "ABS",   "ACOS",  "ASIN",  "ATAN",    "ATAN2",  "CEIL",   "COS",   "COSH",  "ETYPE",
    "EXP",  "FLOOR", "GRADRAD", "HYPOT", "INT", "LG",      "LN",     "MAX",    "MIN",   "RADGRAD", "REAL",
    "ROUND", "SGN",  "SIN",   "SINH",  "SQRT",  "TAN",     "TANH",   "ASC",    "CHR$",  "HEX$",  "OCT$",
    "LEN",  "LCASE$", "UCASE$", "LEFT$", "RIGHT$", "MID$", "LEN$",   "SPACE$", "STR$",  "STRING$", "VAL"};

// Length of the literal pattern at s (0 when it does not match).
size_t literal(std::string_view s, const char* pattern) {
  // Only the text is folded to upper case, so patterns must be written in capitals. "END IF"
  // matches "End  If" with length 7. What follows the match is not looked at: "FOR" also matches
  // the start of "FORMAT", where the longer name then wins.
  size_t i = 0;
  for (const char* p = pattern; *p; ++p) {
    if (*p == ' ') {
      if (i >= s.size() || !blank(s[i])) return 0;
      while (i < s.size() && blank(s[i])) ++i;
    } else {
      if (i >= s.size() || upper(s[i]) != *p) return 0;
      ++i;
    }
  }
  return i;
}

size_t name_length(std::string_view s) {
  if (s.empty() || !(letter(s[0]) || s[0] == '_')) return 0;
  size_t i = 1;
  while (i < s.size() && (letter(s[i]) || digit(s[i]) || s[i] == '_')) ++i;
  return i;
}

struct Best {
  size_t length = 0;
  int kind = kOther;
  int rule = 0;
  void offer(size_t n, int k, int r) {
    if (n > length) length = n, kind = k, rule = r;  // equal lengths: the earlier rule stays
  }
};

}  // namespace

void ScriptScanner::set_range(std::string_view text) {
  // Only a view is kept, here and in token_, so the caller's text must stay alive and unchanged
  // while tokens are read.
  text_ = text;
  pos_ = 0;
  depth_ = 0;
  error_ = false;
}

int ScriptScanner::next() {
  if (pos_ >= text_.size()) {
    token_ = {};
    return kEnd;
  }
  const std::string_view s = text_.substr(pos_);
  const bool line_start = pos_ == 0 || text_[pos_ - 1] == '\n';
  Best best;
  if (directive_) {
    if (s[0] == '\n') {
      best.offer(1, kDirective, 3);
      directive_ = false;
    } else {
      best.offer(s.find('\n') == std::string_view::npos ? s.size() : s.find('\n'), kDirective, 2);
    }
    token_ = s.substr(0, best.length);
    pos_ += best.length;
    return best.kind;
  }
  size_t lead = 0;  // blanks at the start of a line
  while (lead < s.size() && blank(s[lead])) ++lead;
  // The blanks before "#" belong to the token, which makes it one longer than the offer of the
  // blanks rule.
  if (line_start && lead < s.size() && s[lead] == '#') best.offer(lead + 1, kDirective, 1);
  int rule = 4;
  for (const char* k : kKeywords) best.offer(literal(s, k), kKeyword, rule++);
  rule = 47;
  for (const char* o : kOperators) best.offer(literal(s, o), kOperator, rule++);
  if (s[0] == '(' || s[0] == ')') best.offer(1, kParenthesis, s[0] == '(' ? 64 : 65);
  // REM needs a blank or line end after it, so "REMARK" and a REM that ends the range go to the
  // name rule.
  if (literal(s, "REM") && s.size() > 3 && (blank(s[3]) || s[3] == '\r' || s[3] == '\n')) {
    const size_t end = s.find('\n', 4);
    best.offer(end == std::string_view::npos ? s.size() : end, kComment, 66);
  }
  if (s[0] == '\'') {
    const size_t end = s.find('\n');
    best.offer(end == std::string_view::npos ? s.size() : end, kComment, 67);
  }
  rule = 68;
  for (const char* b : kBuiltins) best.offer(literal(s, b), kBuiltin, rule++);
  if (line_start) {
    size_t i = lead, d = 0;
    while (i + d < s.size() && digit(s[i + d])) ++d;
    // A label includes its leading blanks and one space after the digits: "10 PRINT" starts with a
    // token of 3 characters. A tab after the digits does not make a label.
    if (d > 0 && i + d < s.size() && s[i + d] == ' ') best.offer(i + d + 1, kLabel, 112);
  }
  // A plain name of the same length as a keyword loses by its later rule, while a suffix makes it
  // longer: PRINT is a keyword, PRINT$ a string name. CHR$ ties even with its suffix and stays a
  // built-in.
  if (const size_t n = name_length(s)) {
    if (n < s.size() && s[n] == '#') best.offer(n + 1, kIntegerName, 113);
    if (n < s.size() && s[n] == '@') best.offer(n + 1, kHandleName, 114);
    if (n < s.size() && s[n] == '$') best.offer(n + 1, kStringName, 115);
    best.offer(n, kName, 116);
  }
  if (s[0] == '"') {
    size_t i = 1;
    while (i < s.size() && s[i] != '"' && s[i] != '\n') ++i;
    // A string cut off by a line feed includes that line feed and gets rule 118. When the range
    // ends first, nothing is offered and the quote alone becomes kOther.
    if (i < s.size()) best.offer(i + 1, kString, s[i] == '"' ? 117 : 118);
  }
  if (lead > 0) best.offer(lead, kBlanks, 119);
  if (s[0] == '\n') best.offer(1, kLineFeed, 120);
  // Matches whatever is there, so a token is never empty and next() moves forward with each call.
  best.offer(1, kOther, 121);

  token_ = s.substr(0, best.length);
  pos_ += best.length;
  switch (best.rule) {
    case 1: directive_ = true; break;
    case 64: ++depth_; break;
    case 65:
      // Going back to 0 after an extra ")" lets the parentheses that follow pair up as usual.
      if (--depth_ < 0) depth_ = 0, error_ = true;
      break;
    case 118: error_ = true; break;
    default: break;
  }
  return best.kind;
}

}  // namespace zsledit
