// Expressions compiled once. The first evaluation at a token position reads
// the expression into a tree whose leaves name their variables, constants,
// arrays, built-in functions and procedures by index; every later
// evaluation there walks the tree instead of descending through the tokens
// again. The tree is read by the same rules as the token reader and is
// evaluated in the same order, with the same checks and conversions, so
// results, side effects and errors stay as they are. An expression the tree
// cannot hold as the tokens read (a syntax error anywhere in it, a call of a
// SUB, nesting deeper than the tree takes) is left to the token reader,
// which reports its error where it always did.
#include "interp.h"

namespace zsl {

namespace {

enum NodeOp : uint8_t {
  N_NEST,     // a level of its own (the whole, parentheses, arguments, indexes)
  N_NUMBER,   // literal
  N_STRING,   // quoted string
  N_VAR,      // variable of the current scope
  N_CONST,    // constant
  N_ELEMENT,  // array element; the index is the child
  N_PREFIX,   // prefix operator on a primary
  N_ARITH,    // "+", "-", "*", "/", "%", "|", "&", "^"
  N_COMPARE,  // comparison
  N_AND,
  N_OR,
  N_BUILTIN,  // built-in function; arguments from first_arg
  N_USER,     // user FUNCTION; arguments from first_arg
};

struct Node {
  NodeOp op = N_NUMBER;
  int32_t sub = 0;    // operator character or comparison
  int32_t index = 0;  // variable, constant, array, function row or procedure
  int32_t left = -1, right = -1;
  int32_t first_arg = 0, nargs = 0;  // into the argument list
  int32_t pos = 0;    // N_NEST of the whole: the token after it; N_USER: after ")"
  ZslValue number = zero_value();
  const char* text = nullptr;
};

// Deeper trees are left to the token reader, which counts its levels.
constexpr int kMaxTreeDepth = 200;

// Nodes keep their addresses while the tree grows: an expression met for the
// first time inside a FUNCTION is compiled while an outer one is evaluated.
struct Tree {
  std::deque<Node> nodes;
  std::vector<int32_t> args;  // argument nodes of calls
  std::vector<int32_t> roots;
};

Tree& tree() {
  static Tree t;
  return t;
}

// Reads tokens without moving the run's position; any token the token
// reader would refuse ends the compilation.
class Compiler {
 public:
  explicit Compiler(int pos) : pos_(pos) {}
  bool ok() const { return ok_; }
  int pos() const { return pos_; }

  int nest() {
    if (++depth_ > kMaxTreeDepth) return refuse();
    const int inner = or_level();
    --depth_;
    if (!ok_) return -1;
    Node n;
    n.op = N_NEST;
    n.left = inner;
    return add(n);
  }

 private:
  int pos_;
  bool ok_ = true;
  int depth_ = 0;

  int refuse() {
    ok_ = false;
    return -1;
  }
  const Token& peek() const { return run().tokens[static_cast<size_t>(pos_)]; }
  // As the token reader's next: an end of line stays under the position.
  const Token& take() {
    const Token& t = peek();
    if (t.kind != TK_EOL) ++pos_;
    return t;
  }
  int add(const Node& n) {
    tree().nodes.push_back(n);
    return static_cast<int>(tree().nodes.size()) - 1;
  }
  int binary(NodeOp op, int sub, int l, int r) {
    if (!ok_) return -1;
    Node n;
    n.op = op;
    n.sub = sub;
    n.left = l;
    n.right = r;
    return add(n);
  }

