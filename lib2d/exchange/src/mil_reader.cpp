// The MIL reader's frame: lines, tokens, expressions, variables, the
// statement loop, the tables and the error report.
#include "mil_reader.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/messages.h"
#include "import_undo.h"
#include "lib2d/exchange/mil_file.h"
#include "lib2d/settings2d.h"

namespace zor2d::mil {
namespace {

// A longer line is taken in pieces: its rest becomes the next line, so a statement that ends with
// its line is cut there.
constexpr size_t kLineChars = 254;
constexpr size_t kMaxMilBytes = size_t{256} << 20;
constexpr double kImportTolerance = 1.1920929e-7;  // 2^-23

// The codes are the case numbers in eval_signed and start at 1, since function_code answers 0 for
// a word that is no function.
struct Function {
  const char* name;
  int code;
};
constexpr Function kFunctions[] = {{"sin", 1}, {"cos", 2}, {"tan", 3}, {"atn", 4},  {"log", 5},
                                   {"ln", 6},  {"abs", 7}, {"int", 8}, {"nin", 9}, {"sqt", 10}};

int function_code(const std::string& word) {
  for (const Function& f : kFunctions)
    if (word == f.name) return f.code;
  return 0;
}

// strchr also matches the closing NUL, so c must be a real character; get_token passes a letter.
bool is_entity_letter(char c) { return std::strchr("pskciwg", c) != nullptr; }

}  // namespace

const char* MilErrorText(int code) {
  switch (code) {
    case 250: return "не удается открыть файл";
    case 251: return "синтаксическая ошибка при определении геометрического элемента";
    case 252: return "задано пересечение параллельных линий";
    case 253: return "линии не параллельны";
    case 254: return "номер элемента вне заданного диапазона";
    case 255: return "точка не лежит на заданной прямой";
    case 256: return "точка не лежит на заданной окружности";
    case 257: return "две точки совпадают";
    case 258: return "прямая и окружность не пересекаются";
    case 259: return "две окружности не пересекаются";
    case 260: return "ошибка в определении скаляра";
    case 261: return "ошибка в определении точки";
    case 262: return "ошибка в определении прямой";
    case 263: return "ошибка в определении окружности";
    case 264: return "выражение не верно";
    case 265: return "деление на ноль";
    case 266: return "отрицательная величина в функции SQT";
    case 267: return "радиус окружности меньше нуля";
    case 268: return "построение прямой линии, касательно к окружности из точки внутри окружности";
    case 269: return "системная ошибка";
    case 300: return "ошибка не квалифицированна";
    default: return "неверно задан номер ошибки";
  }
}

// ---- Lines and tokens ----

// Up to 254 characters or through the line end, whichever comes first, as
// the format's files were read; a NUL cuts the line as it would a C string.
bool MilReader::read_line() {
  if (text_pos_ >= text_.size()) return false;
  size_t n = 0;
  while (n < kLineChars && text_pos_ + n < text_.size()) {
    if (text_[text_pos_ + n++] == '\n') break;
  }
  std::string_view raw = text_.substr(text_pos_, n);
  text_pos_ += n;
  // text_pos_ has already passed the whole piece, so what follows a NUL is dropped and not read as
  // a line of its own.
  buf_.assign(raw.substr(0, raw.find('\0')));
  // A closing mark of its own, so that a line cut at the limit, at a NUL or at the file's end
  // still gives an end token.
  buf_ += '\r';
  // Taken before parsing, because get_token turns buf_ to lower case in place.
  raw_ = buf_;
  cursor_ = 0;
  return true;
}

// The end of the buffer reads as an end of line, so that no parser can
// run past it.
int MilReader::get_token(int mode) {
  while (cursor_ < buf_.size() && (buf_[cursor_] == ' ' || buf_[cursor_] == '\t')) ++cursor_;
  token_.clear();
  if (cursor_ >= buf_.size()) return cls_ = kTokEnd;
  const char c = buf_[cursor_];
  if (c == '\r' || c == '\n') {
    token_ = c, ++cursor_;
    return cls_ = kTokEnd;
  }
  if (std::strchr("()/=+-*@>", c)) {
    token_ = c, ++cursor_;
    return cls_ = kTokOperator;
  }
  if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
    while (cursor_ < buf_.size() && (std::isdigit(static_cast<unsigned char>(buf_[cursor_])) || buf_[cursor_] == '.'))
      token_ += buf_[cursor_++];
    return cls_ = kTokNumber;
  }
  if (std::isalpha(static_cast<unsigned char>(c))) {
    while (cursor_ < buf_.size() && std::isalpha(static_cast<unsigned char>(buf_[cursor_]))) {
      buf_[cursor_] = static_cast<char>(std::tolower(static_cast<unsigned char>(buf_[cursor_])));
      token_ += buf_[cursor_++];
      if (mode == 1) break;
    }
    // The later tests overrule the earlier ones, so their order counts: «sin» is first a command
    // by its length and then a function, and a lone «w» ends as an entity, not a variable word.
    cls_ = kTokWord;
    if (token_[0] == 'w' || token_[0] == 'i') cls_ = kTokVariableWord;
    if (std::strchr("atnflrxyzbhvd", token_[0])) cls_ = kTokItemWord;
    if (token_.size() >= 3) cls_ = kTokCommand;
    if (function_code(token_)) cls_ = kTokFunction;
    if (token_.size() == 1 && is_entity_letter(token_[0])) cls_ = kTokEntity;
    return cls_;
  }
  while (cursor_ < buf_.size() && buf_[cursor_] != '\r' && buf_[cursor_] != '\n') ++cursor_;
  fail(kErrSyntax);
  return cls_ = kTokNone;
}

