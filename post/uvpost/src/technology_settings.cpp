// The technology settings record, its settings file "mode.stg" and the ini
// section "NC_GENERATOR" that seeds it.
#include "uvpost/technology_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <span>
#include <sstream>
#include <vector>

#include "base/messages.h"
#include "technology_fields.h"
#include "utils/file_utils.h"
#include "utils/ini_file.h"
#include "utils/param_store.h"
#include "utils/registry.h"
#include "uvpost_context.h"

namespace uvpost {
namespace {

constexpr int kSettingRefused = 942;

// Reals as round-trip text: a value written and read back is the value.
std::string real(double v) { return utils::format_table_real(v); }

std::string join(std::initializer_list<std::string> parts, bool trailing_blank) {
  std::string s;
  for (const std::string& p : parts) {
    if (!s.empty()) s += ' ';
    s += p;
  }
  if (trailing_blank) s += ' ';
  return s + '\n';
}

std::string i(int v) { return std::to_string(v); }

// Lines of a text, without their line ends (LF, CR LF, or CR CR LF as a
// file converted twice has them): a name never ends in a CR, which would be
// read back as part of a line end.
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

SettingsState& state() { return context().settings; }

TechnologySettings& record() { return state().record; }

}  // namespace

TechnologySettings& settings() { return record(); }

std::string& current_detail_path() { return context().detail_path; }

void reset_settings() {
  state() = SettingsState{};
  current_detail_path() = "unknown.det";
}

std::string settings_text(const TechnologySettings& s) {
  std::string t;
  t += join({i(s.coolant_mode), i(s.tool_change_check)}, false);
  t += join({real(s.spindle_speed)}, true);
  t += join({real(s.feed_first), real(s.feed_safe), real(s.feed_plunge), real(s.feed_reduced), real(s.feed_work)}, false);
  t += join({real(s.height_safe), real(s.height_begin), real(s.height_work), real(s.height_slice)}, true);
  for (const double* p : {s.program_point_1, s.program_point_2, s.operation_point})
    t += join({real(p[0]), real(p[1]), real(p[2])}, true);
  t += join({real(s.height_max)}, true);
  t += join({i(s.start_point_mode), i(s.start_point_mode_2)}, true);
  t += join({real(s.lathe_heights[0]), real(s.lathe_heights[1]), real(s.lathe_heights[2]), real(s.lathe_heights[3])}, false);
  t += join({real(s.start_point[0]), real(s.start_point[1]), real(s.start_point[2])}, true);
  t += join({i(s.machine_kind), i(s.post_number), i(s.nc_number_base)}, true);
  t += cut(s.post_name, 131) + '\n';
  t += cut(s.nc_name_rule, 131) + '\n';
  t += cut(s.nc_ext_rule, 131) + '\n';
  t += join({real(s.mill_params[0]), real(s.mill_params[1]), real(s.mill_params[2])}, false);
  t += join({real(s.edm_value), i(s.edm_ints[0]), i(s.edm_ints[1]), i(s.edm_ints[2])}, false);
  t += join({i(s.settings_flag_1)}, false);
  t += join({i(s.apt_rewrite_choice[0]), i(s.apt_rewrite_choice[1])}, false);
  t += join({real(s.apt_rewrite_params[0]), real(s.apt_rewrite_params[1]), real(s.apt_rewrite_params[2])}, false);
  t += join({real(s.fraction_setting)}, false);
  t += join({i(s.apply_program_point)}, false);
  t += join({real(s.mill_params_2), i(s.mill_params_2_int)}, false);
  t += join({i(s.card_switches[0]), i(s.card_switches[1]), i(s.card_switches[2])}, false);
  std::string sw;
  for (int k = 3; k < 14; ++k) sw += i(s.card_switches[k]) + ' ';
  t += sw + '\n';
  t += cut(s.machine_name, 255) + '\n';
  t += cut(s.system_name, 255) + '\n';
  t += cut(s.user_name, 255) + '\n';
  t += cut(s.drawing_name, 255) + '\n';
  t += join({i(s.settings_switches[0]), i(s.settings_switches[1])}, false);
  t += join({real(s.feed_7), real(s.feed_6)}, false);
  t += join({i(s.heights_set)}, false);
  t += join({i(s.block_switch), i(s.start_point_shown)}, false);
  t += join({i(s.block_origin_mode), real(s.block_origin[0]), real(s.block_origin[1]), real(s.block_origin[2])}, false);
  t += join({real(s.block_size[0]), real(s.block_size[1]), real(s.block_size[2])}, false);
  return t;
}

namespace {

// The lines a program cuts with (coolant, spindle speed, feedrates,
// heights): a settings file must give every value of them.
constexpr int kRequiredLines = 4;

std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Reads the lines of a settings text; for the file (not the ini section)
// the lines that left a field without a value go to kept, and a missing
// value of the first lines is a problem.
void parse_lines(const std::string& text, TechnologySettings* s, bool ini, std::vector<SettingProblem>* problems,
                 std::vector<KeptWords>* kept) {
  const std::vector<std::string> lines = text_lines(text);
  const size_t last = std::min<size_t>(lines.size(), ini ? 21 : 35);
  const auto scan = [&](int number, const std::string& l) {
    const std::span<const SettingField> fields = settings_line(number);
    std::vector<bool> taken;
    const size_t before = problems ? problems->size() : 0;
    const int numbers = scan_line(l, fields, s, problems, &taken);
    const bool all = std::find(taken.begin(), taken.end(), false) == taken.end();
    if (!ini && !all && kept) kept->push_back({number, words_of(l), taken, {}});
    if (!ini && number <= kRequiredLines && problems && problems->size() == before &&
        static_cast<size_t>(numbers) < fields.size())
      problems->push_back({fields[static_cast<size_t>(numbers)].name, "(значения нет)"});
    return numbers;
  };
  for (size_t n = 0; n < last; ++n) {
    const std::string& l = lines[n];
    switch (n + 1) {
      case 12:
        if (scan(12, l) < 3) {
          s->post_number = 1;
          s->nc_number_base = 0;
          return;  // nothing further is read
        }
        break;
      case 13: s->post_name = cut(l, 131); break;
      case 14: s->nc_name_rule = cut(l, 131); break;
      case 15: s->nc_ext_rule = cut(l, 131); break;
      // The names are read whole, so that a name of two words survives.
      case 26: s->machine_name = cut(l, 255); break;
      case 27: s->system_name = cut(l, 255); break;
      case 28: s->user_name = cut(l, 255); break;
      case 29: s->drawing_name = cut(l, 255); break;
      default: scan(static_cast<int>(n + 1), l); break;
    }
  }
  // A file without the lines a program cuts with cannot make one: the
  // record would cut with values the file never gave.
  for (size_t n = last; !ini && n < kRequiredLines; ++n) {
    const std::span<const SettingField> fields = settings_line(static_cast<int>(n + 1));
    if (problems) problems->push_back({fields[0].name, "(строки нет)"});
    if (kept) kept->push_back({static_cast<int>(n + 1), {}, std::vector<bool>(fields.size(), false), {}});
  }
}

// The settings text with the words of the fields that neither the file
// nor anyone since gave a value put back in their place; a line stops at
// a field that had no word.
std::string keep_refused_words(const std::string& text, TechnologySettings& s, const std::vector<KeptWords>& kept) {
  std::vector<std::string> lines = text_lines(text);
  for (const KeptWords& k : kept) {
    if (k.line < 1 || static_cast<size_t>(k.line) > lines.size()) continue;
    const std::span<const SettingField> fields = settings_line(k.line);
    const std::string& as_written = lines[static_cast<size_t>(k.line - 1)];
    const std::vector<std::string> written = words_of(as_written);
    std::string line;
    for (size_t i = 0; i < fields.size() && i < written.size(); ++i) {
      const bool untouched = !k.taken[i] && field_value(fields[i], s) == k.held[i];
      if (untouched && i >= k.words.size()) break;
      if (!line.empty()) line += ' ';
      line += untouched ? k.words[i] : written[i];
    }
    if (!line.empty() && !as_written.empty() && as_written.back() == ' ') line += ' ';
    lines[static_cast<size_t>(k.line - 1)] = line;
  }
  std::string out;
  for (const std::string& l : lines) out += l + '\n';
  return out;
}

}  // namespace

void parse_settings_text(const std::string& text, TechnologySettings* s, bool ini,
                         std::vector<SettingProblem>* problems) {
  parse_lines(text, s, ini, problems, nullptr);
}

std::string settings_file_path() {
  std::string drive, folder, name, ext;
  SplitPath(current_detail_path().c_str(), &drive, &folder, &name, &ext);
  return MakePath(drive.c_str(), folder.c_str(), "mode", ".stg");
}

void ModeStgRead() {
  TechnologySettings& s = record();
  std::vector<SettingProblem> problems;
  std::string source;  // the file the first problem came from
  if (IniFindSection("NC_GENERATOR")) {
    std::string section;
    for (const char* line = IniNextLine(); line; line = IniNextLine()) section += line;
    IniClose();
    parse_settings_text(section, &s, true, &problems);
    if (!problems.empty()) source = IniFilePath();
  }
  const std::string path = settings_file_path();
  std::string text;
  state().kept.clear();
  state().kept_path = path;
  if (utils::read_text_file(path.c_str(), text)) {
    const size_t before = problems.size();
    // The system writes all 35 lines: a file without any is a damaged one.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) problems.push_back({"все параметры", "(файл пуст)"});
    parse_lines(text, &s, false, &problems, &state().kept);
    if (before == 0 && !problems.empty()) source = path;
    for (KeptWords& k : state().kept) {
      const std::span<const SettingField> fields = settings_line(k.line);
      for (const SettingField& f : fields) k.held.push_back(field_value(f, s));
    }
  }
  s.refused = problems.empty() ? std::string() : problems.front().setting + " = " + problems.front().text;
  // Reported once for a text of the file: the settings are read again by
  // every query.
  const std::string key = path + '\n' + text;
  if (problems.empty() || key == state().reported) return;
  state().reported = key;
  zor_error_message(kSettingRefused, source.c_str(), problems.front().setting.c_str(), problems.front().text.c_str());
}

int ModeStgWrite() {
  const std::string path = settings_file_path();
  std::string text = settings_text(record());
  // What the last read refused stays in the file until a value is given
  // in its place: the values the record holds there are stand-ins.
  if (!state().kept.empty() && state().kept_path == path) text = keep_refused_words(text, record(), state().kept);
  if (!utils::write_text_file(path.c_str(), text)) {
    zor_error_message(801, path.c_str());
    return 801;
  }
  return 0;
}

std::string current_post_name() {
  ModeStgRead();
  return record().post_name;
}

std::string ProgramOutputNames(const char* program_path) {
  std::string drive, folder, name, ext;
  SplitPath(program_path, &drive, &folder, &name, &ext);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int n = 0;
  std::sscanf(ext.c_str(), ".P%d", &n);
  if (n != 0) {
    const size_t p = ext.find('P');
    if (p != std::string::npos) ext[p] = 'A';
  }
  return MakePath(drive.c_str(), folder.c_str(), name.c_str(), ext.c_str());
}


void Read_UP_param(const char* detail_path) {
  current_detail_path() = detail_path ? detail_path : "unknown.det";
  ModeStgRead();
}

int Get_heights(double* safe, double* begin, double* work, double* slice) {
  ModeStgRead();
  const auto& s = settings();
  *safe = s.height_safe, *begin = s.height_begin, *work = s.height_work, *slice = s.height_slice;
  return s.heights_set ? 1 : 0;
}

void Set_heights(const double* safe, const double* begin, const double* work, const double* slice,
                            int heights_set) {
  auto& s = settings();
  s.height_safe = *safe, s.height_begin = *begin, s.height_work = *work, s.height_slice = *slice;
  s.heights_set = heights_set;
  ModeStgWrite();
}

int Get_feedrates(double* first, double* safe, double* plunge, double* reduced, double* work,
                             double* feed6, double* feed7, double* spindle) {
  ModeStgRead();
  const auto& s = settings();
  *first = s.feed_first, *safe = s.feed_safe, *plunge = s.feed_plunge, *reduced = s.feed_reduced;
  *work = s.feed_work, *feed6 = s.feed_6, *feed7 = s.feed_7, *spindle = s.spindle_speed;
  return s.heights_set ? 1 : 0;
}

void Set_feedrates(const double* first, const double* safe, const double* plunge, const double* reduced,
                              const double* work, const double* feed6, const double* feed7, const double* spindle) {
  auto& s = settings();
  s.feed_first = *first, s.feed_safe = *safe, s.feed_plunge = *plunge, s.feed_reduced = *reduced;
  s.feed_work = *work, s.feed_6 = *feed6, s.feed_7 = *feed7, s.spindle_speed = *spindle;
  ModeStgWrite();
}

void Set_startpoint(int mode, double x, double y, double z) {
  auto& s = settings();
  s.start_point_mode = mode;
  s.start_point[0] = x, s.start_point[1] = y, s.start_point[2] = z;
  ModeStgWrite();
}

void Get_startpoint(double* x, double* y, double* z, int* shown) {
  const auto& s = settings();
  *x = s.start_point[0], *y = s.start_point[1], *z = s.start_point[2];
  *shown = s.start_point_shown;
}

namespace {
MachineParams& machine() { return context().machine; }
}  // namespace

void Get_stanok_params(int* draw, int* base, double* dx, double* dy) {
  MachineParams& m = machine();
  RegReadValue("Draw", "\\Machine", sizeof m.draw, &m.draw);
  RegReadValue("Base", "\\Machine", sizeof m.base, &m.base);
  RegReadValue("Dx", "\\Machine", sizeof m.dx, &m.dx);
  RegReadValue("Dy", "\\Machine", sizeof m.dy, &m.dy);
  *draw = m.draw, *base = m.base, *dx = m.dx, *dy = m.dy;
}

}  // namespace uvpost