  int or_level() {
    int l = and_level();
    while (ok_ && is_delim(peek(), 'O')) {
      take();
      l = binary(N_OR, 0, l, and_level());
    }
    return l;
  }
  int and_level() {
    int l = compare_level();
    while (ok_ && is_delim(peek(), 'A')) {
      take();
      l = binary(N_AND, 0, l, compare_level());
    }
    return l;
  }
  int compare_level() {
    int l = add_level();
    while (ok_) {
      const Token& t = peek();
      if (t.kind != TK_DELIM || !(t.main == '=' || t.main == '<' || t.main == '>')) break;
      const int op = t.main;
      take();
      int op2 = 0;
      const Token& t2 = peek();
      if (op == '<' && (is_delim(t2, '>') || is_delim(t2, '='))) {
        op2 = t2.main;
        take();
      } else if (op == '>' && is_delim(t2, '=')) {
        op2 = '=';
        take();
      }
      l = binary(N_COMPARE, comparison_of(op, op2), l, add_level());
    }
    return l;
  }
  int add_level() {
    int l = mul_level();
    while (ok_) {
      const Token& t = peek();
      if (t.kind != TK_DELIM || !(t.main == '+' || t.main == '-')) break;
      const int op = t.main;
      take();
      l = binary(N_ARITH, op, l, mul_level());
    }
    return l;
  }
  int mul_level() {
    int l = pow_level();
    while (ok_) {
      const Token& t = peek();
      if (t.kind != TK_DELIM || !(t.main == '*' || t.main == '/' || t.main == '%' || t.main == '|' || t.main == '&'))
        break;
      const int op = t.main;
      take();
      l = binary(N_ARITH, op, l, pow_level());
    }
    return l;
  }
  int pow_level() {
    const int l = prefix();
    if (!ok_ || !is_delim(peek(), '^')) return l;
    take();
    if (++depth_ > kMaxTreeDepth) return refuse();
    const int r = pow_level();
    --depth_;
    return binary(N_ARITH, '^', l, r);
  }
  int prefix() {
    const Token& t = peek();
    if (t.kind == TK_DELIM && (t.main == '-' || t.main == '+' || t.main == '~')) {
      const int op = t.main;
      take();
      const int p = primary();
      if (!ok_) return -1;
      Node n;
      n.op = N_PREFIX;
      n.sub = op;
      n.left = p;
      return add(n);
    }
    return primary();
  }
  int primary() {
    const Token& t = take();
    Node n;
    switch (t.kind) {
      case TK_DELIM:
        if (t.main != '(') return refuse();
        {
          const int inner = nest();
          if (!ok_ || !is_delim(take(), ')')) return refuse();
          return inner;
        }
      case TK_VAR:
        n.op = t.target == 1 ? N_CONST : N_VAR;
        n.index = t.main;
        return add(n);
      case TK_ARRAY: {
        n.op = N_ELEMENT;
        n.index = t.main;
        if (!is_delim(take(), '[')) return refuse();
        const int index = nest();
        if (!ok_ || !is_delim(take(), ']')) return refuse();
        n.left = index;
        return add(n);
      }
      case TK_NUM:
        n.op = N_NUMBER;
        n.number = t.num;
        return add(n);
      case TK_STRING:
        n.op = N_STRING;
        n.text = t.str;
        return add(n);
      case TK_FUNC:
        return call(t);
      default:
        return refuse();
    }
  }
  int call(const Token& t) {
    Node n;
    int count;
    if (t.main >= 0) {
      n.op = N_BUILTIN;
      n.index = t.main;
      count = function_arity(t.main);
    } else {
      n.op = N_USER;
      n.index = ~t.main;
      const Procedure& p = *run().procs[static_cast<size_t>(n.index)];
      // An expression that names a SUB is refused by the token reader.
      if (p.kind != PROC_FUNCTION) return refuse();
      count = p.nparams;
    }
    if (!is_delim(take(), '(')) return refuse();
    std::vector<int32_t> args;
    for (int i = 0; i < count; ++i) {
      if (n.op == N_BUILTIN && i > 0 && !is_delim(take(), ',')) return refuse();
      // A user FUNCTION's array arguments are read by the token reader.
      if (n.op == N_USER && procedure_param_is_array(n.index, i)) return refuse();
      args.push_back(nest());
      if (!ok_) return -1;
      if (n.op == N_USER && !is_delim(take(), i + 1 < count ? ',' : ')')) return refuse();
    }
    if ((n.op == N_BUILTIN || count == 0) && !is_delim(take(), ')')) return refuse();
    n.first_arg = static_cast<int32_t>(tree().args.size());
    n.nargs = count;
    tree().args.insert(tree().args.end(), args.begin(), args.end());
    n.pos = pos_;
    return add(n);
  }
};

Val eval_node(int index);

Val eval_builtin(const Node& n) {
  std::vector<Val> args;
  args.reserve(static_cast<size_t>(n.nargs));
  for (int i = 0; i < n.nargs; ++i) args.push_back(eval_node(tree().args[static_cast<size_t>(n.first_arg + i)]));
  return apply_function(n.index, args);
}

Val eval_user(const Node& n) {
  CallArgs a(static_cast<size_t>(n.nargs));
  for (int i = 0; i < n.nargs; ++i) a.values[i] = eval_node(tree().args[static_cast<size_t>(n.first_arg + i)]);
  run().pos = n.pos;
  return invoke_function(n.index, a);
}

Val eval_node(int index) {
  const Node& n = tree().nodes[static_cast<size_t>(index)];
  switch (n.op) {
    case N_NEST: {
      ExprNesting nest;
      return eval_node(n.left);
    }
    case N_NUMBER:
      return Val(n.number);
    case N_STRING:
      return Val::string(dup_string(n.text));
    case N_VAR:
      return copy_value(run().scope()->vars[static_cast<size_t>(n.index)]);
    case N_CONST:
      return copy_value(constant_value(n.index));
    case N_ELEMENT: {
      ZslArray* a = array_in_scope(run().scope(), n.index);
      const Val i = eval_node(n.left);
      if (i.t() != ZSL_INTEGER) fail(kNeedInteger);
      return copy_value(a->elements[element_index(a, i.v.v.i)]);
    }
    case N_PREFIX: {
      Val v = eval_node(n.left);
      apply_prefix(v, n.sub);
      return v;
    }
    case N_ARITH: {
      Val l = eval_node(n.left);
      Val r = eval_node(n.right);
      arith(l, r, n.sub);
      return l;
    }
    case N_COMPARE: {
      Val l = eval_node(n.left);
      Val r = eval_node(n.right);
      return Val::integer(compare_holds(l, r, n.sub) ? 1 : 0);
    }
    case N_AND:
    case N_OR: {
      const Val l = eval_node(n.left);
      const Val r = eval_node(n.right);
      const bool res = n.op == N_AND ? truth(l.v) && truth(r.v) : truth(l.v) || truth(r.v);
      return Val::integer(res);
    }
    case N_BUILTIN:
      return eval_builtin(n);
    case N_USER:
      return eval_user(n);
  }
  fail(kInternal);
}

}  // namespace

int compile_expression(int pos) {
  Tree& t = tree();
  const size_t nodes = t.nodes.size(), args = t.args.size();
  Compiler c(pos);
  const int root = c.nest();
  if (!c.ok()) {
    t.nodes.resize(nodes);
    t.args.resize(args);
    return -1;
  }
  t.nodes[static_cast<size_t>(root)].pos = c.pos();
  t.roots.push_back(root);
  return static_cast<int>(t.roots.size()) - 1;
}

Val eval_compiled(int expression) {
  const int root = tree().roots[static_cast<size_t>(expression)];
  Val v = eval_node(root);
  run().pos = tree().nodes[static_cast<size_t>(root)].pos;
  return v;
}

void forget_compiled_expressions() {
  Tree& t = tree();
  t.nodes.clear();
  t.args.clear();
  t.roots.clear();
}

}  // namespace zsl
