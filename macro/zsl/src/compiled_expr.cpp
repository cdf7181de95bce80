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

constexpr int kDynamic = -1;

enum NodeOp : uint8_t {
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
  int32_t pos = 0;    // N_USER: the token after ")"
  // Levels of their own that open at this node (the whole expression,
  // parentheses, arguments, indexes), counted as the token reader counts them.
  int32_t nest = 0;
  ZslValue number = zero_value();
  const char* text = nullptr;
  // The value's type when the expression fixes it (names fix their types by
  // their suffix), else kDynamic; integer and real nodes are evaluated
  // without value records.
  int type = kDynamic;
};

// Deeper trees are left to the token reader, which counts its levels.
constexpr int kMaxTreeDepth = 200;

// Nodes keep their addresses while the tree grows (an expression met for
// the first time inside a FUNCTION is compiled while an outer one is
// evaluated): they are kept in blocks that never move.
class NodeStore {
 public:
  Node& operator[](int i) { return blocks_[static_cast<size_t>(i) >> kShift][static_cast<size_t>(i) & kMask]; }
  int size() const { return size_; }
  int push(const Node& n) {
    if ((static_cast<size_t>(size_) >> kShift) >= blocks_.size()) blocks_.push_back(std::make_unique<Node[]>(kMask + 1));
    (*this)[size_] = n;
    return size_++;
  }
  void shrink(int size) { size_ = size; }
  void clear() {
    blocks_.clear();
    size_ = 0;
  }

 private:
  static constexpr size_t kShift = 8, kMask = (size_t{1} << kShift) - 1;
  std::vector<std::unique_ptr<Node[]>> blocks_;
  int size_ = 0;
};

struct Tree {
  NodeStore nodes;
  std::vector<int32_t> args;  // argument nodes of calls
  struct Root {
    int node;
    int end;  // the token after the expression
  };
  std::vector<Root> roots;
};

Tree g_tree;

bool numeric(int type) { return type == ZSL_INTEGER || type == ZSL_REAL; }

