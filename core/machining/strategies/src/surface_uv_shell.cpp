// Surface-UV milling of a shell (case 13): the sides, pass directions and
// step-over directions of its surfaces chosen on arrows, every surface
// milled from the corner its flags give, and the result optionally run
// again over the triangulated model ("mshell").
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/entry_table.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "mesh/machining_state.h"
#include "mesh/mesh_prepare.h"
#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/obj3d.h"
#include "model/picking.h"
#include "model/surface_eval.h"
#include "model/surface_normal.h"
#include "model/views.h"
#include "modelling/direction_arrows.h"
#include "modelling/trim_loops.h"
#include "strategies/mesh_passes.h"
#include "strategies/strategy_commands.h"
#include "strategies/surface_choices.h"
#include "strategies/surface_position.h"
#include "strategies/uv_passes.h"
#include "surface_uv_run.h"
#include "toolpath/path_list.h"
#include "toolpath/stock_shapes.h"
#include "utils/file_utils.h"

namespace zor::strategies {
namespace {

constexpr int kPromptShell = 535, kPromptSide = 419, kPromptPass = 420, kPromptStepOver = 441, kPromptModel = 118;
constexpr int kQuestionFlip = 77, kQuestionMeshRun = 65;
constexpr int kErrWrongType = 302, kErrBadIndex = 104;
constexpr int kSideReversed = 1, kAlongV = 2, kPassReversed = 4, kStepReversed = 8;
constexpr double kHalfPi = 1.5707963267948966;
constexpr int kPickPoint = 1;

struct ShellWork {
  Obj3D* shell;
  ShellData* data;
  std::vector<double> u, v;
  std::vector<int> arrow;
  ~ShellWork() { remove_arrows(); }
  void remove_arrows() {
    for (int& a : arrow)
      if (a >= 0) RemoveDirectionArrow(a), a = -1;
    RedrawView();
  }
};

SurfaceData* member(const ShellWork& w, int i) { return SurfaceOf(w.data->members[i]); }

void show_arrow(int* index, const double P[3], const double d[3]) {
  if (*index >= 0) RemoveDirectionArrow(*index);
  *index = AddDirectionArrow(P, d);
}

void unit(double d[3]) {
  const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (l > 0) d[0] /= l, d[1] /= l, d[2] /= l;
}

// The arrows of the three phases: 0 side, 1 pass direction, 2 step-over.
void show(ShellWork& w, int i, int phase) {
  SurfaceData* s = member(w, i);
  if (!s) return;
  double P[3], d[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
  if (phase == 0) {
    SurfaceNormalEval(s, w.u[i], w.v[i], P, d);
    const bool flip = ((w.data->flags[i] & 1) != 0) != ((s->orientation & kSideReversed) != 0);
    if (flip) d[0] = -d[0], d[1] = -d[1], d[2] = -d[2];
  } else {
    GeomQuery(s, w.u[i], w.v[i], P, Su, Sv, Suu, Svv, Suv);
    const bool along_v = (s->orientation & kAlongV) != 0;
    const double* t = (phase == 1) == along_v ? Sv : Su;
    const bool back = (s->orientation & (phase == 1 ? kPassReversed : kStepReversed)) != 0;
    for (int k = 0; k < 3; ++k) d[k] = back ? -t[k] : t[k];
  }
  unit(d);
  show_arrow(&w.arrow[i], P, d);
}

// The representative point of every surface member; others are told.
void representative_points(ShellWork& w) {
  for (int i = 0; i < w.data->count; ++i) {
    Obj3D* e = w.data->members[i];
    SurfaceData* s = SurfaceOf(e);
    if (!s) {
      zor_error_message(kErrWrongType);
      continue;
    }
    Point3d* pts = nullptr;
    int n = 0;
    if ((e->type & kTypeTrimmed) && CopyLoopPoints(s, nullptr, &pts, &n) && pts && n > 0) {
      w.u[i] = pts[n / 2].x, w.v[i] = pts[n / 2].y;
      zor::model::model_free(pts);
      continue;
    }
    zor::model::model_free(pts);
    w.u[i] = s->u_range * 0.5, w.v[i] = s->v_range * 0.5;
    const int n1 = s->uline_count, n2 = s->vline_count;
    if (n1 % 2 == 0 && n2 % 2 == 0 && n1 > 1 && n2 > 1) {
      if (n1 <= n2) w.u[i] = (n2 / 2) * s->u_range / (n2 - 1);
      else w.v[i] = (n1 / 2) * s->v_range / (n1 - 1);
    }
  }
}

// One surface of the shell picked: status 1 with its index and (u, v).
int pick_shell_surface(Obj3D* shell, int prompt, double* u, double* v, int* index) {
  const auto pick = shell::entry<int(int, int, PickResult*)>("PickEntityNoConfirm");
  if (!pick) return shell::command_unavailable("PickEntityNoConfirm") - 1;
  for (;;) {
    PickResult r;
    // A surface pick resolves a shell's member and its parameters.
    const int status = pick(prompt, kTypeSurface, &r);
    if (status != kPickPoint) return status;
    if (r.entity != shell) continue;
    *u = r.u, *v = r.v, *index = r.face;
    return status;
  }
}

// A highlighted copy of the picked member while its arrow is asked about.
struct HighlightedCopy {
  Obj3D* copy = nullptr;
  HighlightedCopy(const ShellWork& w, int i) {
    copy = Obj3D_Copy(w.data->members[i]);
    if (!copy) return;
    Obj3D_SetFlags(copy, 32);
    zor_display_entity(copy);
  }
  ~HighlightedCopy() {
    if (copy) Obj3D_Delete(copy);
    RedrawView();
  }
};

// One phase: pick a surface, flip its choice on every right button.
// Returns the last answer (negative for Esc), 0 on a failure.
int phase(ShellWork& w, int prompt, int which) {
  for (int i = 0; i < w.data->count; ++i) show(w, i, which);
  int answer = 1;
  for (;;) {
    double u = 0, v = 0;
    int i = -1;
    const int status = pick_shell_surface(w.shell, prompt, &u, &v, &i);
    if (status != kPickPoint) {
      if (status < 0) answer = status;
      break;
    }
    if (i < 0 || i >= w.data->count) {
      zor_error_message(kErrBadIndex);
      answer = 0;
      break;
    }
    SurfaceData* s = member(w, i);
    if (!s) {
      zor_error_message(kErrWrongType);
      answer = 0;
      break;
    }
    const HighlightedCopy copy(w, i);
    if (which < 2) w.u[i] = u, w.v[i] = v;
    show(w, i, which);
    while ((answer = zor_get_alternative_u(kQuestionFlip)) == 0) {
      if (which == 0) {
        s->orientation ^= kSideReversed;
      } else if (which == 1) {
        // +u -> +v -> -u -> -v -> +u
        if (s->orientation & kAlongV) s->orientation ^= kPassReversed;
        s->orientation ^= kAlongV;
      } else {
        s->orientation ^= kStepReversed;
      }
      show(w, i, which);
      SetModelChanged(1);
    }
    if (answer < 0) break;
  }
  w.remove_arrows();
  return answer;
}

}  // namespace

// The three orientation phases over the shell's surfaces: 1 done, 0
// failed, negative for Esc.
int OrientShellSurfaces(Obj3D* shell) {
  ShellData* data = ShellOf(shell);
  if (!data) return 0;
  ShellWork w{shell, data, std::vector<double>(data->count), std::vector<double>(data->count),
              std::vector<int>(data->count, -1)};
  representative_points(w);
  int answer = phase(w, kPromptSide, 0);
  if (answer < 0) return answer;
  answer = phase(w, kPromptPass, 1);
  if (answer < 0) return answer;
  answer = phase(w, kPromptStepOver, 2);
  return answer < 0 ? answer : 1;
}

namespace {

// The group picked for the mesh run, un-highlighted and freed at the end.
struct PickedGroup {
  EntListNode* list = nullptr;
  ~PickedGroup() { model::deselect_group(&list); }
};

// The temporary toolpath, deleted on every way out.
struct TempPath {
  std::string path;
  ~TempPath() {
    if (!path.empty()) DeleteFileByName(path.c_str());
  }
};

// The toolpath in the file run over the triangulated entities of the
// list. 1 when it ran, 0 when the meshes or the file could not be had.
int mesh_follow_toolpath(EntListNode* list, const char* path) {
  double lo[3], hi[3];
  ListExtent(list, lo, hi);
  auto& s = toolpath::path_writer_settings();
  s.safe_height = s.clearance + hi[2];
  s.stock_top = hi[2];
  const SurfaceCutter& c = surface_cutter();
  mesh::MachiningState& m = mesh::MeshMachining();
  m.Cutter = mesh::StrategyCutter{s.D, s.R, s.L, s.taper};
  m.Moves = mesh::StrategyMoves{c.accuracy, s.slow_length};
  ResetMeshPassRunner();
  struct Meshes {
    ~Meshes() { mesh::Clear_EntMeshes_All(); }
  } meshes;
  const MeshPoint boxMin{lo[0], lo[1], lo[2]}, boxMax{hi[0], hi[1], hi[2]};
  if (mesh::PrepareEntMeshes(c.accuracy, c.allowance - c.accuracy, boxMin, boxMax, 0, list) != 1) return 0;
  int first = 1;
  return RunPathFileOnMesh(path, &first);
}

// The "mshell" step: the UV toolpath run again over a picked model. 0
// when it ends the command (Esc, the file or the pick failed), else 1.
int mesh_shell_step(Obj3D* shell) {
  const int answer = zor_get_alternative_u(kQuestionMeshRun);
  if (answer < 0) return 0;
  if (answer == 0) return 1;
  TempPath temp;
  if (!MakeTempFileName(temp.path, "mshell")) return 0;
  // The UV toolpath is kept, so that a failed run over the meshes does
  // not leave the command with an empty list.
  const std::vector<PathNode> kept = toolpath::copy_path_list();
  if (SavePathList(temp.path.c_str()) != 1) return 0;
  RedrawView();
  const auto select = model::person().select_group;
  if (!select) return 0;
  PickedGroup group;
  if (select(kPromptModel, 0xffff, 24, &group.list) < 0) return 0;
  if (!EntList_Prepend(&group.list, shell)) return 0;
  if (mesh_follow_toolpath(group.list, temp.path.c_str()) != 1) toolpath::restore_path_list(kept);
  return 1;
}

}  // namespace
}  // namespace zor::strategies

using namespace zor::strategies;

extern "C" {

int MillSrfUVShell() {
  if (!AskUVValues()) return 0;
  PickResult r;
  if (PickModelEntity(kPromptShell, kTypeShell, &r) < 1 || !ShellOf(r.entity)) return 0;
  Obj3D* shell = r.entity;
  if (OrientShellSurfaces(shell) < 1) return 0;
  SetUVHeights(shell);
  const ShellData* data = ShellOf(shell);
  int ask_entry = 1;
  for (int i = 0; i < data->count; ++i) {
    Obj3D* surface = data->members[i];
    SurfaceData* s = SurfaceOf(surface);
    if (!s) continue;  // told when the shell was oriented
    ClearUVGuides();
    if (!ChooseSurfaceUVWindow(surface, 1)) return 0;
    int side = (data->flags[i] & 1) ? -1 : 1;
    if (s->orientation & kSideReversed) side = -side;
    surface_cutter().side = side;
    const double angle = (s->orientation & kAlongV) ? kHalfPi : 0.0;
    double step = 0.0;
    UVCurve* boundaries = nullptr;
    if (!PrepareUVPasses(surface, angle, &step, &boundaries, 1)) return 0;
    const int done = MillUVSurface(surface, angle, boundaries, step, false, ask_entry);
    if (done == 0) return 0;
    if (done == 1) ask_entry = 0;
  }
  if (surface_cutter().orientation_mode == 0 && !mesh_shell_step(shell)) return 0;
  return 1;
}

}  // extern "C"
