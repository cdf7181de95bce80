// Expressions: operators, precedence, type rules, conversions, assignment,
// and access to variables and array elements by token.
#include <cmath>

#include "interp.h"

namespace zsl {

namespace {

// Applies to real division only: 1.0 / 1e-8 fails with kDivZero, while integer division rejects
// exactly 0.
constexpr double kTinyDivisor = 1.1920929e-7;

Val expr_or();

}  // namespace

Val copy_value(const ZslValue& src) {
  Val v(src);
  if (v.t() == ZSL_STRING) {
    // The record copy still shares src's text pointer. It is dropped before duplicating, so v
    // never holds text that belongs to src, even if dup_string does not return.
    v.v.v.s = nullptr;
    v.v.v.s = dup_string(src.v.s);
  }
  return v;
}

namespace {

Val primary() {
  // An operand already read by the caller of eval_after_primary stands in for the first primary.
  // The flag is cleared at once, so later operands come from the tokens.
  if (Run& r = run(); r.has_pending) {
    r.has_pending = false;
    return std::move(r.pending);
  }
  const Token& t = next();
  switch (t.kind) {
    case TK_DELIM:
      if (t.main == '(') {
        Val v = expr_or();
        if (!is_delim(next(), ')')) fail(kNoParen);
        return v;
      }
      break;
    case TK_VAR:
      return copy_value(read_value(t));
    case TK_ARRAY: {
      LRef ref = lref_from_token(t);
      return copy_value(*ref.get());
    }
    case TK_NUM:
      return Val(t.num);
    case TK_STRING:
      return Val::string(dup_string(t.str));
    case TK_FUNC:
      // User functions are stored as the complement of their index, which keeps index 0 apart from
      // built-in 0: a main of -1 gives ~(-1) = 0.
      return t.main >= 0 ? call_function(t.main) : call_user_function(~t.main);
    default:
      break;
  }
  fail(kSyntax);
}

Val unary() {
  // With a pending operand, a sign at the current position is a binary operator and must not be
  // taken as a prefix.
  if (run().has_pending) return primary();
  const Token& t = peek();
  if (t.kind == TK_DELIM && (t.main == '-' || t.main == '+' || t.main == '~')) {
    const int op = t.main;
    next();
    // The sign binds tighter than "^" because it takes a primary: -2 ^ 2 is (-2) ^ 2 = 4. A second
    // sign in a row reaches primary and fails with kSyntax.
    Val v = primary();
    apply_prefix(v, op);
    return v;
  }
  return primary();
}

}  // namespace

// Repeated squaring, wrapping modulo 2^32. For 3 ^ 5 the exponent bits are 101, so the result goes
// 1, 3, then 3 * 81 = 243. The zero exponent is tested first, so 0 ^ 0 is 1.
int32_t int_power(int32_t base, int32_t exp) {
  if (exp == 0) return 1;
  if (exp < 0) {
    // Integer arithmetic: 1 / base^n truncated toward zero.
    if (base == 0) fail(kDivZero);
    if (base == 1) return 1;
    // The remainder of a negative odd exponent is -1, which still counts as true: (-1) ^ -3 gives
    // -1.
    if (base == -1) return (exp % 2) ? -1 : 1;
    return 0;
  }
  // Unsigned arithmetic keeps overflow defined, also for the last squaring of b, whose value is
  // not used.
  uint32_t result = 1, b = static_cast<uint32_t>(base);
  uint32_t e = static_cast<uint32_t>(exp);
  while (e) {
    if (e & 1) result *= b;
    b *= b;
    e >>= 1;
  }
  return static_cast<int32_t>(result);
}

// Applies a binary arithmetic operator; the result replaces l.
void arith(Val& l, Val& r, int op) {
  if (l.t() == ZSL_HANDLE || r.t() == ZSL_HANDLE) fail(kSyntax);
  if (l.t() == ZSL_STRING || r.t() == ZSL_STRING) {
    if (l.t() != ZSL_STRING || r.t() != ZSL_STRING || op != '+') fail(kSyntax);
    // A null pointer counts as empty text.
    const size_t ll = l.v.v.s ? std::strlen(l.v.v.s) : 0;
    const size_t rl = r.v.v.s ? std::strlen(r.v.v.s) : 0;
    if (ll + rl == 0) return;
    if (ll + rl > kMaxTextLength) fail(kNoMemory);
    char* s = static_cast<char*>(std::malloc(ll + rl + 1));
    if (!s) fail(kNoMemory);
    if (ll) std::memcpy(s, l.v.v.s, ll);
    if (rl) std::memcpy(s + ll, r.v.v.s, rl);
    s[ll + rl] = '\0';
    // The old text is released only after both parts are copied, so a failed allocation leaves l
    // intact.
    std::free(l.v.v.s);
    l.v.v.s = s;
    return;
  }
  // Two integers stay integer, so 7 / 2 is 3; one real operand makes the result real, so 7 / 2.0
  // is 3.5.
  if (l.t() == ZSL_INTEGER && r.t() == ZSL_INTEGER) {
    l.v.v.i = int_arith(l.v.v.i, r.v.v.i, op);
    return;
  }
  const double a = l.t() == ZSL_INTEGER ? l.v.v.i : l.v.v.r;
  const double b = r.t() == ZSL_INTEGER ? r.v.v.i : r.v.v.r;
  l.v.type = ZSL_REAL;
  l.v.v.r = real_arith(a, b, op);
}

int32_t int_arith(int32_t a, int32_t b, int op) {
  const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (op) {
    case '+': return static_cast<int32_t>(ua + ub);
    case '-': return static_cast<int32_t>(ua - ub);
    case '*': return static_cast<int32_t>(ua * ub);
    case '/':
      if (b == 0) fail(kDivZero);
      // INT32_MIN / -1 does not fit in 32 bits and is undefined in C++; negating as unsigned wraps
      // back to INT32_MIN.
      return (b == -1) ? static_cast<int32_t>(0u - ua) : a / b;
    case '%':
      if (b == 0) fail(kDivZero);
      // The same overflow applies to the remainder, which is 0 for a divisor of -1 anyway.
      return (b == -1) ? 0 : a % b;
    case '&': return a & b;
    case '|': return a | b;
    case '^': return int_power(a, b);
    default: return 0;
  }
}

double real_arith(double a, double b, int op) {
  switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/':
      if (std::fabs(b) < kTinyDivisor) fail(kDivZero);
      return a / b;
    case '^': return std::pow(a, b);
    case '%': fail(kModReal);
    case '&':
    case '|': fail(kNeedInteger);
    default: return 0;
  }
}

