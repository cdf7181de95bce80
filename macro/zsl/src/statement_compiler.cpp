// The statement compiler. The first execution of a line turns it into a
// statement record: places and procedures resolved, expressions compiled,
// jump targets kept as positions whose following line the jump table gives.
// Only statements whose tokens are well formed are compiled; any other is
// left to the token reader, which reports its error where it always did.
// A statement is compiled in the scope it first runs in, as expressions are.
#include "compiled_statements.h"

namespace zsl {

namespace {

const Token& token_at(int pos) {
  static const Token kEnd;  // past the list: an end of line that belongs to no line
  const std::vector<Token>& t = run().tokens;
  return static_cast<size_t>(pos) < t.size() ? t[static_cast<size_t>(pos)] : kEnd;
}

int follow_of(int pos) {
  const std::vector<int32_t>& f = run().follow;
  return static_cast<size_t>(pos) < f.size() ? f[static_cast<size_t>(pos)] : -1;
}

bool numeric(int type) { return type == ZSL_INTEGER || type == ZSL_REAL; }

// Whether an argument ends at pos.
bool separator_at(int pos) { return is_delim(token_at(pos), ',') || is_delim(token_at(pos), ')'); }

// Reads the tokens of one statement without moving the run's position.
// Any shape the compiled records do not hold sets refused.
class Reader {
 public:
  explicit Reader(int pos) : pos(pos) {}
  const Token& peek() const { return token_at(pos); }
  const Token& take() {
    const Token& t = peek();
    if (t.kind != TK_EOL) ++pos;
    return t;
  }
  void expect_delim(char c) {
    if (!is_delim(take(), c)) refused = true;
  }
  void expect_keyword(int id) {
    if (!is_kw(take(), id)) refused = true;
  }
  // The compiled expression that starts here; the reader moves past it.
  int expression() {
    if (refused) return -1;
    const int e = expression_at(pos);
    if (e < 0) {
      refused = true;
      return -1;
    }
    pos = expression_end(e);
    return e;
  }
  int pos;
  bool refused = false;
};

// The place of a plain variable token.
Place variable_place(const Token& t) {
  Place p;
  p.index = t.main;
  if (t.target == 1) {
    p.kind = P_CONSTANT;
    p.record = &run().consts[static_cast<size_t>(t.main)].v;
  }
  return p;
}

int place_type(const Place& p) {
  if (p.kind == P_CONSTANT) return vtype(*p.record);
  if (p.kind == P_VARIABLE) return vtype(variable(p.index));
  return -1;  // an element holds the type of what was stored into its array
}

StoreKind store_kind(const Place& p, int expression) {
  const int target = place_type(p);
  const int type = expression_type(expression);
  if (numeric(target) && type == ZSL_INTEGER) return STORE_INTEGER;
  if (numeric(target) && type == ZSL_REAL) return STORE_REAL;
  if (target == ZSL_STRING && p.kind == P_VARIABLE && expression_appends_to(expression, p.index))
    return STORE_APPEND;
  return STORE_VALUE;
}

// target = expression, the target a variable or an array element.
void compile_assignment(Stmt& s) {
  Reader in(s.pos);
  const Token& t = in.take();
  Place p;
  if (t.kind == TK_VAR) {
    p = variable_place(t);
  } else {
    p.kind = P_ELEMENT;
    p.index = t.main;
    in.expect_delim('[');
    p.element = in.expression();
    in.expect_delim(']');
  }
  in.expect_delim('=');
  const int value = in.expression();
  if (in.refused) return;
  s.op = S_ASSIGN;
  s.place = p;
  s.expression = value;
  s.store = store_kind(p, value);
  s.end = in.pos;
}

// IF or ELSEIF: condition, THEN, then the block's next line or the
// statement after THEN.
void compile_if(Stmt& s, const Token& keyword) {
  Reader in(s.pos + 1);
  const int condition = in.expression();
  in.expect_keyword(KW_THEN);
  if (in.refused) return;
  s.op = S_IF;
  s.expression = condition;
  s.end = in.pos;
  s.target = keyword.target;
  if (keyword.target == 0) s.inner = compile_statement(in.pos);
  s.alt_line = follow_of(keyword.target != 0 ? keyword.target : in.pos);
  const Token& alternative = token_at(s.alt_line);
  s.alternative = s.alt_line >= 0 && (is_kw(alternative, KW_ELSEIF) || is_kw(alternative, KW_ELSE));
}

// "(" arguments ")" of a SUB: arrays, plain variables standing alone (they
// receive the results), expressions.
void compile_sub_call(Stmt& s, int proc) {
  const Procedure& p = procedure(proc);
  if (p.kind != PROC_SUB) return;  // the reader reports a CALL of a FUNCTION
  Reader in(s.pos + 1);
  in.expect_delim('(');
  s.first_arg = static_cast<int32_t>(run().compiled->arguments.size());
  for (int i = 0; i < p.nparams && !in.refused; ++i) {
    CallArgument a;
    const Token& first = in.peek();
    if (p.param_array[i]) {
      if (first.kind != TK_ARRAY) in.refused = true;
      a.kind = A_ARRAY;
      a.index = first.main;
      in.take();
    } else if (first.kind == TK_VAR && first.target != 1 && separator_at(in.pos + 1)) {
      a.kind = A_VARIABLE;
      a.index = first.main;
      in.take();
    } else {
      a.expression = in.expression();
    }
    in.expect_delim(i + 1 < p.nparams ? ',' : ')');
    run().compiled->arguments.push_back(a);
  }
  if (p.nparams == 0) in.expect_delim(')');
  if (in.refused) {
    run().compiled->arguments.resize(static_cast<size_t>(s.first_arg));
    return;
  }
  s.op = S_CALL_SUB;
  s.callee = proc;
  s.nargs = p.nparams;
  s.end = in.pos;
}

// One value argument of an external call: a variable or element standing
// alone receives the result; anything else is an expression.
CallArgument external_value(Reader& in) {
  CallArgument a;
  const Token& first = in.peek();
  if (first.kind == TK_VAR && separator_at(in.pos + 1)) {
    in.take();
    const Place p = variable_place(first);
    a.kind = A_VARIABLE;
    a.index = first.main;
    a.record = p.record;
    a.constant = p.kind == P_CONSTANT ? first.main : -1;
    return a;
  }
  if (first.kind == TK_ARRAY && is_delim(token_at(in.pos + 1), '[')) {
    Reader element(in.pos + 2);
    const int index = element.expression();
    element.expect_delim(']');
    if (!element.refused && separator_at(element.pos)) {
      a.kind = A_ELEMENT;
      a.index = first.main;
      a.expression = index;
      in.pos = element.pos;
      return a;
    }
  }
  a.expression = in.expression();
  return a;
}

// "(" arguments ")" of a row of the external call table, by its signature.
void compile_external_call(Stmt& s, int row) {
  const std::vector<ZslCallEntry>& table = call_table();
  if (static_cast<size_t>(row) >= table.size()) return;
  const char* signature = table[static_cast<size_t>(row)].signature;
  const int n = signature ? static_cast<int>(std::strlen(signature) / 2) : 0;
  Reader in(s.pos + 1);
  in.expect_delim('(');
  s.first_arg = static_cast<int32_t>(run().compiled->arguments.size());
  for (int i = 0; i < n && !in.refused; ++i) {
    if (i > 0) in.expect_delim(',');
    const char kind = signature[2 * i];
    CallArgument a;
    if (kind == 'a' && in.peek().kind == TK_ARRAY) {
      a.kind = A_ARRAY;
      a.index = in.take().main;
    } else if (kind == 'v' && signature[2 * i + 1] && std::strchr("eirs", signature[2 * i + 1])) {
      a = external_value(in);
    } else {
      in.refused = true;
    }
    run().compiled->arguments.push_back(a);
  }
  in.expect_delim(')');
  if (in.refused) {
    run().compiled->arguments.resize(static_cast<size_t>(s.first_arg));
    return;
  }
  s.op = S_CALL_EXTERNAL;
  s.callee = row;
  s.signature = signature;
  s.nargs = n;
  s.end = in.pos;
}

void compile_keyword(Stmt& s, const Token& t) {
  switch (t.main) {
    case KW_END: case KW_SUB: case KW_FUNCTION:
      s.op = S_STOP;
      return;
    case KW_DIM: case KW_ENDIF: case KW_ENDFUNCTION: case KW_REM:
      s.op = S_NOTHING;
      return;
    case KW_ELSE: case KW_ELSEIF:
      s.op = t.target != 0 ? S_JUMP : S_NOTHING;
      s.target = t.target;
      return;
    case KW_GOTO:
      s.op = S_GOTO;
      s.target = t.target;
      return;
    case KW_NEXT: s.op = S_NEXT; return;
    case KW_WEND: s.op = S_WEND; return;
    case KW_LOOP: s.op = S_LOOP; return;
    case KW_EXIT:
      if (t.target <= 2) {
        s.op = S_EXIT_LOOP;
        s.callee = t.target;
      }
      return;
    case KW_IF: compile_if(s, t); return;
    case KW_CALL:
      if (t.target >= 0) compile_external_call(s, t.target);
      else compile_sub_call(s, ~t.target);
      return;
    default:
      return;  // left to the reader
  }
}

Stmt* add_statement(const Stmt& s) { return &run().compiled->statements[run().compiled->statements.push_back(s)]; }

}  // namespace

Stmt* compile_statement(int pos) {
  Stmt s;
  s.pos = pos;
  s.next = follow_of(pos);
  const Token& t = token_at(pos);
  switch (t.kind) {
    case TK_EOL: s.op = S_NOTHING; break;
    case TK_VAR: case TK_ARRAY: compile_assignment(s); break;
    case TK_KEYWORD: compile_keyword(s, t); break;
    default: break;
  }
  return add_statement(s);
}

Stmt* compile_alternative(int pos) {
  Stmt s;
  s.pos = pos;
  s.next = follow_of(pos);
  const Token& t = token_at(pos);
  s.callee = t.main;
  s.target = t.target;
  if (t.main == KW_ELSE) {
    s.op = S_ELSE;
    s.end = pos + 1;
    if (t.target == 0) s.inner = compile_statement(pos + 1);
  } else {
    compile_if(s, t);
    if (s.op == S_READER) s.op = S_IF_READER;
  }
  return add_statement(s);
}

const CallArgument& call_argument(int index) { return run().compiled->arguments[static_cast<size_t>(index)]; }

void prepare_statements() {
  Run& r = run();
  const size_t n = r.tokens.size();
  r.follow.assign(n, -1);
  r.statements.assign(n, nullptr);
  int32_t line = -1;
  for (size_t i = n; i-- > 0;) {
    if (r.tokens[i].kind == TK_EOL) line = i + 1 < n ? static_cast<int32_t>(i + 1) : -1;
    r.follow[i] = line;
  }
}

void forget_statements() {
  run().compiled->statements.clear();
  run().compiled->arguments.clear();
}

}  // namespace zsl