// Statement items are read letter by letter, except a function name,
// so that «X10» is x and 10 and «TS12» is t, s and 12.
int MilReader::item_token() {
  // A whole word is read first to see whether it is a function; otherwise it is given back and
  // read again by one letter.
  const int c = get_token(0);
  if (c == kTokNone || c == kTokEnd || c == kTokOperator || c == kTokNumber || c == kTokFunction) return c;
  unget_token();
  return get_token(1);
}

// A failure returns 0 after calling fail, so callers take 0 as no number. Digits after a point are
// dropped: «12.7» gives 12.
int MilReader::get_integer() {
  if (get_token(0) != kTokNumber) {
    fail(kErrSyntax);
    return 0;
  }
  long long v = 0;
  for (char ch : token_) {
    if (ch == '.') break;
    v = v * 10 + (ch - '0');
    // Tested after each digit, so v cannot overflow however long the token is.
    if (v > INT_MAX / 2) {
      fail(kErrSyntax);
      return 0;
    }
  }
  return static_cast<int>(v);
}

bool MilReader::starts_expression() const {
  if (cls_ == kTokNumber || cls_ == kTokFunction) return true;
  if (cls_ == kTokOperator) return token_[0] == '(' || token_[0] == '+' || token_[0] == '-';
  return token_ == "w" || token_ == "i";
}

// ---- Expressions ----

bool MilReader::evaluate(double* value, bool list_item) {
  get_token(0);
  // A missing expression gets another code than a faulty one, which is why the token is looked at
  // first and given back.
  if (cls_ == kTokEnd) return fail(kErrUnqualified);
  unget_token();
  if (!eval_sum(value, list_item)) return false;
  // Catches what the functions and powers let through, such as an overflow or the logarithm of
  // zero.
  if (!std::isfinite(*value)) return fail(kErrExpression);
  return true;
}

// In a list of bare numbers a sign written straight against a number after
// a blank («P1 5 -2») starts the next number, not a subtraction.
bool MilReader::sign_starts_number() const {
  // The cursor stands just behind the sign. In «5 -2» the sign starts a number; in «5 - 2» and
  // «5-2» it subtracts, having a blank behind it or none before it.
  const size_t at = cursor_ - 1;
  if (at == 0 || (buf_[at - 1] != ' ' && buf_[at - 1] != '\t')) return false;
  if (cursor_ >= buf_.size()) return false;
  const char next = buf_[cursor_];
  return next != ' ' && next != '\t' && next != '\r' && next != '\n';
}

bool MilReader::eval_sum(double* v, bool list_item) {
  if (!eval_product(v)) return false;
  for (;;) {
    get_token(0);
    if (!(is_operator('+') || is_operator('-')) || (list_item && sign_starts_number())) break;
    const char op = token_[0];
    double r;
    if (!eval_product(&r)) return false;
    *v = op == '+' ? *v + r : *v - r;
  }
  // The token that ended the sum is given back to whoever reads next; eval_primary relies on this
  // to find its closing bracket.
  unget_token();
  return true;
}

bool MilReader::eval_product(double* v) {
  if (!eval_power(v)) return false;
  for (;;) {
    get_token(0);
    if (!(is_operator('*') || is_operator('/'))) break;
    const char op = token_[0];
    double r;
    if (!eval_power(&r)) return false;
    if (op == '/' && r == 0) return fail(kErrDivision);
    *v = op == '*' ? *v * r : *v / r;
  }
  // An opening bracket or equals sign right after a product is refused, so «2(3)» is an error, not
  // a multiplication.
  if (is_operator('(') || is_operator('=')) return fail(kErrExpression);
  unget_token();
  return true;
}

