/*
 * Looks up message texts by id in a library's string resources and hands them out as strings or in
 * bounded C buffers.
 */
#include "platform/messages.h"

#include <cstring>

#include "platform/codepage.h"

namespace plat {

// Returns the bytes copied, without the terminator. With size 4 and two 2-byte characters, n
// starts at 3, lands on a continuation byte and drops to 2, so one whole character is copied.
int copy_bounded(std::string_view text, char* buf, int size) {
  if (!buf || size <= 0) return 0;
  size_t n = text.size();
  if (n > static_cast<size_t>(size - 1)) {
    n = static_cast<size_t>(size - 1);
    // Step back over continuation bytes so that no character is cut in two.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  }
  if (n) std::memcpy(buf, text.data(), n);
  buf[n] = 0;
  return static_cast<int>(n);
}

int get_message(int id, char* buf, int size, std::string_view library) {
  auto text = res::find_string(id, library);
  return copy_bounded(text ? *text : std::string_view{}, buf, size);
}

std::string get_message(int id, std::string_view library) {
  return res::find_string(id, library).value_or(std::string{});
}

std::string get_message_cp1251(int id, std::string_view library) {
  return utf8_to_cp1251(get_message(id, library));
}

bool has_message(int id, std::string_view library) { return res::find_string(id, library).has_value(); }

}  // namespace plat
