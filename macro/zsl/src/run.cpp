// The run of one script, error reporting and unwinding, constants and
// variables, the external call table and the host interface.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "interp.h"
#include "compiled_statements.h"
#include "expression_tree.h"

namespace zsl {

namespace {

// Formats "Line %-d: %s" for the line that starts at line_start.
std::string located_text(size_t line_start) {
  Run& r = run();
  // The clamp keeps substr from throwing: a start equal to the text size is allowed and gives an
  // empty line, a larger one is not.
  if (line_start > r.text.size()) line_start = r.text.size();
  int number = line_number_of(line_start);
  size_t end = line_start;
  // At most 511 characters are taken, so the prefix, the widest number and the text together stay
  // below the 600 bytes of buf.
  while (end < r.text.size() && r.text[end] != '\r' && r.text[end] != '\n' && r.text[end] != '\0' &&
         end - line_start < 511)
    ++end;
  char buf[600];
  std::snprintf(buf, sizeof buf, "Line %-d: %s", number, r.text.substr(line_start, end - line_start).c_str());
  return buf;
}

// Finds the text offset of the line to blame. While loading it is the line being scanned.
// Afterwards the TK_EOL token that closes a line carries the offset, so the search runs forward
// from pos and falls back to the last token.
size_t current_line_start() {
  Run& r = run();
  if (r.loading || r.tokens.empty()) return r.line_start;
  for (size_t i = static_cast<size_t>(r.pos); i < r.tokens.size(); ++i)
    if (r.tokens[i].kind == TK_EOL) return static_cast<size_t>(r.tokens[i].line);
  return static_cast<size_t>(r.tokens.back().line);
}

void call_error_handler(const char* text, int code, va_list args) {
  if (host().error) host().error(text, code, args);
}

void report_at_current_line(int code, va_list args) {
  // Code 0 prints nothing, but raise() and ErrMes() still unwind with it, which allows a silent
  // stop.
  if (code == 0) return;
  std::string text = run().active ? located_text(current_line_start()) : std::string("Line 0: ");
  call_error_handler(text.c_str(), code, args);
}

// Reports first and throws second, because the message is cut from r.text, which clean_up()
// empties once DoMacro has caught the Unwind.
[[noreturn]] void raise(int code, ...) {
  va_list ap;
  va_start(ap, code);
  report_at_current_line(code, ap);
  va_end(ap);
  throw Unwind{code};
}

}  // namespace

Interpreter g_interpreter;

// Constructor and destructor are defined here, where Tree and Compiled are complete types, as
// unique_ptr needs them to be for deletion.
Run::Run() : tree(std::make_unique<Tree>()), compiled(std::make_unique<Compiled>()) {}
Run::~Run() = default;

void fail(int code) { raise(code); }
void fail_str(int code, const std::string& arg) { raise(code, arg.c_str()); }
void fail_int(int code, int arg) { raise(code, arg); }

// Unlike raise(), this takes the location text from the caller and returns normally, so the caller
// must end its own work. Negative codes are dropped too.
void report(const char* text, int code, ...) {
  if (code <= 0) return;
  va_list ap;
  va_start(ap, code);
  call_error_handler(text, code, ap);
  va_end(ap);
}

ZslPrintString print_callback() { return host().print; }
ZslStringEditor editor_callback() { return host().editor; }

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Copies exactly n bytes, zero bytes included, and adds a terminator. The block comes from malloc
// because owners release strings with std::free. Failure throws, so the result is never null.
char* dup_bytes(const char* s, size_t n) {
  char* p = static_cast<char*>(std::malloc(n + 1));
  if (!p) fail(kNoMemory);
  std::memcpy(p, s, n);
  p[n] = '\0';
  return p;
}

char* dup_string(const char* s) { return s ? dup_bytes(s, std::strlen(s)) : nullptr; }

uint32_t type_of_name(const std::string& name) {
  return static_cast<uint32_t>(VarType(name.c_str()));
}

// ---------------------------------------------------------------- scopes

Scope::~Scope() {
  // String variables own their text, so whatever is stored in one must come from malloc or strdup.
  for (size_t i = 0; i < vars.size(); ++i)
    if (vtype(vars[i]) == ZSL_STRING) std::free(vars[i].v.s);
  for (ZslArray& a : arrays) free_array(a);
}

int Scope::find_var(const std::string& n) const {
  auto it = var_index.find(n);
  return it == var_index.end() ? -1 : it->second;
}

int Scope::find_array(const std::string& n) const {
  auto it = arr_index.find(n);
  return it == arr_index.end() ? -1 : it->second;
}

// Does not look for an existing name: a duplicate would get a new slot while var_index kept the
// old one. Call find_var first. The index is the position in both vars and var_names, which must
// grow together.
int Scope::add_var(const std::string& n, uint32_t type) {
  int idx = static_cast<int>(vars.size());
  vars.push_back(zero_value(type));
  var_names.push_back(n);
  var_index.emplace(n, idx);
  return idx;
}

int Scope::add_array(const std::string& n) {
  int idx = static_cast<int>(arrays.size());
  arrays.push_back(ZslArray{0, nullptr});
  arr_names.push_back(n);
  arr_index.emplace(n, idx);
  return idx;
}

// ---------------------------------------------------------------- constants

int find_constant(const std::string& name) {
  auto it = run().const_index.find(name);
  return it == run().const_index.end() ? -1 : it->second;
}

// Returns the index of an existing constant unchanged, even if the type asked for differs. The
// caller fills in the value afterwards.
int add_constant(const std::string& name, uint32_t type) {
  Run& r = run();
  int idx = find_constant(name);
  if (idx >= 0) return idx;
  Constant c;
  c.name = name;
  c.v.type = type | ZSL_CONSTANT_BIT;
  r.consts.push_back(c);
  idx = static_cast<int>(r.consts.size()) - 1;
  r.const_index.emplace(name, idx);
  if (name == "RND") r.rnd_index = idx;
  return idx;
}

ZslValue& constant_value(int idx) {
  Run& r = run();
  ZslValue& v = r.consts[static_cast<size_t>(idx)].v;
  // RND has no fixed value: each access through here draws a new number into its slot before the
  // reference is returned.
  if (idx == r.rnd_index) v.v.r = real_rnd();
  return v;
}

void add_predefined_constants() {
  Run& r = run();
  auto add = [&](const char* name, uint32_t type) -> ZslValue* {
    // A constant the host added before the run wins over the predefined one of the same name. The
    // null result tells the caller not to overwrite it.
    if (find_constant(name) >= 0) return nullptr;
    return &r.consts[static_cast<size_t>(add_constant(name, type))].v;
  };
  if (ZslValue* v = add("PI", ZSL_REAL)) v->v.r = 3.141592653589793;
  add("NULL@", ZSL_HANDLE);
  add("NULL$", ZSL_STRING);
  // The text is duplicated even for a literal, since free_constants() frees the string of each
  // string constant.
  if (ZslValue* v = add("NL$", ZSL_STRING)) v->v.s = dup_string("\n");
  if (ZslValue* v = add("CR$", ZSL_STRING)) v->v.s = dup_string("\r");
  add("RND", ZSL_REAL);
  int rnd = find_constant("RND");
  r.rnd_index = rnd;
}

// ---------------------------------------------------------------- tokens

void unget() {
  if (run().pos > 0) --run().pos;
}

// Leaves pos on the first token after the next TK_EOL. If pos already stands on one, only that one
// is passed. Running off the list ends the run with kStop.
void skip_to_next_line() {
  Run& r = run();
  while (true) {
    if (static_cast<size_t>(r.pos) >= r.tokens.size()) fail(kStop);
    if (r.tokens[static_cast<size_t>(r.pos)].kind == TK_EOL) {
      ++r.pos;
      if (static_cast<size_t>(r.pos) >= r.tokens.size()) fail(kStop);
      return;
    }
    ++r.pos;
  }
}

void add_token(const Token& t) { run().tokens.push_back(t); }

int line_number_of(size_t line_start) {
  const std::string& s = run().text;
  int n = 1;
  // Every line end counts, a CR LF pair once. (Skipping whatever follows a
  // line end would also swallow the line end of an empty line.)
  for (size_t i = 0; i < line_start && i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      ++n;
      ++i;
    } else if (s[i] == '\r' || s[i] == '\n') {
      ++n;
    }
  }
  return n;
}

