#pragma once
// The macro language interpreter: the host interface.
//
// A host prepares every run immediately before DoMacro: it sets the four
// callbacks, clears the call table, adds its call-table rows and its named
// constants; then DoMacro runs the script and discards everything the run
// created (constants, variables, call table).
//
// Errors unwind by a C++ exception that DoMacro catches; host functions
// called through CALL may therefore be left at any ErrMes and must release
// what they hold by destructors (RAII), never by code after the call.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "zsl/export.h"

extern "C" {

// Type of a value; fixed by the last character of a name (VarType).
enum ZslValueType { ZSL_INTEGER = 0, ZSL_REAL = 1, ZSL_HANDLE = 2, ZSL_STRING = 3 };
enum { ZSL_TYPE_MASK = 0x0F, ZSL_CONSTANT_BIT = 0x10 };

// The first member is the one an empty initializer ({}) sets; it spans the
// whole payload, so that a value made so is zero whatever its type (a null
// string, a null handle), not a zero integer beside four stray bytes.
typedef union ZslPayload {
  double r;   // real
  int32_t i;  // integer
  void* h;    // handle (host object), null is the null handle
  char* s;    // heap string (Windows-1251) or null
} ZslPayload;

// Unit of every variable, array element, constant, temporary and argument.
// A string payload is owned by the record that holds it.
typedef struct ZslValue {
  uint32_t type;  // low four bits ZslValueType, ZSL_CONSTANT_BIT marks a constant
  ZslPayload v;
} ZslValue;

// Array variable: count is 0 or a multiple of 32.
typedef struct ZslArray {
  int32_t count;
  ZslValue* elements;
} ZslArray;

// External function: args[i] points at the payload of a "v" argument or at
// the caller's ZslArray of an "a" argument. The result is ignored.
typedef int (*ZslCallFn)(void** args);

// Row of the external call table. Name in upper case; signature of letter
// pairs: "v" value or "a" array, then "i" integer, "r" real, "s" string,
// "e" handle. The table keeps the host's pointers.
typedef struct ZslCallEntry {
  const char* name;
  const char* signature;
  ZslCallFn fn;
} ZslCallEntry;

// Error text "Line %-d: %s", the error code and the extra arguments given
// to ErrMes (see zsl/messages.h for what each code carries).
typedef void (*ZslErrorHandler)(const char* text, int code, va_list args);
// Shows text at row and column; nonzero when the output area is full.
typedef int (*ZslPrintString)(int row, int column, const char* text);
// Prompt (at most 40 characters) and a 256-byte answer buffer; > 0 on OK.
typedef int (*ZslStringEditor)(const char* prompt, char* answer);
// Nonzero stops the run.
typedef int (*ZslBreakFxn)(void);

// Runs the script file; always returns 1 (errors reach the host only
// through the error handler).
ZSL_API int DoMacro(const char* path);
// Reports code at the current script line and leaves the run (unwinds to
// DoMacro). Outside a run it reports and returns to its caller.
ZSL_API void ErrMes(int code, ...);
// Defines a constant; the value follows in the type of the name's suffix:
// int for "#", double for no suffix, pointer for "@", const char* for "$".
ZSL_API int AddConstant(const char* name, ...);
// A name that every scope sees and scripts may assign, with the zero value
// of its type: defined as a constant and opened for assignment. The host
// reads and writes the value through the record (kept for the whole run);
// null when the name could not be defined.
ZSL_API ZslValue* AddSharedName(const char* name);
// The constant of that name, or the variable of the current scope (created
// when new). The record keeps its address for the whole run.
ZSL_API ZslValue* GetVar(const char* name);
ZSL_API int VarType(const char* name);
// Frees old and returns a heap copy of src (null for a null src).
ZSL_API char* StrReset(char* old, const char* src);
// Grows the array to (n / 32 + 1) * 32 elements; returns the new count.
ZSL_API int SetArraySize(ZslArray* array, int n, uint32_t type);
// Stream of the script's file number n (error 606 when not open).
ZSL_API FILE* GetFilePtr(int n);

ZSL_API void ZSL_AddCallTable(const ZslCallEntry* rows, int count);
ZSL_API void ZSL_ClearCallTable(void);
// Drops the constants added for a run that did not start (none during a run).
ZSL_API void ZSL_ClearConstants(void);
void ZSL_SetCallTable(void);
// Copies the path of the last DoMacro (buffer of at least 300 bytes).
ZSL_API void ZSL_GetZslPath(char* buffer);
ZSL_API void ZSL_SetErrorHandler(ZslErrorHandler fn);
ZSL_API void ZSL_SetPrintString(ZslPrintString fn);
ZSL_API void ZSL_SetStringEditor(ZslStringEditor fn);
ZSL_API void ZSL_SetBreakFxn(ZslBreakFxn fn);

}  // extern "C"
