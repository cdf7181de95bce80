// The hand-over to the simulator: APT programs, model and stock STL files
// and the cfg list naming them.
#include "shell/simulator_handover.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "mesh/stl_export.h"
#include "model/ent_list.h"
#include "shell/entity_input.h"
#include "shell/stock_definition.h"
#include "toolpath/path_records.h"
#include "toolpath/stock_shapes.h"
#include "toolpath/toolpath_display.h"
#include "toolpath/toolpath_store.h"
#include "utils/file_utils.h"
#include "utils/param_store.h"
#include "utils/program_runner.h"

namespace zor::shell {
namespace {

constexpr int kErrCannotOpen = 120;
constexpr int kErrNoSimulator = 210;
constexpr int kPromptDesign = 8;
constexpr double kFlat = 1.1920928955078125e-7;

// Temporary files that are removed unless handed to the simulator.
struct TempFiles {
  std::vector<std::string> paths;
  bool handed_over = false;
  ~TempFiles() {
    if (!handed_over)
      for (const std::string& p : paths) std::remove(p.c_str());
  }
  // A file that is not handed over after all.
  void drop(std::string& path) {
    if (path.empty()) return;
    std::remove(path.c_str());
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
    path.clear();
  }
  std::string make(const char* prefix) {
    std::string path;
    if (!MakeTempFileName(path, prefix)) return {};
    paths.push_back(path);
    return path;
  }
};

void extend(PathBox& box, const double p[3]) {
  if (box.empty) {
    std::copy(p, p + 3, box.min);
    std::copy(p, p + 3, box.max);
    box.empty = false;
    return;
  }
  for (int k = 0; k < 3; ++k) {
    box.min[k] = std::min(box.min[k], p[k]);
    box.max[k] = std::max(box.max[k], p[k]);
  }
}

// The steps of the arc from a through m to b, each extending the box
// until one is refused.
void extend_by_arc(PathBox& box, int feed, const double a[3], const double m[3], const double b[3]) {
  double c[3], radius, start, step;
  int steps;
  if (!ArcThrough3Points(a, m, b, c, &radius, &start, &step, &steps)) return;
  for (int k = 1; k <= steps; ++k) {
    const double t = start + k * step;
    const double q[3] = {c[0] + radius * std::cos(t), c[1] + radius * std::sin(t), a[2]};
    if (!ExtendPathBox(feed, q, box.min, box.max)) break;
  }
}

// The six faces of the box as ruled surfaces; null when one failed.
EntListNode* stock_faces(const PathBox& b) {
  const double* lo = b.min;
  const double* hi = b.max;
  auto corner = [&](int i, double out[3]) {
    out[0] = i & 1 ? hi[0] : lo[0];
    out[1] = i & 2 ? hi[1] : lo[1];
    out[2] = i & 4 ? hi[2] : lo[2];
  };
  // Each face: the edge of corners a-b and the opposite edge c-d.
  static const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
  EntListNode* list = nullptr;
  for (const auto& f : faces) {
    double p[4][3];
    for (int k = 0; k < 4; ++k) corner(f[k], p[k]);
    if (!AddRuledFace(&list, p[0], p[1], p[2], p[3])) {
      FreeStockEntities(&list);
      return nullptr;
    }
  }
  return list;
}

std::string simulator_program() {
  const char* program = nullptr;
  if (ZPRM_Get("Sys/Sim/Program", ZPRM_TEXT, &program) && program && *program) return program;
  return "pelta.exe";
}

// The toolpath as an APT program at a new temporary path (empty when
// uvpost could not make it).
std::string apt_program(const char* toolpath, TempFiles& temps) {
  using SetStart = void(int, double, double, double);
  using MakeApt = int(const char*, char*, size_t);
  auto* set_start = entry<SetStart>("Set_startpoint");
  auto* make_apt = entry<MakeApt>("MakeProgAPT_by_toolpath");
  std::string apt = temps.make("apttmp");
  if (apt.empty() || !set_start || !make_apt) return {};
  set_start(1, 0, 0, 0);
  char buffer[260] = {0};
  apt.copy(buffer, sizeof buffer - 1);
  return make_apt(toolpath, buffer, sizeof buffer) == 1 ? std::string(buffer) : std::string();
}

// What the person chose: the design objects (may be none), the stock box
// defined from them (none without design objects) and the toolpaths.
struct Choice {
  EntListNode* design = nullptr;
  EntListNode* stock_outline = nullptr;
  PathBox stock;
  std::vector<std::string> toolpaths;
  ~Choice() {
    FreeStockEntities(&stock_outline);
    if (design) DeselectGroup3D(design);
  }
};

// The 3D mode: the design objects and the stock around them, then the
// toolpaths of the model.
bool choose_3d(Choice& c) {
  const int picked = SelectGroup3D(kPromptDesign, 0xFFFF, 0xFFFF, &c.design);
  if (picked != 1 && picked != 0) return false;
  if (c.design) {
    PathBox box;
    ListExtent(c.design, box.min, box.max);
    c.stock_outline = DefineStockBlock(box.min, box.max, 0);
    if (!c.stock_outline) return false;
    c.stock = box;
    c.stock.empty = false;
  }
  int count = 0;
  char** paths = zor_get_toolpath_n(&count);
  if (!paths) return false;
  for (int n = 0; n < count; ++n) c.toolpaths.emplace_back(paths[n]);
  zor_free_toolpath_n(count, paths);
  return !c.toolpaths.empty();
}

// The 2D mode: one toolpath, chosen and confirmed by the 2D library; no
// design objects, the stock is the toolpath's box.
bool choose_2d(Choice& c) {
  auto* prefrace = entry<int(char*, int*, int*)>("Prefrace");
  if (!prefrace) {
    command_unavailable("Prefrace");
    return false;
  }
  char path[kPathSize] = {};
  int status = 0, tool = 0;
  if (prefrace(path, &status, &tool) < 1) return false;
  c.toolpaths.emplace_back(path);
  return true;
}

bool choose(Choice& c) { return IsMode2D() ? choose_2d(c) : choose_3d(c); }

}  // namespace

bool toolpath_box(const char* path, PathBox& box) {
  std::FILE* f = std::fopen(path, "r");
  if (!f) {
    zor_error_message(kErrCannotOpen, path);
    return false;
  }
  double D, R, L, height, taper, flat;
  int code;
  if (ReadPathHeader7(f, &D, &R, &L, &code, &height, &taper, &flat) == kRecordEnd) {
    std::fclose(f);
    zor_error_message(kErrCannotOpen, path);
    return false;
  }
  ResetPathFrame();
  double last[3] = {0, 0, 0}, middle[3] = {0, 0, 0};
  bool have_last = false, have_middle = false;
  int feed, type;
  double p[3], i, j, k;
  while ((type = ReadPathRecord(f, &feed, &p[0], &p[1], &p[2], &i, &j, &k)) != kRecordEnd) {
    if (type < 0) {
      std::copy(p, p + 3, middle);
      have_middle = true;
      continue;
    }
    if (type > 1) continue;
    if (box.empty) {
      extend(box, p);
    } else if (have_middle && have_last) {
      extend_by_arc(box, feed, last, middle, p);
      ExtendPathBox(feed, p, box.min, box.max);
    } else {
      ExtendPathBox(feed, p, box.min, box.max);
    }
    have_middle = false;
    std::copy(p, p + 3, last);
    have_last = true;
  }
  EndPathFrame();
  std::fclose(f);
  return true;
}

void grow_path_box(PathBox& b) {
  if (b.max[2] - b.min[2] < kFlat) {
    b.min[2] -= 1;
    b.max[2] += 1;
  }
  const double m = 0.001 * std::sqrt((b.max[0] - b.min[0]) * (b.max[0] - b.min[0]) +
                                     (b.max[1] - b.min[1]) * (b.max[1] - b.min[1]) +
                                     (b.max[2] - b.min[2]) * (b.max[2] - b.min[2]));
  for (int k = 0; k < 3; ++k) b.min[k] -= m;
  b.max[0] += m;
  b.max[1] += m;
}

std::string write_cfg_list(const std::vector<std::string>& programs, const std::string& stock,
                           const std::string& design) {
  std::string path;
  // A new work file of the temporary folder handed to the simulator: no
  // file of the user's is replaced.
  std::FILE* f = MakeTempFileName(path, "cfpelta") ? std::fopen(path.c_str(), "w") : nullptr;
  if (!f) {
    zor_error_message(kErrCannotOpen, path.c_str());
    if (!path.empty()) std::remove(path.c_str());
    return {};
  }
  bool ok = std::fprintf(f, "%d\n", static_cast<int>(programs.size())) > 0;
  for (const std::string& p : programs) ok = ok && std::fprintf(f, "%s\n%d\n", p.c_str(), 1) > 0;
  ok = ok && std::fprintf(f, "%s\n%d\n%s\n%d\n", stock.c_str(), 1, design.c_str(), 1) > 0;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::remove(path.c_str());
    zor_error_message(kErrCannotOpen, path.c_str());
    return {};
  }
  return path;
}

