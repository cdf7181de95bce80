#pragma once
// Internal state and operations of the interpreter, shared by its units.
// One run at a time, process-wide, on the thread that called DoMacro.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/crt_random.h"
#include "platform/replace_file.h"
#include "zsl/zsl.h"

// Nothing declared here is part of the library's interface: calls between
// the interpreter's units then bind inside the library.
#pragma GCC visibility push(hidden)

namespace zsl {

// Error codes reported through ErrMes.
enum Err {
  kStop = 0, kSyntax = 100, kNoParen = 101, kLabelTwice = 102, kNoLabel = 104, kOpenQuote = 105,
  kArgMismatch = 106, kNoComma = 108, kNoThen = 110, kFuncArgType = 111, kNoArray = 112,
  kArrayExists = 113, kOnRange = 116, kKeywordExpected = 117, kTooLong = 200, kUnsupported = 201,
  kSqrtNeg = 300, kDivZero = 301, kModReal = 302, kAssignConst = 303, kTypeMismatch = 304,
  kCompareTypes = 305, kForType = 306, kNoTo = 307, kNeedInteger = 308, kStepZero = 309,
  kNegative = 310, kNullValue = 311, kDomain = 312, kParamConst = 313, kTooManyParams = 314,
  kParamList = 315, kParamIsFunc = 316, kFuncConst = 317, kNoMemory = 400, kInternal = 401,
  kFileName = 600, kFileNameLong = 601, kFileMode = 602, kNeedVariable = 603, kNoFileSlot = 604,
  kOpenFailed = 605, kBadFile = 606, kInputValues = 607, kFormatType = 608, kFormatBad = 609,
  kFormatValue = 610, kProcNameLong = 611, kProcTwice = 612, kProcEndTwice = 613, kProcUndefined = 614,
};

// Longest text a script can build; longer ones are "memory exhausted".
constexpr size_t kMaxTextLength = size_t{1} << 24;

// Thrown by ErrMes and caught by DoMacro.
struct Unwind {
  int code;
};

// A value of the given type with its whole payload zero. Initialising the
// payload union through its first member (the 32-bit integer) would leave
// the upper payload bytes undefined, and a null string or handle would then
// hold a garbage pointer.
inline ZslValue zero_value(uint32_t type = ZSL_INTEGER) {
  ZslValue v;
  v.type = type;
  v.v.h = nullptr;
  return v;
}

enum TokKind { TK_OTHER = 0, TK_DELIM = 1, TK_VAR = 2, TK_NUM = 3, TK_FUNC = 4, TK_KEYWORD = 5,
               TK_STRING = 6, TK_EOL = 7, TK_ARRAY = 8 };

// Keyword ids (row numbers of the keyword table).
enum Kw {
  KW_APPEND = 1, KW_AS, KW_BINARY, KW_CALL, KW_CLOSE, KW_CONST, KW_DIM, KW_DO, KW_ELSE, KW_ELSEIF,
  KW_END, KW_ENDFUNCTION, KW_ENDIF, KW_ENDSUB, KW_EXIT, KW_FOR, KW_FUNCTION, KW_GOTO, KW_GOSUB,
  KW_IF, KW_INPUT, KW_LOOP, KW_NEXT, KW_ON, KW_OPEN, KW_OUTPUT, KW_PRINT, KW_RANDOMIZE, KW_READ,
  KW_REM, KW_RETURN, KW_SHELL, KW_STEP, KW_SUB, KW_TEXT, KW_THEN, KW_TO, KW_UNTIL, KW_USING,
  KW_WEND, KW_WHILE, KW_WRITE,
};
const char* keyword_name(int id);
int find_keyword(const std::string& name);  // 0 when not a keyword

struct Token {
  int kind = TK_EOL;
  int main = 0;    // delimiter char, variable/array index, keyword id, function row ...
  int target = 0;  // constant flag, jump target, label, call row ...
  ZslValue num = zero_value();  // number literal
  char* str = nullptr;  // quoted string text (owned by the token list)
  int line = 0;    // end of line: offset of the line start in the script text
  // The expression that starts here, compiled on its first evaluation:
  // 0 not tried yet, -1 left to the token reader, n > 0 expression n - 1.
  int code = 0;
  // An assignment's expression that appends to the target string in place
  // (S$ = S$ + ...): 0 not tried yet, 1 yes, -1 no.
  int append = 0;
};

inline bool is_delim(const Token& t, char c) { return t.kind == TK_DELIM && t.main == c; }
inline bool is_kw(const Token& t, int id) { return t.kind == TK_KEYWORD && t.main == id; }
inline int vtype(const ZslValue& v) { return v.type & ZSL_TYPE_MASK; }
// Truncation toward zero; values outside the 32-bit range give INT32_MIN,
// as the processor's conversion does.
inline int32_t to_int32(double d) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(d);
}

