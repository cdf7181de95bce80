#pragma once
#include "utils/export.h"
// The expression calculator behind every numeric dialog field: a
// comma-separated list whose items are arithmetic expressions (+ - * / ^,
// parentheses, functions of degrees, angles as degrees-minutes-seconds or
// radians with the suffix r) is turned into the list of their values; an
// item that is not a valid expression is kept as typed.
//
// Messages: 713 division by zero, 715 square root of a negative number
// (the item is then kept as typed). State is process-wide: one evaluation
// at a time.

// Lower-cases text in place and returns the evaluated list. Values show six
// significant digits ("%g"), or as many as the longest number typed in the
// item, so that typing a number never changes it.
// The result stays valid until the next call.
UTILS_API const char* EvalExpressionList(char* text);

// Evaluates one item at the start of text. Returns the number of
// characters consumed (its separator included) and the value, or 0 when
// the text there is no valid expression.
UTILS_API int EvalExpression(const char* text, double* value);

// Reads one number (sign, digits, exponent, degrees-minutes-seconds,
// radians) at the start of text: the position after it, or null when it is
// malformed. A sign without digits reads as 0 and consumes nothing.
UTILS_API const char* ParseExpressionNumber(const char* text, double* value);

// Names the evaluator takes as values where a value is expected, before
// the function names: the lookup gets the name's text and length and gives
// 1 with its value, or 0. Returns the previous lookup (null: none).
using ExpressionVariables = int (*)(const char* name, int length, double* value);
UTILS_API ExpressionVariables SetExpressionVariables(ExpressionVariables lookup);

// 1: the letter t (or T) stands for the test value; 0: it does not.
UTILS_API void SetTestCurveOption(int flag);
// Sets the test value t.
UTILS_API void SetTestCurveRange(double value);
