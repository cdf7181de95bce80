// The choice of a stroke font from the fonts folder, with the list of the
// fonts and their descriptions cached for the day in "font.ini" there.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib2d/input2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/text_fonts.h"
#include "base/entry_table.h"
#include "base/list_dialogs.h"
#include "base/messages.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "platform/replace_file.h"
#include "lib2d/messages2d.h"

namespace {

namespace fs = std::filesystem;

// Lists the .zkf fonts of the fonts folder and puts the path of the chosen one into the caller's
// buffer. ChooseStrokeFont2D first asks read_cache for the rows; when that gives none, scan_fonts
// reads the folder and writes the cache for later calls. The rows become texts, are sorted and
// shown in a loop, and the first word of the chosen text is turned back into a file name. With
// TrueType set, the call goes to another entry point instead.
constexpr int kNoFont = 520;
constexpr int kFontGone = 804;
constexpr int kEntryFormat = 273;
constexpr int kListCaption = 276;
constexpr int kListColumn = 275;
// read_cache takes the row count from this line with atoi, so the number has to stay at its head;
// the words after it are not read back.
constexpr const char* kCacheLine = "%d - число шрифтов в директории\n";

struct FontRow {
  std::string name, description;
};

// The description at the head of a font file.
std::string font_description(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "C-*-";
  unsigned char head[4] = {};
  in.read(reinterpret_cast<char*>(head), 4);
  // Both header numbers are 16 bits, low byte first: the bytes 04 00 0C 00 give version 4 and a
  // text of 12 bytes.
  const int version = static_cast<int16_t>(head[0] | head[1] << 8);
  int n = static_cast<int16_t>(head[2] | head[3] << 8);
  if (n == 0) return "-*-";
  // A length outside 1 to 54, negative ones included, is read as 55 bytes; the cut at the first
  // zero byte below then ends the text.
  if (n < 1 || n > 54) n = 55;
  std::string text(static_cast<size_t>(n), '\0');
  in.read(text.data(), n);
  text.resize(static_cast<size_t>(in.gcount()));
  text.resize(std::strlen(text.c_str()));
  // Texts of versions below 5 are converted from code page 866; newer ones are passed on as read.
  if (version < 5) text = plat::convert(text, plat::CodePage::Cp866, plat::CodePage::Cp1251);
  return text;
}

std::string cut_line_end(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// The day (UTC) of a file's last write and of now.
bool written_today(const fs::path& file) {
  std::error_code ec;
  const auto when = fs::last_write_time(file, ec);
  if (ec) return false;
  // The file clock may count from another epoch than the system clock, so the file's distance from
  // now is measured on its own clock and added to the system time.
  const auto sys = std::chrono::system_clock::now() +
                   std::chrono::duration_cast<std::chrono::system_clock::duration>(when - fs::file_time_type::clock::now());
  const auto day = std::chrono::floor<std::chrono::days>(sys);
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  return day == today;
}

// The cached list, or nothing when the cache is stale, empty or missing
// (a stale or empty one is deleted).
std::vector<FontRow> read_cache(const fs::path& cache) {
  std::vector<FontRow> rows;
  std::ifstream in(cache);
  if (!in) return rows;
  std::string line;
  std::getline(in, line);
  const int count = std::atoi(line.c_str());
  if (count < 1 || !written_today(cache)) {
    // Windows does not delete a file this stream still holds open, so it is closed before the
    // removal.
    in.close();
    std::error_code ec;
    fs::remove(cache, ec);
    return rows;
  }
  for (int i = 0; i < count; ++i) {
    FontRow r;
    // A cache that ends before its count gives the whole pairs read so far; a name without its
    // description is dropped.
    if (!std::getline(in, r.name) || !std::getline(in, r.description)) break;
    rows.push_back({cut_line_end(r.name), cut_line_end(r.description)});
  }
  return rows;
}

// The fonts of the folder with their descriptions; the cache written anew.
std::vector<FontRow> scan_fonts(const fs::path& folder, const fs::path& cache) {
  std::vector<FontRow> rows;
  std::error_code ec;
  // With ec, a folder that cannot be opened gives an empty range instead of an exception, and so
  // no rows.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".zkf" && entry.is_regular_file(ec)) rows.push_back({entry.path().stem().string(), font_description(entry.path())});
  }
  // An empty result is not cached, so the next call looks at the folder again.
  if (rows.empty()) return rows;
  plat::replace_file(cache, [&rows](std::FILE* f) {
    std::fprintf(f, kCacheLine, static_cast<int>(rows.size()));
    for (const FontRow& r : rows) std::fprintf(f, "%s\n%s\n", r.name.c_str(), r.description.c_str());
    return true;
  });
  return rows;
}

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

std::string first_word(const std::string& s) { return s.substr(0, s.find_first_of(" \t")); }

}  // namespace

// Returns 1 when a stroke font was chosen and -1 on cancel or when there is nothing to list; the
// TrueType entry's own result is passed through. For stroke fonts font_path may be null, otherwise
// it needs room for 260 bytes.
extern "C" int ChooseStrokeFont2D(char* font_path) {
  if (settings2d().font_truetype) {
    if (auto f = zor::shell::entry<int(char*)>("ChooseTrueTypeFace")) return f(font_path);
    zor::shell::command_unavailable("ChooseTrueTypeFace");
    return -1;
  }
  const fs::path folder = fonts_folder();
  const fs::path cache = folder / "font.ini";
  std::vector<FontRow> rows = read_cache(cache);
  if (rows.empty()) rows = scan_fonts(folder, cache);
  if (rows.empty()) {
    error_message2d(kNoFont);
    return -1;
  }
  std::vector<std::string> entries;
  for (const FontRow& r : rows) {
    char buf[512];
    // The row text is also the way back to the file: its first word is taken as the file name, so
    // message 273 has to begin with the name and a blank.
    std::snprintf(buf, sizeof buf, get_message2d(kEntryFormat), r.name.c_str(), r.description.c_str());
    entries.emplace_back(buf);
  }
  // Only the first 16 characters are compared, and rows equal there keep their order. The sort has
  // to come before the pointers are taken, as a choice number is a position in this order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const std::string& a, const std::string& b) { return a.compare(0, 16, b, 0, 16) < 0; });
  // Names are matched without regard to case and by their first 8 characters only.
  const std::string current = upper(fs::path(font_path ? font_path : "").stem().string()).substr(0, 8);
  ListDialogState state;
  for (size_t i = 0; i < entries.size(); ++i)
    if (upper(first_word(entries[i]).substr(0, 8)) == current) {
      state.last = static_cast<int>(i);
      break;
    }
  std::vector<char*> pointers;
  for (std::string& e : entries) pointers.push_back(e.data());
  for (;;) {
    const int choice = get_list2d(kListCaption, kListColumn, static_cast<int>(pointers.size()), pointers.data(), &state);
    if (choice < 1) return -1;
    // The folder's own spelling of the file: the list takes ".ZKF" as well.
    const fs::path chosen = plat::resolve_path(first_word(entries[static_cast<size_t>(choice - 1)]) + ".zkf", folder);
    std::error_code ec;
    // A cached row may name a file deleted since the scan; the message is shown and the list comes
    // up again.
    if (!fs::exists(chosen, ec)) {
      error_message2d(kFontGone);
      continue;
    }
    if (font_path) std::snprintf(font_path, 260, "%s", chosen.string().c_str());
    settings2d().font_truetype = 0;
    return 1;
  }
}
