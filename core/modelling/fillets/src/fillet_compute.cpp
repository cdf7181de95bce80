// The fillet computation: the contact chains of every surface pair of the
// two picked objects, then the result. One radius hands the chains to the
// result builder; a radius running from R1 to R2 traces with each radius,
// lets the person pick a section on each set, and traces once more with
// the radius changing between the two sections.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/command_queries.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "model/curve_convert.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/arc_commands.h"
#include "modelling/fillet_chains.h"
#include "modelling/fillet_driver.h"
#include "modelling/fillet_entities.h"
#include "modelling/fillet_results.h"
#include "modelling/fillet_surface.h"
#include "modelling/modelling_input.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

constexpr int kPromptSection = 144;
constexpr int kAskSection = 393;
constexpr int kSectionAttempts = 1000;
constexpr int kStartRoom = 1000;

// Bit 0 of the flag turns the side negative, the other bits are ignored here. An entity that
// carries no surface gets zero parameter ranges instead of a null access.
void set_pair_surface(FilletSurface& slot, Obj3D* e, int flag) {
  slot.entity = e;
  slot.surface = SurfaceOf(e);
  slot.side = (flag & 1) ? -1 : 1;
  slot.umax = slot.surface ? slot.surface->u_range : 0;
  slot.vmax = slot.surface ? slot.surface->v_range : 0;
}

// The order mark must be set along with the two slots: RestoreFilletOrder compares slot 0 with it
// to tell whether ExchangeFilletSurfaces has left the pair swapped.
void make_pair_current(const FilletSide& a, const FilletSide& b, int i, int j) {
  FilletState& f = fillet_state();
  set_pair_surface(f.s[0], a.surfaces[i], a.flags[i]);
  set_pair_surface(f.s[1], b.surfaces[j], b.flags[j]);
  f.order_mark = f.s[0].surface;
}

// Deletes the entities but leaves the nodes in place with null entries, so the list itself still
// has to go through EntList_Free.
void delete_entities(EntListNode* list) {
  for (EntListNode* n = list; n; n = n->next) {
    Obj3D_Delete(n->entity);
    n->entity = nullptr;
  }
}

// The n-th entry of a list, or none.
Obj3D* entry_at(EntListNode* list, int n) {
  for (; list && n > 0; list = list->next) --n;
  return list ? list->entity : nullptr;
}

// The squared distance under which two points of a chain count as one:
// the squared tolerance, at least 0.0001 and at most 1.
double close_limit() {
  // A tolerance of 0.005 squares to 0.000025 and is lifted to 0.0001, a distance of 0.01. A
  // tolerance of 0.1 gives 0.01 unchanged. Compare the result with squared distances only.
  const double t = global_tolerance();
  return std::clamp(t * t, 0.0001, 1.0);
}

const PointChain* chain_of(Obj3D* e) { return ChainOf(e); }

// The base radii, the reference points and the switches of one pass.
void prepare_pass(double r1, double r2) {
  // These are the base values. ContactChainsForPair runs ResetContactTrace, which copies them into
  // the working R1, R2 and D, so a radius written straight to the working fields before a pass
  // would be lost.
  FilletState& f = fillet_state();
  f.base_R1 = r1;
  f.base_R2 = r2;
  f.base_D = f.value_D;
  f.base_diameter = 2 * r1;
  f.march_factor = 1.0;
}

// Frees the three pair lists and the shown sections on every exit of a
// two-radius computation.
struct TwoRadiusLists {
  // C is freed with flag 0 because ShowContactChains puts its display copies into list 2 of A and
  // B only. The early frees in FilletCompute do no harm here, since a freed set is left empty.
  FilletPairLists A, B, C;
  EntListNode *shown1 = nullptr, *shown2 = nullptr;
  ~TwoRadiusLists() {
    FreeFilletLists(A, 1);
    FreeFilletLists(B, 1);
    FreeFilletLists(C, 0);
    EntList_DeleteAll(&shown1);
    EntList_DeleteAll(&shown2);
  }
};

}  // namespace

