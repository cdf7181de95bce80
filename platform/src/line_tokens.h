#pragma once
// Splits one line of the layer's text formats (resource scripts, UI-driver
// scripts) into words and quoted strings. Shared by both readers so that
// quoting and escapes behave the same everywhere.
#include <string>
#include <string_view>
#include <vector>

namespace plat::detail {

struct Token {
  std::string text;
  bool quoted = false;
};

// Words are separated by blanks and tabs; '#' outside quotes starts a
// comment. A quoted string "..." knows the escapes of read_quoted.
// Returns false and sets error for an unterminated string or a bad escape.
bool tokenize_line(std::string_view line, std::vector<Token>& out, std::string& error);

// Parses a whole decimal or 0x-hex integer; false when the word is not one.
bool parse_int(std::string_view word, long long& value);

bool iequals(std::string_view a, std::string_view b);

// Reads the quoted string that starts at text[i] ('"'); on success i is
// just past its closing quote. Escapes: \" \\ \n \r \t \xNN.
bool read_quoted(std::string_view text, size_t& i, std::string& out, std::string& error);

// Quotes a text so that read_quoted gives it back unchanged (other control
// characters as \xNN).
std::string quote(std::string_view text);

}  // namespace plat::detail