// Owning temporary value: frees its string on destruction, so that an
// unwinding error never leaks.
struct Val {
  ZslValue v = zero_value();
  Val() = default;
  explicit Val(ZslValue x) : v(x) {}
  Val(const Val&) = delete;
  Val& operator=(const Val&) = delete;
  Val(Val&& o) noexcept : v(o.v) { o.v = zero_value(); }
  Val& operator=(Val&& o) noexcept {
    if (this != &o) { clear(); v = o.v; o.v = zero_value(); }
    return *this;
  }
  ~Val() { clear(); }
  void clear() {
    if (vtype(v) == ZSL_STRING) std::free(v.v.s);
    v = zero_value();
  }
  int t() const { return vtype(v); }
  char* release_string() { char* s = v.v.s; v.v.s = nullptr; return s; }
  static Val integer(int32_t i) { Val r; r.v.type = ZSL_INTEGER; r.v.v.i = i; return r; }
  static Val real(double d) { Val r; r.v.type = ZSL_REAL; r.v.v.r = d; return r; }
  static Val string(char* owned) { Val r; r.v.type = ZSL_STRING; r.v.v.s = owned; return r; }
};

struct Label {
  int number;
  int pos;
};

// Records in blocks that never move, so that addresses stay valid while the
// store grows: variable values (hosts keep GetVar pointers), and the nodes
// and statements compiled while outer ones are being run.
template <class T, size_t Shift>
class BlockStore {
 public:
  T& operator[](size_t i) { return blocks_[i >> Shift][i & kMask]; }
  const T& operator[](size_t i) const { return blocks_[i >> Shift][i & kMask]; }
  size_t size() const { return size_; }
  size_t push_back(const T& v) {
    reserve(size_ + 1);
    (*this)[size_] = v;
    return size_++;
  }
  // Entries beyond the old size keep what their block held (value-initialised
  // when the block is new).
  void resize(size_t n) {
    if (n > blocks_.size() << Shift) reserve(n);
    size_ = n;
  }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }
  // The records of the first block, or null while there are none.
  T* first_block() { return blocks_.empty() ? nullptr : blocks_[0].get(); }
  static constexpr size_t kBlock = size_t{1} << Shift;

 private:
  static constexpr size_t kMask = (size_t{1} << Shift) - 1;
  void reserve(size_t n) {
    while (blocks_.size() << Shift < n) blocks_.push_back(std::make_unique<T[]>(kMask + 1));
  }
  std::vector<std::unique_ptr<T[]>> blocks_;
  size_t size_ = 0;
};

// A scope's variable values, in blocks of 128; new entries are zero values
// of integer type until they are assigned.
using ValueStore = BlockStore<ZslValue, 7>;

// Variables and arrays of the main program, of a procedure template or of
// one procedure call. Records sit in deques so that their addresses stay
// valid while the tables grow (hosts keep GetVar pointers).
struct Scope {
  std::vector<std::string> var_names;
  std::unordered_map<std::string, int> var_index;
  ValueStore vars;
  std::vector<std::string> arr_names;
  std::unordered_map<std::string, int> arr_index;
  std::deque<ZslArray> arrays;
  std::vector<Label> labels;
  // call state
  int proc = -1;         // procedure this scope belongs to (template or call)
  int return_pos = 0;
  int caller_proc = -1;
  size_t loop_base = 0;  // the caller's (Run::loop_base)
  bool has_strings = false;  // a call's scope: whether any variable holds text
  ZslValue* ref_vars[64] = {};
  ZslArray* ref_arrays[64] = {};