namespace {

// Recursing for the right operand makes "^" group from the right: 2 ^ 3 ^ 2 is 2 ^ 9 = 512.
Val expr_pow() {
  Val l = unary();
  if (is_delim(peek(), '^')) {
    next();
    Val r = expr_pow();
    arith(l, r, '^');
  }
  return l;
}

// "&" and "|" share this level with "*" and group from the left: 6 | 1 * 2 is 7 * 2 = 14.
Val expr_mul() {
  Val l = expr_pow();
  while (true) {
    const Token& t = peek();
    if (t.kind != TK_DELIM || !(t.main == '*' || t.main == '/' || t.main == '%' || t.main == '|' || t.main == '&'))
      return l;
    const int op = t.main;
    next();
    Val r = expr_pow();
    arith(l, r, op);
  }
}

Val expr_add() {
  Val l = expr_mul();
  while (true) {
    const Token& t = peek();
    if (t.kind != TK_DELIM || !(t.main == '+' || t.main == '-')) return l;
    const int op = t.main;
    next();
    Val r = expr_mul();
    arith(l, r, op);
  }
}

}  // namespace

int compare(const Val& l, const Val& r, bool* ordered);

// "+" accepts a value of any type and leaves it unchanged. Integer negation goes through unsigned,
// so INT32_MIN stays INT32_MIN.
void apply_prefix(Val& v, int op) {
  if (op == '-') {
    if (v.t() == ZSL_INTEGER)
      v.v.v.i = static_cast<int32_t>(0u - static_cast<uint32_t>(v.v.v.i));
    else if (v.t() == ZSL_REAL)
      v.v.v.r = -v.v.v.r;
    else
      fail(kSyntax);
  } else if (op == '~') {
    if (v.t() != ZSL_INTEGER) fail(kNeedInteger);
    v.v.v.i = ~v.v.v.i;
  }
}

