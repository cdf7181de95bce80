// The result of a fillet whose radius runs from R1 to R2: the third-pass
// chains cut at the two picked sections and turned into fillet surfaces
// and contact curves, committed under one undo step.
#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <utility>

#include "base/command_queries.h"
#include "model/eval_services.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/undo.h"
#include "modelling/fillet_chains.h"
#include "modelling/fillet_driver.h"
#include "modelling/fillet_entities.h"
#include "modelling/fillet_surface.h"

namespace zor::modelling {

namespace {

// The three chains as polylines, deleted with the scope.
struct PolylineRows {
  // The point rows are taken from these three polylines, so a PolylineRows has to stay in scope
  // for as long as its rows are read.
  Obj3D* poly[3] = {};
  PointRows rows;
  PolylineRows(Obj3D* c1, Obj3D* c2, Obj3D* cc) {
    Obj3D* chains[3] = {c1, c2, cc};
    for (int k = 0; k < 3; ++k) poly[k] = Obj3D_ChainToPolyline(chains[k]);
    // Minus one means no count taken yet. The first record sets n and the others can only lower
    // it, so counts of 12, 10 and 11 give 10 and every index below n exists in all three rows. A
    // chain without a curve record leaves n at 0, which the callers treat as failure.
    rows.n = -1;
    for (int k = 0; k < 3; ++k) {
      const CurveRecord* r = CurveOf(poly[k]);
      if (!r) {
        rows.n = 0;
        return;
      }
      rows.row[k] = r->points;
      rows.n = rows.n < 0 ? r->count : std::min(rows.n, r->count);
    }
  }
  ~PolylineRows() {
    for (Obj3D*& p : poly) DeleteEntityRef(&p);
  }
  // The destructor deletes the three polylines; a copy would delete the same ones a second time.
  PolylineRows(const PolylineRows&) = delete;
  PolylineRows& operator=(const PolylineRows&) = delete;
};

void delete_triple(ChainTriple& t) {
  for (Obj3D*& c : t.chain) DeleteEntityRef(&c);
}

bool make_triple(ChainTriple& t) {
  for (Obj3D*& c : t.chain)
    if (!(c = Obj3D_CreateChain())) {
      delete_triple(t);
      return false;
    }
  return true;
}

// Adds one point to each of the three chains, so that equal indices in them belong to the same
// cross-section. A failure part way leaves the chains with unequal lengths, which is why the
// callers delete the whole triple rather than go on with it.
bool add(ChainTriple& t, const Point3d p[3]) {
  for (int k = 0; k < 3; ++k)
    if (Obj3D_ChainAddPoint(t.chain[k], p[k].x, p[k].y, p[k].z) != 1) return false;
  return true;
}

bool add_row(ChainTriple& t, const PointRows& rows, int i) {
  const Point3d p[3] = {rows.row[0][i], rows.row[1][i], rows.row[2][i]};
  return add(t, p);
}

bool add_section(ChainTriple& t, const FilletSection* s) {
  const Point3d p[3] = {s->p1, s->p2, s->centre};
  return add(t, p);
}

// One end of a piece by its code: 0 the row point, -1 the section point
// and at an end then the row point, otherwise the row point first at a
// start and then the section point.
bool append_section_point(ChainTriple& t, const PointRows& rows, int k, int code, bool start,
                          const FilletSection* section) {
  // A null section is handled like code 0, so the piece then ends at the row point whatever code
  // was given.
  if (code == 0 || !section) return add_row(t, rows, k);
  if (code == -1) return add_section(t, section) && (start || add_row(t, rows, k));
  if (start && !add_row(t, rows, k)) return false;
  return add_section(t, section);
}

void delete_pair(Obj3D* curves[2]) {
  DeleteEntityRef(&curves[0]);
  DeleteEntityRef(&curves[1]);
}

}  // namespace

// Rows before k go to the first triple and rows after k to the second; the mode places row k and
// the extra points X. With five rows and k = 2, mode 0 gives 0 1 2 and 2 3 4, mode 1 gives 0 1 2 X
// and X 3 4, and other modes give 0 1 X and X 2 3 4. The halves therefore share their cut point in
// every mode. On failure both triples are deleted and 0 is returned.
int SplitChainTriple(const PointRows& rows, const Point3d X[3], int k, int mode, ChainTriple* first,
                     ChainTriple* second) {
  if (!make_triple(*first)) return 0;
  if (!make_triple(*second)) {
    delete_triple(*first);
    return 0;
  }
  bool ok = true;
  for (int i = 0; i < k && ok; ++i) ok = add_row(*first, rows, i);
  if (mode == 0) {
    ok = ok && add_row(*first, rows, k) && add_row(*second, rows, k);
  } else if (mode == 1) {
    ok = ok && add_row(*first, rows, k) && add(*first, X) && add(*second, X);
  } else {
    ok = ok && add(*first, X) && add(*second, X) && add_row(*second, rows, k);
  }
  for (int i = k + 1; i < rows.n && ok; ++i) ok = add_row(*second, rows, i);
  if (!ok) {
    delete_triple(*first);
    delete_triple(*second);
    return 0;
  }
  return 1;
}

// Copies the rows between two cuts. A negative index means no cut on that side: with only index_a
// the piece runs to the last row, with only index_b it starts at row 0. If both are negative, the
// triple stays empty and the result is still 1.
int ChainPieceBetween(const PointRows& rows, const FilletSection* a, const FilletSection* b, int index_a, int code_a,
                      int index_b, int code_b, ChainTriple* out) {
  // Section, index and code travel together in the swap, so the piece always runs towards higher
  // rows. Cuts at 7 and 3 become 3 to 7, with rows 4 to 6 copied between the two end points.
  if (index_a >= 0 && index_b >= 0 && index_b < index_a) {
    std::swap(a, b);
    std::swap(index_a, index_b);
    std::swap(code_a, code_b);
  }
  if (!make_triple(*out)) return 0;
  bool ok = true;
  if (index_a >= 0 && index_b >= 0) {
    ok = append_section_point(*out, rows, index_a, code_a, true, a);
    for (int i = index_a + 1; i < index_b && ok; ++i) ok = add_row(*out, rows, i);
    ok = ok && append_section_point(*out, rows, index_b, code_b, false, b);
  } else if (index_a >= 0) {
    ok = append_section_point(*out, rows, index_a, code_a, true, a);
    for (int i = index_a + 1; i < rows.n && ok; ++i) ok = add_row(*out, rows, i);
  } else if (index_b >= 0) {
    for (int i = 0; i < index_b && ok; ++i) ok = add_row(*out, rows, i);
    ok = ok && append_section_point(*out, rows, index_b, code_b, false, b);
  }
  if (!ok) {
    delete_triple(*out);
    return 0;
  }
  return 1;
}

// Cuts the three chains at row k and builds a surface and two contact curves from each half. It
// returns 0 before building any of them if k lies outside the rows or the split fails. A result of
// 1 only says that the cut was made: each surface and curve may still be null and must be tested
// by the caller.
int SplitChainAtSection(Obj3D* c1, Obj3D* c2, Obj3D* cc, int k, Obj3D* surfaces[2], Obj3D* curves[2][2]) {
  const FilletState& f = fillet_state();
  PolylineRows p(c1, c2, cc);
  if (p.rows.n <= 0 || k < 0 || k > p.rows.n - 1) return 0;
  ChainTriple halves[2];
  // Mode 0 cuts at the row itself and does not read X, so zeros will do here.
  const Point3d none[3] = {};
  if (!SplitChainTriple(p.rows, none, k, 0, &halves[0], &halves[1])) return 0;
  for (int h = 0; h < 2; ++h) {
    int status = 0;
    surfaces[h] = FilletSurfaceFromCurves(halves[h].chain[0], halves[h].chain[1], halves[h].chain[2], &curves[h][0],
                                          &curves[h][1], &status, f.working_radius, 1, f.surface_result);
    delete_triple(halves[h]);
  }
  return 1;
}

// Builds the single fillet piece between the two picked sections and commits it as one undo step.
// Both end codes are 0, so the piece ends at row points and the sections count only through their
// row indices. The result is 1 on every path.
int FilletBetweenSections(Obj3D* chain, Obj3D* partner, Obj3D* centres, int, int) {
  const FilletState& f = fillet_state();
  const FilletRun& run = fillet_run();
  Obj3D* curves[2] = {};
  Obj3D* surface = nullptr;
  {
    PolylineRows p(chain, partner, centres);
    ChainTriple piece;
    if (p.rows.n <= 0 ||
        !ChainPieceBetween(p.rows, &f.sections[0], &f.sections[1], run.section_index[0], 0, run.section_index[1], 0,
                           &piece))
      return 1;
    int status = 0;
    surface = FilletSurfaceFromCurves(piece.chain[0], piece.chain[1], piece.chain[2], &curves[0], &curves[1],
                                      &status, f.working_radius, 1, f.surface_result);
    delete_triple(piece);
  }
  // When a surface was asked for and none came back, the curves are dropped before an undo step is
  // opened, so the model stays as it was.
  if (f.surface_result && !surface) {
    delete_pair(curves);
    return 1;
  }
  Undo_NewStep();
  if (f.surface_result) Undo_CommitEntity(surface, 0);
  for (Obj3D*& c : curves) {
    if (f.keep_curves && c)
      Undo_CommitEntity(c, 0);
    else
      DeleteEntityRef(&c);
  }
  // If nothing was kept above, the new step holds no entity and is removed again.
  Undo_DropEmptyStep();
  return 1;
}

int FilletTwoRadiiAssemble(FilletPairLists& lists) {
  const FilletState& f = fillet_state();
  const FilletRun& run = fillet_run();
  EntListNode* result = nullptr;
  bool cancelled = false;
  auto keep_curves = [&](Obj3D* curves[2]) {
    for (int k = 0; k < 2; ++k) {
      if (f.keep_curves && curves[k])
        EntList_Append(&result, curves[k]);
      else
        DeleteEntityRef(&curves[k]);
    }
  };
  for (size_t p = 0; p < lists.lists[0].size() && !cancelled; ++p) {
    // The first list holds two chains for each fillet and the second one centre chain, so the
    // first advances two nodes while the second advances one: nodes 0 and 1 go with centre 0,
    // nodes 2 and 3 with centre 1.
    EntListNode* cc_node = lists.lists[1][p];
    for (EntListNode* n = lists.lists[0][p]; n && n->next;
         n = n->next->next, cc_node = cc_node ? cc_node->next : nullptr) {
      if (zor::model::esc_pressed()) {
        cancelled = true;
        break;
      }
      Obj3D *c1 = n->entity, *c2 = n->next->entity, *cc = cc_node ? cc_node->entity : nullptr;
      if (!c1 || !c2 || !cc) continue;
      // A chain that carries a picked section is cut there when the chain is open. If the cut
      // fails, control falls through and the whole chain is turned into one fillet.
      const int section = c1 == run.section_chain[0] ? 0 : (c1 == run.section_chain[1] ? 1 : -1);
      if (!f.closed_chain && section >= 0) {
        Obj3D* surfaces[2] = {};
        Obj3D* curves[2][2] = {};
        if (SplitChainAtSection(c1, c2, cc, run.section_index[section], surfaces, curves)) {
          for (int h = 0; h < 2; ++h) {
            if (f.surface_result && surfaces[h]) EntList_Append(&result, surfaces[h]);
            keep_curves(curves[h]);
          }
          continue;
        }
      }
      Obj3D* curves[2] = {};
      int status = 0;
      Obj3D* surface =
          FilletSurfaceFromCurves(c1, c2, cc, &curves[0], &curves[1], &status, f.working_radius, f.two_radius,
                                  f.surface_result);
      if (f.surface_result) {
        if (surface) EntList_Append(&result, surface);
        delete_pair(curves);
      } else if (curves[0] && curves[1]) {
        Obj3D_UpdateExtent(curves[0]);
        Obj3D_UpdateExtent(curves[1]);
        keep_curves(curves);
      } else {
        delete_pair(curves);
      }
    }
  }
  // Entities are only collected during the loop and committed after it, so on Esc they can be
  // deleted directly without undoing anything.
  if (cancelled) {
    for (EntListNode* n = result; n; n = n->next) Obj3D_Delete(n->entity);
    EntList_Free(&result);
    return 0;
  }
  Undo_NewStep();
  for (EntListNode* n = result; n; n = n->next) Undo_CommitEntity(n->entity, 0);
  EntList_Free(&result);
  Undo_DropEmptyStep();
  return 1;
}

}  // namespace zor::modelling