  Scope() = default;
  Scope(const Scope&) = delete;
  ~Scope();
  int find_var(const std::string& n) const;
  int find_array(const std::string& n) const;
  int add_var(const std::string& n, uint32_t type);
  int add_array(const std::string& n);
};

struct Constant {
  std::string name;
  ZslValue v = zero_value();
};

struct Stmt;  // a compiled statement

enum ProcKind { PROC_NONE = 0, PROC_SUB = 1, PROC_FUNCTION = 2 };

struct Procedure {
  std::string name;
  int start = 0;
  int end = 0;
  std::unique_ptr<Scope> tmpl;
  int nparams = 0;
  int param_index[64] = {};
  bool param_array[64] = {};
  int kind = PROC_NONE;
  size_t first_mention = 0;  // line start of the line that first named it
  // The scopes of its calls by depth of recursion, kept for the next call
  // at that depth; depth of them are in use.
  std::vector<std::unique_ptr<Scope>> frames;
  size_t depth = 0;
  int template_strings = -1;  // whether any variable holds text; -1 not known yet
  std::vector<char> template_array_is_param;  // per array of the template
};

enum LoopKind { LOOP_FOR = 0, LOOP_WHILE = 1, LOOP_DO = 2 };

// A place a value is stored: a variable record, or an array element
// (resolved on every use, because the array may grow in between).
struct LRef {
  ZslValue* var = nullptr;
  ZslArray* arr = nullptr;
  int idx = 0;
  ZslValue* get() const { return arr ? &arr->elements[idx] : var; }
  explicit operator bool() const { return var || arr; }
};

struct LoopRecord {
  LRef var;
  ZslValue limit = zero_value();
  ZslValue step = zero_value();
  int kind = LOOP_FOR;
  int do_mode = 0;
  int body = 0;
  int exit = 0;
  int cond = 0;
};

struct FileSlot {
  FILE* f = nullptr;
  // A file opened for OUTPUT or APPEND is written through the platform's
  // file replacement: f is its stream, and the file takes its new contents
  // when it is closed (CLOSE or the end of the run).
  std::unique_ptr<plat::FileReplacement> out;
};

struct Tree;
struct Compiled;

struct Run {
  Run();
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  bool active = false;
  bool loading = false;
  std::string text;  // preprocessed script text
  size_t cursor = 0;
  size_t line_start = 0;
  bool first_line = true;

  std::vector<Token> tokens;
  int pos = 0;
  // For every token position, the first token of the line after it (after
  // the first end of line at or after it); -1 where no line follows.
  std::vector<int32_t> follow;
  // For every token position, the statement that starts there once its
  // first execution has compiled it.
  std::vector<Stmt*> statements;

  std::deque<Constant> consts;
  std::unordered_map<std::string, int> const_index;
  int rnd_index = -1;

  std::unique_ptr<Scope> main_scope;
  std::vector<Scope*> stack;  // pushed procedure calls (their procedures own them)
  Scope* top = nullptr;  // the pushed call on top of the stack, or null
  // The first block of the current scope's variable values (the variables
  // a script names are read and written there).
  ZslValue* frame = nullptr;
  Scope* scan_scope = nullptr;                // where the scan puts names

  std::vector<std::unique_ptr<Procedure>> procs;
  int cur_proc = -1;    // open declaration (scan) or running procedure
  int open_decl = -1;

  // Open loops; those of the running procedure call from loop_base on.
  std::vector<LoopRecord> loops;
  size_t loop_base = 0;
  // The loop record on top when it is of that kind and belongs to the
  // running call, else null.
  LoopRecord* loop_on_top(int kind) {
    return loops.size() > loop_base && loops.back().kind == kind ? &loops.back() : nullptr;
  }
  FileSlot files[20];

  int print_row = 2, print_col = 2;
  bool print_line_end = true;