bool MilReader::eval_power(double* v) {
  if (!eval_signed(v)) return false;
  get_token(0);
  if (!is_operator('@')) {
    unget_token();
    return true;
  }
  double e;
  // Calling itself makes powers group from the right: 2@3@2 is 2@9 = 512. Signs and functions are
  // read by eval_signed before the power, so -2@2 is 4.
  if (!eval_power(&e)) return false;
  *v = std::pow(*v, e);
  return true;
}

bool MilReader::eval_signed(double* v) {
  get_token(0);
  double sign = 1;
  if (is_operator('-') || is_operator('+')) {
    sign = token_[0] == '-' ? -1 : 1;
    get_token(0);
  }
  const int f = cls_ == kTokFunction ? function_code(token_) : 0;
  if (!f) unget_token();
  // A function takes just the next primary: «SIN 30+1» is 1.5. The sign in front is applied after
  // the function.
  if (!eval_primary(v)) return false;
  switch (f) {
    case 1: *v = std::sin(*v * kDegToRad); break;
    case 2: *v = std::cos(*v * kDegToRad); break;
    case 3: *v = std::tan(*v * kDegToRad); break;
    case 4: *v = std::atan(*v) * kRadToDeg; break;
    case 5: *v = std::log(*v); break;
    case 6: *v = std::log10(*v); break;
    case 7: *v = std::fabs(*v); break;
    // INT cuts towards zero and NIN goes to the nearest whole number: a value of -2.7 becomes -2
    // with the first and -3 with the second.
    case 8: *v = std::trunc(*v); break;
    case 9: *v = std::round(*v); break;
    case 10:
      if (*v < 0) return fail(kErrNegativeRoot);
      *v = std::sqrt(*v);
      break;
    default: break;
  }
  *v *= sign;
  return true;
}

bool MilReader::eval_primary(double* v) {
  get_token(0);
  if (is_operator('(')) {
    if (!eval_sum(v)) return false;
    get_token(0);
    return is_operator(')') ? true : fail(kErrExpression);
  }
  if (cls_ == kTokNumber) {
    *v = std::atof(token_.c_str());
    return true;
  }
  if (token_ == "w" || token_ == "i") {
    const bool integer = token_ == "i";
    if (get_token(0) != kTokNumber) return fail(kErrExpression);
    unget_token();
    const int n = get_integer();
    const std::vector<MilVariable>& table = integer ? ints_ : reals_;
    // The latest definition holds, as it does for points.
    for (auto it = table.rbegin(); it != table.rend(); ++it)
      if (it->number == n) return *v = it->value, true;
    return fail(kErrScalar);
  }
  if (cls_ == kTokEnd) unget_token();
  return fail(kErrExpression);
}

// ---- Variables ----

bool MilReader::variable_statement(int number, bool integer) {
  get_token(0);
  if (!is_operator('=')) return fail(kErrSyntax);
  get_token(0);
  const bool ok = cls_ == kTokNumber || token_[0] == 'w' || token_[0] == 'i' ||
                  (cls_ == kTokOperator && std::strchr("()+-", token_[0]));
  if (!ok || token_.empty()) return fail(kErrSyntax);
  unget_token();
  double v;
  if (!evaluate(&v)) return false;
  if (integer) {
    // Refused before it is cut, so an integer variable holds a value in the range of int; 7.9 is
    // stored as 7.
    if (std::fabs(v) > INT_MAX) return fail(kErrExpression);
    v = std::trunc(v);
  }
  grow(integer ? ints_ : reals_);
  (integer ? ints_ : reals_).push_back({number, v});
  return true;
}

// ---- Statement loop ----

bool MilReader::get_entity() {
  // Kept because get_integer replaces token_.
  const char letter = token_[0];
  const int number = get_integer();
  if (!number) return fail(kErrSyntax);
  switch (letter) {
    case 'p':
      // The kind's own code replaces whatever error was set inside the statement; variable
      // statements keep theirs.
      if (!point_statement(number)) return error_ = kErrPoint, false;
      return true;
    case 's':
      if (!line_statement(number)) return error_ = kErrLine, false;
      return true;
    case 'c':
      if (!circle_statement(number)) return error_ = kErrCircle, false;
      return true;
    case 'k':
      if (!contour_statement(number)) return error_ = kErrUnqualified, false;
      // A true answer means the new contour is the last in the table. It is drawn at once, so an
      // error further on finds it already in the detail.
      contour_to_detail(contours_.back().elements);
      return true;
    case 'g':
      if (!group_statement(number)) return error_ = kErrUnqualified, false;
      return true;
    case 'i': return variable_statement(number, true);
    case 'w': return variable_statement(number, false);
    default: return true;
  }
}