// A single surface in the run takes precedence over the picked shell and brings its own side flag;
// a shell contributes each member with its flag. With neither, the side stays empty, no pair is
// formed and FilletChainsForPairs reports that there is no fillet.
FilletSide FilletSideList(int k) {
  FilletState& f = fillet_state();
  FilletRun& run = fillet_run();
  FilletSide side;
  Obj3D* picked = k == 0 ? f.first_object : f.second_object;
  if (run.surface[k]) {
    side.surfaces.push_back(run.surface[k]);
    side.flags.push_back(run.negative[k]);
  } else if (const ShellData* sh = ShellOf(picked)) {
    for (int i = 0; i < sh->count; ++i) {
      side.surfaces.push_back(sh->members[i]);
      side.flags.push_back(sh->flags[i]);
    }
  }
  return side;
}

// Traces each surface of a against each of b. Returns 1 when some pair gave chains, 0 after the
// error message, -1 on Esc. On -1 the lists hold what was traced so far and the caller still has
// to free them.
int FilletChainsForPairs(const FilletSide& a, const FilletSide& b, FilletPairLists& lists) {
  int total = 0;
  for (int i = 0; i < a.count(); ++i) {
    for (int j = 0; j < b.count(); ++j) {
      make_pair_current(a, b, i, j);
      EntListNode* pair[6] = {};
      const int r = ContactChainsForPair(pair);
      // Every pair gets an entry, even a failed or empty one, so that pair (i, j) sits at index i
      // * b.count() + j. With three surfaces in b, pair (1, 2) is entry 5. FilletSectionPick
      // divides that index back into i and j, and the push comes before the Esc test so that
      // partial lists are not lost.
      for (int k = 0; k < 6; ++k) lists.lists[k].push_back(pair[k]);
      if (r == -1) return -1;
      if (r > 0) total += r;
    }
  }
  if (total > 0) return 1;
  error_message(kErrNoFillet);
  return 0;
}

// Lists 0 and 1 lose their entities, list 2 only with the flag set; for the others just the nodes
// are freed. Clearing at the end makes a second call on the same set harmless.
void FreeFilletLists(FilletPairLists& lists, int flag) {
  for (int k = 0; k < 6; ++k) {
    for (EntListNode*& head : lists.lists[k]) {
      if (k < 2 || (k == 2 && flag)) delete_entities(head);
      EntList_Free(&head);
    }
    lists.lists[k].clear();
  }
}

// The one-radius variant: it deletes the entities of lists 0 to 3, and the end points only when
// the options include kTrimExt. It therefore has to run after FilletOneRadiusAssemble has used the
// chains.
void FreeFilletListsAll(FilletPairLists& lists) {
  for (int k = 0; k < 6; ++k) {
    for (EntListNode*& head : lists.lists[k]) {
      if (k < 4 || (k == kListEndPoints && (fillet_state().options & kTrimExt))) delete_entities(head);
      EntList_Free(&head);
    }
    lists.lists[k].clear();
  }
}

void ShowContactChains(FilletPairLists& lists) {
  const FilletRun& run = fillet_run();
  auto shown_copy = [&](Obj3D* chain) {
    Obj3D* copy = Obj3D_TessellateCurve(chain);
    if (!copy) return copy;
    Obj3D_UpdateExtent(copy);
    if (run.selected_display) Obj3D_SetFlags(copy, kStateSelected);
    zor_display_entity(copy);
    return copy;
  };
  const size_t pairs = lists.lists[0].size();
  for (size_t p = 0; p < pairs; ++p) {
    // The contact list is walked two entries at a time because hand_over appends the chains of the
    // first and second surface one after the other.
    for (EntListNode* n = lists.lists[0][p]; n && n->next; n = n->next->next) {
      if (!n->entity || !n->next->entity) continue;
      Obj3D* c1 = shown_copy(n->entity);
      Obj3D* c2 = c1 ? shown_copy(n->next->entity) : nullptr;
      if (c1 && !c2) DeleteEntityRef(&c1);
      // The copies are kept in list 2 so that FreeFilletLists with flag 1 takes them away again.
      // Two entries are added per pair of chains, even when a copy failed.
      EntList_Append(&lists.lists[2][p], c1);
      EntList_Append(&lists.lists[2][p], c2);
    }
  }
}

