// The statement executor: runs the compiled statements line after line.
// Each statement returns the first token of the line to run next; the jump
// table turns jump targets and loop positions into lines. Every statement
// sets the run's position to its own first token before it does anything,
// so errors, host functions and the token reader see the line they always
// saw, and a statement left to the reader runs from there as it always did.
#include "compiled_statements.h"

namespace zsl {

// NEXT, for the token reader and the compiled statement alike.
int next_for_pass() {
  Run& r = run();
  LoopRecord* top = r.loop_on_top(LOOP_FOR);
  if (!top) fail(kSyntax);
  LoopRecord& rec = *top;
  ZslValue* var = rec.var.get();
  if (vtype(*var) == ZSL_INTEGER)
    var->v.i = static_cast<int32_t>(static_cast<uint32_t>(var->v.i) + static_cast<uint32_t>(rec.step.v.i));
  else
    var->v.r += rec.step.v.r;
  if (for_continues(*var, rec.limit, rec.step)) return rec.body;
  r.loops.pop_back();
  return -1;
}

namespace {

int follow_of(int pos) {
  const std::vector<int32_t>& f = run().follow;
  return static_cast<size_t>(pos) < f.size() ? f[static_cast<size_t>(pos)] : -1;
}

// A few slots without allocating, more on the heap; only the slots asked
// for are made. For records that need no destruction.
template <class T>
class Slots {
 public:
  explicit Slots(size_t n) : data_(reinterpret_cast<T*>(inline_)) {
    if (n > kInline) {
      more_.resize(n);
      data_ = more_.data();
      return;
    }
    for (size_t i = 0; i < n; ++i) new (&data_[i]) T();
  }
  Slots(const Slots&) = delete;
  Slots& operator=(const Slots&) = delete;
  T& operator[](size_t i) { return data_[i]; }
  T* data() { return data_; }

