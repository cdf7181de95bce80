// Shell face orientation: the side flags made consistent across the edges
// the faces share.
#include "modelling/shell_face_sides.h"

#include <algorithm>
#include <cmath>

#include "base/messages.h"
#include "base/shell_state.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/surface_param.h"
#include "model/surface_uv_segment.h"
#include "model/vec3.h"
#include "modelling/common_edges.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"
#include "modelling/rigid_fit.h"

using namespace zor::modelling;

namespace {

constexpr double kEps = 1.1920928955078125e-7;
constexpr int kErrNoMemory = 201, kErrDegenerate = 316, kProgress = 161, kPromptSide = 77, kPromptShell = 8;

struct Progress {
  int total = 0, remaining = 0;
  void step() {
    --remaining;
    if (total > 0) zor_message(kProgress, static_cast<int>((total - remaining) * 100.0 / total));
  }
};
Progress& progress() {
  static Progress p;
  return p;
}

int sign_of(int flags) { return (flags & 1) ? -1 : 1; }
int flags_with(int flags, int sign) { return sign < 0 ? (flags | 1) : (flags & ~1); }

Point3d v3(const double* a) { return {a[0], a[1], a[2]}; }

SurfacePointRecord eval(const SurfaceData* s, double u, double v) {
  SurfacePointRecord r;
  EvalSurfaceClamped(u, v, s, s->u_range, s->v_range, &r);
  return r;
}

// A step into the face from the shared edge at (u, v): the edge's
// direction D turned a quarter in the face's parameters, negated or halved
// until it lands inside. false when none of four tries is inside.
bool inside_step(const SurfaceData* s, double u, double v, const SurfacePointRecord& r, const Point3d& D, double* du,
                 double* dv) {
  const double a = vec3_dot(D, v3(r.Su)), b = vec3_dot(D, v3(r.Sv));
  const double len = std::hypot(a, b);
  if (len < kEps) return false;
  double h = 0.11 * std::min(s->u_range, s->v_range);
  for (int half = 0; half < 2; ++half, h *= 0.5) {
    for (double sign : {1.0, -1.0}) {
      const double x = sign * -h * b / len, y = sign * h * a / len;
      if (IsInsideTrimmedSurface(u + x, v + y, s)) {
        *du = x, *dv = y;
        return true;
      }
    }
  }
  return false;
}

// The outcome of one try on the shared piece at t0.
enum class Try { Done, SideOfS, SideOfT, Degenerate };

Try compare_at(Obj3D* piece, double t0, Obj3D* S, int sS, Obj3D* T, int sT, int* new_sign) {
  CurvePointRecord c = MakeCurvePointRecord(piece, t0);
  Point3d D = v3(c.D1);
  if (vec3_len(D.x, D.y, D.z) < kEps) {
    c = MakeCurvePointRecord(piece, 0.33);
    D = v3(c.D1);
    if (vec3_len(D.x, D.y, D.z) < kEps) return Try::Degenerate;
  }
  vec3_normalize(&D);
  const SurfaceData *ss = SurfaceOf(S), *st = SurfaceOf(T);
  double uS = 0, vS = 0, uT = 0, vT = 0;
  NearestSurfaceParam(ss, c.P, &uS, &vS, 1);
  NearestSurfaceParam(st, c.P, &uT, &vT, 1);
  const SurfacePointRecord rS = eval(ss, uS, vS), rT = eval(st, uT, vT);
  const Point3d nS = vec3_scale(vec3_cross(v3(rS.Su), v3(rS.Sv)), sS);
  const Point3d nT = vec3_scale(vec3_cross(v3(rT.Su), v3(rT.Sv)), sT);
  if (vec3_len(nS.x, nS.y, nS.z) < kEps || vec3_len(nT.x, nT.y, nT.z) < kEps) return Try::Degenerate;
  double duS, dvS, duT, dvT;
  if (!inside_step(ss, uS, vS, rS, D, &duS, &dvS)) return Try::SideOfS;
  if (!inside_step(st, uT, vT, rT, D, &duT, &dvT)) return Try::SideOfT;
  const Point3d wS = vec3_add(vec3_scale(v3(rS.Su), duS), vec3_scale(v3(rS.Sv), dvS));
  const Point3d wT = vec3_add(vec3_scale(v3(rT.Su), duT), vec3_scale(v3(rT.Sv), dvT));
  // Turning into each face about the shared edge goes the same way round
  // the two normals only when one of them points the other way.
  *new_sign = vec3_dot(vec3_cross(wS, nS), vec3_cross(wT, nT)) > 0 ? -sT : sT;
  return Try::Done;
}

void remove_face(ShellFaceList& list, Obj3D* face) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](const ShellFaceNode& n) { return n.face == face; }),
             list.end());
}

}  // namespace

