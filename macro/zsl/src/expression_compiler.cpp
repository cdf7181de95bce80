// The expression compiler. The first evaluation at a token position reads
// the expression into a tree; every later evaluation there walks the tree
// instead of descending through the tokens again. The tree is read by the
// same rules as the token reader and evaluated in the same order, with the
// same checks and conversions, so results, side effects and errors stay as
// they are. An expression the tree cannot hold as the tokens read (a syntax
// error anywhere in it, a call of a SUB, nesting deeper than the tree takes)
// is left to the token reader, which reports its error where it always did.
#include "expression_tree.h"

namespace zsl {


namespace {

// Deeper trees are left to the token reader, which counts its levels.
constexpr int kMaxTreeDepth = 200;

bool numeric(int type) { return type == ZSL_INTEGER || type == ZSL_REAL; }

int static_type(const Node& n) {
  Run& r = run();
  switch (n.op) {
    case N_NUMBER: return vtype(n.number);
    case N_STRING: return ZSL_STRING;
    case N_VAR: return vtype(r.scope()->vars[static_cast<size_t>(n.index)]);
    case N_CONST: return vtype(r.consts[static_cast<size_t>(n.index)].v);
    case N_PREFIX: {
      const int t = n.left->type;
      if (n.sub == '+') return t;
      if (n.sub == '~') return t == ZSL_INTEGER ? t : kDynamic;
      return numeric(t) ? t : kDynamic;
    }
    case N_ARITH: {
      const int lt = n.left->type, rt = n.right->type;
      if (lt == ZSL_INTEGER && rt == ZSL_INTEGER) return ZSL_INTEGER;
      const bool real_op = n.sub == '+' || n.sub == '-' || n.sub == '*' || n.sub == '/' || n.sub == '^';
      return numeric(lt) && numeric(rt) && real_op ? ZSL_REAL : kDynamic;
    }
    case N_COMPARE:
    case N_AND:
    case N_OR:
      return ZSL_INTEGER;
    case N_USER: return vtype(r.procs[static_cast<size_t>(n.index)]->tmpl->vars[0]);
    default: return kDynamic;
  }
}

// Reads tokens without moving the run's position; any token the token
// reader would refuse ends the compilation (null nodes from then on).
class Compiler {
 public:
  explicit Compiler(int pos) : pos_(pos) {}
  bool ok() const { return ok_; }
  int pos() const { return pos_; }

  Node* nest() {
    if (++depth_ > kMaxTreeDepth) return refuse();
    Node* inner = or_level();
    --depth_;
    if (!ok_) return nullptr;
    ++inner->nest;
    return inner;
  }

 private:
  int pos_;
  bool ok_ = true;
  int depth_ = 0;

  Node* refuse() {
    ok_ = false;
    return nullptr;
  }
  const Token& peek() const { return run().tokens[static_cast<size_t>(pos_)]; }
  // As the token reader's next: an end of line stays under the position.
  const Token& take() {
    const Token& t = peek();
    if (t.kind != TK_EOL) ++pos_;
    return t;
  }
  Node* add(Node n) {
    n.type = static_type(n);
    return &run().tree->nodes[run().tree->nodes.push_back(n)];
  }
  Node* binary(NodeOp op, int sub, const Node* l, const Node* r) {
    if (!ok_) return nullptr;
    Node n;
    n.op = op;
    n.sub = sub;
    n.left = l;
    n.right = r;
    return add(n);
  }

