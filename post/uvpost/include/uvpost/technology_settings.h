#pragma once
// The technology settings of the detail being programmed: heights,
// feedrates, spindle speed, start point, machine kind, program-wide points
// and switches, postprocessor and NC naming rules, stock block and the
// names of the technology card. Seeded from the ini section "NC_GENERATOR"
// and kept as the settings file "mode.stg" in the detail's folder.
#include <cstdint>
#include <string>
#include <vector>

#include "uvpost/export.h"

namespace uvpost {

struct MachiningProgram;

// Values beyond these are damage, not technology: lengths (heights,
// points, the stock block) in mm, feeds in mm/min, spindle speeds in rpm,
// and any other real of the settings.
inline constexpr double kTechnologyLengthLimit = 1e6;
inline constexpr double kTechnologyFeedLimit = 1e6;
inline constexpr double kTechnologySpindleLimit = 1e6;
inline constexpr double kTechnologyValueLimit = 1e9;

// The working height of a 3D toolpath's operation: such a toolpath carries
// its own heights, so the operation has none, and says so with this mark
// in place of a length.
inline constexpr double kNoWorkHeight = -2000000.0;

enum MachineKind : int32_t { kMilling = 0, kTurning = 1, kWireEdm = 2, kPunching = 3, kCutting = 4 };

// The defaults are values a program can be made with: no feed of 0 and a
// safe height above the work height.
struct TechnologySettings {
  int16_t coolant_mode = 0;
  int16_t tool_change_check = 0;
  double spindle_speed = 0;
  double feed_first = -1.0;  // -1.0: rapid traverse
  double feed_safe = -1.0;
  double feed_plunge = 100, feed_reduced = 100, feed_work = 100;
  double height_safe = 50, height_begin = 5, height_work = 0, height_slice = 0;
  double program_point_1[3] = {0, 0, 0};
  double program_point_2[3] = {0, 0, 0};
  double operation_point[3] = {0, 0, 0};
  double height_max = 0;
  int32_t start_point_mode = 0, start_point_mode_2 = 0;
  double lathe_heights[4] = {0, 0, 0, 0};
  double start_point[3] = {0, 0, 0};
  int32_t machine_kind = kMilling;
  int32_t post_number = 1;
  int32_t nc_number_base = 0;
  std::string post_name, nc_name_rule, nc_ext_rule;  // up to 131 characters
  double mill_params[3] = {15.0, 10.0, 0};
  double edm_value = 0;
  int32_t edm_ints[3] = {0, 0, 0};
  int32_t settings_flag_1 = 1;
  int32_t apt_rewrite_choice[2] = {-1, -1};
  double apt_rewrite_params[3] = {0.01, 0.1, 1000.0};
  double fraction_setting = 1.0;
  int32_t apply_program_point = 1;
  double mill_params_2 = 1.0;
  int32_t mill_params_2_int = 0;
  int32_t card_switches[14] = {1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1};
  std::string machine_name = "current", system_name = "NC-system", user_name = "user",
              drawing_name = "eskiz";
  int32_t settings_switches[2] = {0, 0};
  double feed_7 = 100, feed_6 = 100;
  int32_t heights_set = 0;
  int32_t block_switch = 1;
  int32_t start_point_shown = 1;
  int32_t block_origin_mode = 1;
  double block_origin[3] = {0, 0, 0};
  double block_size[3] = {500.0, 350.0, 0};
  // Kept in memory only: the APTSETTINGS value stored in the program file
  // as 2000 - value.
  double aptsettings_value = 2000.0;
  // The two heights of a 4-axis (wire EDM) toolpath; the lower one may be
  // not given (-100000.0).
  double edm_upper_height = 10.0;
  double edm_lower_height = 0;
  // Kept in memory only: the first value the last read of the settings
  // refused ("" when it refused none). No program is made while it is set.
  std::string refused;
};

// A value of the settings file that was refused: the setting's name and
// the text read for it.
struct SettingProblem {
  std::string setting;
  std::string text;
};

// The one record of the process and the detail file whose folder holds
// the settings file (initially "unknown.det").
UVPOST_API TechnologySettings& settings();
UVPOST_API std::string& current_detail_path();
// Back to the defaults (tests).
UVPOST_API void reset_settings();

// The settings file of the current detail: its folder, "mode.stg".
std::string settings_file_path();
// Reads the defaults of the ini section, then the settings file. A value
// that is no number, not finite or out of its range is refused: the
// setting keeps its value, the first one is reported (error 942, once per
// text of the file) and kept in `refused`.
UVPOST_API void ModeStgRead();
// Writes the 35 lines; 0 on success, 801 when the file could not be
// replaced (reported; the old file stays as it was).
UVPOST_API int ModeStgWrite();
// The settings file's text for the record (35 lines, LF).
std::string settings_text(const TechnologySettings& s);
// Reads a settings text into the record: the fields of lines not present
// keep their values. `ini` stops after line 21 (the section's layout).
// Values refused (see ModeStgRead) are added to problems when given.
void parse_settings_text(const std::string& text, TechnologySettings* s, bool ini,
                         std::vector<SettingProblem>* problems = nullptr);

// Empty when the settings and the enabled operations of the program can
// make an APT program; otherwise what is wrong, with the setting's name
// and value. TechnologyAllowsProgram shows it as error 943.
UVPOST_API std::string TechnologyProblem(const TechnologySettings& s, const MachiningProgram& p);
UVPOST_API bool TechnologyAllowsProgram();

// The post name after reading the settings.
std::string current_post_name();

// The APT path of a program path: d:\parts\a.p05 gives d:\parts\a.A05.
UVPOST_API std::string ProgramOutputNames(const char* program_path);

// The exports: registered with the core under these names (the core has
// wrappers of some of the same names that call them through its entry
// table, so they are not C symbols of their own).
UVPOST_API void Read_UP_param(const char* detail_path);
UVPOST_API int Get_heights(double* safe, double* begin, double* work, double* slice);
UVPOST_API void Set_heights(const double* safe, const double* begin, const double* work, const double* slice, int heights_set);
UVPOST_API int Get_feedrates(double* first, double* safe, double* plunge, double* reduced, double* work, double* feed6,
                  double* feed7, double* spindle);
void Set_feedrates(const double* first, const double* safe, const double* plunge, const double* reduced,
                   const double* work, const double* feed6, const double* feed7, const double* spindle);
UVPOST_API void Set_startpoint(int mode, double x, double y, double z);
UVPOST_API void Get_startpoint(double* x, double* y, double* z, int* shown);
UVPOST_API void Get_stanok_params(int* draw, int* base, double* dx, double* dy);

}  // namespace uvpost
