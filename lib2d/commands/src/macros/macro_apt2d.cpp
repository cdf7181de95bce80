// APT output of the scripts and the parameter block of a machining-macro
// run: one APT file open at a time, lines ended by CR LF; the 21
// parameters, six start-point values and the moves a toolpath writer hands
// over.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "lib2d/macros2d.h"
#include "macro_args2d.h"
#include "platform/replace_file.h"
#include "lib2d/context2d.h"

namespace zor2d {
namespace {

using namespace macro;

// The APT file is the user's: its lines go to the platform's file
// replacement, and the file takes them when it is closed (APT_CLOSE, the
// next APT_OPEN or the end of the program).
struct AptFile {
  std::unique_ptr<plat::FileReplacement> replacement;
  std::FILE* stream = nullptr;
  // false when the lines could not be written whole (the file is as it was).
  bool close() {
    const bool written = replacement && replacement->commit();
    replacement.reset();
    stream = nullptr;
    return written;
  }
  ~AptFile() { close(); }
};
AptFile& apt() {
  return session_context2d().parts.get<AptFile>();
}

// One line through the open file: status 0 written, 1 no file.
int write_line(void** a, int status, const char* format, ...) {
  std::FILE* f = apt().stream;
  if (!f) {
    int_at(a, status) = 1;
    return 1;
  }
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fputs(line, f);
  std::fputs("\r\n", f);
  int_at(a, status) = 0;
  return 1;
}

// An integer the unsigned format would turn into a huge number is refused.
int write_count(void** a, int status, const char* format) {
  const int n = int_at(a, 0);
  if (n < 0) {
    int_at(a, status) = 1;
    return 1;
  }
  return write_line(a, status, format, static_cast<unsigned>(n));
}

const char* text_or_empty(void** a, int k) { return text_at(a, k) ? text_at(a, k) : ""; }

}  // namespace

MacroParameterBlock2D& macro_parameters2d() {
  return session_context2d().parts.get<MacroParameterBlock2D>();
}

void SetMacroAptParameters2D(const char* path, const char* parameters, const char* start_point) {
  MacroParameterBlock2D& b = macro_parameters2d();
  for (double& p : b.p) p = 0;
  if (path && *path) {
    b.no_parameters = 0;
    b.path.assign(path, strnlen(path, 259));
    double* p = b.p;
    if (parameters)
      std::sscanf(parameters,
                  "%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg,%lg", &p[0],
                  &p[1], &p[2], &p[3], &p[4], &p[5], &p[6], &p[7], &p[8], &p[9], &p[10], &p[11], &p[12], &p[13],
                  &p[14], &p[15], &p[16], &p[17], &p[18], &p[19], &p[20]);
    double* s = b.s;
    if (start_point) std::sscanf(start_point, "%lg,%lg,%lg,%lg,%lg,%lg", &s[0], &s[1], &s[2], &s[3], &s[4], &s[5]);
  } else {
    b.no_parameters = 1;
    b.path.clear();
    std::vector<MoveRecord>().swap(b.moves);
  }
}

void SetMacroShowMode2D(int mode) { macro_parameters2d().show_mode = mode; }

void CloseMacroAptFile2D() { apt().close(); }

}  // namespace zor2d

using namespace zor2d;
using namespace zor2d::macro;

extern "C" int Set_move_in_array(int kind, double v1, double v2, double v3, double v4, double v5, double v6) {
  std::vector<MoveRecord>& moves = macro_parameters2d().moves;
  if (moves.size() == moves.capacity()) moves.reserve(moves.capacity() + 20);
  moves.push_back({kind, {v1, v2, v3, v4, v5, v6}});
  return static_cast<int>(moves.size());
}

ZOR2D_MACRO_FN(apt_open) {
  // A file left open by an earlier APT_OPEN is closed first, not leaked.
  CloseMacroAptFile2D();
  const std::string name(text_or_empty(a, 0), strnlen(text_or_empty(a, 0), 259));
  if (!name.empty()) {
    auto replacement = std::make_unique<plat::FileReplacement>(std::filesystem::path(name));
    if (replacement->is_open()) {
      apt().stream = replacement->file();
      apt().replacement = std::move(replacement);
    }
  }
  int_at(a, 1) = apt().stream ? 0 : 1;
  return 1;
}

ZOR2D_MACRO_FN(apt_close) {
  // Status 0 when the file was open and took every line.
  int_at(a, 0) = apt().close() ? 0 : 1;
  return 1;
}

