// Statements and control flow: dispatch, IF blocks, the three loops, EXIT,
// GOTO and ON ... GOTO, CONST, RANDOMIZE, END, and the passes that link
// jump targets before execution.
#include "interp.h"

namespace zsl {

// Drops loop records from the top until one spans the target, both ends included, so a jump inside
// a loop keeps it running. With an inner loop spanning 10 to 20 and an outer one 5 to 40, a jump
// to 30 pops only the inner record. Records below loop_base are left alone whatever the target is.
void goto_position(int target) {
  Run& r = run();
  while (r.loops.size() > r.loop_base) {
    const LoopRecord& top = r.loops.back();
    if (target >= top.body && target <= top.exit) break;
    r.loops.pop_back();
  }
  r.pos = target;
}

// A target of 0 marks the one-line form, whose statement follows THEN or ELSE directly. Otherwise
// the target is the end-of-line token before the next branch or ENDIF, as match_if_blocks set it.
// A true block condition just returns, and the lines below run as ordinary statements.
void exec_if(int kw, int target) {
  Run& r = run();
  while (true) {
    bool cond = true;
    if (kw != KW_ELSE) {
      cond = eval_truth();
      if (!is_kw(next(), KW_THEN)) fail(kNoThen);
    }
    if (cond) {
      if (target == 0) exec_statement(next());
      return;
    }
    if (target != 0) r.pos = target;
    // The next line is only looked at here. If it is no ELSEIF or ELSE, the position goes back, so
    // that line is still run in the normal way.
    const int saved = r.pos;
    skip_to_next_line();
    const Token& n = peek();
    if (is_kw(n, KW_ELSEIF) || is_kw(n, KW_ELSE)) {
      kw = n.main;
      target = n.target;
      next();
      continue;
    }
    r.pos = saved;
    return;
  }
}

namespace {


void exec_for(int target) {
  Run& r = run();
  const Token& v = next();
  if (v.kind != TK_VAR && v.kind != TK_ARRAY) fail(kSyntax);
  LRef ref = lref_from_token(v);
  const int type = vtype(*ref.get());
  if (type != ZSL_INTEGER && type != ZSL_REAL) fail(kForType);
  // The start value is stored before the limit and step are evaluated, so FOR I# = 1 TO I# + 4
  // sees 1 and gets the limit 5.
  assign(ref);
  if (!is_kw(next(), KW_TO)) fail(kNoTo);
  Val limit = eval();
  if (limit.t() == ZSL_HANDLE || limit.t() == ZSL_STRING) fail(kNeedInteger);
  Val step = Val::integer(1);
  if (is_kw(peek(), KW_STEP)) {
    next();
    step = eval();
    if (step.t() == ZSL_HANDLE || step.t() == ZSL_STRING) fail(kNeedInteger);
  }
  // No conversion takes place: limit and step must have the variable's own type. The default step
  // is an integer, so a real variable needs an explicit real STEP.
  if (limit.t() != type || step.t() != type) fail(kTypeMismatch);
  if (type == ZSL_INTEGER ? step.v.v.i == 0 : step.v.v.r == 0.0) fail(kStepZero);
  // Tested before the first pass, so the body may run zero times. In that case no record is pushed
  // and control goes straight past NEXT.
  if (for_continues(*ref.get(), limit.v, step.v)) {
    LoopRecord rec;
    rec.kind = LOOP_FOR;
    rec.var = ref;
    rec.limit = limit.v;
    rec.step = step.v;
    // The body begins where the header ends, so later passes use the stored limit and step and
    // never evaluate the header again.
    rec.body = r.pos;
    rec.exit = target;
    r.loops.push_back(rec);
  } else {
    r.pos = target;
  }
}

void exec_next() {
  const int body = next_for_pass();
  if (body >= 0) run().pos = body;
}

void exec_while(int target) {
  Run& r = run();
  // Kept so that next_while_pass can come back and evaluate the condition anew for each pass.
  const int cond = r.pos;
  if (eval_truth()) {
    LoopRecord rec;
    rec.kind = LOOP_WHILE;
    rec.cond = cond;
    rec.body = r.pos;
    rec.exit = target;
    r.loops.push_back(rec);
  } else {
    r.pos = target;
  }
}

void exec_wend() { run().pos = next_while_pass(); }

// Tells whether the loop goes on, not whether the condition is true: mode 1 is WHILE, and UNTIL
// turns the result round.
bool do_condition_holds(int mode) {
  const bool holds = eval_truth();
  return mode == 1 ? holds : !holds;
}

void exec_do(int target) {
  Run& r = run();
  int mode = 0;
  const Token& t = peek();
  if (is_kw(t, KW_WHILE)) mode = 1;
  else if (is_kw(t, KW_UNTIL)) mode = 2;
  else if (t.kind != TK_EOL) fail(kSyntax);
  int cond = 0;
  bool holds = true;
  if (mode) {
    next();
    cond = r.pos;
    holds = do_condition_holds(mode);
  }
  const int body = r.pos;
  // Moves past the matching LOOP to see whether a condition stands there. A condition is allowed
  // on the DO line or on the LOOP line, not on both.
  r.pos = target;
  bool on_loop_line = false;
  const Token& n = peek();
  if (n.kind != TK_EOL) {
    if (mode != 0 || !(is_kw(n, KW_WHILE) || is_kw(n, KW_UNTIL))) fail(kSyntax);
    mode = is_kw(n, KW_WHILE) ? 1 : 2;
    next();
    cond = r.pos;
    do_condition_holds(mode);  // evaluated once; the body runs at least once
    on_loop_line = true;
  }
  // After a condition on the LOOP line the position lies behind it, so leaving the loop does not
  // run into the condition's tokens.
  const int exit = r.pos;
  if (mode == 0 || on_loop_line || holds) {
    LoopRecord rec;
    rec.kind = LOOP_DO;
    rec.do_mode = mode;
    rec.cond = cond;
    rec.body = body;
    rec.exit = exit;
    r.loops.push_back(rec);
    r.pos = body;
  } else {
    r.pos = exit;
  }
}

void exec_loop() { run().pos = next_do_pass(); }

void exec_exit(int kind) {
  if (kind == 3 || kind == 4) {
    exec_exit_proc(kind == 4);
    return;
  }
  run().pos = exit_loop(kind);
}

// Each GOTO token carries its own target, so the nth one is found by counting. For 2, the loop
// consumes one GOTO and the next is taken; reaching the end of the line first is a range error, as
// is a value below 1.
void exec_on() {
  Val v = eval();
  if (v.t() != ZSL_INTEGER) fail(kNeedInteger);
  const int n = v.v.v.i;
  if (n < 1) fail_int(kOnRange, n);
  for (int i = 1; i < n; ++i) {
    const Token& t = next();
    if (t.kind == TK_EOL) fail_int(kOnRange, n);
    if (!is_kw(t, KW_GOTO)) fail(kSyntax);
  }
  const Token& t = next();
  if (t.kind == TK_EOL) fail_int(kOnRange, n);
  if (!is_kw(t, KW_GOTO)) fail(kSyntax);
  goto_position(t.target);
}

void exec_const() {
  const Token& t = next();
  if (t.kind != TK_VAR || t.target != 1) fail(kSyntax);
  ZslValue* c = &run().consts[static_cast<size_t>(t.main)].v;
  c->type &= ~static_cast<uint32_t>(ZSL_CONSTANT_BIT);
  // The constant bit is cleared so that the assignment can go through. The destructor sets it
  // again on every way out of the scope, also when an exception leaves assign.
  struct Remark {
    ZslValue* c;
    ~Remark() { c->type |= ZSL_CONSTANT_BIT; }
  } remark{c};
  LRef ref;
  ref.var = c;
  assign(ref);
}

void exec_randomize() {
  Val v = eval();
  if (v.t() != ZSL_INTEGER) fail(kNeedInteger);
  // Negative seeds keep their bit pattern: -1 becomes 4294967295.
  seed_rnd(static_cast<uint32_t>(v.v.v.i));
}

// Positions of the first token of every line (the token after each end of line).
std::vector<int> line_starts() {
  const std::vector<Token>& t = run().tokens;
  std::vector<int> starts;
  for (size_t i = 1; i < t.size(); ++i)
    if (t[i - 1].kind == TK_EOL) starts.push_back(static_cast<int>(i));
  return starts;
}

}  // namespace

int next_while_pass() {
  Run& r = run();
  const LoopRecord* top = r.loop_on_top(LOOP_WHILE);
  if (!top) fail(kSyntax);
  // A copy, so the record stays readable whatever evaluating the condition does to the loop stack.
  // The original stays on the stack for the next pass and is popped only when the condition is
  // false.
  const LoopRecord rec = *top;
  r.pos = rec.cond;
  if (eval_truth()) return rec.body;
  r.loops.pop_back();
  return rec.exit;
}

int next_do_pass() {
  Run& r = run();
  const LoopRecord* top = r.loop_on_top(LOOP_DO);
  if (!top) fail(kSyntax);
  const LoopRecord rec = *top;
  bool again = true;
  // Mode 0 has no condition, so the loop repeats until something else leaves it, such as EXIT or a
  // jump.
  if (rec.do_mode) {
    r.pos = rec.cond;
    again = do_condition_holds(rec.do_mode);
  }
  if (again) return rec.body;
  r.loops.pop_back();
  return rec.exit;
}

int exit_loop(int kind) {
  Run& r = run();
  const int want = kind == 0 ? LOOP_FOR : kind == 1 ? LOOP_DO : LOOP_WHILE;
  const LoopRecord* top = r.loop_on_top(want);
  if (!top) fail(kSyntax);
  // Read before pop_back, which destroys the record that top points to.
  const int exit = top->exit;
  r.loops.pop_back();
  return exit;
}

void exec_statement(const Token& t) {
  Run& r = run();
  switch (t.kind) {
    case TK_EOL:
      return;
    case TK_VAR:
    case TK_ARRAY: {
      LRef ref = lref_from_token(t);
      assign(ref);
      return;
    }
    case TK_KEYWORD:
      break;
    default:
      fail(kSyntax);
  }
  // The meaning depends on the keyword: a token position for jumps, loops and branches, a kind for
  // EXIT, an encoded index for CALL.
  const int target = t.target;
  switch (t.main) {
    case KW_APPEND: case KW_AS: case KW_BINARY: case KW_OUTPUT: case KW_STEP: case KW_TEXT:
    case KW_THEN: case KW_TO: case KW_UNTIL: case KW_USING:
      fail(kSyntax);
    case KW_GOSUB: case KW_READ: case KW_RETURN:
      fail(kUnsupported);
    case KW_END: case KW_SUB: case KW_FUNCTION:
      fail(kStop);
    case KW_DIM: case KW_ENDIF: case KW_ENDFUNCTION: case KW_REM:
      return;
    case KW_CALL:
      // Zero and above index an external call; a negative value is the complement of a SUB's
      // index, so -1 is SUB 0 and -3 is SUB 2.
      if (target >= 0) exec_external_call(target);
      else call_sub(~target);
      return;
    case KW_CLOSE: exec_close(); return;
    case KW_CONST: exec_const(); return;
    case KW_DO: exec_do(target); return;
    case KW_LOOP: exec_loop(); return;
    case KW_FOR: exec_for(target); return;
    case KW_NEXT: exec_next(); return;
    case KW_WHILE: exec_while(target); return;
    case KW_WEND: exec_wend(); return;
    case KW_EXIT: exec_exit(target); return;
    case KW_ELSE:
    case KW_ELSEIF:
      // Reached as a statement, this line follows a branch that has already run. The jump ends
      // just before the next branch line, which jumps on in turn until ENDIF is reached.
      if (target != 0) r.pos = target;
      return;
    case KW_IF: exec_if(KW_IF, target); return;
    case KW_ENDSUB: exec_endsub(); return;
    case KW_GOTO: goto_position(target); return;
    case KW_ON: exec_on(); return;
    case KW_INPUT: exec_input(); return;
    case KW_OPEN: exec_open(); return;
    case KW_PRINT: exec_print(); return;
    case KW_WRITE: exec_write(); return;
    case KW_RANDOMIZE: exec_randomize(); return;
    case KW_SHELL: exec_shell(); return;
    default:
      fail(kSyntax);
  }
}

// Replaces the label number in each GOTO with the label's token position. It must run once only,
// since a second pass would take positions for label numbers. From a SUB or FUNCTION token on,
// labels are looked up in that procedure's scope.
void resolve_labels() {
  Run& r = run();
  Scope* scope = r.main_scope.get();
  for (size_t i = 0; i < r.tokens.size(); ++i) {
    Token& t = r.tokens[i];
    if (t.kind != TK_KEYWORD) continue;
    if (t.main == KW_SUB || t.main == KW_FUNCTION) {
      scope = r.procs[static_cast<size_t>(t.target)]->tmpl.get();
    } else if (t.main == KW_GOTO) {
      bool found = false;
      for (const Label& l : scope->labels)
        if (l.number == t.target) {
          t.target = l.pos;
          found = true;
          break;
        }
      if (!found) {
        // Puts the position on the offending GOTO so that the error is reported there.
        r.pos = static_cast<int>(i);
        fail_str(kNoLabel, std::to_string(t.target));
      }
    }
  }
}

// Gives each opening keyword the position just after its closing one: with FOR at 1 and NEXT at
// 12, FOR gets 13. Each loop kind has its own stack, so crossed nesting of different kinds is not
// noticed here.
void match_loops() {
  Run& r = run();
  std::vector<int> open_for, open_do, open_while;
  const int end = static_cast<int>(r.tokens.size());
  for (int p : line_starts()) {
    Token& t = r.tokens[static_cast<size_t>(p)];
    if (t.kind != TK_KEYWORD) continue;
    auto close = [&](std::vector<int>& open) {
      // A closing keyword without an opener is passed over; it fails when it is run with no such
      // loop active.
      if (open.empty()) return;
      r.tokens[static_cast<size_t>(open.back())].target = p + 1;
      open.pop_back();
    };
    switch (t.main) {
      case KW_FOR: open_for.push_back(p); break;
      case KW_DO: open_do.push_back(p); break;
      case KW_WHILE: open_while.push_back(p); break;
      case KW_NEXT: close(open_for); break;
      case KW_LOOP: close(open_do); break;
      case KW_WEND: close(open_while); break;
      default: break;
    }
  }
  // Openers left without a closing keyword get the end of the tokens as their target.
  for (auto* open : {&open_for, &open_do, &open_while})
    for (int p : *open) r.tokens[static_cast<size_t>(p)].target = end;
}

void match_if_blocks() {
  Run& r = run();
  const std::vector<int> starts = line_starts();
  std::vector<Token>& tk = r.tokens;
  // Block lines: IF/ELSEIF ending in THEN, ELSE standing alone.
  std::vector<char> block(starts.size(), 0);
  for (size_t li = 0; li < starts.size(); ++li) {
    const int p = starts[li];
    const Token& t = tk[static_cast<size_t>(p)];
    if (t.kind != TK_KEYWORD) continue;
    if (t.main == KW_IF || t.main == KW_ELSEIF) {
      size_t e = static_cast<size_t>(p);
      while (tk[e].kind != TK_EOL) ++e;
      // The token before the end of the line decides: a THEN with nothing after it opens a block.
      block[li] = is_kw(tk[e - 1], KW_THEN);
    } else if (t.main == KW_ELSE) {
      block[li] = tk[static_cast<size_t>(p) + 1].kind == TK_EOL;
    }
  }
  for (size_t li = 0; li < starts.size(); ++li) {
    Token& t = tk[static_cast<size_t>(starts[li])];
    if (t.kind != TK_KEYWORD || !(t.main == KW_IF || t.main == KW_ELSEIF || t.main == KW_ELSE)) continue;
    if (!block[li]) {
      t.target = 0;
      continue;
    }
    // IF and ELSEIF lead to the next branch at their own depth, while ELSE can only lead to ENDIF.
    const bool opener_if = t.main != KW_ELSE;
    int depth = 0;
    int found = -1;
    for (size_t lj = li + 1; lj < starts.size() && found < 0; ++lj) {
      const Token& u = tk[static_cast<size_t>(starts[lj])];
      if (u.kind != TK_KEYWORD) continue;
      // One-line IFs have no ENDIF, so counting them would upset the depth.
      if (u.main == KW_IF && block[lj]) {
        ++depth;
      } else if (u.main == KW_ENDIF) {
        // One token back is the end of the preceding line, so skipping to the next line lands on
        // the ENDIF. With ENDIF at 30, the target is 29.
        if (depth == 0) found = starts[lj] - 1;
        else --depth;
      } else if (opener_if && depth == 0 && block[lj] && (u.main == KW_ELSEIF || u.main == KW_ELSE)) {
        found = starts[lj] - 1;
      }
    }
    if (found < 0) {
      r.pos = starts[li];
      fail_str(kKeywordExpected, "ENDIF");
    }
    t.target = found;
  }
}

}  // namespace zsl
