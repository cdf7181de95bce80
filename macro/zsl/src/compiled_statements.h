#pragma once
// Statements compiled once: what the statement compiler makes of a line
// and the statement executor runs. A statement the records cannot hold
// exactly as the tokens read is left to the token reader, so that errors
// and side effects stay where the reader has them.
#include "interp.h"

#pragma GCC visibility push(hidden)

namespace zsl {

enum StmtOp : uint8_t {
  S_READER,         // read from the tokens by exec_statement
  S_NOTHING,        // ENDIF, ENDFUNCTION, DIM, REM, an empty statement
  S_STOP,           // END; SUB or FUNCTION reached by the flow
  S_JUMP,           // block ELSE or ELSEIF reached after the branch that ran
  S_GOTO,
  S_ASSIGN,
  S_NEXT,
  S_WEND,
  S_LOOP,
  S_EXIT_LOOP,      // EXIT FOR, EXIT DO, EXIT WHILE
  S_IF,             // IF, or an ELSEIF taken as the alternative of a false condition
  S_ELSE,           // ELSE taken as the alternative of a false condition
  S_IF_READER,      // such an ELSEIF read from the tokens by exec_if
  S_CALL_SUB,
  S_CALL_EXTERNAL,
};

// Where an assignment stores.
enum PlaceKind : uint8_t {
  P_VARIABLE,  // of the current scope, by index
  P_CONSTANT,  // a constant's record (shared names are constants open for assignment)
  P_ELEMENT,   // array element: array of the current scope, index expression
};

struct Place {
  PlaceKind kind = P_VARIABLE;
  int32_t index = 0;
  int32_t element = -1;
  ZslValue* record = nullptr;
};

// How an assignment evaluates and stores its value.
enum StoreKind : uint8_t {
  STORE_INTEGER,  // an expression of integer type into a number
  STORE_REAL,     // an expression of real type into a number
  STORE_APPEND,   // S$ = S$ + ...: appended to the variable's text in place
  STORE_VALUE,    // any value, converted as the target's type asks
};

enum ArgKind : uint8_t {
  A_ARRAY,     // an array of the current scope
  A_VARIABLE,  // a variable standing alone, which receives the result
  A_ELEMENT,   // an array element standing alone (external calls), which receives the result
  A_VALUE,     // an expression
};

struct CallArgument {
  ArgKind kind = A_VALUE;
  int32_t index = 0;    // array or variable
  int32_t expression = -1;  // the value, or an element's index
  ZslValue* record = nullptr;  // a constant standing alone (external calls)
  int32_t constant = -1;       // its index, for reading it (RND is refreshed)
};

struct Stmt {
  StmtOp op = S_READER;
  int32_t pos = 0;     // the statement's first token
  int32_t next = -1;   // the first token of the following line (-1: none)
  int32_t target = 0;  // jump target: GOTO, block ELSE/ELSEIF/IF, loop exit
  int32_t end = 0;     // the token after what the statement reads
  int32_t expression = -1;  // assigned value, condition
  Stmt* inner = nullptr;  // single-line IF, ELSE: the statement after THEN / ELSE
  // IF: the line after a false condition; when that line is an ELSEIF or
  // ELSE (alternative set), its statement as the alternative, compiled on
  // first need.
  int32_t alt_line = -1;
  bool alternative = false;
  Stmt* alt = nullptr;
  int32_t callee = 0;  // procedure, call-table row, EXIT's loop kind, ELSEIF's keyword
  int32_t first_arg = 0, nargs = 0;
  const char* signature = nullptr;  // external call: the row's signature when compiled
  StoreKind store = STORE_VALUE;
  Place place;
};

// Compiles the statement that starts at a token position.
Stmt* compile_statement(int pos);
// Compiles the ELSEIF or ELSE line at pos as the alternative of a false
// condition above it.
Stmt* compile_alternative(int pos);
const CallArgument& call_argument(int index);

// The statements the run's first executions compiled and their call
// arguments; both are the run's own.
struct Compiled {
  BlockStore<Stmt, 8> statements;
  std::vector<CallArgument> arguments;
};

}  // namespace zsl

#pragma GCC visibility pop
