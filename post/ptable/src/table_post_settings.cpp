// The settings record of the process.
#include "ptable/table_post_settings.h"

namespace ptable {

TablePostSettings& table_post_settings() {
  static TablePostSettings settings;
  return settings;
}

void reset_table_post_settings() { table_post_settings() = TablePostSettings{}; }

// Counts UTF-8 characters, not bytes: each lead byte takes its continuation bytes along, so no
// character is split. "Жab" cut to 2 keeps three bytes, "Жa".
std::string cut_to_chars(const std::string& text, int chars) {
  size_t at = 0;
  for (int n = 0; n < chars && at < text.size(); ++n) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

}  // namespace ptable