ZOR2D_MACRO_FN(apt_partno) { return write_line(a, 1, "PARTNO/%s", text_or_empty(a, 0)); }
ZOR2D_MACRO_FN(apt_remark) { return write_line(a, 1, "REMARK/%s", text_or_empty(a, 0)); }
ZOR2D_MACRO_FN(apt_insert) { return write_line(a, 1, "INSERT/%s", text_or_empty(a, 0)); }
ZOR2D_MACRO_FN(apt_cutter) {
  return write_line(a, 3, "CUTTER/%.2f,%.2f,%.2f", real_at(a, 0), real_at(a, 1), real_at(a, 2));
}
ZOR2D_MACRO_FN(apt_toolno) { return write_count(a, 1, "TOOLNO/%u"); }
ZOR2D_MACRO_FN(apt_from) { return write_line(a, 3, "FROM/%.2f,%.2f,%.2f", real_at(a, 0), real_at(a, 1), real_at(a, 2)); }
ZOR2D_MACRO_FN(apt_goto) { return write_line(a, 3, "GOTO/%.2f,%.2f,%.2f", real_at(a, 0), real_at(a, 1), real_at(a, 2)); }
ZOR2D_MACRO_FN(apt_arcslp) {
  return write_line(a, 6, "ARCSLP/XY,CLW,%.4f,%.4f,%.4f,%.4f,%.4f,%.4f", real_at(a, 0), real_at(a, 1), real_at(a, 2),
                    real_at(a, 3), real_at(a, 4), real_at(a, 5));
}
ZOR2D_MACRO_FN(apt_spindl) { return write_count(a, 1, "SPINDL/CLW,%u"); }
ZOR2D_MACRO_FN(apt_fedrat) { return write_count(a, 1, "FEDRAT/%u"); }
ZOR2D_MACRO_FN(apt_rapid) { return write_line(a, 0, "RAPID"); }
ZOR2D_MACRO_FN(apt_coolnt_on) { return write_line(a, 0, "COOLNT/ON"); }
ZOR2D_MACRO_FN(apt_coolnt_off) { return write_line(a, 0, "COOLNT/OFF"); }
ZOR2D_MACRO_FN(apt_toolon) { return write_line(a, 0, "TOOLON"); }
ZOR2D_MACRO_FN(apt_cutcom) { return write_count(a, 1, "CUTCOM/LENGTH,PLUS,%u"); }
ZOR2D_MACRO_FN(apt_cutcom_off) { return write_line(a, 0, "CUTCOM/LENGTH,OFF"); }
ZOR2D_MACRO_FN(apt_stop) { return write_line(a, 0, "STOP"); }
ZOR2D_MACRO_FN(apt_fini) { return write_line(a, 0, "FINI"); }
ZOR2D_MACRO_FN(apt_cycle) {
  const int n = int_at(a, 0);
  if (n == 0) return write_line(a, 11, "CYCLE/0");
  return write_line(a, 11, "CYCLE/%d,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g", n, real_at(a, 1), real_at(a, 2), real_at(a, 3),
                    real_at(a, 4), real_at(a, 5), real_at(a, 6), real_at(a, 7), real_at(a, 8), real_at(a, 9),
                    real_at(a, 10));
}

ZOR2D_MACRO_FN(get_macro_path) {
  set_text(a, 0, macro_parameters2d().path.c_str());
  int_at(a, 1) = macro_parameters2d().no_parameters;
  return 1;
}
ZOR2D_MACRO_FN(get_macro_show_mode) {
  int_at(a, 0) = macro_parameters2d().show_mode;
  return 1;
}
ZOR2D_MACRO_FN(get_macro_parameters) {
  for (int i = 0; i < 21; ++i) real_at(a, i) = macro_parameters2d().p[i];
  return 1;
}
ZOR2D_MACRO_FN(get_macro_startpoint) {
  for (int i = 0; i < 6; ++i) real_at(a, i) = macro_parameters2d().s[i];
  return 1;
}
ZOR2D_MACRO_FN(get_macro_geo_points) {
  const std::vector<MoveRecord>& moves = macro_parameters2d().moves;
  const int n = static_cast<int>(moves.size());
  int_at(a, 0) = n;
  ensure_size(array_at(a, 1), n, ZSL_INTEGER);
  for (int k = 0; k < 6; ++k) ensure_size(array_at(a, 2 + k), n, ZSL_REAL);
  for (int i = 0; i < n; ++i) {
    const MoveRecord& m = moves[static_cast<size_t>(i)];
    array_at(a, 1)->elements[i] = ZslValue{ZSL_INTEGER, {}};
    array_at(a, 1)->elements[i].v.i = m.kind;
    for (int k = 0; k < 6; ++k) {
      array_at(a, 2 + k)->elements[i] = ZslValue{ZSL_REAL, {}};
      array_at(a, 2 + k)->elements[i].v.r = m.v[k];
    }
  }
  return 1;
}