// Looks at the tokens without moving the position; the caller advances by *length. A length of 0
// means no comparison stands here, and the returned CMP_EQ then has no meaning.
int comparison_at(int pos, int* length) {
  const std::vector<Token>& t = run().tokens;
  const auto delim_at = [&](size_t i, char c) { return i < t.size() && is_delim(t[i], c); };
  const size_t p = static_cast<size_t>(pos);
  *length = 1;
  if (delim_at(p, '=')) return CMP_EQ;
  if (delim_at(p, '<')) {
    if (delim_at(p + 1, '>')) return *length = 2, CMP_NE;
    if (delim_at(p + 1, '=')) return *length = 2, CMP_LE;
    return CMP_LT;
  }
  if (delim_at(p, '>')) {
    if (delim_at(p + 1, '=')) return *length = 2, CMP_GE;
    return CMP_GT;
  }
  *length = 0;
  return CMP_EQ;
}

// Equality is answered before the order check, so two handles can be tested with "=" and "<>",
// while "<" on them fails with kSyntax.
bool compare_holds(const Val& l, const Val& r, int comparison) {
  bool ordered;
  const int c = compare(l, r, &ordered);
  switch (comparison) {
    case CMP_EQ: return c == 0;
    case CMP_NE: return c != 0;
    default: break;
  }
  if (!ordered) fail(kSyntax);
  switch (comparison) {
    case CMP_LT: return c < 0;
    case CMP_LE: return c <= 0;
    case CMP_GT: return c > 0;
    default: return c >= 0;
  }
}

// Three-way order of two values; sets *ordered false for "=" / "<>" only pairs.
int compare(const Val& l, const Val& r, bool* ordered) {
  *ordered = true;
  const int lt = l.t(), rt = r.t();
  if ((lt == ZSL_INTEGER || lt == ZSL_REAL) && (rt == ZSL_INTEGER || rt == ZSL_REAL)) {
    // Subtracting instead could overflow for operands far apart.
    if (lt == ZSL_INTEGER && rt == ZSL_INTEGER) return (l.v.v.i > r.v.v.i) - (l.v.v.i < r.v.v.i);
    const double a = lt == ZSL_INTEGER ? l.v.v.i : l.v.v.r;
    const double b = rt == ZSL_INTEGER ? r.v.v.i : r.v.v.r;
    return (a > b) - (a < b);
  }
  if (lt == ZSL_HANDLE && rt == ZSL_HANDLE) {
    *ordered = false;
    return l.v.v.h == r.v.v.h ? 0 : 1;
  }
  if (lt == ZSL_STRING && rt == ZSL_STRING) {
    const char* a = l.v.v.s;
    const char* b = r.v.v.s;
    if (a == b) return 0;
    // Null text sorts before any text that is not null.
    if (!a) return -1;
    if (!b) return 1;
    int c = std::strcmp(a, b);  // strcmp compares as unsigned char
    return (c > 0) - (c < 0);
  }
  fail(kCompareTypes);
}

namespace {

// Comparisons chain from the left on their 0 or 1 results: 3 > 2 > 1 becomes 1 > 1, which is 0.
Val expr_cmp() {
  Val l = expr_add();
  while (true) {
    peek();
    int length = 0;
    const int comparison = comparison_at(run().pos, &length);
    if (length == 0) return l;
    run().pos += length;
    Val r = expr_add();
    l = Val::integer(compare_holds(l, r, comparison) ? 1 : 0);
  }
}

Val expr_and() {
  Val l = expr_cmp();
  while (is_delim(peek(), 'A')) {
    next();
    Val r = expr_cmp();
    // Both operands are already evaluated here, so the right one's side effects and errors occur
    // even when the left is false. expr_or works the same way.
    bool res = truth(l.v) && truth(r.v);
    l = Val::integer(res);
  }
  return l;
}

Val expr_or() {
  ExprNesting nest;
  Val l = expr_and();
  while (is_delim(peek(), 'O')) {
    next();
    Val r = expr_and();
    bool res = truth(l.v) || truth(r.v);
    l = Val::integer(res);
  }
  return l;
}

}  // namespace

