#pragma once
// Expressions compiled once: the tree the expression compiler reads from
// the tokens and the expression evaluator walks. Leaves name their
// variables, constants, arrays, built-in functions and procedures by index;
// a node's type is fixed when the names fix it (names fix their types by
// their suffix), so that numbers are evaluated without value records.
#include "interp.h"

#pragma GCC visibility push(hidden)

namespace zsl {

constexpr int kDynamic = -1;  // a type only the evaluation tells

enum NodeOp : uint8_t {
  N_NUMBER,   // literal
  N_STRING,   // quoted string
  N_VAR,      // variable of the current scope
  N_CONST,    // constant
  N_ELEMENT,  // array element; the index is the left child
  N_PREFIX,   // prefix operator on a primary
  N_ARITH,    // "+", "-", "*", "/", "%", "|", "&", "^"
  N_COMPARE,  // comparison
  N_AND,
  N_OR,
  N_BUILTIN,  // built-in function; arguments from first_arg
  N_USER,     // user FUNCTION; arguments from first_arg
};

struct Node;
using IntEvaluator = int32_t (*)(const Node&);
using RealEvaluator = double (*)(const Node&);

struct Node {
  NodeOp op = N_NUMBER;
  int32_t sub = 0;    // operator character or comparison
  int32_t index = 0;  // variable, constant, array, function row or procedure
  const Node* left = nullptr;
  const Node* right = nullptr;
  int32_t first_arg = 0, nargs = 0;  // into the argument list
  int32_t pos = 0;    // N_USER: the token after ")"
  // Levels of their own that open at this node (the whole expression,
  // parentheses, arguments, indexes), counted as the token reader counts them.
  int32_t nest = 0;
  int type = kDynamic;
  ZslValue number = zero_value();
  const char* text = nullptr;
  // Evaluators bound when the tree is complete, for nodes of integer type
  // (as_int) and of integer or real type (as_real): each takes the node's
  // levels and evaluates it as a plain number, the inner ones without the
  // levels.
  IntEvaluator as_int = nullptr;
  RealEvaluator as_real = nullptr;
  IntEvaluator int_inner = nullptr;
  RealEvaluator real_inner = nullptr;
};

// Binds the evaluators of a complete tree's nodes.
void bind_evaluators(Node& root);

struct Tree {
  // Nodes keep their addresses while the tree grows (an expression met for
  // the first time inside a FUNCTION is compiled while an outer one is
  // evaluated).
  BlockStore<Node, 8> nodes;
  std::vector<const Node*> args;  // argument nodes of calls
  struct Root {
    const Node* node;
    int end;  // the token after the expression
  };
  std::vector<Root> roots;
};

inline const Node& root_node(int expression) { return *run().tree->roots[static_cast<size_t>(expression)].node; }
inline const Node& argument_node(const Node& call, int i) {
  return *run().tree->args[static_cast<size_t>(call.first_arg + i)];
}

}  // namespace zsl

#pragma GCC visibility pop
