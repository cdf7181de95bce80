/*
 * Converts text in place between the OEM and ANSI code pages through a temporary copy. A null text
 * counts as done; if the copy cannot be allocated, error 201 is shown and the text stays
 * unchanged.
 */
#include "utils/codepage_text.h"

#include <cstring>
#include <new>
#include <string>

#include "platform/codepage.h"
#include "utils/ui_hooks.h"

namespace {

template <typename Convert>
int convert_in_place(char* text, Convert convert) {
  if (!text) return 1;
  std::string copy;
  try {
    copy.resize(std::strlen(text) + 1);
  } catch (const std::bad_alloc&) {
    utils::show_error(nullptr, 201);
    return 0;
  }
  convert(text, copy.data(), static_cast<unsigned long>(copy.size() - 1));
  std::memcpy(text, copy.data(), copy.size() - 1);
  return 1;
}

}  // namespace

int OemToAnsiInPlace(char* text) { return convert_in_place(text, OemToCharBuffA); }
int AnsiToOemInPlace(char* text) { return convert_in_place(text, CharToOemBuffA); }