// Turns a picked point into an exact ball position: nearest chain segment, matching feet on both
// chains, projection onto both surfaces, contact solution, then a trial arc to confirm. Returns 1
// when accepted and -1 when cancelled; a failed step in between simply asks for another point. The
// accepted arc and its two points go to the shown list, which the caller deletes.
int FilletSectionPick(FilletPairLists& lists, Point3d* centre, double radius, int* pair, Point3d* p1,
                      const FilletSide& a, const FilletSide& b, EntListNode** shown, FilletSection* section) {
  FilletState& f = fillet_state();
  const int n2 = b.count();
  for (int attempt = 0; attempt < kSectionAttempts; ++attempt) {
    if (esc_pressed()) return -1;
    double picked[3];
    if (request_point(kPromptSection, picked) < 1) return -1;
    const Point3d X = P3(picked);
    // The nearest chain segment over all contact chains.
    double best = DBL_MAX, frac = 0;
    int best_pair = -1, best_chain = -1, best_segment = -1;
    for (size_t p = 0; p < lists.lists[0].size(); ++p) {
      // The counter also advances over entries without a chain, since its parity tells the
      // surface: even for the first, odd for the second.
      int c = 0;
      for (EntListNode* n = lists.lists[0][p]; n; n = n->next, ++c) {
        const PointChain* ch = chain_of(n->entity);
        if (!ch) continue;
        double limit = DBL_MAX;
        int s = 0;
        for (const PointNode* q = ch->head; q && q->next; q = q->next, ++s) {
          const Point3d A = q->point, B = q->next->point;
          const double h = PointChordDistance(A, B, X, limit);
          if (h < limit) limit = h;
          if (h < best) {
            best = h;
            best_pair = static_cast<int>(p), best_chain = c, best_segment = s;
            // Pythagoras gives the distance along the chord from each end to the foot of X. With A
            // = (0, 0), B = (10, 0) and X = (3, 4), h is 4, pa = sqrt(25 - 16) = 3, pb = sqrt(65 -
            // 16) = 7 and frac = 0.3. The max with 0 absorbs rounding below zero, and a segment of
            // no length gives 0.
            const double pa = std::sqrt(std::max(0.0, vec3_dot(A - X, A - X) - h * h));
            const double pb = std::sqrt(std::max(0.0, vec3_dot(B - X, B - X) - h * h));
            frac = pa + pb > 0 ? pa / (pa + pb) : 0;
          }
        }
      }
    }
    if (best_pair < 0) continue;
    // The same segment number and fraction are used on both chains, which relies on their points
    // running in step. If the partner has no such segment, the result is false and the person
    // picks again.
    auto foot_on = [&](int c, Point3d* foot) {
      const PointChain* ch = chain_of(entry_at(lists.lists[0][best_pair], c));
      if (!ch) return false;
      const PointNode* q = ch->head;
      for (int s = 0; q && s < best_segment; ++s) q = q->next;
      if (!q || !q->next) return false;
      *foot = q->point + frac * (q->next->point - q->point);
      return true;
    };
    // Chains 0 and 1 belong together, as do 2 and 3, so chain 3 has partner 2. The index modulo 2
    // then files each foot under its own surface.
    const int partner = best_chain % 2 == 0 ? best_chain + 1 : best_chain - 1;
    Point3d feet[2];
    if (!foot_on(best_chain, &feet[best_chain % 2]) || !foot_on(partner, &feet[partner % 2])) continue;
    const int i = best_pair / n2, j = best_pair % n2;
    // The trace left the last pair in the state, so the picked pair must be made current before
    // its surfaces are projected on and solved.
    make_pair_current(a, b, i, j);
    double uv[4] = {0, 0, 0, 0};
    bool projected = true;
    for (int k = 0; k < 2 && projected; ++k) {
      const double P[3] = {feet[k].x, feet[k].y, feet[k].z};
      const int r = ProjectPointToSurface(f.s[k].surface, P, &uv[2 * k], &uv[2 * k + 1], 1);
      projected = r == 0 || r == 4;
    }
    if (!projected) continue;
    // The feet lie on chords, not on the surfaces, so the projected parameters serve only as a
    // start for SolveFilletContact. Clamping keeps that start within both parameter ranges.
    f.u1 = std::clamp(uv[0], 0.0, f.s[0].umax), f.v1 = std::clamp(uv[1], 0.0, f.s[0].vmax);
    f.u2 = std::clamp(uv[2], 0.0, f.s[1].umax), f.v2 = std::clamp(uv[3], 0.0, f.s[1].vmax);
    f.start_params[0] = f.u1, f.start_params[1] = f.v1, f.start_params[2] = f.u2, f.start_params[3] = f.v2;
    f.R1 = f.R2 = f.r = radius;
    f.r_diameter = 2 * radius;
    if (SolveFilletContact() != 0) continue;
    const Point3d C = f.C1, P1 = f.P1, P2 = f.P2;
    Obj3D* q2 = Obj3D_CreatePoint(P2.x, P2.y, P2.z);
    Obj3D* q1 = Obj3D_CreatePoint(P1.x, P1.y, P1.z);
    zor_display_entity(q2);
    zor_display_entity(q1);
    // The sum of the two radius vectors points along their bisector. When the contacts lie
    // opposite each other it vanishes, there is no middle direction, and another point is asked
    // for.
    const Point3d sum = (P1 - C) + (P2 - C);
    if (len(sum) < 1e-13) {
      Obj3D_Delete(q1), Obj3D_Delete(q2);
      continue;
    }
    // The bisector scaled to the radius gives the middle of the shorter arc. With C at the origin,
    // P1 = (5, 0) and P2 = (0, 5), the sum is (5, 5) and M is about (3.54, 3.54).
    const Point3d M = C + (len(C - P1) / len(sum)) * sum;
    const double a3[3] = {P1.x, P1.y, P1.z}, m3[3] = {M.x, M.y, M.z}, b3[3] = {P2.x, P2.y, P2.z};
    Obj3D* circle = Circle3DThrough3Points(a3, m3, b3);
    if (circle) {
      Obj3D_SetFlags(circle, kStateHighlighted);
      Obj3D_Commit(circle);
      zor_display_entity(circle);
    }
    const int answer = zor_get_alternative_u(kAskSection, radius);
    if (answer == 1) {
      EntList_Append(shown, circle);
      EntList_Append(shown, q1);
      EntList_Append(shown, q2);
      *section = FilletSection{P1, P2, C};
      *centre = C, *pair = best_pair, *p1 = P1;
      // Esc pressed during the question overrules the acceptance. The marks are already in the
      // shown list by then, so the caller's clean-up covers them.
      return esc_pressed() ? -1 : 1;
    }
    // A refused section removes its marks; answer 0 goes on to the next attempt, any other answer
    // cancels.
    Obj3D_Delete(circle), Obj3D_Delete(q1), Obj3D_Delete(q2);
    if (answer != 0) return -1;
  }
  // No section after every attempt: the computation cannot go on, so the
  // pick counts as cancelled.
  return -1;
}