  Node* or_level() {
    Node* l = and_level();
    while (ok_ && is_delim(peek(), 'O')) {
      take();
      l = binary(N_OR, 0, l, and_level());
    }
    return l;
  }
  Node* and_level() {
    Node* l = compare_level();
    while (ok_ && is_delim(peek(), 'A')) {
      take();
      l = binary(N_AND, 0, l, compare_level());
    }
    return l;
  }
  Node* compare_level() {
    Node* l = add_level();
    while (ok_) {
      int length = 0;
      const int comparison = comparison_at(pos_, &length);
      if (length == 0) break;
      pos_ += length;
      l = binary(N_COMPARE, comparison, l, add_level());
    }
    return l;
  }
  Node* add_level() {
    Node* l = mul_level();
    while (ok_) {
      const Token& t = peek();
      if (t.kind != TK_DELIM || !(t.main == '+' || t.main == '-')) break;
      const int op = t.main;
      take();
      l = binary(N_ARITH, op, l, mul_level());
    }
    return l;
  }
  Node* mul_level() {
    Node* l = pow_level();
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
  Node* pow_level() {
    Node* l = prefix();
    if (!ok_ || !is_delim(peek(), '^')) return l;
    take();
    if (++depth_ > kMaxTreeDepth) return refuse();
    Node* r = pow_level();
    --depth_;
    return binary(N_ARITH, '^', l, r);
  }
  Node* prefix() {
    const Token& t = peek();
    if (t.kind == TK_DELIM && (t.main == '-' || t.main == '+' || t.main == '~')) {
      const int op = t.main;
      take();
      Node* p = primary();
      if (!ok_) return nullptr;
      Node n;
      n.op = N_PREFIX;
      n.sub = op;
      n.left = p;
      return add(n);
    }
    return primary();
  }
  Node* primary() {
    const Token& t = take();
    Node n;
    switch (t.kind) {
      case TK_DELIM: {
        if (t.main != '(') return refuse();
        Node* inner = nest();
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
        n.left = nest();
        if (!ok_ || !is_delim(take(), ']')) return refuse();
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
  Node* call(const Token& t) {
    Node n;
    int count;
    if (t.main >= 0) {
      n.op = N_BUILTIN;
      n.index = t.main;
      count = function_arity(t.main);
    } else {
      n.op = N_USER;
      n.index = ~t.main;
      // An expression that names a SUB is refused by the token reader.
      if (procedure(n.index).kind != PROC_FUNCTION) return refuse();
      count = procedure(n.index).nparams;
    }
    if (!is_delim(take(), '(')) return refuse();
    std::vector<const Node*> args;
    for (int i = 0; i < count; ++i) {
      if (n.op == N_BUILTIN && i > 0 && !is_delim(take(), ',')) return refuse();
      // A user FUNCTION's array arguments are read by the token reader.
      if (n.op == N_USER && procedure_param_is_array(n.index, i)) return refuse();
      args.push_back(nest());
      if (!ok_) return nullptr;
      if (n.op == N_USER && !is_delim(take(), i + 1 < count ? ',' : ')')) return refuse();
    }
    if ((n.op == N_BUILTIN || count == 0) && !is_delim(take(), ')')) return refuse();
    n.first_arg = static_cast<int32_t>(run().tree->args.size());
    n.nargs = count;
    run().tree->args.insert(run().tree->args.end(), args.begin(), args.end());
    n.pos = pos_;
    return add(n);
  }
};

bool mentions_variable(const Node& n, int var) {
  if (n.op == N_VAR) return n.index == var;
  if (n.left && mentions_variable(*n.left, var)) return true;
  if (n.right && mentions_variable(*n.right, var)) return true;
  for (int i = 0; i < n.nargs; ++i)
    if (mentions_variable(argument_node(n, i), var)) return true;
  return false;
}

}  // namespace

int compile_expression(int pos) {
  Tree& t = *run().tree;
  const size_t nodes = t.nodes.size();
  const size_t args = t.args.size();
  Compiler c(pos);
  Node* root = c.nest();
  if (!c.ok()) {
    t.nodes.resize(nodes);
    t.args.resize(args);
    return -1;
  }
  bind_evaluators(*root);
  t.roots.push_back(Tree::Root{root, c.pos()});
  return static_cast<int>(t.roots.size()) - 1;
}

int expression_at(int pos) {
  Run& r = run();
  if (static_cast<size_t>(pos) >= r.tokens.size()) return -1;
  Token& t = r.tokens[static_cast<size_t>(pos)];
  if (t.code == 0) {
    const int compiled = compile_expression(pos);
    t.code = compiled >= 0 ? compiled + 1 : -1;
  }
  return t.code - 1;
}

int expression_type(int expression) { return root_node(expression).type; }
int expression_end(int expression) { return run().tree->roots[static_cast<size_t>(expression)].end; }

// Whether S$ = S$ + A$ + B$ ... can be built in the variable itself: the
// target starts a chain of "+" that opens no levels of its own below the
// whole, and appears nowhere else in it (a later operand must read the
// variable as it was).
bool expression_appends_to(int expression, int variable) {
  const Node* root = &root_node(expression);
  const Node* at = root;
  while (at->op == N_ARITH) {
    if (at->sub != '+' || (at != root && at->nest != 0) || mentions_variable(*at->right, variable)) return false;
    at = at->left;
  }
  return at != root && at->op == N_VAR && at->index == variable && at->nest == 0;
}

void forget_compiled_expressions() {
  Tree& t = *run().tree;
  t.nodes.clear();
  t.args.clear();
  t.roots.clear();
}

}  // namespace zsl