// ---------------------------------------------------------------- external CALL

void exec_external_call(int row) {
  std::vector<ZslCallEntry>& table = call_table();
  if (table.empty() || row < 0 || static_cast<size_t>(row) >= table.size()) fail(kStop);
  // The row is copied because the called function may itself add rows, and a push_back can move
  // the table.
  const ZslCallEntry entry = table[static_cast<size_t>(row)];
  if (!is_delim(next(), '(')) fail(kSyntax);
  // Each parameter takes two characters, a kind and a type: "vias" means an integer value, then a
  // string array. A null signature means no parameters.
  const size_t n = entry.signature ? std::strlen(entry.signature) / 2 : 0;
  // Sized once and not grown later, because ptrs holds addresses inside these elements.
  std::vector<Val> values(n);
  std::vector<void*> ptrs(n, nullptr);
  std::vector<LRef> targets(n);  // plain variables and elements that receive results
  for (size_t i = 0; i < n; ++i) {
    const char c = entry.signature[2 * i];
    const char t = entry.signature[2 * i + 1];
    if (i > 0 && !is_delim(next(), ',')) fail(kNoComma);
    if (c == 'a') {
      const Token& tok = next();
      if (tok.kind != TK_ARRAY) fail(kArgMismatch);
      ZslArray& a = array_of(tok);
      // An array without elements has no type to compare yet, so it is accepted for any type
      // letter.
      if (a.count > 0) {
        int want = t == 'i' ? ZSL_INTEGER : t == 'e' ? ZSL_HANDLE : t == 's' ? ZSL_STRING : t == 'r' ? ZSL_REAL : -1;
        if (want >= 0 && vtype(a.elements[0]) != want) fail(kArgMismatch);
      }
      // The function gets the script's own array, so its changes take effect at once and need no
      // copying back.
      ptrs[i] = &a;
    } else if (c == 'v') {
      int want = t == 'e' ? ZSL_HANDLE : t == 'i' ? ZSL_INTEGER : t == 'r' ? ZSL_REAL : t == 's' ? ZSL_STRING : -1;
      if (want < 0) fail(kArgMismatch);
      const Token& first = peek();
      if (first.kind == TK_VAR || first.kind == TK_ARRAY) {
        // Read a variable or element once; it receives the result when it
        // stands alone (and is no constant), else it starts the argument's
        // expression.
        ++run().pos;
        LRef ref = lref_from_token(first);
        const Token& after = peek();
        const ZslValue raw = first.kind == TK_VAR ? read_value(first) : *ref.get();
        Val head(raw);
        head.v.type &= ~static_cast<uint32_t>(ZSL_CONSTANT_BIT);
        if (head.t() == ZSL_STRING) {
          head.v.v.s = nullptr;  // owned only once the copy exists
          head.v.v.s = dup_string(raw.v.s);
        }
        // In CALL F(A#, B#+1) the first argument becomes a target and is written back; the second
        // is only a computed value.
        if ((is_delim(after, ',') || is_delim(after, ')')) && !(ref.get()->type & ZSL_CONSTANT_BIT)) {
          targets[i] = ref;
          values[i] = std::move(head);
        } else {
          values[i] = eval_after_primary(std::move(head));
        }
      } else {
        values[i] = eval();
      }
      if (values[i].t() != want) fail(kArgMismatch);
      // Points at the working copy, not at the script's variable. The variable changes only in the
      // loop after the call, so a function that throws leaves it as it was.
      ptrs[i] = &values[i].v.v;
    } else {
      fail(kArgMismatch);
    }
  }
  if (!is_delim(next(), ')')) fail(kNoParen);
  const int after_call = run().pos;
  entry.fn(n ? ptrs.data() : nullptr);
  // Whatever the function did to the read position, the script goes on right after the closing
  // parenthesis.
  run().pos = after_call;
  // Results are stored in argument order, so when one variable is passed twice, the later copy
  // decides its final value.
  for (size_t i = 0; i < n; ++i) {
    if (!targets[i]) continue;
    ZslValue* dst = targets[i].get();
    if (vtype(*dst) == ZSL_STRING) {
      std::free(dst->v.s);
      // Ownership moves from the copy to the variable. Without the release both would free the
      // same text.
      dst->v.s = values[i].release_string();
    } else {
      dst->v = values[i].v.v;
    }
  }
}

