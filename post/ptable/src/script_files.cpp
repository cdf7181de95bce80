// Where table postprocessor scripts lie, and the writer's and reader's
// entry points over the script text.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "base/messages.h"
#include "base/shell_state.h"
#include "platform/paths.h"
#include "platform/replace_file.h"
#include "ptable/table_post_script.h"

namespace ptable {
namespace {

constexpr int kNotTablePostError = 1607;
constexpr int kUnwritableTextError = 1608;
constexpr int kFileNotFoundError = 110;

std::optional<std::string> read_bytes(const std::string& path) {
  std::ifstream in(plat::resolve_path(path), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

// A library file the script takes over; error 110 with its path when it
// cannot be read.
std::optional<std::string> library_file(const std::string& name) {
  const std::string path = library_path(name);
  auto bytes = read_bytes(path);
  if (!bytes) zor_error_message(kFileNotFoundError, path.c_str());
  return bytes;
}

bool has_any(const std::string& s, const char* chars) { return s.find_first_of(chars) != std::string::npos; }

}  // namespace

std::string post_folder() {
  const char* exe = ZorGetExePath();
  const std::filesystem::path parent = std::filesystem::path(exe ? exe : "").parent_path().parent_path();
  return (parent / "POST").string() + "/";
}

std::string script_path(const std::string& name) { return post_folder() + name + ".pss"; }
std::string library_path(const std::string& name) { return post_folder() + "LIB/" + name + ".pss"; }

std::string unwritable_text(const TablePostSettings& s) {
  const std::string* quoted[] = {
      &s.format, &s.coord_system, &s.radius_system, &s.nkadrform, &s.str_procedure, &s.str_procret,
      &s.str_call, &s.str_proc_begin, &s.str_proc_after, &s.str_prog_begin, &s.before_x0_y0_z0,
      &s.after_x0_y0_z0, &s.beg_comments, &s.end_comments, &s.c_diam, &s.c_rad, &s.c_rf, &s.c_len,
      &s.c_conus, &s.c_dt, &s.str_header[0], &s.str_header[1], &s.str_header[2], &s.str_header[3],
      &s.str_end[0], &s.str_end[1], &s.str_end[2], &s.str_end[3], &s.g_planexy, &s.g_planeyz,
      &s.g_planezx, &s.g_locate, &s.g_line, &s.g_arc_clw, &s.g_arc_cclw, &s.first_gfun, &s.first_gfun_m,
      &s.gfun_g9, &s.gfun_g9fmax, &s.strtool_bef1, &s.strtool_form1, &s.strtool_bef2, &s.strtool_form2,
      &s.str_return, &s.strtool_aft_fsf, &s.strtool_aft, &s.strtool_nxt, &s.strtool_fst_end, &s.sclw,
      &s.scclw, &s.soff, &s.cool_on, &s.cool_off, &s.cycl_adr, &s.cycl_call, &s.cycl_end, &s.ctor_form,
      &s.ctol_form, &s.cfromr_form, &s.cfroml_form, &s.lup_form, &s.ldown_form, &s.loff_form};
  for (const std::string* t : quoted)
    if (has_any(*t, "\"")) return *t;
  if (has_any(s.cycle_library, "\"<>")) return s.cycle_library;
  return {};
}

}  // namespace ptable

using namespace ptable;

int IsTablePostScript(const char* path) {
  const auto bytes = read_bytes(path ? path : "");
  if (!bytes) return kNotOpened;
  return classify_script(*bytes);
}

int TablePostWriter(const char* script_name, const char* template_name) {
  const std::string path = script_path(script_name ? script_name : "");
  if (IsTablePostScript(path.c_str()) == kOtherScript) {
    zor_error_message(kNotTablePostError, path.c_str());
    return 0;
  }
  const TablePostSettings& s = table_post_settings();
  // A value holding a double quote would end its text early and break the
  // script for the postprocessor engine.
  if (const std::string bad = unwritable_text(s); !bad.empty()) {
    zor_error_message(kUnwritableTextError, bad.c_str());
    return 0;
  }
  // The new script goes to a temporary beside the old one and takes its
  // name only when complete.
  plat::FileReplacement out(plat::resolve_path(path));
  if (!out.is_open()) return 0;
  const auto templ = library_file(template_name ? template_name : "");
  const auto shared = library_file("defdim");
  const std::string text = generate_script(s, shared ? &*shared : nullptr, templ ? &*templ : nullptr);
  if (std::fwrite(text.data(), 1, text.size(), out.file()) != text.size()) return 0;
  return out.commit() ? 1 : 0;
}

int TablePostReader(const char* script_name) {
  const std::string path = script_path(script_name ? script_name : "");
  const auto bytes = read_bytes(path);
  if (!bytes) return 0;  // a script that is not there reads nothing and says nothing
  if (classify_script(*bytes) != kTablePostScript) {
    zor_error_message(kNotTablePostError, path.c_str());
    return 0;
  }
  read_script_text(*bytes, table_post_settings());
  return 1;
}