 private:
  static constexpr size_t kInline = 8;
  alignas(T) unsigned char inline_[kInline * sizeof(T)];
  std::vector<T> more_;
  T* data_;
};

int execute(Stmt& s);

// The statement read from the tokens, from its first token on.
int read_statement(const Stmt& s) {
  Run& r = run();
  r.pos = s.pos;
  exec_statement(next());
  return follow_of(r.pos);
}

LRef place_ref(const Place& p) {
  LRef ref;
  switch (p.kind) {
    case P_VARIABLE: ref.var = &variable(p.index); break;
    case P_CONSTANT: ref.var = p.record; break;
    case P_ELEMENT: {
      ZslArray* a = array_in_scope(run().scope(), p.index);
      const Val i = expression_value(p.element);
      if (i.t() != ZSL_INTEGER) fail(kNeedInteger);
      ref.arr = a;
      ref.idx = element_index(a, i.v.v.i);
      break;
    }
  }
  return ref;
}

// Any value, converted as the target's type asks.
[[gnu::noinline]] void assign_value(const Stmt& s, const LRef& ref) {
  Val v = expression_value(s.expression);
  store_converted(ref.get(), std::move(v));
}

void exec_assignment(const Stmt& s) {
  const LRef ref = place_ref(s.place);
  if (ref.get()->type & ZSL_CONSTANT_BIT) fail(kAssignConst);
  switch (s.store) {
    case STORE_INTEGER: {
      const int32_t v = expression_int(s.expression);
      ZslValue* target = ref.get();
      if (vtype(*target) == ZSL_INTEGER) target->v.i = v;
      else target->v.r = v;
      return;
    }
    case STORE_REAL: {
      const double v = expression_real(s.expression);
      ZslValue* target = ref.get();
      if (vtype(*target) == ZSL_INTEGER) target->v.i = to_int32(v);
      else target->v.r = v;
      return;
    }
    case STORE_APPEND:
      append_expression(s.expression, *ref.var);
      return;
    case STORE_VALUE:
      assign_value(s, ref);
      return;
  }
}

// IF and the ELSEIF and ELSE lines it falls through to while its
// conditions are false.
int exec_if_chain(Stmt& first) {
  Run& r = run();
  Stmt* s = &first;
  for (;;) {
    r.pos = s->pos;
    if (s->op == S_IF_READER) {
      r.pos = s->pos + 1;
      exec_if(s->callee, s->target);
      return follow_of(r.pos);
    }
    if (s->op == S_ELSE || expression_truth(s->expression))
      return s->inner ? execute(*s->inner) : follow_of(s->end);
    if (s->alt_line < 0) fail(kStop);
    if (!s->alternative) return s->alt_line;
    if (!s->alt) s->alt = compile_alternative(s->alt_line);
    s = s->alt;
  }
}

int exec_sub_call(const Stmt& s) {
  Run& r = run();
  CallArgs a(static_cast<size_t>(s.nargs));
  for (int i = 0; i < s.nargs; ++i) {
    // Copied: an argument's evaluation may compile statements of its own.
    const CallArgument arg = call_argument(s.first_arg + i);
    if (arg.kind == A_ARRAY) {
      a.arrays[i] = array_in_scope(r.scope(), arg.index);
    } else if (arg.kind == A_VARIABLE) {
      ZslValue* var = &variable(arg.index);
      a.values[i] = copy_value(*var);
      if (!(var->type & ZSL_CONSTANT_BIT)) a.vars[i] = var;
    } else {
      a.values[i] = expression_value(arg.expression);
    }
  }
  r.pos = s.end;
  start_sub(s.callee, a);
  return follow_of(r.pos);
}

int letter_type(char letter) {
  switch (letter) {
    case 'e': return ZSL_HANDLE;
    case 'i': return ZSL_INTEGER;
    case 'r': return ZSL_REAL;
    default: return ZSL_STRING;
  }
}

// The value of an external call's value argument; a variable or element
// standing alone, not a constant, becomes the target of its result.
Val external_value(const CallArgument& arg, LRef* target) {
  if (arg.kind == A_VALUE) return expression_value(arg.expression);
  LRef ref;
  ZslValue raw;
  if (arg.kind == A_ELEMENT) {
    ZslArray* a = array_in_scope(run().scope(), arg.index);
    const Val i = expression_value(arg.expression);
    if (i.t() != ZSL_INTEGER) fail(kNeedInteger);
    ref.arr = a;
    ref.idx = element_index(a, i.v.v.i);
    raw = *ref.get();
  } else if (arg.record) {
    ref.var = arg.record;
    raw = constant_value(arg.constant);  // reading RND refreshes it
  } else {
    ref.var = &variable(arg.index);
    raw = *ref.var;
  }
  raw.type &= ~static_cast<uint32_t>(ZSL_CONSTANT_BIT);
  Val head = copy_value(raw);
  if (!(ref.get()->type & ZSL_CONSTANT_BIT)) *target = ref;
  return head;
}

void check_array_argument(const ZslArray& a, char letter) {
  if (a.count == 0) return;
  const int want = letter == 'i' ? ZSL_INTEGER : letter == 'e' ? ZSL_HANDLE : letter == 's' ? ZSL_STRING
                 : letter == 'r' ? ZSL_REAL : -1;
  if (want >= 0 && vtype(a.elements[0]) != want) fail(kArgMismatch);
}

int exec_external_call(const Stmt& s) {
  Run& r = run();
  const std::vector<ZslCallEntry>& table = call_table();
  if (table.empty() || static_cast<size_t>(s.callee) >= table.size()) fail(kStop);
  const ZslCallEntry entry = table[static_cast<size_t>(s.callee)];
  if (entry.signature != s.signature) return read_statement(s);  // the row changed since
  const size_t n = static_cast<size_t>(s.nargs);
  CallArgs a(n);
  Slots<void*> pointers(n);
  Slots<LRef> targets(n);
  for (size_t i = 0; i < n; ++i) {
    const CallArgument arg = call_argument(s.first_arg + static_cast<int>(i));
    const char letter = s.signature[2 * i + 1];
    if (arg.kind == A_ARRAY) {
      ZslArray* array = array_in_scope(r.scope(), arg.index);
      check_array_argument(*array, letter);
      pointers[i] = array;
      continue;
    }
    a.values[i] = external_value(arg, &targets[i]);
    if (a.values[i].t() != letter_type(letter)) fail(kArgMismatch);
    pointers[i] = &a.values[i].v.v;
  }
  r.pos = s.end;
  entry.fn(n ? pointers.data() : nullptr);
  r.pos = s.end;
  for (size_t i = 0; i < n; ++i) {
    if (!targets[i]) continue;
    ZslValue* dst = targets[i].get();
    if (vtype(*dst) == ZSL_STRING) {
      std::free(dst->v.s);
      dst->v.s = a.values[i].release_string();
    } else {
      dst->v = a.values[i].v.v;
    }
  }
  return s.next;
}

int execute(Stmt& s) {
  run().pos = s.pos;
  switch (s.op) {
    case S_NOTHING: return s.next;
    case S_STOP: fail(kStop);
    case S_JUMP: return follow_of(s.target);
    case S_GOTO:
      goto_position(s.target);
      return follow_of(s.target);
    case S_ASSIGN:
      exec_assignment(s);
      return s.next;
    case S_NEXT: {
      const int body = next_for_pass();
      return body >= 0 ? follow_of(body) : s.next;
    }
    case S_WEND: return follow_of(next_while_pass());
    case S_LOOP: return follow_of(next_do_pass());
    case S_EXIT_LOOP: return follow_of(exit_loop(s.callee));
    case S_IF: case S_ELSE: case S_IF_READER: return exec_if_chain(s);
    case S_CALL_SUB: return exec_sub_call(s);
    case S_CALL_EXTERNAL: return exec_external_call(s);
    case S_READER: break;
  }
  return read_statement(s);
}

}  // namespace

void run_statements(int end_pos) {
  Run& r = run();
  int line = follow_of(r.pos);
  for (;;) {
    if (line < 0) fail(kStop);
    if (line == end_pos) return;
    Stmt*& s = r.statements[static_cast<size_t>(line)];
    if (!s) s = compile_statement(line);
    // Lines that only lead on (ENDIF, a block ELSE after its branch) are
    // taken here; they cannot fail and need no position.
    if (s->op == S_NOTHING) line = s->next;
    else if (s->op == S_JUMP) line = follow_of(s->target);
    else line = execute(*s);
    poll_break_or_stop();
  }
}

}  // namespace zsl