// ---------------------------------------------------------------- the run

namespace {

void free_constants(Run& r) {
  for (Constant& c : r.consts)
    if (vtype(c.v) == ZSL_STRING) std::free(c.v.v.s);
  r.consts.clear();
  r.const_index.clear();
  // A stale index would make constant_value() overwrite whichever constant takes that slot in a
  // later run.
  r.rnd_index = -1;
}

// Runs after each started run, failed or not. It also drops constants, main variables and the call
// table, so a host must register them again before the next DoMacro.
void clean_up() {
  Run& r = run();
  r.text.clear();
  r.text.shrink_to_fit();
  r.loops.clear();
  r.loop_base = 0;
  r.stack.clear();
  r.set_top(nullptr);
  r.main_scope.reset();
  r.frame = nullptr;
  r.scan_scope = nullptr;
  r.procs.clear();
  free_constants(r);
  close_all_files();
  // Tokens own their str, and clearing the vector would not free it.
  for (Token& t : r.tokens) std::free(t.str);
  forget_compiled_expressions();
  forget_statements();
  r.tokens.clear();
  r.tokens.shrink_to_fit();
  r.follow.clear();
  r.follow.shrink_to_fit();
  r.statements.clear();
  r.statements.shrink_to_fit();
  ZSL_ClearCallTable();
  r.cur_proc = -1;
  r.open_decl = -1;
  r.pos = 0;
  r.loading = false;
  r.active = false;
}

bool load_script(const std::string& temp_path) {
  Run& r = run();
  r.tokens.clear();
  r.tokens.reserve(512);
  // Binary mode keeps CR and LF as they are in the file, so offsets into r.text match what
  // line_number_of() counts.
  std::ifstream in(temp_path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  r.text = ss.str();
  add_predefined_constants();
  for (FileSlot& f : r.files) close_file(f);
  r.print_row = 2;
  r.print_col = 2;
  r.print_line_end = true;
  r.procs.clear();
  r.cur_proc = -1;
  r.open_decl = -1;
  return true;
}

void execute() {
  Run& r = run();
  r.pos = 0;
  r.stack.clear();
  r.set_top(nullptr);
  // Sizes the follow and statement tables to the finished token list, so no token may be added
  // after this.
  prepare_statements();
  run_statements(kToTheEnd);
}

}  // namespace

}  // namespace zsl

