// The results of a one-radius fillet: each traced piece becomes its contact
// curves, or a fillet surface cut back at extended ends with its contact
// curves; the pieces' contact paths become cuts that trim copies of the
// picked objects; everything is committed in one undo step.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/command_queries.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "model/surface_eval.h"
#include "model/trim_boundary.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_approximation.h"
#include "modelling/fillet_chains.h"
#include "modelling/fillet_entities.h"
#include "modelling/fillet_results.h"
#include "modelling/fillet_surface.h"
#include "modelling/fillet_trim.h"

using namespace zor::model;

namespace zor::modelling {

namespace {

// Starts inverted, with lo at the largest double and hi at the lowest, so the first added point
// sets both corners. A box that got no points fails the comparisons in meets and so keeps its
// piece out of the duplicate test.
struct Box {
  Point3d lo{DBL_MAX, DBL_MAX, DBL_MAX}, hi{-DBL_MAX, -DBL_MAX, -DBL_MAX};
  void add(Point3d p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  // The gap d is allowed on each axis separately, so the test can let through chains that are
  // farther apart than d diagonally, but it does not reject chains that come within d.
  bool meets(const Box& o, double d) const {
    return lo.x <= o.hi.x + d && o.lo.x <= hi.x + d && lo.y <= o.hi.y + d && o.lo.y <= hi.y + d &&
           lo.z <= o.hi.z + d && o.lo.z <= hi.z + d;
  }
};

Box box_of(Obj3D* chain) {
  Box b;
  if (const PointChain* c = ChainOf(chain))
    for (const PointNode* n = c->head; n; n = n->next) b.add(n->point);
  return b;
}

// One tenth of the radius, with a floor for small fillets. With a tolerance of 0.01 the floor is
// 0.88, so R = 5 gives 0.88 and R = 20 gives 2.
double overlap_distance(double R) { return std::max(0.1 * R, 2 * global_tolerance() + 0.86); }

// The points of a curve that lies in a surface's parameter space.
bool curve_points(Obj3D* curve, const Point3d** points, int* n) {
  // The points handed out still belong to the curve and must not be used after it is deleted. On
  // failure both outputs keep their old values.
  const CurveRecord* r = CurveOf(curve);
  if (!r || r->count < 1) return false;
  *points = r->points;
  *n = r->count;
  return true;
}

Point3d surface_point(const SurfaceData* s, Point3d uv) {
  double P[3];
  GeomQuery(s, uv.x, uv.y, P, nullptr, nullptr, nullptr, nullptr, nullptr);
  return P3(P);
}

// The parameter point lies on the boundary of the trimmed region: the
// nearest boundary point lies within the tolerance in space. A point
// outside the region gets no distance and so is not on it.
bool on_boundary(const SurfaceData* s, Point3d uv) {
  double u = uv.x, v = uv.y, dSq = DBL_MAX;
  if (ClipUVSegmentToTrim(s, &u, &v, &dSq) < 0) return false;
  const double tol = global_tolerance();
  return dSq <= tol * tol;
}

// Deletes the entities along with the list that holds them. Lists that merely borrow their
// entities, such as the chain in ChainPartialCuts, go through EntList_Free alone.
void delete_all(EntListNode** list) {
  for (EntListNode* n = *list; n; n = n->next) Obj3D_Delete(n->entity);
  EntList_Free(list);
}

// The surfaces of a picked object: the surface itself, or the shell's.
std::vector<Obj3D*> object_surfaces(Obj3D* object, Obj3D* surface) {
  if (surface) return {surface};
  std::vector<Obj3D*> out;
  if (const ShellData* sh = ShellOf(object)) out.assign(sh->members, sh->members + sh->count);
  return out;
}

// The next entry of a walked list; false when it has none.
bool next_entry(EntListNode*& node, Obj3D** entity) {
  // An entry whose entity is null still counts as an entry and returns true. This keeps parallel
  // lists in step when a piece has nothing to store in one of them.
  if (!node) return false;
  *entity = node->entity;
  node = node->next;
  return true;
}

// Compares end points only, in either direction, so a curve running against its boundary chain
// still matches. The boundary may be a chain or a point curve; a missing or empty one gives false.
bool ends_match(Obj3D* K, Obj3D* boundary) {
  const CurveRecord* k = CurveOf(K);
  const PointChain* b = ChainOf(boundary);
  const CurveRecord* bp = b ? nullptr : CurveOf(boundary);
  if (!k || k->count < 1 || !((b && b->count > 0) || (bp && bp->count > 0))) return false;
  const Point3d bf = b ? b->head->point : bp->points[0];
  const Point3d bl = b ? b->tail->point : bp->points[bp->count - 1];
  const Point3d kf = k->points[0], kl = k->points[k->count - 1];
  const double tol = global_tolerance(), t2 = tol * tol;
  auto near = [t2](Point3d a, Point3d c) { return vec3_dot(a - c, a - c) < t2; };
  return (near(kf, bf) && near(kl, bl)) || (near(kf, bl) && near(kl, bf));
}

// The result is a new entity in both cases, and the caller has to delete it.
Obj3D* as_polyline(Obj3D* e) { return ChainOf(e) ? Obj3D_ChainToPolyline(e) : Obj3D_Copy(e); }

}  // namespace

// The tolerance is close to exact equality because the test recognises end point groups left
// unset: their four points were all filled with the same value.
bool PointsCoincide(Point3d a, Point3d b) {
  return std::fabs(a.x - b.x) < 1e-13 && std::fabs(a.y - b.y) < 1e-13 && std::fabs(a.z - b.z) < 1e-13;
}

// Tests three points of a against b: the head, one sample near the head, and the tail. The sample
// matters for a closed chain, where head and tail coincide. The relation is one-sided: a short
// chain can lie along a longer one while the reverse fails.
int ChainLiesAlong(Obj3D* a, Obj3D* b, double R) {
  const PointChain* ca = ChainOf(a);
  if (!ca || !ca->head || !ChainOf(b)) return 0;
  const double tol = global_tolerance();
  const double d = overlap_distance(R);
  const double w = 2 * (2 * tol + 0.86) * (2 * tol + 0.86);
  // The sample is at most k nodes in, and the walk stops sooner at the first node farther than
  // sqrt(w) from the head. With 7 points k is 3; with a tolerance of 0.01 the distance is about
  // 1.24.
  const int k = ca->count <= 10 ? ca->count / 2 : 10;
  const Point3d first = ca->head->point;
  const PointNode* sample = ca->head;
  for (int i = 0; i < k && sample->next; ++i) {
    sample = sample->next;
    if (vec3_dot(sample->point - first, sample->point - first) > w) break;
  }
  for (Point3d p : {first, sample->point, ca->tail->point})
    if (!PointNearChain(p, b, d)) return 0;
  return 1;
}

// Returns 1 when a lies along b and 2 when only b lies along a. Two chains that cover each other
// give 1.
int ChainOverlap(Obj3D* a, Obj3D* b, double R) {
  if (ChainLiesAlong(a, b, R)) return 1;
  if (ChainLiesAlong(b, a, R)) return 2;
  return 0;
}

// A piece is a duplicate when both of its contact chains overlap those of another piece; it is
// reported by its first chain, which serves as its key later. An entry may appear more than once,
// which does no harm to a lookup.
std::vector<Obj3D*> DuplicatePieces(const std::vector<std::pair<Obj3D*, Obj3D*>>& pieces, double R) {
  std::vector<Obj3D*> duplicates;
  const size_t n = pieces.size();
  if (n < 2) return duplicates;
  // Chains whose boxes stay apart by more than the overlap distance
  // cannot lie along each other: the quadratic test stays cheap for many
  // pieces.
  const double d = overlap_distance(R);
  std::vector<Box> first(n), second(n);
  for (size_t i = 0; i < n; ++i) first[i] = box_of(pieces[i].first), second[i] = box_of(pieces[i].second);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (!first[i].meets(first[j], d) || !second[i].meets(second[j], d)) continue;
      const int r1 = ChainOverlap(pieces[i].first, pieces[j].first, R);
      if (!r1) continue;
      const int r2 = ChainOverlap(pieces[i].second, pieces[j].second, R);
      if (!r2) continue;
      // The earlier piece goes only if it lies along the later one on both sides; otherwise the
      // later one goes. Of three identical pieces 0, 1 and 2, the pairs (0,1) and (0,2) drop 0,
      // (1,2) drops 1, and 2 stays.
      duplicates.push_back(r1 == 1 && r2 == 1 ? pieces[i].first : pieces[j].first);
    }
  }
  return duplicates;
}