std::string simulator_argument(const std::string& cfg_list) { return "/CFG /" + cfg_list; }

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int ExtendPathBox(int feed, const double point[3], double min[3], double max[3]) {
  if (feed != 0 && feed != 1 && feed != 4 && feed != 5) return 0;
  for (int k = 0; k < 3; ++k) {
    min[k] = std::min(min[k], point[k]);
    max[k] = std::max(max[k], point[k]);
  }
  return 1;
}

int SimulateToolpaths() {
  Choice c;
  if (!choose(c)) return 0;
  TempFiles temps;
  std::vector<std::string> programs;
  PathBox paths;
  for (const std::string& toolpath : c.toolpaths) {
    // A toolpath that cannot be read is reported and left out.
    PathBox box;
    if (!toolpath_box(toolpath.c_str(), box) || box.empty) continue;
    grow_path_box(box);
    const std::string apt = apt_program(toolpath.c_str(), temps);
    if (apt.empty()) continue;
    programs.push_back(apt);
    for (const double* p : {box.min, box.max}) extend(paths, p);
  }
  if (programs.empty()) return 0;
  // A model or stock that gives no STL (no surfaces, no faces) is left
  // out with an empty line: the simulator then goes without it.
  std::string design;
  if (c.design) {
    design = temps.make("modstl");
    if (!design.empty() && !WriteStlFile(c.design, design.c_str())) temps.drop(design);
  }
  std::string stock = temps.make("blkstl");
  EntListNode* faces = stock.empty() ? nullptr : stock_faces(c.design ? c.stock : paths);
  if (!faces || !WriteStlFile(faces, stock.c_str())) temps.drop(stock);
  FreeStockEntities(&faces);
  const std::string cfg = write_cfg_list(programs, stock, design);
  if (cfg.empty()) return 0;
  temps.paths.push_back(cfg);
  const std::string program = simulator_program();
  if (!RunProgram(0, program.c_str(), simulator_argument(cfg))) {
    zor_error_message(kErrNoSimulator, program.c_str());
    return 0;
  }
  temps.handed_over = true;
  return 1;
}

}  // extern "C"