using namespace zsl;

extern "C" {

// Returns 1 in every case; a host learns of errors only through its error handler.
int DoMacro(const char* path) {
  Run& r = run();
  if (r.active) return 1;  // one run at a time; a host function must not start another
  const char frame = 0;
  // The address of a local is valid only during this call, hence the reset to null before
  // returning.
  r.stack_base = &frame;
  std::string p = path ? path : "";
  host().last_path = p.substr(0, 299);
  // Set before preprocessing, because ErrMes() unwinds only while a run is active.
  r.active = true;
  r.loading = true;
  r.line_start = 0;
  std::string temp;
  try {
    if (p.size() >= 300) {
      report("", kOpenFailed, p.c_str());
    } else if (preprocess(p, temp) && load_script(temp)) {
      // The scope may already exist: GetVar() creates it when the host sets variables before the
      // run, and those values are kept.
      if (!r.main_scope) r.main_scope = std::make_unique<Scope>();
      r.scan_scope = r.main_scope.get();
      r.pos = 0;
      add_token(Token{});  // the list starts with an end of line
      r.cursor = 0;
      r.first_line = true;
      while (next_line()) {
        scan_line();
        if (break_requested()) break;
      }
      Token end;
      end.kind = TK_KEYWORD;
      end.main = KW_END;
      // The added END stops a script that runs past its last line. The TK_EOL after it gives
      // errors there an offset, the end of the text.
      add_token(end);
      Token eol;
      eol.line = static_cast<int>(r.text.size());
      add_token(eol);
      check_procedures();
      // From here errors are located through pos and the tokens instead of the line being scanned.
      r.loading = false;
      // Labels, loops and IF blocks are settled before execution, since the statement compiler
      // copies jump targets out of the tokens.
      resolve_labels();
      match_loops();
      match_if_blocks();
      execute();
    }
  } catch (const Unwind&) {
  } catch (const std::bad_alloc&) {
    // raise() reports and then throws Unwind. The handlers beside this one do not catch that, so
    // it needs a try of its own.
    try {
      raise(kNoMemory);
    } catch (const Unwind&) {
    }
  } catch (const std::exception& e) {
    // Anything else a host function lets escape ends the run, not the process.
    try {
      raise(kInternal, e.what());
    } catch (const Unwind&) {
    }
  } catch (...) {
    try {
      raise(kInternal, "unknown exception");
    } catch (const Unwind&) {
    }
  }
  // Must follow the handlers above, which still need the script text to name the line.
  clean_up();
  r.stack_base = nullptr;
  if (!temp.empty()) std::remove(temp.c_str());
  return 1;
}

// Inside a run this does not return. Outside one it does, so callers here must follow it with a
// return of their own.
void ErrMes(int code, ...) {
  va_list ap;
  va_start(ap, code);
  report_at_current_line(code, ap);
  va_end(ap);
  if (run().active) throw Unwind{code};
}

// The name's last character decides how the value is read: int for #, char* for $, void* for @,
// otherwise double. AddConstant("X", 1) is therefore wrong and must pass 1.0. Returns the index
// plus one, and 0 when nothing was added.
int AddConstant(const char* name, ...) {
  if (!name) return 0;
  std::string n = name;
  if (n.size() >= 64) {
    ErrMes(kStop);
    return 0;
  }
  if (find_constant(n) >= 0) return 0;
  va_list ap;
  va_start(ap, name);
  const uint32_t type = type_of_name(n);
  ZslValue v = zero_value(type);
  switch (type) {
    case ZSL_INTEGER: v.v.i = va_arg(ap, int); break;
    case ZSL_REAL: v.v.r = va_arg(ap, double); break;
    case ZSL_HANDLE: v.v.h = va_arg(ap, void*); break;
    default: {
      const char* s = va_arg(ap, const char*);
      v.v.s = s ? strdup(s) : nullptr;
      if (s && !v.v.s) {
        // Comes before ErrMes(), which may throw and skip the va_end below.
        va_end(ap);
        ErrMes(kNoMemory);
        return 0;
      }
    }
  }
  va_end(ap);
  int idx = add_constant(n, type);
  // Copies only the value, so the type keeps the constant bit that add_constant() set.
  run().consts[static_cast<size_t>(idx)].v.v = v.v;
  return idx + 1;
}

// Makes a zero constant and then clears its constant bit, leaving a writable slot. GetVar() tries
// constants before scopes, so it returns this slot whichever procedure is running.
ZslValue* AddSharedName(const char* name) {
  switch (VarType(name)) {
    case ZSL_INTEGER: AddConstant(name, 0); break;
    // The cast matters: a variadic call passes no type, and AddConstant() reads a pointer here.
    case ZSL_STRING: AddConstant(name, static_cast<const char*>(nullptr)); break;
    case ZSL_HANDLE: AddConstant(name, static_cast<void*>(nullptr)); break;
    default: AddConstant(name, 0.0); break;
  }
  ZslValue* v = GetVar(name);
  if (v) v->type &= ~static_cast<uint32_t>(ZSL_CONSTANT_BIT);
  return v;
}

// Looks among constants first, then in the current scope, and creates a missing variable with a
// zero value. Pointers it returns do not outlive the run, because clean_up() discards both stores.
ZslValue* GetVar(const char* name) {
  if (!name) return nullptr;
  std::string n = name;
  if (n.size() >= 64) {
    ErrMes(kStop);
    return nullptr;
  }
  Run& r = run();
  int c = find_constant(n);
  if (c >= 0) return &r.consts[static_cast<size_t>(c)].v;
  if (!r.main_scope) r.main_scope = std::make_unique<Scope>();
  Scope* s = r.loading && r.scan_scope ? r.scan_scope : r.scope();
  // A pushed call holds no names: look the name up among its procedure's template.
  const Scope* names = s;
  if (s->proc >= 0 && s != r.main_scope.get() && s->var_names.empty() && static_cast<size_t>(s->proc) < r.procs.size())
    names = r.procs[static_cast<size_t>(s->proc)]->tmpl.get();
  int idx = names->find_var(n);
  // A call's values stand in the same order as its template's names, so an index found in one
  // serves for the other.
  if (idx >= 0 && static_cast<size_t>(idx) < s->vars.size()) return &s->vars[static_cast<size_t>(idx)];
  if (names != s) return nullptr;  // a call cannot get names of its own
  idx = s->add_var(n, type_of_name(n));
  return &s->vars[static_cast<size_t>(idx)];
}

int VarType(const char* name) {
  if (!name || !*name) return ZSL_REAL;
  switch (name[std::strlen(name) - 1]) {
    case '#': return ZSL_INTEGER;
    case '$': return ZSL_STRING;
    case '@': return ZSL_HANDLE;
    default: return ZSL_REAL;
  }
}

// Frees old before reading src, so src must not point into old. The result is null when src is
// null or memory runs out.
char* StrReset(char* old, const char* src) {
  std::free(old);
  return src ? strdup(src) : nullptr;
}

int SetArraySize(ZslArray* a, int n, uint32_t type) {
  if (!a || n < 0) return a ? a->count : 0;
  // Rounds up so that index n itself is valid: 31 gives 32 elements, 32 gives 64. The wider type
  // keeps the largest int from overflowing.
  const long long wanted = (static_cast<long long>(n) / 32 + 1) * 32;
  // Far beyond what a script needs; refused before the machine runs out of memory.
  constexpr long long kMaxElements = 1LL << 26;
  if (wanted > kMaxElements) {
    ErrMes(kNoMemory);
    return a->count;
  }
  const int count = static_cast<int>(wanted);
  // Arrays never shrink, so a smaller request leaves the elements alone.
  if (count <= a->count) return a->count;
  // The result goes into p first, because a failed realloc leaves the old block in place and still
  // owned. A successful one may move it, so earlier element pointers become invalid.
  void* p = std::realloc(a->elements, sizeof(ZslValue) * static_cast<size_t>(count));
  if (!p) {
    ErrMes(kNoMemory);
    return a->count;
  }
  a->elements = static_cast<ZslValue*>(p);
  for (int i = a->count; i < count; ++i) {
    a->elements[i].type = type & ~static_cast<uint32_t>(ZSL_CONSTANT_BIT);
    a->elements[i].v.h = nullptr;
    a->elements[i].v.r = 0.0;
  }
  a->count = count;
  return count;
}

FILE* GetFilePtr(int n) {
  Run& r = run();
  // The range is tested before the slot is read; valid numbers are 0 to 19, and the slot must hold
  // an open file.
  if (n < 0 || n > 19 || !r.files[n].f) {
    ErrMes(kBadFile);
    return nullptr;
  }
  return r.files[n].f;
}

void ZSL_AddCallTable(const ZslCallEntry* rows, int count) {
  std::vector<ZslCallEntry>& t = call_table();
  for (int i = 0; i < count; ++i) {
    const ZslCallEntry& row = rows[i];
    if (!row.name) continue;
    const std::string up = upper(row.name);
    bool replaced = false;
    for (ZslCallEntry& e : t) {
      if (up == e.name) {
        // Replacing in place keeps the row number, by which tokens and compiled statements refer
        // to the entry. The signature text is not copied, so the host must keep it alive while the
        // row is in use.
        e = row;
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    try {
      t.push_back(row);
    } catch (const std::bad_alloc&) {
      t.clear();
      return;
    }
  }
}

void ZSL_ClearConstants(void) {
  Run& r = run();
  // Ignored during a run, when compiled statements hold pointers into the constants.
  if (!r.active) free_constants(r);
}

void ZSL_ClearCallTable(void) {
  call_table().clear();
  call_table().shrink_to_fit();
}

void ZSL_SetCallTable(void) {}

void ZSL_GetZslPath(char* buffer) {
  if (!buffer) return;
  const std::string& p = host().last_path;
  // The buffer needs up to 300 bytes, since DoMacro keeps at most 299 characters of the path.
  std::memcpy(buffer, p.c_str(), p.size() + 1);
}

// These callbacks belong to the host record, which clean_up() does not reset, so they stay set for
// later runs.
void ZSL_SetErrorHandler(ZslErrorHandler fn) { host().error = fn; }
void ZSL_SetPrintString(ZslPrintString fn) { host().print = fn; }
void ZSL_SetStringEditor(ZslStringEditor fn) { host().editor = fn; }
void ZSL_SetBreakFxn(ZslBreakFxn fn) { host().break_test = fn; }

}  // extern "C"
