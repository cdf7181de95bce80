// The numeric fields of the settings file and their ranges.
#include "technology_fields.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace uvpost {
namespace {

using S = TechnologySettings;
using F = SettingField;

// Describes each numeric field of the settings file by name, kind, range and a function that finds
// it in a TechnologySettings, grouped by file line. scan_line walks a text line beside its fields,
// checks each number and stores the accepted ones; settings_line hands out the table of a line,
// and field_value reads a field back. The field's address travels as void*, so the kind in an
// entry must match the member's real type, because reading and storing cast by it. Doubles hold
// all 32-bit integers exactly, so these bounds lose nothing.
constexpr double kIntLo = INT32_MIN, kIntHi = INT32_MAX;
constexpr double kShortLo = INT16_MIN, kShortHi = INT16_MAX;
constexpr double kAnyValue = kTechnologyValueLimit;

// The accessors are lambdas without captures, which convert to plain function pointers. An entry
// is thus bound to no object and serves whichever settings copy is passed to it.
constexpr F real(const char* name, double lo, double hi, void* (*at)(S&)) { return F{name, F::kReal, lo, hi, at}; }
constexpr F length(const char* name, void* (*at)(S&)) {
  return real(name, -kTechnologyLengthLimit, kTechnologyLengthLimit, at);
}
// The working height: a length, or the mark of a 3D toolpath's operation
// (the settings hold the last operation's values).
constexpr F work_height(const char* name, void* (*at)(S&)) {
  // The mark is set on top of the ordinary length range. TechnologyProblem looks at it separately
  // and refuses it in enabled operations other than 3D toolpaths.
  F f = length(name, at);
  f.mark = kNoWorkHeight;
  return f;
}
// The lower limit is -1, not 0, so reading a line accepts a working feed of 0; TechnologyProblem
// is what later refuses it for an enabled toolpath operation.
constexpr F feed(const char* name, void* (*at)(S&)) { return real(name, -1.0, kTechnologyFeedLimit, at); }
constexpr F value(const char* name, void* (*at)(S&)) { return real(name, -kAnyValue, kAnyValue, at); }
constexpr F integer(const char* name, double lo, double hi, void* (*at)(S&)) { return F{name, F::kInt, lo, hi, at}; }
// Without bounds of its own an integer field may use the full 32-bit range, which still keeps the
// cast in store within int32_t.
constexpr F integer(const char* name, void* (*at)(S&)) { return integer(name, kIntLo, kIntHi, at); }

// Both members are cast to int16_t on access, so they need kInt16: with kInt, store would write
// four bytes and spill over the next member.
const F kLine1[] = {
    {"охлаждение", F::kInt16, 0, 2, [](S& s) -> void* { return &s.coolant_mode; }},
    {"проверка смены инструмента", F::kInt16, kShortLo, kShortHi, [](S& s) -> void* { return &s.tool_change_check; }},
};
const F kLine2[] = {real("скорость шпинделя (SPND)", 0, kTechnologySpindleLimit,
                         [](S& s) -> void* { return &s.spindle_speed; })};
const F kLine3[] = {
    feed("первая подача", [](S& s) -> void* { return &s.feed_first; }),
    feed("подача на безопасной высоте (FSF)", [](S& s) -> void* { return &s.feed_safe; }),
    feed("подача врезания (FPLNG)", [](S& s) -> void* { return &s.feed_plunge; }),
    feed("сниженная подача (FRDC)", [](S& s) -> void* { return &s.feed_reduced; }),
    feed("рабочая подача (FWRK)", [](S& s) -> void* { return &s.feed_work; }),
};
const F kLine4[] = {
    length("безопасная высота (HSF)", [](S& s) -> void* { return &s.height_safe; }),
    length("высота начала (HBEG)", [](S& s) -> void* { return &s.height_begin; }),
    work_height("рабочая высота (HWRK)", [](S& s) -> void* { return &s.height_work; }),
    length("шаг по высоте (SLICE)", [](S& s) -> void* { return &s.height_slice; }),
};
const F kLine5[] = {
    length("точка программы X", [](S& s) -> void* { return &s.program_point_1[0]; }),
    length("точка программы Y", [](S& s) -> void* { return &s.program_point_1[1]; }),
    length("точка программы Z", [](S& s) -> void* { return &s.program_point_1[2]; }),
};
const F kLine6[] = {
    length("вторая точка программы X", [](S& s) -> void* { return &s.program_point_2[0]; }),
    length("вторая точка программы Y", [](S& s) -> void* { return &s.program_point_2[1]; }),
    length("вторая точка программы Z", [](S& s) -> void* { return &s.program_point_2[2]; }),
};
const F kLine7[] = {
    length("точка операции X", [](S& s) -> void* { return &s.operation_point[0]; }),
    length("точка операции Y", [](S& s) -> void* { return &s.operation_point[1]; }),
    length("точка операции Z", [](S& s) -> void* { return &s.operation_point[2]; }),
};
const F kLine8[] = {length("наибольшая высота (HMAX)", [](S& s) -> void* { return &s.height_max; })};
const F kLine9[] = {
    integer("вид исходной точки", [](S& s) -> void* { return &s.start_point_mode; }),
    integer("второй вид исходной точки", [](S& s) -> void* { return &s.start_point_mode_2; }),
};
// The file keeps the first two heights as they are; the turning dialog doubles them for display
// and halves them again when confirmed.
const F kLine10[] = {
    length("первая высота токарной обработки", [](S& s) -> void* { return &s.lathe_heights[0]; }),
    length("вторая высота токарной обработки", [](S& s) -> void* { return &s.lathe_heights[1]; }),
    length("третья высота токарной обработки", [](S& s) -> void* { return &s.lathe_heights[2]; }),
    length("четвёртая высота токарной обработки", [](S& s) -> void* { return &s.lathe_heights[3]; }),
};
const F kLine11[] = {
    length("исходная точка X", [](S& s) -> void* { return &s.start_point[0]; }),
    length("исходная точка Y", [](S& s) -> void* { return &s.start_point[1]; }),
    length("исходная точка Z", [](S& s) -> void* { return &s.start_point[2]; }),
};
// The machine kind is bounded by kMilling and kCutting. A number outside leaves the old kind in
// place and is reported as a problem.
const F kLine12[] = {
    integer("вид станка", kMilling, kCutting, [](S& s) -> void* { return &s.machine_kind; }),
    integer("номер постпроцессора", [](S& s) -> void* { return &s.post_number; }),
    integer("начальный номер программы ЧПУ", [](S& s) -> void* { return &s.nc_number_base; }),
};
const F kLine16[] = {
    value("первый параметр фрезерования", [](S& s) -> void* { return &s.mill_params[0]; }),
    value("второй параметр фрезерования", [](S& s) -> void* { return &s.mill_params[1]; }),
    value("третий параметр фрезерования", [](S& s) -> void* { return &s.mill_params[2]; }),
};
const F kLine17[] = {
    value("параметр электроэрозии", [](S& s) -> void* { return &s.edm_value; }),
    integer("первый признак электроэрозии", [](S& s) -> void* { return &s.edm_ints[0]; }),
    integer("второй признак электроэрозии", [](S& s) -> void* { return &s.edm_ints[1]; }),
    integer("третий признак электроэрозии", [](S& s) -> void* { return &s.edm_ints[2]; }),
};
const F kLine18[] = {integer("признак настройки", [](S& s) -> void* { return &s.settings_flag_1; })};
// Both choices accept -1 besides their numbered variants.
const F kLine19[] = {
    integer("способ аппроксимации APT", -1, 4, [](S& s) -> void* { return &s.apt_rewrite_choice[0]; }),
    integer("вариант обработки 2.5D", -1, 1, [](S& s) -> void* { return &s.apt_rewrite_choice[1]; }),
};
const F kLine20[] = {
    value("первый параметр преобразования APT", [](S& s) -> void* { return &s.apt_rewrite_params[0]; }),
    value("второй параметр преобразования APT", [](S& s) -> void* { return &s.apt_rewrite_params[1]; }),
    value("третий параметр преобразования APT", [](S& s) -> void* { return &s.apt_rewrite_params[2]; }),
};
const F kLine21[] = {real("доля настройки", 0, 1, [](S& s) -> void* { return &s.fraction_setting; })};
const F kLine22[] = {integer("перенос точки программы", [](S& s) -> void* { return &s.apply_program_point; })};
const F kLine23[] = {
    value("параметр фрезерования контура", [](S& s) -> void* { return &s.mill_params_2; }),
    integer("признак фрезерования контура", [](S& s) -> void* { return &s.mill_params_2_int; }),
};
const F kLine24[] = {
    integer("переключатель техкарты 1", [](S& s) -> void* { return &s.card_switches[0]; }),
    integer("переключатель техкарты 2", [](S& s) -> void* { return &s.card_switches[1]; }),
    integer("переключатель техкарты 3", [](S& s) -> void* { return &s.card_switches[2]; }),
};
const F kLine25[] = {
    integer("переключатель техкарты 4", [](S& s) -> void* { return &s.card_switches[3]; }),
    integer("переключатель техкарты 5", [](S& s) -> void* { return &s.card_switches[4]; }),
    integer("переключатель техкарты 6", [](S& s) -> void* { return &s.card_switches[5]; }),
    integer("переключатель техкарты 7", [](S& s) -> void* { return &s.card_switches[6]; }),
    integer("переключатель техкарты 8", [](S& s) -> void* { return &s.card_switches[7]; }),
    integer("переключатель техкарты 9", [](S& s) -> void* { return &s.card_switches[8]; }),
    integer("переключатель техкарты 10", [](S& s) -> void* { return &s.card_switches[9]; }),
    integer("переключатель техкарты 11", [](S& s) -> void* { return &s.card_switches[10]; }),
    integer("переключатель техкарты 12", [](S& s) -> void* { return &s.card_switches[11]; }),
    integer("переключатель техкарты 13", [](S& s) -> void* { return &s.card_switches[12]; }),
    integer("переключатель техкарты 14", [](S& s) -> void* { return &s.card_switches[13]; }),
};
const F kLine30[] = {
    integer("первый переключатель настройки", [](S& s) -> void* { return &s.settings_switches[0]; }),
    integer("второй переключатель настройки", [](S& s) -> void* { return &s.settings_switches[1]; }),
};
const F kLine31[] = {
    feed("седьмая подача", [](S& s) -> void* { return &s.feed_7; }),
    feed("шестая подача", [](S& s) -> void* { return &s.feed_6; }),
};
const F kLine32[] = {integer("признак заданных высот", [](S& s) -> void* { return &s.heights_set; })};
const F kLine33[] = {
    integer("показ заготовки", [](S& s) -> void* { return &s.block_switch; }),
    integer("показ исходной точки", [](S& s) -> void* { return &s.start_point_shown; }),
};
// The kinds are mixed on this line: the first word is read as a whole number, the next three as
// reals.
const F kLine34[] = {
    integer("привязка заготовки", 0, 2, [](S& s) -> void* { return &s.block_origin_mode; }),
    length("начало заготовки X", [](S& s) -> void* { return &s.block_origin[0]; }),
    length("начало заготовки Y", [](S& s) -> void* { return &s.block_origin[1]; }),
    length("начало заготовки Z", [](S& s) -> void* { return &s.block_origin[2]; }),
};
const F kLine35[] = {
    length("размер заготовки X", [](S& s) -> void* { return &s.block_size[0]; }),
    length("размер заготовки Y", [](S& s) -> void* { return &s.block_size[1]; }),
    length("размер заготовки Z", [](S& s) -> void* { return &s.block_size[2]; }),
};

const std::span<const F> kLines[36] = {
    {},      kLine1,  kLine2,  kLine3,  kLine4,  kLine5,  kLine6,  kLine7,  kLine8,  kLine9,  kLine10, kLine11,
    kLine12, {},      {},      {},      kLine16, kLine17, kLine18, kLine19, kLine20, kLine21, kLine22, kLine23,
    kLine24, kLine25, {},      {},      {},      {},      kLine30, kLine31, kLine32, kLine33, kLine34, kLine35,
};

// The number a word begins with, as the C scanners read it; false when it
// begins with none.
bool number_of(const std::string& word, SettingField::Kind kind, double* v) {
  char* end = nullptr;
  // The C functions set errno on overflow but do not clear it, so a stale ERANGE would spoil a
  // good number.
  errno = 0;
  if (kind == SettingField::kReal) {
    *v = std::strtod(word.c_str(), &end);
  } else {
    // Base 10 keeps leading zeros harmless: 010 is ten, not eight. Reading stops at the first
    // character that is no digit, so 12.7 in an integer field gives 12. On overflow n is only the
    // nearest long long, so it is replaced by an infinity of the same sign, far outside the bounds
    // of an integer field.
    const long long n = std::strtoll(word.c_str(), &end, 10);
    *v = errno == ERANGE ? (n < 0 ? -HUGE_VAL : HUGE_VAL) : static_cast<double>(n);
  }
  // An end still at the start of the word means no digit was used: abc fails, while 12abc passes
  // as 12.
  return end != word.c_str();
}

// The value must already have passed f.takes: casting a double that does not fit the integer type
// is undefined behaviour. scan_line checks this before it calls.
void store(const SettingField& f, double v, TechnologySettings* s) {
  void* at = f.at(*s);
  switch (f.kind) {
    case SettingField::kReal: *static_cast<double*>(at) = v; break;
    case SettingField::kInt: *static_cast<int32_t*>(at) = static_cast<int32_t>(v); break;
    case SettingField::kInt16: *static_cast<int16_t*>(at) = static_cast<int16_t>(v); break;
  }
}

}  // namespace

