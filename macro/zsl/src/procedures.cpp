// SUB and FUNCTION: declaration while the script is read, calls with
// their scopes, argument passing, return and EXIT.
#include <cstddef>
#include <new>

#include "interp.h"

namespace zsl {

namespace {

// Procedure calls push a scope each, and nested FUNCTION evaluations also
// use the thread's stack; past this depth of calls (SUB and FUNCTION
// together), or past this much stack (frames are larger in instrumented
// builds), the run stops with "memory exhausted" instead of growing
// without limit.
constexpr size_t kMaxCallDepth = 1000;
constexpr std::ptrdiff_t kMaxFunctionStack = 2 << 20;

bool stack_exhausted() {
  const char here = 0;
  const char* base = run().function_stack_base;
  return base && base - &here > kMaxFunctionStack;
}

void check_call_limits() {
  if (run().stack.size() >= kMaxCallDepth || stack_exhausted()) fail(kNoMemory);
}

Procedure& proc_at(int idx) { return *run().procs[static_cast<size_t>(idx)]; }

const std::vector<char>& array_params(Procedure& p) {
  const size_t count = p.tmpl->arrays.size();
  if (p.template_array_is_param.size() != count) {
    p.template_array_is_param.assign(count, 0);
    for (int k = 0; k < p.nparams; ++k)
      if (p.param_array[k]) p.template_array_is_param[static_cast<size_t>(p.param_index[k])] = 1;
  }
  return p.template_array_is_param;
}

// The scope of a call of p at the next depth: the template's values
// (strings empty) and arrays of the template's sizes (array parameters
// empty). Each depth keeps its scope for the next call at that depth.
Scope& scope_from_template(Procedure& p, int idx) {
  if (p.depth == p.frames.size()) {
    p.frames.push_back(std::make_unique<Scope>());
    p.frames.back()->proc = idx;
  }
  Scope& s = *p.frames[p.depth++];
  Scope& t = *p.tmpl;
  const size_t n = t.vars.size();
  if (p.template_strings < 0) {
    p.template_strings = 0;
    for (size_t i = 0; i < n; ++i)
      if (vtype(t.vars[i]) == ZSL_STRING) p.template_strings = 1;
  }
  s.vars.resize(n);
  s.has_strings = p.template_strings;
  if (n > 0 && n <= ValueStore::kBlock) {
    ZslValue* to = s.vars.first_block();
    const ZslValue* from = t.vars.first_block();
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  } else {
    for (size_t i = 0; i < n; ++i) s.vars[i] = t.vars[i];
  }
  if (s.has_strings)
    for (size_t i = 0; i < n; ++i)
      if (vtype(s.vars[i]) == ZSL_STRING) s.vars[i].v.s = nullptr;
  if (t.arrays.empty()) return s;
  const std::vector<char>& is_param = array_params(p);
  s.arrays.resize(t.arrays.size(), ZslArray{0, nullptr});
  for (size_t i = 0; i < t.arrays.size(); ++i) {
    const ZslArray& ta = t.arrays[i];
    if (!is_param[i] && ta.count > 0) SetArraySize(&s.arrays[i], ta.count - 1, ta.elements[0].type);
  }
  return s;
}

// Empties a finished call's scope for the next call at its depth.
void release_scope(Scope& s, Procedure& p) {
  for (size_t i = 0; s.has_strings && i < s.vars.size(); ++i) {
    ZslValue& v = s.vars[i];
    if (vtype(v) == ZSL_STRING) {
      std::free(v.v.s);
      v.v.s = nullptr;
    }
  }
  if (!s.arrays.empty())
    for (ZslArray& a : s.arrays) free_array(a);
  --p.depth;
}

// Reads "(" arguments ")" for a call of p; plain variables are remembered
// for copy-back when remember is set.
void read_arguments(const Procedure& p, bool remember, CallArgs& a) {
  if (!is_delim(next(), '(')) fail(kSyntax);
  const size_t n = a.n;
  for (size_t i = 0; i < n; ++i) {
    if (p.param_array[i]) {
      const Token& t = next();
      if (t.kind != TK_ARRAY) fail(kArgMismatch);
      a.arrays[i] = &array_of(t);
    } else {
      const Token& first = peek();
      if (remember && first.kind == TK_VAR && first.target != 1) {
        ++run().pos;
        ZslValue* var = &variable(first.main);
        Val head(*var);
        if (head.t() == ZSL_STRING) {
          head.v.v.s = nullptr;
          head.v.v.s = dup_string(var->v.s);
        }
        const Token& after = peek();
        if ((is_delim(after, ',') || is_delim(after, ')')) && !(var->type & ZSL_CONSTANT_BIT)) {
          a.vars[i] = var;
          a.values[i] = std::move(head);
        } else {
          a.values[i] = eval_after_primary(std::move(head));
        }
      } else {
        a.values[i] = eval();
      }
    }
    if (!is_delim(next(), i + 1 < n ? ',' : ')')) fail(kSyntax);
  }
  if (n == 0 && !is_delim(next(), ')')) fail(kSyntax);
}

// Pushes the callee's scope, with the loop stack's height where its loops
// begin, and has the arguments passed into it.
template <class Pass>
Scope& enter_with(int idx, Pass pass) {
  Run& r = run();
  Procedure& p = proc_at(idx);
  const int return_pos = r.pos;
  Scope& s = scope_from_template(p, idx);
  r.stack.push_back(&s);
  r.set_top(&s);
  s.loop_base = r.loop_base;
  r.loop_base = r.loops.size();
  pass(p, s);
  s.return_pos = return_pos;
  s.caller_proc = r.cur_proc;
  r.cur_proc = idx;
  r.pos = p.start;
  return s;
}

// Arguments read into value records: their types must be the parameters'.
void pass_arguments(const Procedure& p, Scope& s, CallArgs& a) {
  for (int i = 0; i < p.nparams; ++i) {
    const size_t pi = static_cast<size_t>(p.param_index[i]);
    if (p.param_array[i]) {
      copy_array(s.arrays[pi], *a.arrays[i]);
      s.ref_arrays[i] = a.arrays[i];
    } else {
      Val& v = a.values[i];
      ZslValue& param = variable(static_cast<int>(pi));
      if (v.t() != vtype(param)) fail(kArgMismatch);
      if (v.t() == ZSL_STRING) param.v.s = v.release_string();
      else param.v = v.v.v;
      s.ref_vars[i] = a.vars[i];
    }
  }
}

Scope& enter(int idx, CallArgs& a) {
  return enter_with(idx, [&a](const Procedure& p, Scope& s) { pass_arguments(p, s, a); });
}

void leave() {
  Run& r = run();
  if (r.stack.empty()) fail_str(kInternal, "Context stack underflow");
  Scope& s = *r.stack.back();
  r.pos = s.return_pos;
  r.cur_proc = s.caller_proc;
  r.loops.resize(r.loop_base);
  r.loop_base = s.loop_base;
  r.stack.pop_back();
  r.set_top(r.stack.empty() ? nullptr : r.stack.back());
  release_scope(s, proc_at(s.proc));
}

}  // namespace

int find_or_add_procedure(const std::string& name) {
  if (name.size() >= 256) fail(kProcNameLong);
  Run& r = run();
  for (size_t i = 0; i < r.procs.size(); ++i)
    if (r.procs[i]->name == name) return static_cast<int>(i);
  auto p = std::make_unique<Procedure>();
  p->name = name;
  p->first_mention = r.line_start;
  r.procs.push_back(std::move(p));
  return static_cast<int>(r.procs.size()) - 1;
}

void prescan_sub(bool is_function) {
  Run& r = run();
  if (r.open_decl >= 0) fail_str(kKeywordExpected, is_function ? "ENDFUNCTION" : "ENDSUB");
  std::string name;
  const int kind = lex_kind(&name);
  if (kind != TK_FUNC && kind != TK_VAR) fail(kSyntax);
  if (is_function) {
    if (find_function(upper(name)) >= 0) fail_str(kProcTwice, name);
  } else {
    const std::string up = upper(name);
    for (const ZslCallEntry& e : call_table())
      if (up == e.name) fail_str(kProcTwice, name);
  }
  const int idx = find_or_add_procedure(name);
  Procedure& p = proc_at(idx);
  if (p.start != 0) fail_str(kProcTwice, name);
  p.tmpl = std::make_unique<Scope>();
  p.tmpl->proc = idx;
  r.scan_scope = p.tmpl.get();
  Token t;
  t.kind = TK_KEYWORD;
  t.main = is_function ? KW_FUNCTION : KW_SUB;
  t.target = idx;
  add_token(t);
  if (is_function) {
    if (find_constant(name) >= 0) fail_str(kFuncConst, name);
    p.tmpl->add_var(name.substr(0, 63), type_of_name(name));
  }
  std::string text;
  if (lex_kind(&text) != TK_DELIM || text != "(") fail(kSyntax);
  int count = 0;
  while (true) {
    const int k = lex_kind(&text);
    if (count == 0 && k == TK_DELIM && text == ")") break;
    if (k == TK_ARRAY) {
      if (p.tmpl->find_array(text) >= 0) fail_str(kArrayExists, text);
      p.param_index[count] = p.tmpl->add_array(text);
      p.param_array[count] = true;
      std::string b1, b2;
      if (lex_kind(&b1) != TK_DELIM || b1 != "[" || lex_kind(&b2) != TK_DELIM || b2 != "]") fail(kSyntax);
    } else if (k == TK_VAR) {
      if (find_constant(text) >= 0) fail_str(kParamConst, text);
      if (is_function && text == name.substr(0, 63)) fail_str(kParamIsFunc, text);
      int v = p.tmpl->find_var(text);
      p.param_index[count] = v >= 0 ? v : p.tmpl->add_var(text, type_of_name(text));
      p.param_array[count] = false;
    } else {
      fail(kSyntax);
    }
    ++count;
    if (count >= 64) fail_int(kTooManyParams, 64);
    p.nparams = count;
    const int s = lex_kind(&text);
    if (s == TK_DELIM && text == ")") break;
    if (!(s == TK_DELIM && text == ",")) fail_str(kParamList, text);
  }
  p.nparams = count;
  p.start = static_cast<int>(r.tokens.size());
  p.kind = is_function ? PROC_FUNCTION : PROC_SUB;
  r.open_decl = idx;
}

void prescan_end_proc(bool is_function, const std::string& token_text) {
  Run& r = run();
  if (r.open_decl < 0) fail_str(kKeywordExpected, is_function ? "FUNCTION" : "SUB");
  Procedure& p = proc_at(r.open_decl);
  if (p.end != 0) fail_str(kProcEndTwice, token_text);
  if ((p.kind == PROC_FUNCTION) != is_function) fail(kSyntax);
  p.end = static_cast<int>(r.tokens.size());
  Token t;
  t.kind = TK_KEYWORD;
  t.main = is_function ? KW_ENDFUNCTION : KW_ENDSUB;
  add_token(t);
  r.open_decl = -1;
}

void check_procedures() {
  Run& r = run();
  for (const auto& p : r.procs) {
    if (p->start != 0 && p->end != 0) continue;
    // A procedure that is called but never declared is reported at the
    // line that calls it first; one never closed at the last line read.
    if (p->start == 0) r.line_start = p->first_mention;
    fail_str(kProcUndefined, p->name);
  }
}

void call_sub(int idx) {
  // A CALL of a FUNCTION would run its body without a way back.
  Procedure& p = proc_at(idx);
  if (p.kind != PROC_SUB) fail(kSyntax);
  CallArgs a(static_cast<size_t>(p.nparams));
  read_arguments(p, true, a);
  start_sub(idx, a);
}

void start_sub(int idx, CallArgs& a) {
  check_call_limits();
  enter(idx, a);
}

void exec_endsub() {
  Run& r = run();
  if (r.stack.empty() || r.cur_proc < 0) fail_str(kInternal, "Context stack underflow");
  Scope& s = *r.stack.back();
  const Procedure& p = proc_at(r.cur_proc);
  for (int i = 0; i < p.nparams; ++i) {
    const size_t pi = static_cast<size_t>(p.param_index[i]);
    if (p.param_array[i]) {
      if (s.ref_arrays[i]) copy_array(*s.ref_arrays[i], s.arrays[pi]);
    } else if (ZslValue* dst = s.ref_vars[i]) {
      if (vtype(*dst) == ZSL_STRING) {
        std::free(dst->v.s);
        dst->v.s = s.vars[pi].v.s;
        s.vars[pi].v.s = nullptr;
      } else {
        dst->v = s.vars[pi].v;
      }
    }
  }
  leave();
}

Val call_user_function(int idx) {
  Procedure& p = proc_at(idx);
  // An expression that names a SUB has no result to read.
  if (p.kind != PROC_FUNCTION) fail(kSyntax);
  CallArgs a(static_cast<size_t>(p.nparams));
  read_arguments(p, false, a);
  return invoke_function(idx, a);
}

namespace {

// Runs a FUNCTION: enters it with its arguments, runs its body in a
// statement loop of its own and takes its result.
template <class Pass>
Val run_function(int idx, Pass pass) {
  const char frame = 0;
  Run& r = run();
  if (r.function_depth == 0) r.function_stack_base = &frame;
  struct Depth {
    Run& r;
    explicit Depth(Run& run) : r(run) { ++r.function_depth; }
    ~Depth() {
      if (--r.function_depth == 0) r.function_stack_base = nullptr;
    }
  } depth(r);
  check_call_limits();
  Scope& s = enter_with(idx, pass);
  run_statements(proc_at(idx).end);
  Val result(s.vars[0]);
  if (result.t() == ZSL_STRING) s.vars[0].v.s = nullptr;
  result.v.type &= ~static_cast<uint32_t>(ZSL_CONSTANT_BIT);
  leave();
  return result;
}

}  // namespace

Val invoke_function(int idx, CallArgs& a) {
  return run_function(idx, [&a](const Procedure& p, Scope& s) { pass_arguments(p, s, a); });
}

Val invoke_function(int idx, const ZslValue* numbers) {
  return run_function(idx, [numbers](const Procedure& p, Scope&) {
    for (int i = 0; i < p.nparams; ++i) variable(p.param_index[i]).v = numbers[i].v;
  });
}

int procedure_param_type(int idx, int param) {
  const Procedure& p = proc_at(idx);
  if (p.param_array[param]) return -1;
  return vtype(p.tmpl->vars[static_cast<size_t>(p.param_index[param])]);
}

bool procedure_param_is_array(int idx, int param) { return proc_at(idx).param_array[param]; }

void exec_exit_proc(bool is_function) {
  Run& r = run();
  if (r.cur_proc < 0) fail(kSyntax);
  const Procedure& p = proc_at(r.cur_proc);
  if ((p.kind == PROC_FUNCTION) != is_function) fail(kSyntax);
  r.pos = p.end - 1;
}

}  // namespace zsl
