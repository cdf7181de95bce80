// Whether an APT program may be made from the technology: no value of the
// settings file was refused, the safe height lies above the work height
// and not below the begin height, and every enabled toolpath operation
// carries finite feeds, heights and spindle speed within their ranges,
// with a working feed above 0.
#include <cmath>
#include <cstdio>
#include <string>

#include "base/messages.h"
#include "technology_fields.h"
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

// The block elements a toolpath operation hands the APT generator, each
// with the settings field it comes from: its name and the values it may
// take are that field's.
struct BlockValue {
  int index;
  int line, position;  // of the field in the settings file
  // The working feed, which every toolpath cuts with: above 0. The other
  // feeds are looked at where a move takes them (by the APT generator).
  bool cuts;
  const SettingField& field() const { return settings_line(line)[static_cast<size_t>(position)]; }
};
const BlockValue kBlockValues[] = {
    {0, 3, 0, false},   // first feed
    {1, 3, 1, false},   // FSF
    {2, 3, 2, false},   // FPLNG
    {3, 3, 3, false},   // FRDC
    {4, 3, 4, true},    // FWRK
    {5, 4, 0, false},   // HSF
    {6, 4, 1, false},   // HBEG
    {7, 4, 2, false},   // HWRK
    {8, 4, 3, false},   // SLICE
    {9, 2, 0, false},   // SPND
    {35, 8, 0, false},  // HMAX
    {39, 31, 0, false}, // seventh feed
    {40, 31, 1, false}, // sixth feed
};

// The operation by its name, or by its place in the list when it has none.
std::string operation_title(const ProgOperation& op, size_t index) {
  return op.name.empty() ? "операция " + std::to_string(index + 1) : "«" + op.name + "»";
}

// The heights of milling in their order: the safe height above the work,
// the begin height (where rapid traverse ends) between them. A begin
// height below the work would send the tool down at rapid traverse past
// the cutting level.
std::string heights_problem(double safe, double begin, double work) {
  if (!(safe > work))
    return "безопасная высота (HSF) " + number(safe) + " не выше рабочей высоты (HWRK) " + number(work);
  if (!(safe >= begin)) return "безопасная высота (HSF) " + number(safe) + " ниже высоты начала (HBEG) " + number(begin);
  if (!(begin >= work))
    return "высота начала (HBEG) " + number(begin) + " ниже рабочей высоты (HWRK) " + number(work);
  return {};
}

std::string operation_problem(const ProgOperation& op, size_t index, bool milling) {
  for (const BlockValue& b : kBlockValues) {
    const SettingField& f = b.field();
    const double v = op.params[static_cast<size_t>(b.index)];
    const std::string what = operation_title(op, index) + ": " + f.name + " = " + number(v);
    // The working height's mark belongs to 3D toolpaths alone.
    const bool marked = v == f.mark && op.type != OP_3D;
    if (!f.takes(v) || marked) return what + " — недопустимое значение";
    if (b.cuts && !(v > 0)) return what + " — подача должна быть больше 0";
  }
  // The coded heights of a 2D toolpath become these three.
  if (milling && (op.type == OP_2D || op.type == OP_CYCL || op.type == OP_CALL || op.type == OP_CALL_CYCL))
    if (std::string why = heights_problem(op.params[5], op.params[6], op.params[7]); !why.empty())
      return operation_title(op, index) + ": " + why;
  return {};
}

}  // namespace

std::string TechnologyProblem(const TechnologySettings& s, const MachiningProgram& p) {
  if (!s.refused.empty()) return "технологический параметр не прочитан: " + s.refused;
  if (s.machine_kind == kMilling)
    if (std::string why = heights_problem(s.height_safe, s.height_begin, s.height_work); !why.empty()) return why;
  for (size_t k = 0; k < p.operations.size(); ++k) {
    const ProgOperation& op = p.operations[k];
    if (!op.flag || !IsToolpathOperation(op.type)) continue;
    if (std::string why = operation_problem(op, k, s.machine_kind == kMilling); !why.empty()) return why;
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