// Tells whether the section at p, whose nearest chain point has index k, really lies on the chain.
// With 10 points, indices 1 to 8 count at once. For 0 or 9 the nearest point is an end and the
// section may lie beyond it, so p must also be within the close limit of one of the ends.
int SectionOnChain(Obj3D* chain, Point3d p, int k) {
  const PointChain* ch = chain_of(chain);
  if (!ch) return 0;
  const int n = ch->count;
  if (k > 0 && k < n - 1) return 1;
  if (k != 0 && k != n - 1) return 0;
  const double e = close_limit();
  const Point3d first = ch->head->point, last = ch->tail->point;
  return vec3_dot(p - first, p - first) < e || vec3_dot(p - last, p - last) < e ? 1 : 0;
}

// Finds the chain points nearest to A and B, searching only first-surface chains because both
// sections are given by their P1. Partner and centre chain are recorded for A alone, so they fit B
// only when both sections fall on the same chain.
int LocateSectionsOnChains(int* flag_a, int* flag_b, Point3d A, Point3d B, FilletPairLists& lists) {
  FilletRun& run = fillet_run();
  double best_a = DBL_MAX, best_b = DBL_MAX;
  run.section_chain[0] = run.section_chain[1] = nullptr;
  run.section_partner = run.section_centres = nullptr;
  run.section_index[0] = run.section_index[1] = 0;
  for (size_t p = 0; p < lists.lists[0].size() && !esc_pressed(); ++p) {
    EntListNode* cc_node = lists.lists[1][p];
    // The centre list advances one node for every two contact nodes, as hand_over lists one centre
    // chain per pair of contact chains.
    for (EntListNode* n = lists.lists[0][p]; n && n->next; n = n->next->next, cc_node = cc_node ? cc_node->next : nullptr) {
      Obj3D *c1 = n->entity, *c2 = n->next->entity, *cc = cc_node ? cc_node->entity : nullptr;
      if (!c1 || !c2 || !cc) continue;
      Obj3D* poly = Obj3D_ChainToPolyline(c1);
      const CurveRecord* r = CurveOf(poly);
      for (int k = 0; r && k < r->count; ++k) {
        const Point3d q = r->points[k];
        const double da = vec3_dot(q - A, q - A), db = vec3_dot(q - B, q - B);
        if (da < best_a) {
          best_a = da;
          run.section_chain[0] = c1, run.section_partner = c2, run.section_centres = cc;
          run.section_index[0] = k;
        }
        if (db < best_b) {
          best_b = db;
          run.section_chain[1] = c1;
          run.section_index[1] = k;
        }
      }
      Obj3D_Delete(poly);
    }
  }
  *flag_a = SectionOnChain(run.section_chain[0], A, run.section_index[0]);
  *flag_b = SectionOnChain(run.section_chain[1], B, run.section_index[1]);
  // Stays 0 unless both sections fall on one chain; FilletCompute reads the result only in that
  // case.
  int closed = 0;
  if (run.section_chain[0] && run.section_chain[0] == run.section_chain[1]) {
    const PointChain* ch = chain_of(run.section_chain[0]);
    const Point3d d = ch->head->point - ch->tail->point;
    closed = vec3_dot(d, d) < close_limit();
  }
  fillet_state().closed_chain = closed;
  return 1;
}

