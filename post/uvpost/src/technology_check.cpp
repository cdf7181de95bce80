// Whether an APT program may be made from the technology: no value of the
// settings file was refused, the safe height lies above the work height
// and not below the begin height, and every enabled toolpath operation
// carries finite feeds, heights and spindle speed within their ranges,
// with a working feed above 0.
#include <cmath>
#include <cstdio>
#include <string>

#include "base/messages.h"
#include "uvpost/program_file.h"
#include "uvpost/technology_settings.h"

namespace uvpost {
namespace {

constexpr int kProgramRefused = 943;

std::string number(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// The block elements a toolpath operation hands the APT generator.
struct BlockValue {
  int index;
  const char* name;
  double lo, hi;
  // The working feed, which every toolpath cuts with: above 0. The other
  // feeds are looked at where a move takes them (by the APT generator).
  bool cuts;
};
constexpr double kLength = kTechnologyLengthLimit, kFeed = kTechnologyFeedLimit;
const BlockValue kBlockValues[] = {
    {0, "первая подача", -1, kFeed, false},
    {1, "подача на безопасной высоте (FSF)", -1, kFeed, false},
    {2, "подача врезания (FPLNG)", -1, kFeed, false},
    {3, "сниженная подача (FRDC)", -1, kFeed, false},
    {4, "рабочая подача (FWRK)", -1, kFeed, true},
    {5, "безопасная высота (HSF)", -kLength, kLength, false},
    {6, "высота начала (HBEG)", -kLength, kLength, false},
    {7, "рабочая высота (HWRK)", -kLength, kLength, false},
    {8, "шаг по высоте (SLICE)", -kLength, kLength, false},
    {9, "скорость шпинделя (SPND)", 0, kTechnologySpindleLimit, false},
    {35, "наибольшая высота (HMAX)", -kLength, kLength, false},
    {39, "седьмая подача", -1, kFeed, false},
    {40, "шестая подача", -1, kFeed, false},
};

// The operation by its name, or by its place in the list when it has none.
std::string operation_title(const ProgOperation& op, size_t index) {
  return op.name.empty() ? "операция " + std::to_string(index + 1) : "«" + op.name + "»";
}

std::string operation_problem(const ProgOperation& op, size_t index) {
  for (const BlockValue& b : kBlockValues) {
    const double v = op.params[static_cast<size_t>(b.index)];
    const std::string what = operation_title(op, index) + ": " + b.name + " = " + number(v);
    if (!std::isfinite(v) || v < b.lo || v > b.hi) return what + " — недопустимое значение";
    if (b.cuts && !(v > 0)) return what + " — подача должна быть больше 0";
  }
  return {};
}

}  // namespace

std::string TechnologyProblem(const TechnologySettings& s, const MachiningProgram& p) {
  if (!s.refused.empty()) return "технологический параметр не прочитан: " + s.refused;
  if (s.machine_kind == kMilling) {
    if (!(s.height_safe > s.height_work))
      return "безопасная высота (HSF) " + number(s.height_safe) + " не выше рабочей высоты (HWRK) " +
             number(s.height_work);
    if (!(s.height_safe >= s.height_begin))
      return "безопасная высота (HSF) " + number(s.height_safe) + " ниже высоты начала (HBEG) " +
             number(s.height_begin);
  }
  for (size_t k = 0; k < p.operations.size(); ++k) {
    const ProgOperation& op = p.operations[k];
    if (!op.flag || !IsToolpathOperation(op.type)) continue;
    if (std::string why = operation_problem(op, k); !why.empty()) return why;
  }
  return {};
}

bool TechnologyAllowsProgram() {
  const std::string why = TechnologyProblem(settings(), program());
  if (why.empty()) return true;
  zor_error_message(kProgramRefused, why.c_str());
  return false;
}

}  // namespace uvpost
