/*
 * Turns an error code and its arguments into the text shown to the user. A table pairs codes with
 * printf formats; error_text() searches it from the top and format_error() fills in the arguments.
 * A code without an entry still yields a text that names its number.
 */
#include "zsl/messages.h"

#include <cstdio>

namespace zsl {

namespace {

struct Message {
  int code;
  const char* text;
};

// A text is used as a format, so its %s or %d must match what the failing call passes with that
// code. A percent sign meant as text is doubled, as in 302.
const Message kMessages[] = {
    {100, "Syntax error"},
    {101, "\")\" expected"},
    {102, "Label %s is defined twice"},
    {104, "Label %s does not exist"},
    {105, "Quoted string is not closed"},
    {106, "Argument does not match the parameter"},
    {108, "\",\" expected between arguments"},
    {110, "THEN expected"},
    {111, "Wrong argument type"},
    {112, "Array %s is not declared"},
    {113, "Array %s already exists"},
    {116, "ON index %d out of range"},
    {117, "Keyword %s expected"},
    {200, "Text too long"},
    {201, "Statement not supported"},
    {300, "Square root of a negative number"},
    {301, "Division by zero"},
    {302, "\"%%\" needs integer operands"},
    {303, "Assignment to a constant"},
    {304, "Incompatible types"},
    {305, "Incomparable types"},
    {306, "FOR variable must be a number"},
    {307, "TO expected"},
    {308, "Integer value required"},
    {309, "STEP of zero"},
    {310, "Negative index or size"},
    {311, "Null value"},
    {312, "Argument out of range"},
    {313, "Parameter %s is a constant"},
    {314, "Too many parameters (%d)"},
    {315, "\",\" or \")\" expected, found %s"},
    {316, "Parameter %s has the function's name"},
    {317, "Function name %s is a constant"},
    {400, "Memory exhausted"},
    {401, "Internal error: %s"},
    {501, "Wrong entity type, expected %s"},
    {600, "File name must be a string"},
    {601, "File name too long"},
    {602, "INPUT, OUTPUT or APPEND expected"},
    {603, "Variable expected"},
    {604, "Too many open files"},
    {605, "Cannot open file %s"},
    {606, "Bad file number"},
    {607, "Too few or unreadable input values"},
    {608, "Format must be a string"},
    {609, "Bad format"},
    {610, "Value does not match the format"},
    {611, "Procedure name too long"},
    {612, "Procedure %s is defined twice"},
    {613, "Second %s"},
    {614, "Procedure %s is not defined or not closed"},
};

}  // namespace

const char* error_text(int code) {
  for (const Message& m : kMessages)
    if (m.code == code) return m.text;
  // Null means the code has no entry, so a caller must test for it.
  return nullptr;
}

std::string format_error(int code, va_list args) {
  const char* t = error_text(code);
  if (!t) return "Error " + std::to_string(code);
  char buf[1024];
  va_list copy;
  // vsnprintf uses up the list it is given; working on a copy leaves the caller's list usable.
  va_copy(copy, args);
  // A longer message is cut to 1023 characters and still ends in a zero.
  std::vsnprintf(buf, sizeof buf, t, copy);
  va_end(copy);
  return buf;
}

}  // namespace zsl
