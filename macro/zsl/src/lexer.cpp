// Reading the script: lines, the lexer, the line scan that builds the token
// list, and the prescan steps of the keywords.
#include <cctype>

#include "interp.h"

namespace zsl {

namespace {

struct KeywordRow {
  const char* name;
  int id;
};

// Names are in capitals because lex() raises a word before the lookup. An id of 0 would read as
// "not a keyword", and a name over 12 characters would never be tried.
const KeywordRow kKeywords[] = {
    {"APPEND", KW_APPEND}, {"AS", KW_AS}, {"BINARY", KW_BINARY}, {"CALL", KW_CALL},
    {"CLOSE", KW_CLOSE}, {"CONST", KW_CONST}, {"DIM", KW_DIM}, {"DO", KW_DO},
    {"ELSE", KW_ELSE}, {"ELSEIF", KW_ELSEIF}, {"END", KW_END}, {"ENDIF", KW_ENDIF},
    {"ENDFUNCTION", KW_ENDFUNCTION}, {"ENDSUB", KW_ENDSUB}, {"EXIT", KW_EXIT}, {"FOR", KW_FOR},
    {"FUNCTION", KW_FUNCTION}, {"GOTO", KW_GOTO}, {"GOSUB", KW_GOSUB}, {"IF", KW_IF},
    {"INPUT", KW_INPUT}, {"LOOP", KW_LOOP}, {"NEXT", KW_NEXT}, {"ON", KW_ON},
    {"OPEN", KW_OPEN}, {"OUTPUT", KW_OUTPUT}, {"PRINT", KW_PRINT}, {"RANDOMIZE", KW_RANDOMIZE},
    {"READ", KW_READ}, {"REM", KW_REM}, {"RETURN", KW_RETURN}, {"SHELL", KW_SHELL},
    {"STEP", KW_STEP}, {"SUB", KW_SUB}, {"TEXT", KW_TEXT}, {"THEN", KW_THEN},
    {"TO", KW_TO}, {"UNTIL", KW_UNTIL}, {"USING", KW_USING}, {"WEND", KW_WEND},
    {"WHILE", KW_WHILE}, {"WRITE", KW_WRITE},
};

// These characters end a word. A dot or a quote is not among them, so "a.b" is one name; the zero
// is, because at() returns it past the end of the text.
bool is_delimiter_char(char c) {
  switch (c) {
    case ' ': case ';': case ',': case '+': case '-': case '<': case '>': case '/': case '*':
    case '%': case '^': case '~': case '=': case '(': case ')': case '&': case '|': case '[':
    case ']': case '\'': case '\r': case '\n': case '\t': case '\0':
      return true;
    default:
      return false;
  }
}

// A token as spelled in the script, before names are resolved to indexes. Left as constructed, it
// means the end of the line.
struct Raw {
  int kind = TK_EOL;
  std::string text;
};

char at(size_t i) {
  const std::string& s = run().text;
  return i < s.size() ? s[i] : '\0';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// Reads one token at the cursor kept in Run, or hands back the one put back. Variables, arrays and
// functions are told apart here, partly by what the scope has declared and partly by the character
// that follows.
Raw lex() {
  Run& r = run();
  if (r.pushed) {
    r.pushed = false;
    return Raw{r.pushback_kind, r.pushback_text};
  }
  Raw t;
  size_t& c = r.cursor;
  if (at(c) == '\0') return t;
  while (at(c) == ' ' || at(c) == '\t') ++c;
  char ch = at(c);
  // The cursor stays on the line end, so further calls keep returning TK_EOL until next_line()
  // moves on. An apostrophe starts a remark and ends the line in the same way.
  if (ch == '\r' || ch == '\n' || ch == '\'' || ch == '\0') return t;
  if (is_delimiter_char(ch)) {
    t.kind = TK_DELIM;
    // Delimiters are single characters: "<=" arrives as "<" and then "=".
    t.text = std::string(1, ch);
    ++c;
    return t;
  }
  if (ch == '"') {
    ++c;
    while (true) {
      char q = at(c);
      if (q == '\r' || q == '\n' || (q == '\0' && c >= r.text.size())) fail(kOpenQuote);
      // This is the only escape. A backslash before another character stays in the text, so folder
      // names need no doubling.
      if (q == '\\' && at(c + 1) == '"') {
        t.text += '"';
        c += 2;
      } else if (q == '"') {
        ++c;
        break;
      } else {
        t.text += q;
        ++c;
      }
      if (t.text.size() > 255) fail(kTooLong);
    }
    t.kind = TK_STRING;
    return t;
  }
  if (is_digit(ch) || ch == '.') {
    size_t b = c;
    while (is_digit(at(c))) ++c;
    if (at(c) == '.') {
      ++c;
      while (is_digit(at(c))) ++c;
    }
    // Only a capital E opens an exponent: "1E3" is one number, "1e3" is the number 1 followed by
    // the name e3. A leading sign is never part of the number but a delimiter of its own.
    if (at(c) == 'E') {
      ++c;
      if (at(c) == '+' || at(c) == '-') ++c;
      while (is_digit(at(c))) ++c;
    }
    t.kind = TK_NUM;
    t.text = r.text.substr(b, c - b);
    return t;
  }
  if (is_letter(ch)) {
    size_t b = c;
    while (!is_delimiter_char(at(c)) && c < r.text.size()) ++c;
    t.text = r.text.substr(b, c - b);
    // Only the capital spellings are operators; "and" is an ordinary name.
    if (t.text == "AND" || t.text == "OR") {
      t.kind = TK_DELIM;
      return t;
    }
    std::string up = upper(t.text.substr(0, 12));
    if (t.text.size() <= 12 && find_keyword(up)) {
      t.kind = TK_KEYWORD;
      t.text = up;
      return t;
    }
    // Names count up to 63 characters, so two that differ only after that are the same variable or
    // array.
    std::string cut = t.text.substr(0, 63);
    // A declared array is known by its name alone, which lets it be passed without brackets. This
    // comes before the look-ahead, so such a name followed by "(" is still an array.
    if (r.scan_scope && r.scan_scope->find_array(cut) >= 0) {
      t.kind = TK_ARRAY;
      t.text = cut;
      return t;
    }
    // Looks past blanks without moving the cursor: "f (x)" is a function and "a [1]" an array, and
    // the bracket is still there for the next call.
    size_t look = c;
    while (at(look) == ' ' || at(look) == '\t') ++look;
    if (at(look) == '(') {
      t.kind = TK_FUNC;
    } else if (at(look) == '[') {
      t.kind = TK_ARRAY;
      t.text = cut;
    } else {
      t.kind = TK_VAR;
      t.text = cut;
    }
    return t;
  }
  // A character that cannot start a token would silently hide the rest of
  // the statement; it is a syntax error instead.
  fail(kSyntax);
}

// There is room for one token; a second call before the next lex() would overwrite the first.
void push_back(const Raw& t) {
  run().pushback_kind = t.kind;
  run().pushback_text = t.text;
  run().pushed = true;
}

// target carries what the keyword needs besides its id, such as a label number, the kind of EXIT
// or the routine of a CALL.
Token keyword_token(int id, int target = 0) {
  Token t;
  t.kind = TK_KEYWORD;
  t.main = id;
  t.target = target;
  return t;
}

int label_value(const std::string& text) { return static_cast<int>(std::strtoll(text.c_str(), nullptr, 10)); }

// Constants come first, so a constant hides a variable of the same name. The index returned
// belongs to the constants or to the scope's variables, depending on is_const. A variable is
// created at its first mention.
int resolve_variable(const std::string& name, int* is_const) {
  int c = find_constant(name);
  if (c >= 0) {
    *is_const = 1;
    return c;
  }
  *is_const = 0;
  Scope* s = run().scan_scope;
  int v = s->find_var(name);
  return v >= 0 ? v : s->add_var(name, type_of_name(name));
}

// Adds the list token of a raw token that is not a keyword.
void add_raw(const Raw& raw) {
  Token t;
  t.kind = raw.kind;
  switch (raw.kind) {
    case TK_DELIM:
      // One character is enough to tell the operators apart: AND is kept as 'A' and OR as 'O'.
      t.main = static_cast<unsigned char>(raw.text[0]);
      break;
    case TK_VAR:
      t.main = resolve_variable(raw.text, &t.target);
      break;
    case TK_NUM:
      // The spelling decides the type: "10" is an integer, "10." and "1E1" are reals.
      if (raw.text.find_first_of(".E") != std::string::npos) {
        t.num.type = ZSL_REAL;
        t.num.v.r = std::strtod(raw.text.c_str(), nullptr);
      } else {
        t.num.type = ZSL_INTEGER;
        // Going through 32 unsigned bits makes larger literals wrap: 4294967295 is stored as -1.
        t.num.v.i = static_cast<int32_t>(static_cast<uint32_t>(std::strtoull(raw.text.c_str(), nullptr, 10)));
      }
      t.main = static_cast<int>(t.num.type);
      break;
    case TK_FUNC: {
      int row = find_function(upper(raw.text.substr(0, 256)));
      // A built-in function keeps its row and a script procedure is stored as the complement of
      // its index, so the sign tells them apart: procedure 0 becomes -1, procedure 2 becomes -3.
      t.main = row >= 0 ? row : ~find_or_add_procedure(raw.text);
      break;
    }
    case TK_STRING:
      t.str = dup_string(raw.text.c_str());
      break;
    case TK_ARRAY: {
      // lex() calls any name before "[" an array, so an undeclared one is caught only here.
      int a = run().scan_scope->find_array(raw.text);
      if (a < 0) fail_str(kNoArray, raw.text);
      t.main = a;
      break;
    }
    default:
      fail(kSyntax);
  }
  add_token(t);
}

// Declared ahead because prescan_condition() and this function call each other.
bool prescan_keyword(int id);

// Condition of IF and ELSEIF: tokens up to THEN, over following lines when
// a line ends first.
void prescan_condition(int id) {
  add_token(keyword_token(id));
  while (true) {
    Raw t = lex();
    if (t.kind == TK_EOL) {
      // No TK_EOL token is added for the line break, so a condition spread over several lines is
      // stored as if written on one.
      if (!next_line()) fail(kNoThen);
      continue;
    }
    if (t.kind == TK_KEYWORD) {
      if (find_keyword(t.text) != KW_THEN) fail(kNoThen);
      prescan_keyword(KW_THEN);
      return;
    }
    add_raw(t);
  }
}

// END: of an IF block, of a procedure, or of the program.
void prescan_end() {
  Raw t = lex();
  if (t.kind == TK_KEYWORD) {
    int k = find_keyword(t.text);
    if (k == KW_IF) {
      // "END IF" and "ENDIF" leave the same token.
      add_token(keyword_token(KW_ENDIF));
      return;
    }
    if (k == KW_SUB || k == KW_FUNCTION) {
      prescan_end_proc(k == KW_FUNCTION, "END " + t.text);
      return;
    }
    fail(kSyntax);
  }
  push_back(t);
  add_token(keyword_token(KW_END));
}

// EXIT FOR, DO, WHILE, SUB or FUNCTION.
void prescan_exit() {
  Raw t = lex();
  if (t.kind != TK_KEYWORD) fail(kSyntax);
  // This number is all that the token keeps of the word after EXIT.
  int kind;
  switch (find_keyword(t.text)) {
    case KW_FOR: kind = 0; break;
    case KW_DO: kind = 1; break;
    case KW_WHILE: kind = 2; break;
    case KW_SUB: kind = 3; break;
    case KW_FUNCTION: kind = 4; break;
    default: fail(kSyntax);
  }
  add_token(keyword_token(KW_EXIT, kind));
}

// ON expression GOTO label, label, ...
void prescan_on() {
  add_token(keyword_token(KW_ON));
  while (true) {
    Raw t = lex();
    if (t.kind == TK_KEYWORD && find_keyword(t.text) == KW_GOTO) break;
    if (t.kind == TK_KEYWORD || t.kind == TK_EOL) fail(kSyntax);
    add_raw(t);
  }
  while (true) {
    Raw t = lex();
    if (t.kind != TK_NUM) fail(kSyntax);
    // The commas are dropped and each label gets its own GOTO token: "ON k GOTO 10, 20" is stored
    // as ON, k, GOTO 10, GOTO 20.
    add_token(keyword_token(KW_GOTO, label_value(t.text)));
    Raw sep = lex();
    if (sep.kind == TK_EOL) {
      push_back(sep);
      return;
    }
    if (!(sep.kind == TK_DELIM && sep.text == ",")) fail(kSyntax);
  }
}

// CONST name: the constant is made where it is first named.
void prescan_const() {
  add_token(keyword_token(KW_CONST));
  Raw t = lex();
  if (t.kind != TK_VAR) fail(kSyntax);
  int idx = find_constant(t.text);
  if (idx < 0) idx = add_constant(t.text, type_of_name(t.text));
  Token v;
  v.kind = TK_VAR;
  v.main = idx;
  // Marks the index as a constant's, the same sign resolve_variable() gives through is_const.
  v.target = 1;
  add_token(v);
}

// CALL: a routine of the call table, or a procedure of the script.
void prescan_call() {
  Raw t = lex();
  if (t.kind != TK_FUNC && t.kind != TK_VAR) fail(kSyntax);
  const std::string up = upper(t.text);
  int row = -1;
  const std::vector<ZslCallEntry>& table = call_table();
  // The call table is searched before the script's procedures and without regard to case. A row is
  // stored as it is, a procedure as its complement; the arguments are left to scan_line().
  for (size_t i = 0; i < table.size(); ++i)
    if (up == table[i].name) {
      row = static_cast<int>(i);
      break;
    }
  if (row < 0) row = ~find_or_add_procedure(t.text);
  add_token(keyword_token(KW_CALL, row));
}

// Runs the prescan step of a keyword; false when the line's scan ends here.
bool prescan_keyword(int id) {
  Run& r = run();
  switch (id) {
    case KW_REM:
      return false;
    case KW_DIM:
      prescan_dim();
      return false;
    case KW_IF:
    case KW_ELSEIF:
      prescan_condition(id);
      return true;
    case KW_THEN: {
      add_token(keyword_token(KW_THEN));
      Raw t = lex();
      // "THEN 100" is short for THEN GOTO 100. Another token is put back for the caller to scan as
      // a statement.
      if (t.kind == TK_NUM)
        add_token(keyword_token(KW_GOTO, label_value(t.text)));
      else
        push_back(t);
      return true;
    }
    case KW_ELSE: {
      Raw t = lex();
      // "ELSE IF" becomes an ELSEIF, so it opens no block that would need an ENDIF of its own.
      if (t.kind == TK_KEYWORD && find_keyword(t.text) == KW_IF) {
        prescan_condition(KW_ELSEIF);
        return true;
      }
      push_back(t);
      add_token(keyword_token(KW_ELSE));
      return true;
    }
    case KW_END:
      prescan_end();
      return true;
    case KW_ENDSUB:
      prescan_end_proc(false, "ENDSUB");
      return true;
    case KW_ENDFUNCTION:
      prescan_end_proc(true, "ENDFUNCTION");
      return true;
    case KW_SUB:
    case KW_FUNCTION:
      prescan_sub(id == KW_FUNCTION);
      return true;
    case KW_EXIT:
      prescan_exit();
      return true;
    case KW_GOTO: {
      Raw t = lex();
      if (t.kind != TK_NUM) fail(kSyntax);
      // Only the number is kept, since the label may stand on a line not scanned yet.
      add_token(keyword_token(KW_GOTO, label_value(t.text)));
      return true;
    }
    case KW_ON:
      prescan_on();
      return true;
    case KW_CONST:
      prescan_const();
      return true;
    case KW_CALL:
      prescan_call();
      return true;
    default:
      (void)r;
      add_token(keyword_token(id));
      return true;
  }
}

}  // namespace

const char* keyword_name(int id) {
  for (const KeywordRow& k : kKeywords)
    if (k.id == id) return k.name;
  return "";
}

int find_keyword(const std::string& name) {
  for (const KeywordRow& k : kKeywords)
    if (name == k.name) return k.id;
  return 0;
}

bool next_line() {
  Run& r = run();
  // A token put back on the old line must not turn up on the new one.
  r.pushed = false;
  size_t& c = r.cursor;
  if (r.first_line) {
    r.first_line = false;
    c = 0;
  } else {
    while (c < r.text.size() && r.text[c] != '\r' && r.text[c] != '\n' && r.text[c] != '\0') ++c;
  }
  while (c < r.text.size() && (r.text[c] == '\r' || r.text[c] == '\n' || r.text[c] == '\0')) ++c;
  // Line ends are skipped as a run, so blank lines vanish and a CR LF pair counts once.
  if (c >= r.text.size()) return false;
  r.line_start = c;
  return true;
}

// Turns one line into tokens closed by a TK_EOL. A leading number is a label and leaves no token.
void scan_line() {
  Run& r = run();
  const size_t first = r.tokens.size();
  Raw t = lex();
  if (t.kind == TK_NUM) {
    Scope* s = r.scan_scope;
    int number = label_value(t.text);
    // Labels are unique within a scope, so a procedure may reuse a number of the main program.
    for (const Label& l : s->labels)
      if (l.number == number) fail_str(kLabelTwice, t.text);
    // The position is one before the line's first token: with 12 tokens in the list the label gets
    // 11, and the line starts at 12.
    s->labels.push_back(Label{number, static_cast<int>(r.tokens.size()) - 1});
    t = lex();
  }
  // A line with nothing but a label adds no token, so the label leads to the next line that has
  // some.
  if (t.kind == TK_EOL) return;
  while (t.kind != TK_EOL) {
    if (t.kind == TK_KEYWORD) {
      if (!prescan_keyword(find_keyword(t.text))) {
        // DIM and REM consume their line; tokens before them still need
        // their line end, or they would run into the next line.
        if (r.tokens.size() == first) return;
        break;
      }
    } else {
      add_raw(t);
    }
    t = lex();
  }
  Token eol;
  eol.kind = TK_EOL;
  // This is an offset into the script's text, not a count of lines.
  eol.line = static_cast<int>(r.line_start);
  add_token(eol);
}

// Reads the raw tokens DIM and the procedure headers need.
int lex_kind(std::string* text) {
  Raw t = lex();
  if (text) *text = t.text;
  return t.kind;
}

}  // namespace zsl
