// The start of every mesh-based 3D strategy run: the global model
// triangulated, gridded and given the strategy's cutter.
#include "mesh/mesh_prepare.h"

#include <cmath>

#include "base/messages.h"
#include "mesh/cutter_profile.h"
#include "mesh/plan_geometry.h"
#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/model_services.h"

namespace zor::mesh {

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr int kErrNoMemory = 201;

// fmin and fmax return the other operand when one is NaN, so a NaN extent leaves the box as it
// was.
void Merge(const Obj3D* e, MeshPoint* lo, MeshPoint* hi) {
  lo->x = std::fmin(lo->x, e->ext_min[0]);
  lo->y = std::fmin(lo->y, e->ext_min[1]);
  lo->z = std::fmin(lo->z, e->ext_min[2]);
  hi->x = std::fmax(hi->x, e->ext_max[0]);
  hi->y = std::fmax(hi->y, e->ext_max[1]);
  hi->z = std::fmax(hi->z, e->ext_max[2]);
}

}  // namespace

void SetMachiningJob(double accuracy, double allowance, MeshPoint boxMin, MeshPoint boxMax, int passOption) {
  MachiningState& s = MeshMachining();
  int round = 1;
  model::param_get_int("Sys/Mill3D/bRound", &round);
  s.NoRounding = round == 0 ? 1 : 0;
  // An outline of an earlier run names an entity that may be gone; the
  // one an earlier preparation built goes now.
  s.OutlineCurve = nullptr;
  Obj3D_Delete(s.OwnedOutline);
  s.OwnedOutline = nullptr;
  s.PassOption = passOption;
  const StrategyCutter& c = s.Cutter;
  // The allowance widens the cutter on both sides, so the diameter takes it twice: 10 with an
  // allowance of 0.5 becomes 11.
  s.CutterD = c.D + 2.0 * allowance;
  s.CutterR = c.R + allowance;
  s.CutterL = c.L + allowance;
  s.TaperSin = std::fmax(std::sin(c.Taper * kDegree), 0.0);
  s.TaperCos = std::cos(c.Taper * kDegree);
  s.WorkBoxMin = boxMin;
  s.WorkBoxMax = boxMax;
  s.Accuracy = accuracy;
  s.Allowance = allowance;
  s.BoxBottom = boxMin.z - kTinyLength;
  s.BoxTop = boxMax.z + kTinyLength;
  // The order matters: the diameter gets its floor first, so the last cap keeps the corner radius
  // within half of the final diameter. The cell size then follows that diameter, 6 giving cells of
  // 2 and 2 giving the minimum of 1.
  if (s.CutterD < 0.1) s.CutterD = 0.1;
  if (s.CutterL < 0.1) s.CutterL = 0.1;
  if (s.CutterR < 0.02 * accuracy) s.CutterR = 0.02 * accuracy;
  if (s.CutterR > s.CutterD * 0.5) s.CutterR = s.CutterD * 0.5;
  s.CellSize = std::fmax(s.CutterD * 0.3333333333333333, 1.0);
}

// The box starts inverted and grows over surfaces and shell members by their stored extents. With
// neither in the list it stays inverted, the minimum at 1e12 and the maximum at -1e12.
void SurfacesBox(EntListNode* entities, MeshPoint* boxMin, MeshPoint* boxMax) {
  *boxMin = MeshPoint{1e12, 1e12, 1e12};
  *boxMax = MeshPoint{-1e12, -1e12, -1e12};
  for (EntListNode* node = entities; node; node = node->next) {
    Obj3D* e = node->entity;
    if (!e) continue;
    // The entity kind is compared by the low 16 bits alone; higher bits must not take part.
    const uint32_t type = e->type & 0xFFFFu;
    if (type == kTypeSurface) Merge(e, boxMin, boxMax);
    if (type != kTypeShell) continue;
    const ShellData* shell = ShellOf(e);
    for (int i = 0; shell && i < shell->count; ++i)
      if (shell->members[i]) Merge(shell->members[i], boxMin, boxMax);
  }
}

// Needs CellSize, which SetMachiningJob derives from the cutter, so the job must be set first.
// Returns 0 when the grid cannot be built.
int GridAndCutter(const MeshPoint& boxMin, const MeshPoint& boxMax) {
  MachiningState& s = MeshMachining();
  s.ModelBottom = boxMin.z - kTinyLength;
  if (!BuildCellGrid(boxMin, boxMax, &s.GridOrigin, &s.GridFar, s.CellSize, &s.Columns, &s.Rows)) return 0;
  return CutterSetup();
}

// Returns 1 when the state is ready and 0 on failure. The caller's box becomes the work box, while
// the grid covers the box of the listed surfaces.
int PrepareEntMeshes(double accuracy, double allowance, MeshPoint boxMin, MeshPoint boxMax, int passOption,
                     EntListNode* entities) {
  MachiningState& s = MeshMachining();
  SetMachiningJob(accuracy, allowance, boxMin, boxMax, passOption);
  MeshPoint surfacesMin, surfacesMax;
  SurfacesBox(entities, &surfacesMin, &surfacesMax);
  // A clearing that ran out of memory left the model without its offsets.
  if (!s.Model.FacetOffsets) {
    zor_error_message(kErrNoMemory);
    return 0;
  }
  if (s.Model.TriangulateEntities(0, entities, 1, 0, 1, accuracy * 0.25, accuracy * 0.25, 0) != 0) return 0;
  if (!GridAndCutter(surfacesMin, surfacesMax)) return 0;
  // The outline is built only when the rounding parameter reads 0, and from the strategy's own
  // diameter, not the one widened by the allowance.
  if (s.NoRounding == 0) return 1;
  return BuildModelOutline(s.Cutter.D);
}

}  // namespace zor::mesh
