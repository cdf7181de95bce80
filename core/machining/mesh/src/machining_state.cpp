/*
 * Keeps one machining state for the whole process, built on the first call of MeshMachining and
 * destroyed by ResetMeshMachining. Clear_EntMeshes_All empties that state but keeps the object,
 * and shares ReleaseState with the destructor. The table releases null their pointers, so they can
 * run again on an emptied state. Query stamps come from a counter that restarts only after its
 * tables have been wiped.
 */
#include "mesh/machining_state.h"

#include <climits>
#include <memory>

#include "mesh/pass_tables.h"
#include "model/ent_list.h"
#include "model/entity_ops.h"
#include "base/messages.h"

namespace zor::mesh {

namespace {

std::unique_ptr<MachiningState>& StateSlot() {
  static std::unique_ptr<MachiningState> state;
  return state;
}

// The row count must be the one the table was built with, so callers reset it only after all
// tables that share it are freed.
template <class T>
void FreeTable(T**& table, int meshes) {
  if (!table) return;
  for (int m = 0; m < meshes; ++m) std::free(table[m]);
  std::free(table);
  table = nullptr;
}

void ReleaseState(MachiningState& s) {
  FreeCellGrid(s);
  FreeFacetTables(s);
  FreeProfileTables(s.MainProfile);
  FreeProfileTables(s.ReworkProfile);
  // Blanked without freeing anything through it, once both profiles are gone, so it cannot keep a
  // pointer to a freed table.
  s.ActiveProfile = CutterProfile{};
  if (s.PassPolylines) EntList_Free(&s.PassPolylines);
  if (s.PassNormals) EntList_Free(&s.PassNormals);
  if (s.ReworkResultPolylines) EntList_Free(&s.ReworkResultPolylines);
  if (s.ReworkResultNormals) EntList_Free(&s.ReworkResultNormals);
}

}  // namespace

void FreeCellGrid(MachiningState& s) {
  if (!s.Cells) return;
  for (int i = 0; i < s.CellColumns; ++i) {
    if (!s.Cells[i]) continue;
    // The lists inside the cells go first, as they are reachable only through the row.
    for (int j = 0; j < s.Rows; ++j) std::free(s.Cells[i][j].refs);
    std::free(s.Cells[i]);
  }
  std::free(s.Cells);
  s.Cells = nullptr;
  s.CellColumns = 0;
}

void FreeFacetTables(MachiningState& s) {
  FreeTable(s.FacetStamp, s.FacetTableMeshes);
  FreeTable(s.FacetTop, s.FacetTableMeshes);
  FreeTable(s.FacetBottom, s.FacetTableMeshes);
  FreeTable(s.FacetCentroid, s.CentroidMeshes);
  FreeTable(s.FacetBox, s.CentroidMeshes);
  FreeTable(s.ReworkStamp, s.ReworkStampMeshes);
  s.ReworkStampMeshes = 0;
  s.FacetTableMeshes = 0;
  s.CentroidMeshes = 0;
}

int NextStamp(int& counter, int** table, int meshes, const EntMeshes& model) {
  // One more increment would overflow. The marks are rewritten first, since after the restart at 1
  // an old mark could equal a new stamp; -999 cannot.
  if (counter == INT_MAX) {
    for (int m = 0; table && m < meshes; ++m) {
      const int facets = model.Meshes && m < model.MeshCount ? model.Meshes[m]->FacetCount : 0;
      for (int f = 0; table[m] && f < facets; ++f) table[m][f] = -999;
    }
    counter = 0;
  }
  return ++counter;
}

int NextQueryStamp(MachiningState& s) { return NextStamp(s.QueryStamp, s.FacetStamp, s.FacetTableMeshes, s.Model); }

void FreeProfileTables(CutterProfile& p) {
  for (double* a : {p.NodeR, p.NodeZ, p.SegRho, p.SegCX, p.SegCZ, p.SinStart, p.SinEnd}) std::free(a);
  p = CutterProfile{};
}

// The pass engines' arrays start with room for 100 points.
MachiningState::MachiningState()
    : PassResults(100), PassResultContacts(100), SectionPoints(100), SectionContacts(100), RunPoints(100),
      RunContacts(100) {}

MachiningState::~MachiningState() {
  ReleaseState(*this);
  // Freed only here, so these tables survive Clear_EntMeshes_All.
  FreePassParamTables(PassTables);
}

MachiningState& MeshMachining() {
  std::unique_ptr<MachiningState>& slot = StateSlot();
  if (!slot) slot = std::make_unique<MachiningState>();
  return *slot;
}

void ResetMeshMachining() {
  std::unique_ptr<MachiningState>& slot = StateSlot();
  // The outline needs its own deletion while the state still exists, as the slot is emptied next.
  if (slot) Obj3D_Delete(slot->OwnedOutline);
  slot.reset();
}

// Creates the state if there is none. A failure in MakeEmpty is only reported; the result is 0
// either way.
int Clear_EntMeshes_All() {
  MachiningState& s = MeshMachining();
  ReleaseState(s);
  Item32ArrayResize(s.SectionPoints, 0);
  Item32ArrayResize(s.PassResults, 0);
  Item32ArrayResize(s.RunPoints, 0);
  PointArrayGrow(s.SectionContacts, 0);
  PointArrayGrow(s.PassResultContacts, 0);
  PointArrayGrow(s.RunContacts, 0);
  if (s.Model.MakeEmpty() != 0) gprintf(" Память не выделена ! (EntMeshes::Clear_EntMeshes_All)");
  return 0;
}

}  // namespace zor::mesh