  // The token the lexer was asked to read again.
  bool pushed = false;
  int pushback_kind = 0;
  std::string pushback_text;
  // A primary read ahead by a caller (CALL arguments), consumed by the
  // first primary the expression descent asks for.
  bool has_pending = false;
  Val pending;
  // Depth guards: nested expression levels and FUNCTION calls recurse on
  // the thread's stack, measured from DoMacro's frame and from the
  // outermost FUNCTION call's frame.
  int expr_nesting = 0;
  const char* stack_base = nullptr;
  int function_depth = 0;
  const char* function_stack_base = nullptr;
  // What the first executions compiled: expression trees and statements.
  std::unique_ptr<Tree> tree;
  std::unique_ptr<Compiled> compiled;

  Scope* scope() { return top ? top : main_scope.get(); }
  // Makes the call on top of the stack (or the main program) current.
  void set_top(Scope* s) {
    top = s;
    frame = scope() ? scope()->vars.first_block() : nullptr;
  }
};

// What the embedding program gives the interpreter.
struct Host {
  ZslErrorHandler error = nullptr;
  ZslPrintString print = nullptr;
  ZslStringEditor editor = nullptr;
  ZslBreakFxn break_test = nullptr;
  std::vector<ZslCallEntry> calls;  // the external CALL table
  std::string last_path;            // the script DoMacro was last given
};

// The interpreter's whole state: the host's wiring and the run. A process
// runs one script at a time (DoMacro refuses a second while one runs), so
// there is one interpreter in the process; its context object is the one
// namespace-scope variable of the interpreter.
struct Interpreter {
  Host host;
  Run run;
  plat::CrtRandom random{1};  // RND's generator
};
extern Interpreter g_interpreter;
inline Run& run() { return g_interpreter.run; }
inline Host& host() { return g_interpreter.host; }
// The variable of the current scope with that index.
inline ZslValue& variable(int index) {
  Run& r = run();
  if (static_cast<size_t>(index) < ValueStore::kBlock && r.frame) return r.frame[index];
  return r.scope()->vars[static_cast<size_t>(index)];
}
inline std::vector<ZslCallEntry>& call_table() { return host().calls; }

[[noreturn]] void fail(int code);
[[noreturn]] void fail_str(int code, const std::string& arg);
[[noreturn]] void fail_int(int code, int arg);
// The host's break test, asked after every line read and statement run.
inline bool break_requested() { return host().break_test && host().break_test() != 0; }
inline void poll_break_or_stop() {
  if (break_requested()) fail(kStop);
}
ZslPrintString print_callback();
ZslStringEditor editor_callback();

char* dup_string(const char* s);        // heap copy (null stays null); 400 when memory is short
char* dup_bytes(const char* s, size_t n);

// constants and variables
int find_constant(const std::string& name);
int add_constant(const std::string& name, uint32_t type);  // index (existing kept)
void add_predefined_constants();
uint32_t type_of_name(const std::string& name);
ZslValue& constant_value(int idx);

// token list
[[noreturn]] void fail(int code);
// The token at the current position; reading past the list stops the run.
inline const Token& peek() {
  Run& r = run();
  if (static_cast<size_t>(r.pos) >= r.tokens.size()) fail(kStop);
  return r.tokens[static_cast<size_t>(r.pos)];
}
// As peek, and moves on unless the token is an end of line.
inline const Token& next() {
  const Token& t = peek();
  if (t.kind != TK_EOL) ++run().pos;
  return t;
}
void unget();
void skip_to_next_line();
bool next_line();  // text cursor
void add_token(const Token& t);
int line_number_of(size_t line_start);