// Returns -1 when a section pick was cancelled and 0 when a trace was stopped by Esc. A trace
// without chains returns 1, because FilletChainsForPairs has already shown its message.
int FilletCompute(int mode, double first, double second) {
  FilletState& f = fillet_state();
  FilletRun& run = fillet_run();
  // ContactChainsForPair changes the radius by this step when no start is found. Tolerance 0.01
  // with radius 5 gives 0.01, while radius 0.05 brings it down to 0.005.
  f.radius_step = std::min({global_tolerance(), 0.2, 0.1 * f.working_radius});
  f.mode = mode;
  run.computed_options = f.options;
  f.start_count = 0;
  if (f.starts.capacity() < kStartRoom) f.starts.reserve(kStartRoom);
  // Reseeds the random generator with a fixed value, so the random start search draws the same
  // sequence on every run.
  BeginFilletRun();
  const FilletSide a = FilletSideList(0), b = FilletSideList(1);
  for (const FilletSide* side : {&a, &b})
    for (Obj3D* s : side->surfaces) Obj3D_UpdateExtent(s);
  const size_t pairs = static_cast<size_t>(a.count()) * b.count();
  const bool one_radius = mode == 0 || mode == 1;
  run.selected_display = one_radius ? 0 : 1;
  // Makes each march carry five chains instead of three; only the one-radius result takes the two
  // extra ones.
  f.keep_param_chains = one_radius ? 1 : 0;
  prepare_pass(one_radius ? first : second, one_radius ? first : second);
  f.two_radius = 0;
  if (one_radius) {
    FilletPairLists A;
    for (auto& list : A.lists) list.reserve(pairs);
    const int r = FilletChainsForPairs(a, b, A);
    if (r <= 0) {
      FreeFilletListsAll(A);
      return r == -1 ? 0 : 1;
    }
    FilletOneRadiusAssemble(A, f.first_object, f.second_object, run.surface[0], run.surface[1], f.working_radius,
                            f.options, f.surface_result);
    FreeFilletListsAll(A);
    return 1;
  }
  TwoRadiusLists L;
  for (FilletPairLists* lists : {&L.A, &L.B, &L.C})
    for (auto& list : lists->lists) list.reserve(pairs);
  // First pass: the radius R1 (the second value), section S.
  int r = FilletChainsForPairs(a, b, L.A);
  if (r <= 0) return r == -1 ? 0 : 1;
  RedrawView();
  ShowContactChains(L.A);
  FilletSection S, T;
  Point3d centre{}, p1{};
  int pair = 0;
  if (FilletSectionPick(L.A, &centre, second, &pair, &p1, a, b, &L.shown1, &S) == -1) return -1;
  FreeFilletLists(L.A, 1);
  // Second pass: the radius R2 (the first value), section T.
  prepare_pass(first, first);
  r = FilletChainsForPairs(a, b, L.B);
  if (r <= 0) return r == -1 ? 0 : 1;
  RedrawView();
  ShowContactChains(L.B);
  // The result is tested only after the clean-up. The marks of the first section had to stay until
  // now so that they were visible during this pick.
  const int picked = FilletSectionPick(L.B, &centre, first, &pair, &p1, a, b, &L.shown2, &T);
  FreeFilletLists(L.B, 1);
  EntList_DeleteAll(&L.shown1);
  EntList_DeleteAll(&L.shown2);
  if (picked == -1) return -1;
  // Third pass: R2 at the centre of T, R1 at the centre of S.
  run.selected_display = 0;
  prepare_pass(first, second);
  // ResetContactTrace copies these centres for each pair, so they must be set before the trace.
  // They follow the base radii, T first, whereas the sections array below holds S first.
  f.base_Q1 = T.centre;
  f.base_Q2 = S.centre;
  f.sections[0] = S;
  f.sections[1] = T;
  // From here hand_over lists only contact and centre chains and skips closing by extension,
  // boundaries and end points.
  f.two_radius = 1;
  r = FilletChainsForPairs(a, b, L.C);
  RedrawView();
  if (r <= 0) return r == -1 ? 0 : 1;
  int flag_a = 0, flag_b = 0;
  LocateSectionsOnChains(&flag_a, &flag_b, S.p1, T.p1, L.C);
  // The single-chain case needs both sections on one open chain; sections on different chains or
  // on a closed one go to the assembly of the whole set.
  if (run.section_chain[0] && run.section_chain[0] == run.section_chain[1] && !f.closed_chain)
    FilletBetweenSections(run.section_chain[0], run.section_partner, run.section_centres, flag_a, flag_b);
  else
    FilletTwoRadiiAssemble(L.C);
  return 1;
}

}  // namespace zor::modelling
