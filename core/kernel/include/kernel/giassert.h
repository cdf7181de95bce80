#pragma once
#include "base/export.h"
// Kernel check reporting. A failed check is formatted into one process-wide
// buffer and shown as message -19575; the checking operation then goes on,
// so callers learn of failures only through the values operations return.
//
// Each source file (or class, for header-only code) names itself with a
// constant `gi_assert_unit`; GI_CHECK and GI_FAIL pick it up by name lookup.

// Formats "Assertion: <text>\n in file <file>, line <line>\nTerminate?".
ZOR3D_API void AssertFormat(const char* file, int line, const char* text);
// Shows the report that AssertFormat prepared.
ZOR3D_API void AssertReport();

#define GI_FAIL(text)                               \
  do {                                              \
    AssertFormat(gi_assert_unit, __LINE__, (text)); \
    AssertReport();                                 \
  } while (0)

#define GI_CHECK(cond, text) \
  do {                       \
    if (!(cond)) GI_FAIL(text); \
  } while (0)