// On a match, current moves on to the end of this curve, ready for the next search; otherwise it
// is unchanged. Points are compared in space rather than in (u, v), so different parameters for
// the same surface point still connect. The curve is not tried in reverse.
int CurveStartsAtPoint(Obj3D* surface, Obj3D* curve, Point3d* current) {
  const Point3d* p = nullptr;
  int n = 0;
  if (!curve_points(curve, &p, &n)) return 0;
  const SurfaceData* s = SurfaceOf(surface);
  const Point3d start = surface_point(s, p[0]);
  const double tol = global_tolerance();
  if (vec3_dot(start - *current, start - *current) > tol * tol) return 0;
  *current = surface_point(s, p[n - 1]);
  return 1;
}

int CurveEndsOnBoundary(Obj3D* surface, Obj3D* curve) {
  const Point3d* p = nullptr;
  int n = 0;
  return curve_points(curve, &p, &n) && on_boundary(SurfaceOf(surface), p[n - 1]) ? 1 : 0;
}

// Each later curve gives up its first point, which repeats the end of the curve before it: 5, 4
// and 3 points join into 10. A curve without points is passed over and does not count as the
// first.
Obj3D* JoinPolylineList(Obj3D*, EntListNode* curves) {
  std::vector<double> xyz;
  bool first = true;
  for (EntListNode* c = curves; c; c = c->next) {
    const Point3d* p = nullptr;
    int n = 0;
    if (!curve_points(c->entity, &p, &n)) continue;
    for (int i = first ? 0 : 1; i < n; ++i) xyz.insert(xyz.end(), {p[i].x, p[i].y, p[i].z});
    first = false;
  }
  if (xyz.empty()) return nullptr;
  return Obj3D_PolylineFromPoints(xyz.data(), static_cast<int>(xyz.size() / 3));
}