int FindOrientedNeighbours(const ShellFaceNode& S, const ShellFaceList& remaining, ShellFaceList& found) {
  const int sS = sign_of(S.flags);
  for (const ShellFaceNode& T : remaining) {
    if (T.face == S.face) continue;
    if (!BoxesWithinTol(S.face->ext_max, S.face->ext_min, T.face->ext_max, T.face->ext_min)) continue;
    EntListNode* pieces = nullptr;
    if (FindCommonEdges(S.face, T.face, &pieces) <= 0) {
      EntList_DeleteAll(&pieces);
      zor_error_message(kErrNoMemory);
      return 0;
    }
    if (!pieces) continue;
    int sign = 0;
    Try t = compare_at(pieces->entity, 0.5, S.face, sS, T.face, sign_of(T.flags), &sign);
    if (t == Try::SideOfS || t == Try::SideOfT) t = compare_at(pieces->entity, 0.61, S.face, sS, T.face, sign_of(T.flags), &sign);
    EntList_DeleteAll(&pieces);
    if (t == Try::Degenerate) {
      zor_error_message(kErrDegenerate);
      return 0;
    }
    if (t == Try::SideOfS) return 1;
    if (t == Try::SideOfT) continue;
    found.push_back({T.face, T.index, flags_with(T.flags, sign)});
    progress().step();
  }
  return 1;
}

int OrientNeighboursRecursively(const ShellFaceNode& face, ShellFaceList& result, ShellFaceList& remaining) {
  // Worked off a stack rather than by recursion: a shell of thousands of
  // faces in one strip would otherwise run the thread out of stack.
  ShellFaceList pending{face};
  while (!pending.empty()) {
    const ShellFaceNode S = pending.back();
    pending.pop_back();
    ShellFaceList found;
    if (!FindOrientedNeighbours(S, remaining, found)) return 0;
    for (const ShellFaceNode& f : found) {
      result.push_back(f);
      remove_face(remaining, f.face);
      pending.push_back(f);
    }
  }
  return 1;
}

int OrientShellFaces(ShellFaceList& remaining, ShellFaceList& result) {
  while (!remaining.empty()) {
    ShellFaceNode S = remaining.front();
    const SurfaceData* s = SurfaceOf(S.face);
    if (!s) {
      remaining.erase(remaining.begin());
      continue;
    }
    const int sign = sign_of(S.flags);
    SurfacePointRecord r = eval(s, 0.5 * s->u_range, 0.5 * s->v_range);
    Point3d N = vec3_cross(v3(r.Su), v3(r.Sv));
    if (vec3_len(N.x, N.y, N.z) < kEps) {
      r = eval(s, 0.31 * s->u_range, 0.61 * s->v_range);
      N = vec3_cross(v3(r.Su), v3(r.Sv));
      if (vec3_len(N.x, N.y, N.z) < kEps) {
        zor_error_message(kErrDegenerate);
        return 0;
      }
    }
    const Point3d out = vec3_scale(N, sign), in = vec3_scale(N, -sign);
    const int answer = ConfirmDirection(r.S, &out.x, &in.x, kPromptSide);
    if (answer == 0) return 0;
    S.flags = flags_with(S.flags, answer * sign);
    result.push_back(S);
    remaining.erase(remaining.begin());
    if (!OrientNeighboursRecursively(S, result, remaining)) return 0;
  }
  return 1;
}

extern "C" {

int SetShellFaceSides(Obj3D* shell) {
  ShellData* sh = ShellOf(shell);
  if (!sh) return 0;
  ShellFaceList remaining, result;
  // The faces in the order the list was built by prepending: the last face
  // is asked about first.
  for (int k = sh->count - 1; k >= 0; --k) remaining.push_back({sh->members[k], k, sh->flags ? sh->flags[k] : 0});
  progress() = {sh->count, sh->count};
  // The faces' boxes decide which pairs are compared: they must be current.
  for (int k = 0; k < sh->count; ++k) Obj3D_UpdateExtent(sh->members[k]);
  if (!OrientShellFaces(remaining, result) || !sh->flags) return 0;
  zor::model::DisplayLock lock;
  for (const ShellFaceNode& n : result) sh->flags[n.index] = n.flags;
  return 1;
}

int OrientShellCommand() {
  PickResult r;
  if (pick_entity(kPromptShell, kTypeShell, &r) != kStatusPoint) return 0;
  return SetShellFaceSides(r.entity);
}

}  // extern "C"
