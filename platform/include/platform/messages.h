#pragma once
// Numbered messages: the strings of the resource tables by number. Tables
// and results are UTF-8; the 1251 form serves files whose format names
// that code page. A number the table does not hold gives an empty text.
#include <string>
#include <string_view>

#include "platform/resources.h"

namespace plat {

// Copies message id into buf (at most size - 1 bytes, never splitting a
// UTF-8 character) and terminates it. Returns the bytes copied; 0 and an
// empty buffer when the table has no such message.
int get_message(int id, char* buf, int size, std::string_view library = res::kDefaultLibrary);
std::string get_message(int id, std::string_view library = res::kDefaultLibrary);
std::string get_message_cp1251(int id, std::string_view library = res::kDefaultLibrary);
bool has_message(int id, std::string_view library = res::kDefaultLibrary);

// Copies text into buf as get_message does; returns the bytes copied.
int copy_bounded(std::string_view text, char* buf, int size);

}  // namespace plat