// Builds one cut that crosses the surface from boundary to boundary out of pieces that stop inside
// it. It begins with the first piece that starts on the boundary and keeps appending one that
// starts where the last ended. The input curves stay with their list; the joined polyline is new
// and belongs to the caller.
Obj3D* ChainPartialCuts(Obj3D* surface, EntListNode* partial) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s) return nullptr;
  std::vector<Obj3D*> work;
  for (EntListNode* n = partial; n; n = n->next)
    if (n->entity) work.push_back(n->entity);
  auto starts_on_boundary = [&](Obj3D* c) {
    const Point3d* p = nullptr;
    int n = 0;
    return curve_points(c, &p, &n) && on_boundary(s, p[0]);
  };
  const auto start = std::find_if(work.begin(), work.end(), starts_on_boundary);
  if (start == work.end()) return nullptr;
  EntListNode* chain = nullptr;
  Obj3D* last = *start;
  EntList_Append(&chain, last);
  work.erase(start);
  const Point3d* p = nullptr;
  int n = 0;
  if (!curve_points(last, &p, &n)) {
    EntList_Free(&chain);
    return nullptr;
  }
  Point3d current = surface_point(s, p[n - 1]);
  int members = 1;
  for (bool found = true; found;) {
    found = false;
    for (auto it = work.begin(); it != work.end(); ++it) {
      if (!CurveStartsAtPoint(surface, *it, &current)) continue;
      last = *it;
      EntList_Append(&chain, last);
      // Erasing invalidates the iterator, so the scan breaks off and restarts from the front. Each
      // round removes one curve, which bounds the loop.
      work.erase(it);
      ++members;
      found = true;
      break;
    }
  }
  // A lone piece gives no result, nor does a chain whose last curve ends inside the surface.
  Obj3D* joined = members > 1 && CurveEndsOnBoundary(surface, last) ? JoinPolylineList(surface, chain) : nullptr;
  EntList_Free(&chain);
  return joined;
}

