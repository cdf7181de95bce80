// Reader of UI-driver scripts: answers for the driver's queue and steps for
// the program that runs the script.
#include <fstream>
#include <sstream>

#include "line_tokens.h"
#include "platform/ui_driver.h"
#include "platform/win_types.h"

namespace plat::ui {
namespace {

using detail::iequals;
using detail::Token;

struct Named {
  std::string_view word;
  int value;
};

// Words for the standard buttons, compared without regard to case. ScriptParser::button accepts a
// number for any other id.
constexpr Named kButtons[] = {{"ok", IDOK},         {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
                              {"ignore", IDIGNORE}, {"yes", IDYES},       {"no", IDNO}};

// Turns a script into answers and steps, line by line. The parser is in one of two states: at the
// top level a line is a complete answer, a step or the start of a dialog, and inside a dialog
// block lines add to dialog_ until 'end'. It keeps views of the text and origin and a reference to
// the verbs, so these must outlive it, and since parse moves the result out, one object serves for
// one parse.
class ScriptParser {
 public:
  ScriptParser(std::string_view text, std::string_view origin, const std::vector<std::string>& step_verbs)
      : text_(text), origin_(origin), step_verbs_(step_verbs) {}

  Script parse() {
    std::string_view rest = text_;
    while (!rest.empty()) {
      size_t nl = rest.find('\n');
      // When the last line has no newline, nl is npos and substr takes all that is left.
      std::string_view line = rest.substr(0, nl);
      rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
      // Counted before any check, so blank lines count too and an error names the line an editor
      // shows.
      ++line_no_;
      std::string err;
      if (!detail::tokenize_line(line, toks_, err)) fail(err);
      if (toks_.empty()) continue;
      if (toks_[0].quoted) fail("a line starts with a keyword, not a quoted text");
      if (in_dialog_) dialog_line();
      else top_line();
    }
    // The text ended inside a dialog block. Without this check the unfinished answer would be
    // dropped silently.
    if (in_dialog_) fail("dialog " + dialog_.dialog.name + " has no 'end'");
    return std::move(script_);
  }

 private:
  // Every syntax error leaves through here as "origin:line: message", for example "run.txt:12:
  // unknown keyword 'foo'".
  [[noreturn]] void fail(const std::string& msg) const {
    throw DriverError(where() + ": " + msg);
  }
  std::string where() const { return std::string(origin_) + ":" + std::to_string(line_no_); }

  // n includes the keyword itself, so "msgbox ok" has a count of 2.
  void expect_count(size_t n, const char* usage) const {
    if (toks_.size() != n) fail(std::string("expected: ") + usage);
  }
  // Fails on a missing token, a quoted one or one that is no integer, so callers can use the
  // result without further checks.
  int number(size_t i, const char* usage) const {
    long long v = 0;
    if (i >= toks_.size() || toks_[i].quoted || !detail::parse_int(toks_[i].text, v)) fail(std::string("expected: ") + usage);
    return static_cast<int>(v);
  }
  // Button words are tried first, then a plain number: "yes" gives IDYES and 1001 gives 1001. A
  // quoted token ends up in number, which rejects it.
  int button(size_t i, const char* usage) const {
    if (i < toks_.size() && !toks_[i].quoted)
      for (const auto& b : kButtons)
        if (iequals(b.word, toks_[i].text)) return b.value;
    return number(i, usage);
  }
  // False for an index past the end, so it can be asked without checking the count first.
  bool word(size_t i, std::string_view w) const { return i < toks_.size() && !toks_[i].quoted && iequals(toks_[i].text, w); }

  // Notes where the answer stands in the script; the driver puts this origin into its messages
  // when the answer does not fit.
  Answer answer(AnswerKind kind) const {
    Answer a;
    a.kind = kind;
    a.origin = where();
    return a;
  }
  Answer input(int status) const {
    Answer a = answer(AnswerKind::Input);
    a.input.status = status;
    return a;
  }

  void top_line() {
    const std::string& verb = toks_[0].text;
    // Step verbs are tried before the built-in keywords, so a caller's verb with the same name as
    // a keyword takes its place.
    for (const auto& s : step_verbs_) {
      if (!iequals(s, verb)) continue;
      Step st;
      // Takes the spelling from the verb list and not from the script, so the program that runs
      // the steps can compare exactly.
      st.verb = s;
      st.origin = where();
      for (size_t i = 1; i < toks_.size(); ++i) {
        st.args.push_back(toks_[i].text);
        // Runs parallel to args, which lets a step tell the word cancel from the text "cancel".
        st.quoted.push_back(toks_[i].quoted);
      }
      script_.steps.push_back(std::move(st));
      return;
    }
    if (iequals(verb, "msgbox")) {
      expect_count(2, "msgbox ok|cancel|yes|no|abort|retry|ignore|ID");
      Answer a = answer(AnswerKind::MessageBox);
      a.number = button(1, "msgbox ok|cancel|yes|no|abort|retry|ignore|ID");
      script_.answers.push_back(std::move(a));
    } else if (iequals(verb, "default")) {
      if (toks_.size() != 3 || !word(1, "msgbox")) fail("expected: default msgbox ANSWER");
      // Sets a fallback for the whole script and queues nothing. If the line occurs more than
      // once, the last one counts.
      script_.default_message_box = button(2, "default msgbox ANSWER");
    } else if (iequals(verb, "dialog")) {
      if (toks_.size() < 2) fail("expected: dialog NAME [press BUTTON]");
      // Starts from a fresh answer, so no fields or button of an earlier dialog carry over.
      dialog_ = answer(AnswerKind::Dialog);
      dialog_.dialog.name = toks_[1].text;
      // A bare "dialog NAME" opens a block that runs to 'end'; "dialog NAME press BUTTON" is
      // complete on its own line.
      if (toks_.size() == 2) {
        in_dialog_ = true;
      } else if (toks_.size() == 4 && word(2, "press")) {
        dialog_.dialog.button = button(3, "dialog NAME press BUTTON");
        script_.answers.push_back(std::move(dialog_));
      } else {
        fail("expected: dialog NAME [press BUTTON]");
      }
    } else if (iequals(verb, "file")) {
      expect_count(2, "file \"PATH\" | file cancel");
      Answer a = answer(AnswerKind::File);
      // Only the bare word cancels. A quoted "cancel" is a path like any other.
      if (!toks_[1].quoted && iequals(toks_[1].text, "cancel")) a.cancel = true;
      else if (toks_[1].quoted) a.text = toks_[1].text;
      else fail("expected: file \"PATH\" | file cancel");
      script_.answers.push_back(std::move(a));
    } else if (iequals(verb, "point")) {
      expect_count(3, "point X Y");
      Answer a = input(1);
      a.input.has_point = true;
      a.input.x = number(1, "point X Y");
      a.input.y = number(2, "point X Y");
      script_.answers.push_back(std::move(a));
    } else if (iequals(verb, "enter") || iequals(verb, "right") || iequals(verb, "esc") || iequals(verb, "undo") ||
               iequals(verb, "typed")) {
      // These words take no arguments, so the word itself serves as the usage text.
      expect_count(1, verb.c_str());
      int status = iequals(verb, "enter") ? 1 : iequals(verb, "right") ? 0 : iequals(verb, "esc") ? -1 : iequals(verb, "undo") ? -5 : -4;
      Answer a = input(status);
      // Enter and esc also carry their key codes, so "esc" gives the same status and key as "key
      // 27" further down.
      if (status == 1) a.input.key = 13;
      if (status == -1) a.input.key = 27;
      script_.answers.push_back(std::move(a));
    } else if (iequals(verb, "input")) {
      // Three tokens would be an x without a y, so only the short and the full form pass.
      if (toks_.size() != 2 && toks_.size() != 4) fail("expected: input STATUS [X Y]");
      Answer a = input(number(1, "input STATUS [X Y]"));
      if (toks_.size() == 4) {
        a.input.has_point = true;
        a.input.x = number(2, "input STATUS [X Y]");
        a.input.y = number(3, "input STATUS [X Y]");
      }
      script_.answers.push_back(std::move(a));
    } else if (iequals(verb, "key")) {
      expect_count(2, "key CODE | key \"c\"");
      int code = 0;
      if (toks_[1].quoted) {
        if (toks_[1].text.size() != 1) fail("key \"c\" takes one character");
        // The cast keeps characters above 127 positive; "A" gives 65.
        code = static_cast<unsigned char>(toks_[1].text[0]);
      } else {
        code = number(1, "key CODE | key \"c\"");
      }
      // Code 27 is escape and reports status -1, as the word esc does. Other keys report 1.
      Answer a = input(code == 27 ? -1 : 1);
      a.input.key = code;
      script_.answers.push_back(std::move(a));
    } else if (iequals(verb, "menu")) {
      expect_count(2, "menu ID | menu \"ITEM\" | menu none");
      Answer a = answer(AnswerKind::Menu);
      // Quotes decide how the item is found: menu "12" looks for an item that reads 12, while menu
      // 12 answers with that id. The word none gives 0, which take_menu passes on as the id.
      if (toks_[1].quoted)
        a.text = toks_[1].text;  // the item of that text, whatever its id
      else
        a.number = word(1, "none") ? 0 : number(1, "menu ID | menu \"ITEM\" | menu none");
      script_.answers.push_back(std::move(a));
    } else if (iequals(verb, "picture")) {
      if (toks_.size() != 2 || !toks_[1].quoted) fail("expected: picture \"FILE.png\"");
      Answer a = answer(AnswerKind::Picture);
      a.text = toks_[1].text;
      script_.answers.push_back(std::move(a));
    } else if (iequals(verb, "open")) {
      if (toks_.size() != 2 || !toks_[1].quoted) fail("expected: open \"DOCUMENT\"");
      Answer a = answer(AnswerKind::Open);
      a.text = toks_[1].text;
      script_.answers.push_back(std::move(a));
    } else if (iequals(verb, "text")) {
      expect_count(2, "text \"VALUE\" | text cancel");
      Answer a = answer(AnswerKind::Text);
      if (toks_[1].quoted) a.text = toks_[1].text;
      else if (iequals(toks_[1].text, "cancel")) a.cancel = true;
      else fail("expected: text \"VALUE\" | text cancel");
      script_.answers.push_back(std::move(a));
    } else {
      fail("unknown keyword '" + verb + "'");
    }
  }

  // Reads "KEYWORD ID VALUE" and appends to the open dialog. Fields keep the order of the script.
  void field(FieldValue::Kind kind, const char* usage) {
    expect_count(3, usage);
    FieldValue f;
    f.id = number(1, usage);
    f.kind = kind;
    if (kind == FieldValue::Kind::Text) {
      if (!toks_[2].quoted) fail(std::string("expected: ") + usage);
      f.text = toks_[2].text;
    } else if (kind == FieldValue::Kind::Select && toks_[2].quoted) {
      // A quoted item changes the kind, which tells later code to look the entry up by its text
      // and not by its index.
      f.kind = FieldValue::Kind::SelectText;
      f.text = toks_[2].text;
    } else {
      f.number = number(2, usage);
    }
    dialog_.dialog.fields.push_back(std::move(f));
  }

  // A click or double-click on a list view row, in the first column unless
  // one is named.
  void list_click(FieldValue::Kind kind, const char* usage) {
    if (toks_.size() != 3 && toks_.size() != 4) fail(std::string("expected: ") + usage);
    FieldValue f;
    f.id = number(1, usage);
    f.kind = kind;
    if (toks_[2].quoted) {
      f.text = toks_[2].text;
      // -1 marks that the row is named by its text and not by its index.
      f.number = -1;
    } else {
      f.number = number(2, usage);
    }
    if (toks_.size() == 4) f.column = number(3, usage);
    // Also covers a column that was not given, where f.column still has its initial value.
    if (f.column < 0) fail(std::string("expected: ") + usage);
    dialog_.dialog.fields.push_back(std::move(f));
  }

  void dialog_line() {
    const std::string& verb = toks_[0].text;
    if (iequals(verb, "end")) {
      expect_count(1, "end");
      // A button of 0 means that no 'press' line has been read; the same value serves as the state
      // of the block.
      if (dialog_.dialog.button == 0) fail("dialog " + dialog_.dialog.name + " needs a 'press BUTTON' line");
      in_dialog_ = false;
      script_.answers.push_back(std::move(dialog_));
    } else if (dialog_.dialog.button != 0) {
      // Once a button is set, only 'end' is accepted, so a field can't be listed after the press
      // that closes the dialog.
      fail("'press' must be the last line of a dialog answer");
    } else if (iequals(verb, "text")) {
      field(FieldValue::Kind::Text, "text ID \"VALUE\"");
    } else if (iequals(verb, "check")) {
      field(FieldValue::Kind::Check, "check ID 0|1|2");
    } else if (iequals(verb, "select")) {
      field(FieldValue::Kind::Select, "select ID INDEX | select ID \"ITEM\"");
    } else if (iequals(verb, "tab")) {
      field(FieldValue::Kind::Tab, "tab ID INDEX");
    } else if (iequals(verb, "pos")) {
      field(FieldValue::Kind::Pos, "pos ID N");
    } else if (iequals(verb, "activate")) {
      list_click(FieldValue::Kind::Activate, "activate ID ROW [COLUMN] | activate ID \"ITEM\" [COLUMN]");
    } else if (iequals(verb, "click")) {
      list_click(FieldValue::Kind::Click, "click ID ROW [COLUMN] | click ID \"ITEM\" [COLUMN]");
    } else if (iequals(verb, "checkrow")) {
      expect_count(4, "checkrow ID ROW 0|1");
      FieldValue f;
      f.kind = FieldValue::Kind::CheckRow;
      f.id = number(1, "checkrow ID ROW 0|1");
      f.row = number(2, "checkrow ID ROW 0|1");
      f.number = number(3, "checkrow ID ROW 0|1");
      dialog_.dialog.fields.push_back(std::move(f));
    } else if (iequals(verb, "press")) {
      expect_count(2, "press ok|cancel|ID");
      dialog_.dialog.button = button(1, "press ok|cancel|ID");
      // Zero has to be refused, because it would look as if 'press' had not been read.
      if (dialog_.dialog.button == 0) fail("press needs a button id other than 0");
    } else {
      fail("unknown keyword '" + verb + "' in the answer for dialog " + dialog_.dialog.name);
    }
  }

  std::string_view text_;
  std::string_view origin_;
  // A reference and not a copy: the caller's list must stay in place while parsing.
  const std::vector<std::string>& step_verbs_;
  int line_no_ = 0;
  std::vector<Token> toks_;
  Script script_;
  bool in_dialog_ = false;
  // The dialog answer under construction. It moves to the script at 'end' or with the one-line
  // form.
  Answer dialog_;
};

}  // namespace

// Gives the program that runs the steps the same number syntax that the parser uses.
bool step_number(std::string_view word, long long& value) { return detail::parse_int(word, value); }

Script parse_script(std::string_view text, std::string_view origin, const std::vector<std::string>& step_verbs) {
  return ScriptParser(text, origin, step_verbs).parse();
}

// The path doubles as the origin, so syntax errors and mismatched answers name the script file.
Script load_script(const std::string& path, const std::vector<std::string>& step_verbs) {
  // Binary mode hands over the bytes as stored, so on Windows a carriage return stays at the end
  // of its line.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DriverError("cannot read the UI-driver script " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return parse_script(ss.str(), path, step_verbs);
}

// Appends the answers behind those already waiting and returns the steps for the caller to run. A
// script without a default line leaves the earlier default in force. Each push locks separately,
// so answers pushed by another thread at the same time can fall in between.
std::vector<Step> queue_script(const Script& script) {
  for (const auto& a : script.answers) push(a);
  if (script.default_message_box != 0) set_default_message_box_answer(script.default_message_box);
  return script.steps;
}

}  // namespace plat::ui