// scan, passes, execution
void scan_line();
void resolve_labels();
void match_loops();
void match_if_blocks();
void exec_statement(const Token& t);
// IF, ELSEIF or ELSE read from the tokens, from the keyword's words on.
void exec_if(int kw, int target);
// Whether a FOR loop runs another pass with its variable's value.
inline bool for_continues(const ZslValue& var, const ZslValue& limit, const ZslValue& step) {
  if (vtype(var) == ZSL_INTEGER) {
    return step.v.i > 0 ? var.v.i <= limit.v.i : var.v.i >= limit.v.i;
  }
  return step.v.r > 0 ? var.v.r <= limit.v.r : var.v.r >= limit.v.r;
}
// GOTO: leaves the loops the target lies outside of and moves there.
void goto_position(int target);
// The passes of the loops, with the loop record on top of the loop stack
// (error 100 when it is not of the loop's kind). NEXT: the body's position
// when the loop goes on, -1 when it ended; WEND and LOOP: the position to
// continue at; EXIT FOR (0), DO (1), WHILE (2): the loop's exit. A loop that
// ends is popped.
int next_for_pass();
int next_while_pass();
int next_do_pass();
int exit_loop(int kind);
// The first token of the line after pos; the run stops when none follows.
inline int line_after(int pos) {
  const Run& r = run();
  const int line = static_cast<size_t>(pos) < r.follow.size() ? r.follow[static_cast<size_t>(pos)] : -1;
  if (line < 0) fail(kStop);
  return line;
}
// Compiled statements: the jump table is made before the run starts.
void prepare_statements();
void forget_statements();
// Runs statements from the line after the current position until the line
// that starts at end_pos (kToTheEnd: until the run stops).
constexpr int kToTheEnd = -2;
void run_statements(int end_pos);

// expressions
// Nested expression levels (parentheses, arguments, indexes) recurse on the
// thread's stack; past kMaxNesting the run stops with "memory exhausted".
// The stack is watched as well: frames are larger in instrumented builds,
// where the levels alone would run past the end of the stack.
constexpr int kMaxNesting = 3000;
constexpr std::ptrdiff_t kMaxExprStack = 4 << 20;
inline bool expr_stack_exhausted() {
  const char here = 0;
  const char* base = run().stack_base;
  return base && base - &here > kMaxExprStack;
}
struct ExprNesting {
  ExprNesting() {
    if (run().expr_nesting >= kMaxNesting || expr_stack_exhausted()) fail(kNoMemory);
    ++run().expr_nesting;
  }
  ~ExprNesting() { --run().expr_nesting; }
  ExprNesting(const ExprNesting&) = delete;
  ExprNesting& operator=(const ExprNesting&) = delete;
};
// Evaluates the expression at the current position: compiled on its first
// evaluation there, read from the tokens when it cannot be compiled.
Val eval();
// Evaluates an expression whose first primary has already been read.
Val eval_after_primary(Val first);
bool truth(const ZslValue& v);
void assign(const LRef& target);
Val copy_value(const ZslValue& src);  // strings duplicated
void arith(Val& l, Val& r, int op);   // the result replaces l
int32_t int_arith(int32_t a, int32_t b, int op);
double real_arith(double a, double b, int op);
void apply_prefix(Val& v, int op);    // prefix "-", "+", "~"
enum Comparison { CMP_EQ, CMP_NE, CMP_LT, CMP_LE, CMP_GT, CMP_GE };
// The comparison operator ("=", "<>", "<", "<=", ">", ">=") at a token
// position, and its length in tokens (0 when none starts there).
int comparison_at(int pos, int* length);
bool compare_holds(const Val& l, const Val& r, int comparison);
// An element index that is not negative, with the array grown to hold it.
int element_index(ZslArray* a, int32_t idx);
// Compiled expressions: the index of the expression that starts at the
// token position, or -1 when it is left to the token reader.
int compile_expression(int pos);
// The truth of the expression at the current position (conditions).
bool eval_truth();
// Stores the numeric expression at the current position into a numeric
// target without value records; false (nothing read) when the expression
// is not a compiled numeric one.
bool assign_number(const LRef& target);
// S$ = S$ + A$ + ...: appends to the target's text in place instead of
// copying it; false (nothing read) when the assignment has another shape.
bool assign_text(const LRef& target);
void forget_compiled_expressions();
// Compiled expressions by their index: the one that starts at a token
// position (compiled on first use, -1 when left to the token reader), its
// type when the names fix it (-1 otherwise), the token after it, and its
// evaluation as each caller needs it.
int expression_at(int pos);
int expression_type(int expression);
int expression_end(int expression);
int32_t expression_int(int expression);  // of integer type
double expression_real(int expression);  // of integer or real type
Val expression_value(int expression);
bool expression_truth(int expression);
// Whether S$ = <expression> can append to the variable's text in place.
bool expression_appends_to(int expression, int variable);
void append_expression(int expression, ZslValue& target);
LRef lref_from_token(const Token& t);  // variable or array element (reads "[i]")
ZslValue read_value(const Token& t);   // variable value (refreshes RND)
ZslArray& array_of(const Token& t);
ZslArray* array_in_scope(Scope* s, int idx);
void store_converted(ZslValue* target, Val&& v);