Val eval() {
  Run& r = run();
  r.has_pending = false;
  const int expression = expression_at(r.pos);
  if (expression >= 0) {
    Val v = expression_value(expression);
    // Set after the evaluation, because calling a user function on the way moves the position too.
    r.pos = expression_end(expression);
    return v;
  }
  return expr_or();
}

Val eval_after_primary(Val first) {
  Run& r = run();
  r.pending = std::move(first);
  r.has_pending = true;
  // Calls expr_or directly, since eval would discard the pending operand.
  Val v = expr_or();
  r.has_pending = false;
  r.pending.clear();
  return v;
}

bool truth(const ZslValue& v) {
  switch (vtype(v)) {
    case ZSL_INTEGER: return v.v.i != 0;
    case ZSL_REAL: return v.v.r != 0.0;
    case ZSL_HANDLE: return v.v.h != nullptr;
    default: return false;
  }
}

ZslValue read_value(const Token& t) {
  if (t.target == 1) return constant_value(t.main);
  return variable(t.main);
}

ZslArray* array_in_scope(Scope* s, int idx) { return &s->arrays[static_cast<size_t>(idx)]; }

ZslArray& array_of(const Token& t) { return *array_in_scope(run().scope(), t.main); }

LRef lref_from_token(const Token& t) {
  LRef ref;
  if (t.kind == TK_VAR) {
    ref.var = t.target == 1 ? &run().consts[static_cast<size_t>(t.main)].v
                            : &variable(t.main);
    return ref;
  }
  if (t.kind != TK_ARRAY) fail(kSyntax);
  ZslArray* a = &array_of(t);
  if (!is_delim(next(), '[')) fail(kSyntax);
  Val i = eval();
  if (i.t() != ZSL_INTEGER) fail(kNeedInteger);
  if (!is_delim(next(), ']')) fail(kSyntax);
  // Array and index are kept rather than an element pointer, because growing the array can move
  // its elements.
  ref.arr = a;
  ref.idx = element_index(a, i.v.v.i);
  return ref;
}

// Reading beyond the end grows the array just as writing does: index 5 with a count of 3 resizes
// it to 6. The type comes from element 0, or is real for an empty array.
int element_index(ZslArray* a, int32_t idx) {
  if (idx < 0) fail(kNegative);
  if (idx >= a->count) {
    uint32_t type = a->count > 0 ? a->elements[0].type : static_cast<uint32_t>(ZSL_REAL);
    // idx + 1 would overflow.
    if (idx == INT32_MAX) fail(kNoMemory);
    SetArraySize(a, idx + 1, type);
  }
  return idx;
}

// The target keeps its type and the value is converted to it; only integer and real convert into
// each other.
void store_converted(ZslValue* target, Val&& v) {
  switch (vtype(*target)) {
    case ZSL_INTEGER:
      if (v.t() == ZSL_INTEGER) target->v.i = v.v.v.i;
      else if (v.t() == ZSL_REAL) target->v.i = to_int32(v.v.v.r);
      else fail(kTypeMismatch);
      break;
    case ZSL_REAL:
      if (v.t() == ZSL_INTEGER) target->v.r = v.v.v.i;
      else if (v.t() == ZSL_REAL) target->v.r = v.v.v.r;
      else fail(kTypeMismatch);
      break;
    case ZSL_HANDLE:
      if (v.t() != ZSL_HANDLE) fail(kTypeMismatch);
      target->v.h = v.v.v.h;
      break;
    default:
      if (v.t() != ZSL_STRING) fail(kTypeMismatch);
      std::free(target->v.s);
      // Ownership of the text passes to the target, so v must no longer free it.
      target->v.s = v.release_string();
      break;
  }
}

void assign(const LRef& target) {
  if (target.get()->type & ZSL_CONSTANT_BIT) fail(kAssignConst);
  if (!is_delim(next(), '=')) fail(kSyntax);
  // Both return false before evaluating anything or moving the position, so eval can start at the
  // same token without repeating side effects.
  if (assign_number(target) || assign_text(target)) return;
  Val v = eval();
  // The target is resolved after eval, which may have grown the array it lies in.
  store_converted(target.get(), std::move(v));
}

}  // namespace zsl
