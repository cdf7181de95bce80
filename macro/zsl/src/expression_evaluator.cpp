// The expression evaluator: walks a compiled tree in the order the token
// reader evaluates, with its checks and conversions. Nodes of integer or
// real type are evaluated as plain numbers; variables and literals are read
// in place by their parent.
#include <array>
#include <cmath>
#include <utility>

#include "expression_tree.h"

namespace zsl {

namespace {

bool numeric(int type) { return type == ZSL_INTEGER || type == ZSL_REAL; }

Val eval_node(const Node& n);
bool compare_node(const Node& n);

// The levels a node opens, entered before it is evaluated and left after.
// The stack needs no watching here: a tree is at most a few hundred levels
// deep, and every FUNCTION call on the way watches it.
class Levels {
 public:
  explicit Levels(int count) : count_(count) {
    if (run().expr_nesting + count_ > kMaxNesting) fail(kNoMemory);
    run().expr_nesting += count_;
  }
  ~Levels() { run().expr_nesting -= count_; }
  Levels(const Levels&) = delete;
  Levels& operator=(const Levels&) = delete;

 private:
  int count_;
};

Val eval_builtin(const Node& n) {
  std::vector<Val> args;
  args.reserve(static_cast<size_t>(n.nargs));
  for (int i = 0; i < n.nargs; ++i) args.push_back(eval_node(argument_node(n, i)));
  return apply_function(n.index, args);
}

Val eval_user(const Node& n) {
  CallArgs a(static_cast<size_t>(n.nargs));
  for (int i = 0; i < n.nargs; ++i) a.values[i] = eval_node(argument_node(n, i));
  run().pos = n.pos;
  return invoke_function(n.index, a);
}

// A node of integer or real type with its levels.
int32_t int_value(const Node& n) {
  if (n.nest == 0) return n.int_inner(n);
  Levels levels(n.nest);
  return n.int_inner(n);
}

double real_value(const Node& n) {
  if (n.type == ZSL_INTEGER) return int_value(n);
  if (n.nest == 0) return n.real_inner(n);
  Levels levels(n.nest);
  return n.real_inner(n);
}

// A user FUNCTION whose arguments are numbers of its parameters' own types:
// they are passed without value records.
constexpr int kNumberArguments = 8;

bool takes_numbers(const Node& n) {
  if (n.op != N_USER || n.nargs > kNumberArguments) return false;
  for (int i = 0; i < n.nargs; ++i) {
    const int type = argument_node(n, i).type;
    if (!(type == ZSL_INTEGER || type == ZSL_REAL) || procedure_param_type(n.index, i) != type) return false;
  }
  return true;
}

Val call_with_numbers(const Node& n) {
  ZslValue numbers[kNumberArguments];
  for (int i = 0; i < n.nargs; ++i) {
    const Node& a = argument_node(n, i);
    numbers[i].type = static_cast<uint32_t>(a.type);
    if (a.type == ZSL_INTEGER) numbers[i].v.i = int_value(a);
    else numbers[i].v.r = real_value(a);
  }
  run().pos = n.pos;
  return invoke_function(n.index, numbers);
}

int32_t int_call(const Node& n) { return call_with_numbers(n).v.v.i; }
double real_call(const Node& n) { return call_with_numbers(n).v.v.r; }

// Truth of a node (integer: not 0; real: not 0.0; handle: not null; a
// string never).
bool truth_of(const Node& n) {
  if (n.type == ZSL_INTEGER) return int_value(n) != 0;
  if (n.type == ZSL_REAL) return real_value(n) != 0.0;
  const Val v = eval_node(n);
  return truth(v.v);
}

// How a numeric operand is read: in place (a variable, a literal or a
// constant of integer or real type, opening no levels), or by its evaluator.
enum Operand : uint8_t { ANY, IVAR, RVAR, INUM, RNUM, ICONST, RCONST, kOperands };

Operand operand_kind(const Node& c) {
  if (c.nest != 0) return ANY;
  const bool integer = c.type == ZSL_INTEGER, real = c.type == ZSL_REAL;
  switch (c.op) {
    case N_VAR: return integer ? IVAR : real ? RVAR : ANY;
    case N_NUMBER: return integer ? INUM : real ? RNUM : ANY;
    case N_CONST: return integer ? ICONST : real ? RCONST : ANY;
    default: return ANY;
  }
}

template <Operand K>
inline int32_t int_in(const Node& c) {
  if constexpr (K == IVAR) return variable(c.index).v.i;
  else if constexpr (K == INUM) return c.number.v.i;
  else if constexpr (K == ICONST) return constant_value(c.index).v.i;
  else return c.as_int(c);
}

template <Operand K>
inline double real_in(const Node& c) {
  if constexpr (K == IVAR) return variable(c.index).v.i;
  else if constexpr (K == RVAR) return variable(c.index).v.r;
  else if constexpr (K == INUM) return c.number.v.i;
  else if constexpr (K == RNUM) return c.number.v.r;
  else if constexpr (K == ICONST) return constant_value(c.index).v.i;
  else if constexpr (K == RCONST) return constant_value(c.index).v.r;
  else return c.as_real(c);
}

int comparison_result(int c, int comparison) {
  switch (comparison) {
    case CMP_EQ: return c == 0;
    case CMP_NE: return c != 0;
    case CMP_LT: return c < 0;
    case CMP_LE: return c <= 0;
    case CMP_GT: return c > 0;
    default: return c >= 0;
  }
}

// Operators on numbers: "+", "-" and "*" in place, the others (with their
// checks) through the shared arithmetic; Op 0 is any operator.
template <int Op, Operand L, Operand R>
int32_t int_binary(const Node& n) {
  const uint32_t a = static_cast<uint32_t>(int_in<L>(*n.left));
  const uint32_t b = static_cast<uint32_t>(int_in<R>(*n.right));
  if constexpr (Op == '+') return static_cast<int32_t>(a + b);
  else if constexpr (Op == '-') return static_cast<int32_t>(a - b);
  else if constexpr (Op == '*') return static_cast<int32_t>(a * b);
  else return int_arith(static_cast<int32_t>(a), static_cast<int32_t>(b), n.sub);
}

template <int Op, Operand L, Operand R>
double real_binary(const Node& n) {
  const double a = real_in<L>(*n.left);
  const double b = real_in<R>(*n.right);
  if constexpr (Op == '+') return a + b;
  else if constexpr (Op == '-') return a - b;
  else if constexpr (Op == '*') return a * b;
  else return real_arith(a, b, n.sub);
}

template <Operand L, Operand R>
int32_t int_compare(const Node& n) {
  const int32_t a = int_in<L>(*n.left), b = int_in<R>(*n.right);
  return comparison_result((a > b) - (a < b), n.sub);
}

template <Operand L, Operand R>
int32_t real_compare(const Node& n) {
  const double a = real_in<L>(*n.left), b = real_in<R>(*n.right);
  return comparison_result((a > b) - (a < b), n.sub);
}

// Tables of the instances by operand kinds, left kind major.
template <class F, template <Operand, Operand> class Pick, size_t... I>
constexpr std::array<F, kOperands * kOperands> by_operands(std::index_sequence<I...>) {
  return {Pick<static_cast<Operand>(I / kOperands), static_cast<Operand>(I % kOperands)>::fn...};
}
template <class F, template <Operand, Operand> class Pick>
constexpr std::array<F, kOperands * kOperands> kByOperands =
    by_operands<F, Pick>(std::make_index_sequence<kOperands * kOperands>{});

template <int Op>
struct IntBinary {
  template <Operand L, Operand R>
  struct Pick {
    static constexpr IntEvaluator fn = int_binary<Op, L, R>;
  };
};
template <int Op>
struct RealBinary {
  template <Operand L, Operand R>
  struct Pick {
    static constexpr RealEvaluator fn = real_binary<Op, L, R>;
  };
};
template <Operand L, Operand R>
struct IntCompare {
  static constexpr IntEvaluator fn = int_compare<L, R>;
};
template <Operand L, Operand R>
struct RealCompare {
  static constexpr IntEvaluator fn = real_compare<L, R>;
};

size_t operands_of(const Node& n) { return operand_kind(*n.left) * kOperands + operand_kind(*n.right); }

// The evaluator of an arithmetic node by its operator and operand kinds;
// Binary is IntBinary or RealBinary.
template <class F, template <int> class Binary>
F binary_for(const Node& n) {
  const size_t k = operands_of(n);
  switch (n.sub) {
    case '+': return kByOperands<F, Binary<'+'>::template Pick>[k];
    case '-': return kByOperands<F, Binary<'-'>::template Pick>[k];
    case '*': return kByOperands<F, Binary<'*'>::template Pick>[k];
    default: return kByOperands<F, Binary<0>::template Pick>[k];
  }
}

// A node of integer type, its levels aside, for the kinds that have no
// evaluator of their own.
int32_t int_body(const Node& n) {
  switch (n.op) {
    case N_PREFIX: {
      const int32_t v = n.left->as_int(*n.left);
      if (n.sub == '-') return static_cast<int32_t>(0u - static_cast<uint32_t>(v));
      return n.sub == '~' ? ~v : v;
    }
    case N_COMPARE: return compare_node(n) ? 1 : 0;
    case N_AND: {
      const bool a = truth_of(*n.left);
      const bool b = truth_of(*n.right);
      return a && b;
    }
    case N_OR: {
      const bool a = truth_of(*n.left);
      const bool b = truth_of(*n.right);
      return a || b;
    }
    default: {
      const Val v = eval_user(n);
      return v.v.v.i;
    }
  }
}

// A node of real type, its levels aside, for the kinds that have no
// evaluator of their own.
double real_body(const Node& n) {
  if (n.op == N_PREFIX) {
    const double v = n.left->as_real(*n.left);
    return n.sub == '-' ? -v : v;
  }
  const Val v = eval_user(n);
  return v.v.v.r;
}

int32_t int_nested(const Node& n) {
  Levels levels(n.nest);
  return n.int_inner(n);
}

double real_nested(const Node& n) {
  Levels levels(n.nest);
  return n.real_inner(n);
}

double int_as_real(const Node& n) { return n.as_int(n); }

IntEvaluator int_evaluator(const Node& n) {
  switch (n.op) {
    case N_NUMBER: return int_in<INUM>;
    case N_VAR: return int_in<IVAR>;
    case N_CONST: return int_in<ICONST>;
    case N_ARITH: return binary_for<IntEvaluator, IntBinary>(n);
    case N_USER: return takes_numbers(n) ? int_call : int_body;
    case N_COMPARE: {
      const int lt = n.left->type, rt = n.right->type;
      if (lt == ZSL_INTEGER && rt == ZSL_INTEGER) return kByOperands<IntEvaluator, IntCompare>[operands_of(n)];
      if (numeric(lt) && numeric(rt)) return kByOperands<IntEvaluator, RealCompare>[operands_of(n)];
      return int_body;
    }
    default: return int_body;
  }
}

RealEvaluator real_evaluator(const Node& n) {
  switch (n.op) {
    case N_NUMBER: return real_in<RNUM>;
    case N_VAR: return real_in<RVAR>;
    case N_CONST: return real_in<RCONST>;
    case N_ARITH: return binary_for<RealEvaluator, RealBinary>(n);
    case N_USER: return takes_numbers(n) ? real_call : real_body;
    default: return real_body;
  }
}

bool compare_node(const Node& n) {
  Val l = eval_node(*n.left);
  Val r = eval_node(*n.right);
  return compare_holds(l, r, n.sub);
}

// A node of any type, its levels aside.
Val node_body(const Node& n) {
  switch (n.op) {
    case N_NUMBER:
      return Val(n.number);
    case N_STRING:
      return Val::string(dup_string(n.text));
    case N_VAR:
      return copy_value(variable(n.index));
    case N_CONST:
      return copy_value(constant_value(n.index));
    case N_ELEMENT: {
      ZslArray* a = array_in_scope(run().scope(), n.index);
      const Val i = eval_node(*n.left);
      if (i.t() != ZSL_INTEGER) fail(kNeedInteger);
      // The index first: reaching beyond the array grows it, which moves
      // its elements (the subscript's pointer is read before its index).
      const int at = element_index(a, i.v.v.i);
      return copy_value(a->elements[at]);
    }
    case N_PREFIX: {
      Val v = eval_node(*n.left);
      apply_prefix(v, n.sub);
      return v;
    }
    case N_ARITH: {
      Val l = eval_node(*n.left);
      Val r = eval_node(*n.right);
      arith(l, r, n.sub);
      return l;
    }
    case N_COMPARE:
      return Val::integer(compare_node(n) ? 1 : 0);
    case N_AND:
    case N_OR: {
      const bool a = truth_of(*n.left);
      const bool b = truth_of(*n.right);
      return Val::integer(n.op == N_AND ? a && b : a || b);
    }
    case N_BUILTIN:
      return eval_builtin(n);
    case N_USER:
      return eval_user(n);
  }
  fail(kInternal);
}

Val eval_node(const Node& n) {
  // Numbers by their own evaluators.
  if (n.type == ZSL_INTEGER) return Val::integer(int_value(n));
  if (n.type == ZSL_REAL) return Val::real(real_value(n));
  if (n.nest == 0) return node_body(n);
  Levels levels(n.nest);
  return node_body(n);
}

// Appends a string to the variable's text in place, as S$ + T$ would build it.
void append_text(ZslValue& target, const Val& right) {
  if (right.t() != ZSL_STRING) fail(kSyntax);
  const size_t ll = target.v.s ? std::strlen(target.v.s) : 0;
  const size_t rl = right.v.v.s ? std::strlen(right.v.v.s) : 0;
  if (ll + rl == 0) return;
  if (ll + rl > kMaxTextLength) fail(kNoMemory);
  char* s = static_cast<char*>(std::realloc(target.v.s, ll + rl + 1));
  if (!s) fail(kNoMemory);
  if (rl) std::memcpy(s + ll, right.v.v.s, rl);
  s[ll + rl] = '\0';
  target.v.s = s;
}

// The operands of the chain, innermost first, appended in their order.
void append_operands(const Node& n, ZslValue& target) {
  if (n.op != N_ARITH) return;
  append_operands(*n.left, target);
  const Val right = eval_node(*n.right);
  append_text(target, right);
}

}  // namespace

void bind_evaluators(Node& n) {
  // Nodes are bound once, children first; the tree's nodes are its own.
  if (n.left) bind_evaluators(const_cast<Node&>(*n.left));
  if (n.right) bind_evaluators(const_cast<Node&>(*n.right));
  for (int i = 0; i < n.nargs; ++i) bind_evaluators(const_cast<Node&>(argument_node(n, i)));
  if (n.type == ZSL_INTEGER) {
    n.int_inner = int_evaluator(n);
    n.as_int = n.nest ? int_nested : n.int_inner;
    n.as_real = int_as_real;
  } else if (n.type == ZSL_REAL) {
    n.real_inner = real_evaluator(n);
    n.as_real = n.nest ? real_nested : n.real_inner;
  }
}

int32_t expression_int(int expression) { return int_value(root_node(expression)); }
double expression_real(int expression) { return real_value(root_node(expression)); }
Val expression_value(int expression) { return eval_node(root_node(expression)); }
bool expression_truth(int expression) { return truth_of(root_node(expression)); }

void append_expression(int expression, ZslValue& target) {
  const Node& root = root_node(expression);
  Levels levels(root.nest);
  append_operands(root, target);
}

bool eval_truth() {
  Run& r = run();
  const int expression = expression_at(r.pos);
  if (expression < 0) {
    const Val v = eval();
    return truth(v.v);
  }
  const bool result = expression_truth(expression);
  r.pos = expression_end(expression);
  return result;
}

bool assign_text(const LRef& target) {
  if (target.arr || vtype(*target.var) != ZSL_STRING) return false;
  Run& r = run();
  const int expression = expression_at(r.pos);
  if (expression < 0) return false;
  Token& t = r.tokens[static_cast<size_t>(r.pos)];
  if (t.append == 0) {
    // Worked out once: the target variable is the same on every pass.
    const Node* leaf = &root_node(expression);
    while (leaf->op == N_ARITH) leaf = leaf->left;
    const bool same = leaf->op == N_VAR && &variable(leaf->index) == target.var;
    t.append = same && expression_appends_to(expression, leaf->index) ? 1 : -1;
  }
  if (t.append < 0) return false;
  append_expression(expression, *target.var);
  r.pos = expression_end(expression);
  return true;
}

bool assign_number(const LRef& target) {
  const int target_type = vtype(*target.get());
  if (!numeric(target_type)) return false;
  const int expression = expression_at(run().pos);
  if (expression < 0) return false;
  const int type = expression_type(expression);
  if (type == ZSL_INTEGER) {
    const int32_t v = expression_int(expression);
    if (target_type == ZSL_INTEGER) target.get()->v.i = v;
    else target.get()->v.r = v;
  } else if (type == ZSL_REAL) {
    const double v = expression_real(expression);
    if (target_type == ZSL_INTEGER) target.get()->v.i = to_int32(v);
    else target.get()->v.r = v;
  } else {
    return false;
  }
  run().pos = expression_end(expression);
  return true;
}

}  // namespace zsl
