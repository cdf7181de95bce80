// The technology settings record, its settings file "mode.stg" and the ini
// section "NC_GENERATOR" that seeds it.
#include "uvpost/technology_settings.h"

#include <cctype>
#include <cstdio>
#include <cstring>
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

void parse_settings_text(const std::string& text, TechnologySettings* s, bool ini,
                         std::vector<SettingProblem>* problems) {
  const std::vector<std::string> lines = text_lines(text);
  const size_t last = std::min<size_t>(lines.size(), ini ? 21 : 35);
  for (size_t n = 0; n < last; ++n) {
    const std::string& l = lines[n];
    switch (n + 1) {
      case 12:
        if (scan_line(l, settings_line(12), s, problems) < 3) {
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
      default: scan_line(l, settings_line(static_cast<int>(n + 1)), s, problems); break;
    }
  }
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
  if (utils::read_text_file(path.c_str(), text)) {
    const size_t before = problems.size();
    // The system writes all 35 lines: a file without any is a damaged one.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) problems.push_back({"все параметры", "(файл пуст)"});
    parse_settings_text(text, &s, false, &problems);
    if (before == 0 && !problems.empty()) source = path;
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
  if (!utils::write_text_file(path.c_str(), settings_text(record()))) {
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