// A line number outside 1 to 35 gives an empty span, so scanning such a line stores nothing. Code
// that indexes the result, as BlockValue::field does, must name a line and position that exist.
std::span<const SettingField> settings_line(int line) {
  return line >= 1 && line <= 35 ? kLines[line] : std::span<const SettingField>();
}

// The settings are only read, but the accessor takes a non-const reference, so a const object
// cannot be passed.
double field_value(const SettingField& f, TechnologySettings& s) {
  void* at = f.at(s);
  switch (f.kind) {
    case SettingField::kReal: return *static_cast<double*>(at);
    case SettingField::kInt: return *static_cast<int32_t*>(at);
    case SettingField::kInt16: return *static_cast<int16_t*>(at);
  }
  return 0;
}

int scan_line(const std::string& line, std::span<const SettingField> fields, TechnologySettings* s,
              std::vector<SettingProblem>* problems, std::vector<bool>* taken) {
  std::istringstream in(line);
  int numbers = 0;
  // Sized to the whole table at the start, so fields that are never reached read false.
  if (taken) taken->assign(fields.size(), false);
  size_t position = 0;
  for (const SettingField& f : fields) {
    // The position moves on here, before any continue, so taken stays in step with the fields
    // after a refused value.
    const size_t at = position++;
    std::string word;
    // A short line ends the loop without a problem being noted, and the remaining fields keep
    // their earlier values. Words beyond the last field are not looked at.
    if (!(in >> word)) break;
    double v = 0;
    if (!number_of(word, f.kind, &v)) {
      if (problems) problems->push_back({f.name, word});
      break;
    }
    ++numbers;
    if (!f.takes(v)) {
      if (problems) problems->push_back({f.name, word});
      // A number outside its range costs only its own field; the next word still belongs to the
      // next field.
      continue;
    }
    store(f, v, s);
    if (taken) (*taken)[at] = true;
  }
  return numbers;
}

}  // namespace uvpost