// built-ins
int find_function(const std::string& upper_name);
int function_arity(int row);
Val apply_function(int row, std::vector<Val>& args);
Val call_function(int row);
double real_rnd();
void seed_rnd(uint32_t seed);

// statements of files, output and arrays
void exec_print();
void exec_input();
void exec_open();
void exec_close();
void exec_write();
void prescan_dim();
void copy_array(ZslArray& dst, const ZslArray& src);
void free_array(ZslArray& a);
// Closes the slot's file; one opened for OUTPUT or APPEND takes its new
// contents then (when they could not be written whole, the file stays as it
// was).
void close_file(FileSlot& slot);
void close_all_files();

// procedures
// Arguments of a procedure call, read in the caller's scope before the
// callee's scope exists; a few are held without allocating.
class CallArgs {
 public:
  explicit CallArgs(size_t count)
      : n(count), values(reinterpret_cast<Val*>(inline_values_)), vars(inline_vars_), arrays(inline_arrays_) {
    if (count <= kInline) {
      // Only the slots of this call are made.
      for (size_t i = 0; i < count; ++i) {
        new (&values[i]) Val();
        vars[i] = nullptr;
        arrays[i] = nullptr;
      }
      return;
    }
    more_values_.resize(count);
    more_vars_.assign(count, nullptr);
    more_arrays_.assign(count, nullptr);
    values = more_values_.data();
    vars = more_vars_.data();
    arrays = more_arrays_.data();
  }
  ~CallArgs() {
    if (n > kInline) return;
    for (size_t i = 0; i < n; ++i) values[i].~Val();
  }
  CallArgs(const CallArgs&) = delete;
  CallArgs& operator=(const CallArgs&) = delete;
  size_t n;
  Val* values;
  ZslValue** vars;    // caller variables that receive results (SUB)
  ZslArray** arrays;  // caller arrays

 private:
  static constexpr size_t kInline = 8;
  alignas(Val) unsigned char inline_values_[kInline * sizeof(Val)];
  ZslValue* inline_vars_[kInline];
  ZslArray* inline_arrays_[kInline];
  std::vector<Val> more_values_;
  std::vector<ZslValue*> more_vars_;
  std::vector<ZslArray*> more_arrays_;
};
// Runs a FUNCTION with its arguments read; the run's position is the
// return position.
Val invoke_function(int proc, CallArgs& args);
// The same with number arguments of exactly the parameters' types.
Val invoke_function(int proc, const ZslValue* numbers);
// The type of a value parameter, -1 for an array parameter.
int procedure_param_type(int proc, int param);
// Enters a SUB with its arguments read; the run's position is the return
// position, and afterwards the SUB's start.
void start_sub(int proc, CallArgs& args);
inline Procedure& procedure(int idx) { return *run().procs[static_cast<size_t>(idx)]; }
bool procedure_param_is_array(int proc, int param);
void prescan_sub(bool is_function);
void prescan_end_proc(bool is_function, const std::string& token_text);
void check_procedures();
int find_or_add_procedure(const std::string& name);
void call_sub(int proc);
Val call_user_function(int proc);
void exec_endsub();
void exec_exit_proc(bool is_function);

// external CALL
void exec_external_call(int row);

// SHELL
void exec_shell();

// raw tokens for prescan steps of other units
int lex_kind(std::string* text);

// preprocessing
bool preprocess(const std::string& script, std::string& temp_path);
void report(const char* text, int code, ...);

std::string upper(std::string s);

}  // namespace zsl

#pragma GCC visibility pop