int static_type(const Node& n) {
  const auto child = [](int i) { return g_tree.nodes[i].type; };
  Run& r = run();
  switch (n.op) {
    case N_NUMBER: return vtype(n.number);
    case N_STRING: return ZSL_STRING;
    case N_VAR: return vtype(r.scope()->vars[static_cast<size_t>(n.index)]);
    case N_CONST: return vtype(r.consts[static_cast<size_t>(n.index)].v);
    case N_PREFIX: {
      const int t = child(n.left);
      if (n.sub == '+') return t;
      if (n.sub == '~') return t == ZSL_INTEGER ? t : kDynamic;
      return numeric(t) ? t : kDynamic;
    }
    case N_ARITH: {
      const int lt = child(n.left), rt = child(n.right);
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
    ++g_tree.nodes[inner].nest;
    return inner;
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
  int add(Node n) {
    n.type = static_type(n);
    return g_tree.nodes.push(n);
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
      int length = 0;
      const int comparison = comparison_at(pos_, &length);
      if (length == 0) break;
      pos_ += length;
      l = binary(N_COMPARE, comparison, l, add_level());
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
    n.first_arg = static_cast<int32_t>(g_tree.args.size());
    n.nargs = count;
    g_tree.args.insert(g_tree.args.end(), args.begin(), args.end());
    n.pos = pos_;
    return add(n);
  }
};

Val eval_node(int index);
int32_t eval_int(int index);
double eval_real(int index);

// The levels a node opens, entered before it is evaluated and left after.
class Levels {
 public:
  explicit Levels(int count) : count_(count) {
    if (g_expr_nesting + count_ > kMaxNesting || expr_stack_exhausted()) fail(kNoMemory);
    g_expr_nesting += count_;
  }
  ~Levels() { g_expr_nesting -= count_; }
  Levels(const Levels&) = delete;
  Levels& operator=(const Levels&) = delete;

 private:
  int count_;
};

Val eval_builtin(const Node& n) {
  std::vector<Val> args;
  args.reserve(static_cast<size_t>(n.nargs));
  for (int i = 0; i < n.nargs; ++i) args.push_back(eval_node(g_tree.args[static_cast<size_t>(n.first_arg + i)]));
  return apply_function(n.index, args);
}

Val eval_user(const Node& n) {
  CallArgs a(static_cast<size_t>(n.nargs));
  for (int i = 0; i < n.nargs; ++i) a.values[i] = eval_node(g_tree.args[static_cast<size_t>(n.first_arg + i)]);
  run().pos = n.pos;
  return invoke_function(n.index, a);
}

// Variables and literals are read in place by their parent; anything else
// is evaluated.
inline int32_t int_operand(int index) {
  const Node& c = g_tree.nodes[index];
  if (c.nest == 0) {
    if (c.op == N_VAR) return run().scope()->vars[static_cast<size_t>(c.index)].v.i;
    if (c.op == N_NUMBER) return c.number.v.i;
  }
  return eval_int(index);
}

inline double real_operand(int index) {
  const Node& c = g_tree.nodes[index];
  if (c.nest == 0) {
    if (c.op == N_VAR) {
      const ZslValue& v = run().scope()->vars[static_cast<size_t>(c.index)];
      return vtype(v) == ZSL_INTEGER ? v.v.i : v.v.r;
    }
    if (c.op == N_NUMBER) return vtype(c.number) == ZSL_INTEGER ? c.number.v.i : c.number.v.r;
  }
  return eval_real(index);
}

// Truth of a node (integer: not 0; real: not 0.0; handle: not null; a
// string never).
bool truth_of(int index) {
  const int type = g_tree.nodes[index].type;
  if (type == ZSL_INTEGER) return int_operand(index) != 0;
  if (type == ZSL_REAL) return real_operand(index) != 0.0;
  const Val v = eval_node(index);
  return truth(v.v);
}

bool compare_numbers(const Node& n) {
  const Node& l = g_tree.nodes[n.left];
  const Node& r = g_tree.nodes[n.right];
  int c;
  if (l.type == ZSL_INTEGER && r.type == ZSL_INTEGER) {
    const int32_t a = int_operand(n.left), b = int_operand(n.right);
    c = (a > b) - (a < b);
  } else {
    const double a = real_operand(n.left), b = real_operand(n.right);
    c = (a > b) - (a < b);
  }
  switch (n.sub) {
    case CMP_EQ: return c == 0;
    case CMP_NE: return c != 0;
    case CMP_LT: return c < 0;
    case CMP_LE: return c <= 0;
    case CMP_GT: return c > 0;
    default: return c >= 0;
  }
}

bool compare_node(const Node& n) {
  if (numeric(g_tree.nodes[n.left].type) && numeric(g_tree.nodes[n.right].type)) return compare_numbers(n);
  Val l = eval_node(n.left);
  Val r = eval_node(n.right);
  return compare_holds(l, r, n.sub);
}

// A node of integer type, its levels aside.
int32_t int_body(const Node& n, int index) {
  switch (n.op) {
    case N_NUMBER: return n.number.v.i;
    case N_VAR: return run().scope()->vars[static_cast<size_t>(n.index)].v.i;
    case N_CONST: return constant_value(n.index).v.i;
    case N_PREFIX: {
      const int32_t v = int_operand(n.left);
      if (n.sub == '-') return static_cast<int32_t>(0u - static_cast<uint32_t>(v));
      return n.sub == '~' ? ~v : v;
    }
    case N_ARITH: {
      const int32_t a = int_operand(n.left);
      const int32_t b = int_operand(n.right);
      return int_arith(a, b, n.sub);
    }
    case N_COMPARE: return compare_node(n) ? 1 : 0;
    case N_AND: {
      const bool a = truth_of(n.left);
      const bool b = truth_of(n.right);
      return a && b;
    }
    case N_OR: {
      const bool a = truth_of(n.left);
      const bool b = truth_of(n.right);
      return a || b;
    }
    default: {
      const Val v = eval_user(n);
      (void)index;
      return v.v.v.i;
    }
  }
}

int32_t eval_int(int index) {
  const Node& n = g_tree.nodes[index];
  if (n.nest == 0) return int_body(n, index);
  Levels levels(n.nest);
  return int_body(n, index);
}

// A node of real type, its levels aside.
double real_body(const Node& n) {
  switch (n.op) {
    case N_NUMBER: return n.number.v.r;
    case N_VAR: return run().scope()->vars[static_cast<size_t>(n.index)].v.r;
    case N_CONST: return constant_value(n.index).v.r;
    case N_PREFIX: {
      const double v = real_operand(n.left);
      return n.sub == '-' ? -v : v;
    }
    case N_ARITH: {
      const double a = real_operand(n.left);
      const double b = real_operand(n.right);
      return real_arith(a, b, n.sub);
    }
    default: {
      const Val v = eval_user(n);
      return v.v.v.r;
    }
  }
}

// A node of integer or real type, as a real.
double eval_real(int index) {
  const Node& n = g_tree.nodes[index];
  if (n.type == ZSL_INTEGER) return eval_int(index);
  if (n.nest == 0) return real_body(n);
  Levels levels(n.nest);
  return real_body(n);
}

// A node of any type, its levels aside.
Val node_body(const Node& n) {
  switch (n.op) {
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
    case N_COMPARE:
      return Val::integer(compare_node(n) ? 1 : 0);
    case N_AND:
    case N_OR: {
      const bool a = truth_of(n.left);
      const bool b = truth_of(n.right);
      return Val::integer(n.op == N_AND ? a && b : a || b);
    }
    case N_BUILTIN:
      return eval_builtin(n);
    case N_USER:
      return eval_user(n);
  }
  fail(kInternal);
}

Val eval_node(int index) {
  const Node& n = g_tree.nodes[index];
  if (n.op != N_USER) {
    // Numbers by their own evaluators, which take the levels themselves.
    if (n.type == ZSL_INTEGER) return Val::integer(eval_int(index));
    if (n.type == ZSL_REAL) return Val::real(eval_real(index));
  }
  if (n.nest == 0) return node_body(n);
  Levels levels(n.nest);
  return node_body(n);
}

}  // namespace

int compile_expression(int pos) {
  Tree& t = g_tree;
  const int nodes = t.nodes.size();
  const size_t args = t.args.size();
  Compiler c(pos);
  const int root = c.nest();
  if (!c.ok()) {
    t.nodes.shrink(nodes);
    t.args.resize(args);
    return -1;
  }
  t.roots.push_back(Tree::Root{root, c.pos()});
  return static_cast<int>(t.roots.size()) - 1;
}

Val eval_compiled(int expression) {
  const Tree::Root root = g_tree.roots[static_cast<size_t>(expression)];
  Val v = eval_node(root.node);
  run().pos = root.end;
  return v;
}

namespace {

// The compiled expression at the current position, or -1.
int compiled_root() {
  Run& r = run();
  if (static_cast<size_t>(r.pos) >= r.tokens.size()) return -1;
  Token& t = r.tokens[static_cast<size_t>(r.pos)];
  if (t.code == 0) {
    const int compiled = compile_expression(r.pos);
    t.code = compiled >= 0 ? compiled + 1 : -1;
  }
  return t.code - 1;
}

}  // namespace

bool eval_truth() {
  const int expression = compiled_root();
  if (expression < 0) {
    const Val v = eval();
    return truth(v.v);
  }
  const Tree::Root root = g_tree.roots[static_cast<size_t>(expression)];
  const bool result = truth_of(root.node);
  run().pos = root.end;
  return result;
}

namespace {

bool mentions_variable(int index, int var) {
  const Node& n = g_tree.nodes[index];
  if (n.op == N_VAR) return n.index == var;
  if (n.left >= 0 && mentions_variable(n.left, var)) return true;
  if (n.right >= 0 && mentions_variable(n.right, var)) return true;
  for (int i = 0; i < n.nargs; ++i)
    if (mentions_variable(g_tree.args[static_cast<size_t>(n.first_arg + i)], var)) return true;
  return false;
}

// Whether S$ = S$ + A$ + B$ ... can be built in the variable itself: the
// target starts a chain of "+" that opens no levels of its own below the
// whole, and appears nowhere else in it (a later operand must read the
// variable as it was).
bool appends_to(int root, int var) {
  int at = root;
  while (g_tree.nodes[at].op == N_ARITH) {
    const Node& n = g_tree.nodes[at];
    if (n.sub != '+' || (at != root && n.nest != 0) || mentions_variable(n.right, var)) return false;
    at = n.left;
  }
  const Node& leaf = g_tree.nodes[at];
  return at != root && leaf.op == N_VAR && leaf.index == var && leaf.nest == 0;
}

// Appends string to the variable's text in place, as S$ + T$ would build it.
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
void append_operands(int at, ZslValue& target) {
  const Node& n = g_tree.nodes[at];
  if (n.op != N_ARITH) return;
  append_operands(n.left, target);
  const Val right = eval_node(n.right);
  append_text(target, right);
}

}  // namespace

bool assign_text(const LRef& target) {
  if (target.arr || vtype(*target.var) != ZSL_STRING) return false;
  Run& r = run();
  const int expression = compiled_root();
  if (expression < 0) return false;
  const Tree::Root root = g_tree.roots[static_cast<size_t>(expression)];
  Token& t = r.tokens[static_cast<size_t>(r.pos)];
  if (t.append == 0) {
    // Worked out once: the target variable is the same on every pass.
    const Node& first = g_tree.nodes[root.node];
    int at = root.node;
    while (g_tree.nodes[at].op == N_ARITH) at = g_tree.nodes[at].left;
    const Node& leaf = g_tree.nodes[at];
    const bool same = first.op == N_ARITH && leaf.op == N_VAR &&
                      &r.scope()->vars[static_cast<size_t>(leaf.index)] == target.var;
    t.append = same && appends_to(root.node, leaf.index) ? 1 : -1;
  }
  if (t.append < 0) return false;
  Levels levels(g_tree.nodes[root.node].nest);
  append_operands(root.node, *target.var);
  r.pos = root.end;
  return true;
}

bool assign_number(const LRef& target) {
  const int target_type = vtype(*target.get());
  if (!numeric(target_type)) return false;
  const int expression = compiled_root();
  if (expression < 0) return false;
  const Tree::Root r = g_tree.roots[static_cast<size_t>(expression)];
  const int root = r.node;
  const int type = g_tree.nodes[root].type;
  if (type == ZSL_INTEGER) {
    const int32_t v = eval_int(root);
    if (target_type == ZSL_INTEGER) target.get()->v.i = v;
    else target.get()->v.r = v;
  } else if (type == ZSL_REAL) {
    const double v = eval_real(root);
    if (target_type == ZSL_INTEGER) target.get()->v.i = to_int32(v);
    else target.get()->v.r = v;
  } else {
    return false;
  }
  run().pos = r.end;
  return true;
}

void forget_compiled_expressions() {
  Tree& t = g_tree;
  t.nodes.clear();
  t.args.clear();
  t.roots.clear();
}

}  // namespace zsl