// The entry cuts.complete[i] or cuts.partial[i] belongs to surfaces[i], so both must keep the same
// order. Partial cuts are tried only on a surface without complete ones, and not at all under
// complete_only. Returns 1 if at least one trim succeeded.
int TrimObjectSurfaces(int complete_only, int n, Obj3D* const* surfaces, CuttingCurveLists& cuts) {
  int trimmed = 0;
  for (int i = 0; i < n; ++i) {
    if (i >= static_cast<int>(cuts.complete.size())) break;
    if (cuts.complete[i]) {
      for (EntListNode* c = cuts.complete[i]; c; c = c->next)
        if (TrimSurfaceByCurveCopy(surfaces[i], c->entity)) trimmed = 1;
    } else if (!complete_only) {
      Obj3D* joined = ChainPartialCuts(surfaces[i], cuts.partial[i]);
      if (joined) {
        if (TrimSurfaceByCurveCopy(surfaces[i], joined)) trimmed = 1;
        Obj3D_Delete(joined);
      }
    }
  }
  return trimmed;
}

// Works on shells; a copy that is not one is reported as untrimmed. The cuts are used up here:
// their curves are deleted whether or not a trim succeeded.
void TrimWorkingObjects(int complete_only, Obj3D* first_copy, Obj3D* second_copy, CuttingCurveLists cuts[2],
                        int trimmed[2]) {
  Obj3D* copies[2] = {first_copy, second_copy};
  {
    DisplayLock lock;
    for (Obj3D* copy : copies)
      if (const ShellData* sh = ShellOf(copy))
        for (int i = 0; i < sh->count; ++i) Obj3D_UpdateExtent(sh->members[i]);
  }
  for (int k = 0; k < 2; ++k) {
    const ShellData* sh = ShellOf(copies[k]);
    trimmed[k] = sh ? TrimObjectSurfaces(complete_only, sh->count, sh->members, cuts[k]) : 0;
  }
  for (int k = 0; k < 2; ++k) {
    for (EntListNode*& l : cuts[k].complete) delete_all(&l);
    for (EntListNode*& l : cuts[k].partial) delete_all(&l);
  }
}

