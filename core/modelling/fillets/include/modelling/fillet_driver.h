#pragma once
// The fillet driver of modes 0 to 3 and the computation under it: the
// mode's parameter panel stays open while two surfaces or shells and their
// sides are picked; then the contact chains of every surface pair are
// traced and turned into contact curves or fillet surfaces (one radius),
// or, for a radius that runs from R1 to R2, traced with each radius, cut
// at two picked sections and traced once more between them.
#include <vector>

#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"
#include "modelling/fillet_state.h"

namespace zor::modelling {

// What one run of the driver and its computation keep beside FilletState.
struct FilletRun {
  // The picked surfaces (none for a picked shell), their sides and the
  // parameters of the picks.
  Obj3D* surface[2] = {};
  int side[2] = {1, 1};
  int negative[2] = {};
  double pick_u[2] = {}, pick_v[2] = {};
  // The contact chains are shown selected while sections are picked.
  int selected_display = 0;
  // The chains each section of a two-radius fillet lies on, with the
  // index of the nearest point.
  Obj3D* section_chain[2] = {};
  Obj3D* section_partner = nullptr;
  Obj3D* section_centres = nullptr;
  int section_index[2] = {};
  // The option word the last computation ran with (-1 before any).
  int computed_options = -1;
};
FilletRun& fillet_run();

// The remembered values of the driver (tests put them back).
void ResetFilletDriver();

// The driver: -1 when the command is to end, else the computation's
// result or 1.
int FilletDriver(int mode);
// Picks both objects and their sides and reads the panel: 1 done, 0 a pick
// or side question cancelled, -14 a radius below 0.01 (message 450 shown).
int FilletPickSurfaces(double* first, double* second);

// ---- The computation ----
// -1 when the command is to end, else 0 or 1.
int FilletCompute(int mode, double first, double second);
// The surfaces of side k: the picked surface, or the members of the
// picked shell, with their flag words (bit 0: side -1).
struct FilletSide {
  std::vector<Obj3D*> surfaces;
  std::vector<int> flags;
  int count() const { return static_cast<int>(surfaces.size()); }
};
FilletSide FilletSideList(int k);
// Traces every pair into the lists: 1 some pair gave chains, 0 none did
// (message 451 shown), -1 Esc or no memory.
int FilletChainsForPairs(const FilletSide& a, const FilletSide& b, FilletPairLists& lists);
// Deletes the entities of lists 0 and 1 (and 2 with flag set) and frees
// every list; the All form deletes lists 0 to 3 and the end-point lists.
void FreeFilletLists(FilletPairLists& lists, int flag);
void FreeFilletListsAll(FilletPairLists& lists);
// Draws every contact chain pair (as copies appended to list 2).
void ShowContactChains(FilletPairLists& lists);

// ---- Sections of a two-radius fillet ----
// One picked section: 1 accepted, -1 cancelled (or no section after 1000
// attempts).
int FilletSectionPick(FilletPairLists& lists, Point3d* centre, double radius, int* pair, Point3d* p1,
                      const FilletSide& a, const FilletSide& b, EntListNode** shown, FilletSection* section);
int LocateSectionsOnChains(int* flag_a, int* flag_b, Point3d a, Point3d b, FilletPairLists& lists);
int SectionOnChain(Obj3D* chain, Point3d p, int index);
int FilletBetweenSections(Obj3D* chain, Obj3D* partner, Obj3D* centres, int flag_a, int flag_b);
int FilletTwoRadiiAssemble(FilletPairLists& lists);

// ---- Splitting chain triples ----
struct ChainTriple {
  Obj3D* chain[3] = {};
};
// Point rows of three polylines (n points each).
struct PointRows {
  const Point3d* row[3] = {};
  int n = 0;
};
// Two triples split at point k: mode 0 puts point k in both, 1 puts X
// after it, -1 before it. 1, or 0 with nothing made.
int SplitChainTriple(const PointRows& rows, const Point3d X[3], int k, int mode, ChainTriple* first,
                     ChainTriple* second);
// The piece between two row indices (-1: open to that end) with the
// section points of each end by its code (0 the row point, -1 the section
// point before the row point, else after it). 1, or 0 with nothing made.
int ChainPieceBetween(const PointRows& rows, const FilletSection* a, const FilletSection* b, int index_a, int code_a,
                      int index_b, int code_b, ChainTriple* out);
// Splits the triple at index k and builds the fillet of each half: 1, or
// 0 for an index outside the chain.
int SplitChainAtSection(Obj3D* c1, Obj3D* c2, Obj3D* cc, int k, Obj3D* surfaces[2], Obj3D* curves[2][2]);

}  // namespace zor::modelling