bool MilReader::statement_loop() {
  while (read_line()) {
    // A line may hold several statements; tokens that start neither a command nor an entity are
    // passed over.
    while (cursor_ < buf_.size()) {
      const int c = get_token(0);
      if (c == kTokNone) return error_ = kErrExpression, false;
      if (c == kTokCommand) {
        if (!get_command() || error_) return false;
      } else if (c == kTokEntity) {
        if (!get_entity() || error_) return false;
      }
    }
  }
  return true;
}

void MilReader::run() {
  try {
    statement_loop();
  } catch (const std::bad_alloc&) {
    gprintf("Out of mem");
    error_ = kErrUnqualified;
  }
}

// ---- Tables ----

int MilReader::add_point(double x, double y) {
  // Derived points take numbers counting down from next_point_. The answer is the place in the
  // table, while add_line and add_circle answer the number; a MilElement holds both sorts, its
  // points by place and its line or circle by number.
  grow(points_);
  points_.push_back({--next_point_, {x, y, true}});
  return static_cast<int>(points_.size()) - 1;
}

int MilReader::add_line(const Ln& l) {
  grow(lines_);
  lines_.push_back({--next_line_, l});
  return next_line_;
}

int MilReader::add_circle(const Cr& c) {
  grow(circles_);
  circles_.push_back({--next_circle_, c});
  return next_circle_;
}

int MilReader::point_index(int number) const {
  for (size_t i = points_.size(); i-- > 0;)
    if (points_[i].number == number) return static_cast<int>(i);
  return -1;
}

const MilPoint* MilReader::find_point(int number) const {
  const int i = point_index(number);
  // The pointer is good until the table next grows.
  return i < 0 ? nullptr : &points_[static_cast<size_t>(i)];
}

Pt MilReader::point_at(int index) const {
  // A bad index, such as the -1 of an unset end, gives a point that is not valid rather than an
  // access outside the table.
  if (index < 0 || static_cast<size_t>(index) >= points_.size()) return {};
  return points_[static_cast<size_t>(index)].p;
}

Ln MilReader::line_of(int number) const {
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
    if (it->number == number) return it->l;
  return {};
}

Cr MilReader::circle_of(int number) const {
  // Contour elements look their circle up by number when they are drawn or joined, so they get the
  // latest definition at that moment.
  for (auto it = circles_.rbegin(); it != circles_.rend(); ++it)
    if (it->number == number) return it->c;
  return {};
}

MilContour* MilReader::contour_of(int number) {
  for (auto it = contours_.rbegin(); it != contours_.rend(); ++it)
    if (it->number == number) return &*it;
  return nullptr;
}

const MilContour* MilReader::find_contour(int number) const {
  return const_cast<MilReader*>(this)->contour_of(number);
}

// An undefined number gives NAN, which must be tested with isnan, since it equals nothing.
double MilReader::real(int number) const {
  for (auto it = reals_.rbegin(); it != reals_.rend(); ++it)
    if (it->number == number) return it->value;
  return NAN;
}

// ---- The entry ----

int ReadMilText(std::string_view text) {
  // Has to be in place before run(), because contours are drawn into the detail while the text is
  // being read.
  ToleranceScope2D tolerance(kImportTolerance);
  MilReader reader(text);
  reader.run();
  if (reader.error()) {
    if (reader.line().empty())
      gprintf("%s\n", "ERROR");
    else
      gprintf("ОШИБКА  %i (%s)\n\nСТРОКА:  %s\n", reader.error(), MilErrorText(reader.error()),
              reader.line().c_str());
  }
  return reader.error();
}

}  // namespace zor2d::mil

// A file that cannot be read is named in the import's own error, never
// with a line of an earlier reading.
extern "C" int ReadMilFile(const char* path) {
  std::string text;
  if (!zor2d::read_import_file(path, zor2d::mil::kMaxMilBytes, &text)) return 0;
  // The two answers run opposite: ReadMilText gives 0 for success, this function 1. A file that
  // could not be read also gives 0.
  return zor2d::mil::ReadMilText(text) == 0 ? 1 : 0;
}