// Runs in stages: find duplicate pieces, build surfaces, curves and cuts, commit them, then trim
// copies of the picked objects. Returns 0 when interrupted, with the model unchanged, and 1
// otherwise, even if no piece gave a result.
int FilletOneRadiusAssemble(FilletPairLists& lists, Obj3D* first_object, Obj3D* second_object,
                            Obj3D* first_surface, Obj3D* second_surface, double R, int options,
                            int surface_result) {
  const bool make_curves = options & kMakeCurves;
  const bool trim_base = options & kTrimBase;
  const bool complete_only = (options & kTrimBase) && (options & kExtend);
  const std::vector<Obj3D*> surfaces[2] = {object_surfaces(first_object, first_surface),
                                           object_surfaces(second_object, second_surface)};
  const int nB = static_cast<int>(surfaces[1].size());
  CuttingCurveLists cuts[2];
  for (int k = 0; k < 2; ++k) {
    cuts[k].complete.assign(surfaces[k].size(), nullptr);
    cuts[k].partial.assign(surfaces[k].size(), nullptr);
  }
  const size_t pairs = lists.lists[kListContacts].size();

  std::vector<std::pair<Obj3D*, Obj3D*>> both;
  for (size_t p = 0; p < pairs; ++p)
    for (EntListNode* n = lists.lists[kListContacts][p]; n && n->next; n = n->next->next)
      if (n->entity && n->next->entity) both.emplace_back(n->entity, n->next->entity);
  const std::vector<Obj3D*> duplicates = DuplicatePieces(both, R);

  EntListNode* result = nullptr;
  bool interrupted = false;
  const bool walk_boundaries = options & (kMakeCurves | kTrimBase);
  for (size_t p = 0; p < pairs && !interrupted && nB > 0; ++p) {
    // Pairs are numbered row by row over the two surface lists. With nB = 3, pair 7 joins first
    // surface 2 and second surface 1. The nB > 0 test in the loop head guards this division.
    Obj3D* side_surface[2] = {surfaces[0][p / nB], surfaces[1][p % nB]};
    EntListNode* n0 = lists.lists[kListContacts][p];
    EntListNode* n1 = p < lists.lists[kListCentres].size() ? lists.lists[kListCentres][p] : nullptr;
    EntListNode* n2 = p < lists.lists[kListParams].size() ? lists.lists[kListParams][p] : nullptr;
    EntListNode* n3 = p < lists.lists[kListBoundaries].size() ? lists.lists[kListBoundaries][p] : nullptr;
    EntListNode* n4 = p < lists.lists[kListEndPoints].size() ? lists.lists[kListEndPoints][p] : nullptr;
    for (;;) {
      Obj3D *A = nullptr, *B = nullptr, *C = nullptr, *E = nullptr;
      Obj3D* boundary[2] = {};
      Obj3D* spans[2] = {};
      if (!n0) break;
      if (esc_pressed()) {
        interrupted = true;
        break;
      }
      // The lists are walked in step: a piece takes two contacts, one centre and one end point
      // entry, plus two boundaries and two parameter chains where the options call for them. All
      // must be read before any continue, or later pieces would pick up the wrong entries. A list
      // that runs short ends the pair.
      if (!next_entry(n0, &A) || !next_entry(n0, &B) || !next_entry(n1, &C) || !next_entry(n4, &E)) break;
      if (walk_boundaries && (!next_entry(n3, &boundary[0]) || !next_entry(n3, &boundary[1]))) break;
      if (trim_base && (!next_entry(n2, &spans[0]) || !next_entry(n2, &spans[1]))) break;
      if (!A) continue;
      const bool duplicate = std::find(duplicates.begin(), duplicates.end(), A) != duplicates.end();
      Obj3D* K[2] = {};
      Obj3D* S = nullptr;
      if (!duplicate) {
        int status = 0;
        S = FilletSurfaceFromCurves(A, B, C, &K[0], &K[1], &status, R, 0, surface_result);
        // A missing surface with status -1 stops the whole command, while any other missing
        // surface just skips its piece further down.
        if (!S && status == -1) {
          DeleteEntityRef(&K[0]);
          DeleteEntityRef(&K[1]);
          interrupted = true;
          break;
        }
      }
      if (surface_result && !duplicate) {
        if (!S) {
          DeleteEntityRef(&K[0]);
          DeleteEntityRef(&K[1]);
          continue;
        }
        EntList_Append(&result, S);
        const PointChain* ends = (options & kTrimExt) ? ChainOf(E) : nullptr;
        // Eight points are two groups of four, the start of the piece first: point 5 lands in
        // group[1][1]. An end that was not extended carries a group of equal points and is not
        // trimmed.
        if (ends && ends->count >= 8) {
          Point3d group[2][4];
          const PointNode* q = ends->head;
          for (int i = 0; i < 8; ++i, q = q->next) group[i / 4][i % 4] = q->point;
          for (const auto& g : group) {
            if (PointsCoincide(g[0], g[1])) continue;
            TrimSurfaceAlongLine(S, g, R);
            if (esc_pressed()) interrupted = true;
          }
          if (interrupted) {
            DeleteEntityRef(&K[0]);
            DeleteEntityRef(&K[1]);
            break;
          }
        }
      }
      // Without base trimming, a duplicate or a run that makes no curves has no more use for the
      // contact curves. With base trimming even a duplicate goes on, since its boundary chains
      // still supply cuts.
      if (!trim_base && (duplicate || !make_curves)) {
        DeleteEntityRef(&K[0]);
        DeleteEntityRef(&K[1]);
        continue;
      }
      for (int k = 0; k < 2; ++k) {
        const bool matched = !duplicate && ends_match(K[k], boundary[k]);
        Obj3D* curve = duplicate ? boundary[k] : K[k];
        const int index = k == 0 ? static_cast<int>(p / nB) : static_cast<int>(p % nB);
        // A cut is complete when its spans entry is present and partial when it is null. Under
        // complete_only partial cuts are not built, as TrimObjectSurfaces would ignore them.
        if (trim_base && curve && !(complete_only && !spans[k])) {
          Obj3D* along = matched ? nullptr : as_polyline(boundary[k]);
          Obj3D* T = OrientedUVProjection(side_surface[k], along ? along : curve, A, B, k);
          Obj3D_Delete(along);
          if (T) EntList_Append(spans[k] ? &cuts[k].complete[index] : &cuts[k].partial[index], T);
        }
        if (!make_curves || duplicate || !K[k]) continue;
        // The ends differ when the boundary chain was extended past the contact curve. A curve
        // fitted to the longer chain then replaces it; if the fit fails, the shorter curve is
        // kept.
        if (surface_result && !matched && boundary[k]) {
          if (Obj3D* approx = ApproximateCurve(boundary[k])) {
            DeleteEntityRef(&K[k]);
            K[k] = approx;
          }
        }
        Obj3D_UpdateExtent(K[k]);
        EntList_Append(&result, K[k]);
        // The result list now owns the curve, so the reference is cleared to keep the cleanup
        // below from deleting it.
        K[k] = nullptr;
      }
      DeleteEntityRef(&K[0]);
      DeleteEntityRef(&K[1]);
    }
  }

  auto drop_cuts = [&] {
    for (auto& c : cuts) {
      for (EntListNode*& l : c.complete) delete_all(&l);
      for (EntListNode*& l : c.partial) delete_all(&l);
    }
  };
  // Nothing has been committed and no undo step opened yet, so deleting the collected entities is
  // enough to cancel.
  if (interrupted) {
    delete_all(&result);
    drop_cuts();
    return 0;
  }
  Undo_NewStep();
  for (EntListNode* n = result; n; n = n->next) {
    Obj3D_Commit(n->entity);
    Undo_AddEntity(n->entity);
  }
  // Nothing made of the traced pieces (no surface could be built, say):
  // the person is told, rather than left with a silent success.
  auto finish = [&] {
    if (!result) error_message(kErrNoFillet);
    for (EntListNode* n = result; n; n = n->next) zor_display_entity(n->entity);
    EntList_Free(&result);
  };
  if (!surface_result || !trim_base) {
    drop_cuts();
    finish();
    Undo_DropEmptyStep();
    return 1;
  }
  Obj3D* picked[2] = {first_object, second_object};
  Obj3D* picked_surface[2] = {first_surface, second_surface};
  Obj3D* copies[2] = {};
  {
    DisplayLock lock;
    for (int k = 0; k < 2; ++k) {
      if (!picked_surface[k]) {
        copies[k] = Obj3D_CopyWithAttributes(picked[k]);
        continue;
      }
      // A lone picked surface is wrapped in a shell of its own so that TrimWorkingObjects can
      // treat both cases alike; its cuts sit at index 0.
      copies[k] = Obj3D_CreateShell();
      Obj3D* copy = copies[k] ? Obj3D_CopyWithAttributes(picked_surface[k]) : nullptr;
      if (copy) Obj3D_ShellAddSurface(copies[k], copy, 1);
    }
  }
  int trimmed[2] = {};
  TrimWorkingObjects(complete_only, copies[0], copies[1], cuts, trimmed);
  for (int k = 0; k < 2; ++k) {
    if (!trimmed[k]) continue;
    if (!picked_surface[k]) {
      Obj3D_UpdateExtent(copies[k]);
      Obj3D_Commit(copies[k]);
      Undo_AddEntity(copies[k]);
      EntList_Append(&result, copies[k]);
      Undo_RemoveEntity(picked[k]);
    } else {
      Obj3D* copy = nullptr;
      {
        DisplayLock lock;
        // The trimmed surface is copied out because its wrapping shell is deleted at the end. If
        // the copy fails, the picked surface stays in the model, since it is removed only after
        // its replacement is recorded.
        copy = Obj3D_CopyWithAttributes(ShellOf(copies[k])->members[0]);
        if (copy) {
          Obj3D_UpdateExtent(copy);
          Obj3D_Commit(copy);
        }
      }
      if (!copy) continue;
      Undo_AddEntity(copy);
      EntList_Append(&result, copy);
      Undo_RemoveEntity(picked_surface[k]);
    }
  }
  Undo_DropEmptyStep();
  // Only a trimmed copy of a whole shell has passed to the result list; wrappers and untrimmed
  // copies are temporary and go here.
  for (int k = 0; k < 2; ++k)
    if (picked_surface[k] || !trimmed[k]) Obj3D_Delete(copies[k]);
  finish();
  return 1;
}

}  // namespace zor::modelling
