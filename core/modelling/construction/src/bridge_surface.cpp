// The bridge surface: edges picked as a surface and a curve projected onto
// it, the section table edited from the parameter dialog, cross and
// longitudinal curves previewed, and their net committed on Yes.
#include "modelling/bridge_surface.h"

#include <algorithm>
#include <cmath>

#include "base/entry_table.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "model/curve_eval.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/surface_normal.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "model/views.h"
#include "modelling/curve_as_spline.h"
#include "modelling/curve_commands.h"
#include "modelling/curve_projection.h"
#include "modelling/direction_arrows.h"
#include "modelling/modelling_input.h"
#include "modelling/nearest_point.h"
#include "modelling/surfaces_from_curves.h"

using namespace zor::model;
using namespace zor::modelling;

namespace {

constexpr int kPromptSide1 = 454, kPromptSide2 = 455, kPromptDirection = 456, kPromptTangent = 457;
constexpr int kPromptCurve = 3;
constexpr int kTitleTangentKind = 588, kTangentKinds = 584;
constexpr int kPromptPoint1 = 585, kPromptPoint2 = 586, kPromptDeleteLine = 587;
constexpr int kQuestionAccept = 71;
constexpr int kMsgSearching = 129;
constexpr double kSectionGap = 0.001;

// The values of the dialog: the counts stay from run to run; the tangent
// factors and the exponent start afresh every run.
BridgeParams& kept_params() {
  static BridgeParams p;
  return p;
}

// A spline through projected points can swing slightly outside the surface, so its (u, v) is
// clamped to the ranges as well as t to [0, 1].
Point3d surface_point(const SurfaceData* s, Obj3D* W, double t, double Su[3] = nullptr, double Sv[3] = nullptr) {
  double w[3], P[3];
  Obj3D_EvalPoint(W, std::clamp(t, 0.0, 1.0), w, nullptr, nullptr);
  GeomQuery(s, std::clamp(w[0], 0.0, s->u_range), std::clamp(w[1], 0.0, s->v_range), P, Su, Sv, nullptr, nullptr,
            nullptr);
  return P3(P);
}

Obj3D* line_between(Point3d a, Point3d b) {
  const double p[3] = {a.x, a.y, a.z}, q[3] = {b.x, b.y, b.z};
  Obj3D* l = Obj3D_CreateLine(p, q);
  if (l) zor_display_entity(l);
  return l;
}

// Null entries are skipped, and the emptied vector makes a second call harmless.
void delete_all(std::vector<Obj3D*>& v) {
  for (Obj3D* e : v)
    if (e) Obj3D_Delete(e);
  v.clear();
}

int pick_edge(int prompt, BridgeEdge* edge) {
  PickResult pick;
  if (pick_entity(prompt, kTypeSurface, &pick, false) != kStatusPoint || !SurfaceOf(pick.entity)) return 0;
  edge->surface = pick.entity;
  edge->s = SurfaceOf(pick.entity);
  edge->u_range = edge->s->u_range, edge->v_range = edge->s->v_range;
  PickResult curve;
  if (pick_entity(kPromptCurve, kTypeSpline, &curve, false) != kStatusPoint || !curve.entity) return 0;
  Obj3D* copy = ReparamSplineByLength(curve.entity);
  if (!copy) return 0;
  Obj3D* image;
  {
    const ProjectionSwitch nearest(&ProjectionState::nearest, 1);
    // The image is a chain of (u, v) points and not a curve in space.
    image = ProjectCurveOnSurface(edge->surface, copy, kProjectUV | kProjectPlain);
  }
  Obj3D_Delete(copy);
  if (!image) return 0;
  Obj3D* points = Obj3D_CreateChain();
  const PointChain* uv = ChainOf(image);
  // Each (u, v) point is also evaluated in space, so C and W are drawn through matching points of
  // the same projection.
  for (const PointNode* n = uv ? uv->head : nullptr; n && points; n = n->next) {
    double P[3];
    GeomQuery(edge->s, std::clamp(n->point.x, 0.0, edge->u_range), std::clamp(n->point.y, 0.0, edge->v_range), P,
              nullptr, nullptr, nullptr, nullptr, nullptr);
    Obj3D_ChainAddPoint(points, P[0], P[1], P[2]);
  }
  edge->C = spline_through(points);
  edge->W = spline_through(image);
  if (points) Obj3D_Delete(points);
  Obj3D_Delete(image);
  if (!edge->C || !edge->W) return 0;
  // The curve's direction.
  double p[3], d[3];
  Obj3D_EvalPoint(edge->C, 0.5, p, d, nullptr);
  const double back[3] = {-d[0], -d[1], -d[2]};
  const int dir = ConfirmDirection(p, d, back, kPromptDirection);
  if (dir == 0) return 0;
  edge->direction = dir;
  // Both curves are reversed together; reversing one alone would pair t = 0.2 on C with the place
  // of 0.8 on W. This must come before the tangent question, because the direction across the
  // curve changes sign with the curve.
  if (dir == -1) {
    DisplayLock lock;
    curve_reverse(CurveOf(edge->C));
    curve_reverse(CurveOf(edge->W));
  }
  // The tangent the cross curves leave along.
  const int kind = ask_alternative(kTitleTangentKind, kTangentKinds, 2, 1);
  if (kind == -1) return 0;
  double Su[3], Sv[3];
  const Point3d P = surface_point(edge->s, edge->W, 0.5, Su, Sv);
  const double at[3] = {P.x, P.y, P.z};
  if (kind == 1) {
    double q[3], D[3];
    CrossTangentOnSurface(edge->W, edge->s, 0.5, q, D);
    const double dirs[2][3] = {{D[0], D[1], D[2]}, {-D[0], -D[1], -D[2]}};
    const int c = ChooseDirectionArrow(at, kPromptTangent, 2, dirs);
    if (c == 0) return 0;
    // Odd modes mean plus and even ones minus; side_vector reads the sign from this parity.
    edge->mode = c == 1 ? 5 : 4;
  } else {
    const Point3d u = vec3_unit(Su[0], Su[1], Su[2]), v = vec3_unit(Sv[0], Sv[1], Sv[2]);
    const double dirs[4][3] = {{u.x, u.y, u.z}, {-u.x, -u.y, -u.z}, {v.x, v.y, v.z}, {-v.x, -v.y, -v.z}};
    const int c = ChooseDirectionArrow(at, kPromptTangent, 4, dirs);
    if (c == 0) return 0;
    // Translates the order of the arrows, +Su, -Su, +Sv, -Sv, into the mode numbers.
    const int modes[4] = {1, 0, 3, 2};
    edge->mode = modes[c - 1];
  }
  return 1;
}

// The widest gap between the edges and each side's largest |Su|, |Sv|,
// sampled along the curves as they were picked.
void sample_scale(const BridgeEdge edge[2], double* M, double t_max[2][2]) {
  zor_message(kMsgSearching);
  *M = kZeroLength;
  for (int s = 0; s < 2; ++s) t_max[s][0] = t_max[s][1] = 0;
  for (int k = 0; k <= 20; ++k) {
    Point3d P[2];
    for (int s = 0; s < 2; ++s) {
      const double t = edge[s].direction == -1 ? 1 - 0.05 * k : 0.05 * k;
      double Su[3], Sv[3];
      P[s] = surface_point(edge[s].s, edge[s].W, t, Su, Sv);
      // The largest derivative on each side later scales the tangents, so that their length does
      // not depend on how the surface is parametrised.
      t_max[s][0] = std::max(t_max[s][0], len(P3(Su)));
      t_max[s][1] = std::max(t_max[s][1], len(P3(Sv)));
    }
    *M = std::max(*M, len(P[1] - P[0]));
  }
  zor_message(0);
}

// The vector a cross curve leaves its side along, before the gap factor.
Point3d side_vector(const BridgeEdge& e, double t, double a, double M, const double t_max[2], Point3d* P) {
  double Su[3], Sv[3];
  *P = surface_point(e.s, e.W, t, Su, Sv);
  const double sign = e.mode % 2 ? 1.0 : -1.0;
  if (e.mode >= 4) {
    double q[3], D[3];
    CrossTangentOnSurface(e.W, e.s, t, q, D);
    // D has unit length, so the vector is a times M long: with a = 0.2 and M = 50 it is 10.
    return (sign * a * M) * P3(D);
  }
  const bool along_u = e.mode < 2;
  const double top = t_max[along_u ? 0 : 1];
  // Dividing by the side's largest derivative keeps the variation along the edge. With a = 0.2, M
  // = 50 and a largest |Su| of 6, a place where |Su| is 3 gets a vector of length 5.
  return (sign * a * M / std::max(top, kZeroLength)) * P3(along_u ? Su : Sv);
}

// Each round asks for a point near either edge and links the nearest places on the two curves.
// Refusing either point ends the loop, and a lone first marker is removed.
void add_sections(const BridgeEdge edge[2]) {
  for (;;) {
    double p1[3], p2[3], q1[3], q2[3], c1, c2, unused;
    if (request_point(kPromptPoint1, p1) != kStatusPoint) break;
    Obj3D* m1 = create_marker_point(p1);
    NearestPointOnEntity(p1, edge[0].C, q1, &c1, &unused);
    if (request_point(kPromptPoint2, p2) != kStatusPoint) {
      if (m1) Obj3D_Delete(m1);
      break;
    }
    Obj3D* m2 = create_marker_point(p2);
    NearestPointOnEntity(p2, edge[1].C, q2, &c2, &unused);
    Obj3D* line = line_between(P3(q1), P3(q2));
    double t1, t2;
    // The nearest point search counts in spans, so dividing by the span count gives a start in [0,
    // 1]. The value is then refined on W, since the sections are evaluated there and its parameter
    // need not agree exactly with that of C.
    ParamOfPointOnUVCurve(edge[0].W, edge[0].s, c1 / std::max(1, span_count(CurveOf(edge[0].C))), q1, &t1);
    ParamOfPointOnUVCurve(edge[1].W, edge[1].s, c2 / std::max(1, span_count(CurveOf(edge[1].C))), q2, &t2);
    // A refused section leaves its line with this function, while an accepted line belongs to the
    // table.
    if (!AddBridgeSection(t1, t2, line) && line) Obj3D_Delete(line);
    for (Obj3D* m : {m1, m2})
      if (m) Obj3D_Delete(m);
  }
}

void delete_sections() {
  for (;;) {
    PickResult pick;
    if (pick_entity(kPromptDeleteLine, kTypeLine, &pick, false) != kStatusPoint) break;
    // The row leaves the table before its line is deleted, so the table never points to a deleted
    // line here. Other picked lines and the two end sections stay untouched.
    if (DeleteBridgeSection(pick.entity)) Obj3D_Delete(pick.entity);
  }
}

// Puts every curve at the head of a list (the reverse order of making).
EntListNode* list_of(const std::vector<Obj3D*>& curves) {
  EntListNode* list = nullptr;
  for (Obj3D* e : curves) EntList_Prepend(&list, e);
  return list;
}

int accept_net(BridgeEdge edge[2], std::vector<Obj3D*>& cross, std::vector<Obj3D*>& along) {
  for (int k = 0; k < 2; ++k) {
    Obj3D_Delete(edge[k].W);
    edge[k].W = nullptr;
  }
  // The pointers are cleared along with the lines because the table itself lives on until
  // BridgeSurface empties it.
  for (BridgeSection& s : bridge_sections())
    if (s.line) Obj3D_Delete(s.line), s.line = nullptr;
  EntListNode* first = list_of(cross);
  EntListNode* second = list_of(along);
  // The helper curves may be deleted only after the net has been built from them, and they go even
  // when no net results.
  Obj3D* net = NetSurface(first, second);
  EntList_Free(&first);
  EntList_Free(&second);
  delete_all(cross);
  delete_all(along);
  if (!net) return 0;
  Obj3D_UpdateExtent(net);
  // One undo step takes the bridge away again.
  Undo_CommitEntity(net, 1);
  return 1;
}

}  // namespace

namespace zor::modelling {

std::vector<BridgeSection>& bridge_sections() {
  static std::vector<BridgeSection> table;
  return table;
}

bool AddBridgeSection(double t1, double t2, Obj3D* line) {
  std::vector<BridgeSection>& table = bridge_sections();
  for (const BridgeSection& s : table)
    if (std::fabs(t1 - s.t1) < kSectionGap || std::fabs(t2 - s.t2) < kSectionGap) return false;
  // Order is kept in t1 alone: adding (0.5, 0.4) to a table with ends 0 and 1 puts it between
  // them. A t1 of 0.9995 would be refused, being 0.0005 from the end.
  auto at = std::find_if(table.begin(), table.end(), [&](const BridgeSection& s) { return s.t1 > t1; });
  table.insert(at, {t1, t2, line});
  return true;
}

bool DeleteBridgeSection(Obj3D* line) {
  std::vector<BridgeSection>& table = bridge_sections();
  // Starting at 1 and stopping before the last row protects the ends, which keep the bridge
  // spanning the full edges. Writing i + 1 < size also stays correct for an empty table, where
  // size - 1 would wrap round.
  for (size_t i = 1; i + 1 < table.size(); ++i)
    if (table[i].line == line) {
      table.erase(table.begin() + static_cast<long>(i));
      return true;
    }
  return false;
}

bool BuildBridgeCurves(const BridgeEdge edge[2], const BridgeParams& p, double M, const double t_max[2][2],
                       std::vector<Obj3D*>* cross, std::vector<Obj3D*>* along) {
  const std::vector<BridgeSection>& table = bridge_sections();
  // At least two of each are needed, because the spacing divides by n1 - 1 and n2 - 1.
  const int n1 = std::max(2, p.n1), n2 = std::max(2, p.n2);
  std::vector<std::pair<double, double>> params;
  for (size_t r = 0; r + 1 < table.size(); ++r)
    for (int j = 0; j <= n1 - 2; ++j)
      params.push_back({table[r].t1 + j * (table[r + 1].t1 - table[r].t1) / (n1 - 1),
                        table[r].t2 + j * (table[r + 1].t2 - table[r].t2) / (n1 - 1)});
  // Each gap contributes its start and the steps inside it, so the last row is added once here.
  // With n1 = 10, two rows give 10 cross curves and three rows give 19. The table must not be
  // empty.
  params.push_back({table.back().t1, table.back().t2});
  std::vector<Obj3D*> chains(n2, nullptr);
  for (Obj3D*& c : chains)
    if (!(c = Obj3D_CreateChain())) return delete_all(chains), false;
  for (const auto& [t1, t2] : params) {
    Point3d P1, P2;
    const Point3d K1 = side_vector(edge[0], t1, p.a1, M, t_max[0], &P1);
    const Point3d K2 = side_vector(edge[1], t2, p.a2, M, t_max[1], &P2);
    // Shortens the tangents where the gap is narrow: a gap of 25 with M = 50 and e = 1 gives 0.5.
    // An exponent of 0 makes the factor 1 everywhere.
    const double f = std::pow(len(P2 - P1) / M, p.e);
    // The four points are the control points of one cubic, so the curve leaves P1 along K1 and
    // reaches P2 along K2.
    const Point3d span[4] = {P1, P1 + f * K1, P2 + f * K2, P2};
    Obj3D* curve = Obj3D_PolylineFromPoints(&span[0].x, 4);
    // On failure the curves already made stay in cross and along, and the caller must delete them.
    if (!curve) return delete_all(chains), false;
    // Only the type bits change, turning the polyline of four points into a spline that uses them
    // as control points.
    curve->type = (curve->type & ~kTypeBits) | kTypeSpline;
    Obj3D_UpdateExtent(curve);
    zor_display_entity(curve);
    cross->push_back(curve);
    for (int i = 0; i < n2; ++i) {
      double q[3];
      // The values run from 0 to 1 inclusive, so the first and last longitudinal curves pass
      // through the cross curves' ends on the two surfaces.
      Obj3D_EvalPoint(curve, double(i) / (n2 - 1), q, nullptr, nullptr);
      if (Obj3D_ChainAddPoint(chains[i], q[0], q[1], q[2]) != 1) return delete_all(chains), false;
    }
  }
  for (Obj3D* c : chains) {
    Obj3D* s = spline_through(c);
    if (!s) return delete_all(chains), false;
    zor_display_entity(s);
    along->push_back(s);
  }
  delete_all(chains);
  return true;
}

}  // namespace zor::modelling

extern "C" {

void CrossTangentOnSurface(Obj3D* W, const SurfaceData* s, double t, double point[3], double across[3]) {
  double w[3], dw[3], n[3], Su[3], Sv[3];
  Obj3D_EvalPoint(W, std::clamp(t, 0.0, 1.0), w, dw, nullptr);
  const double u = std::clamp(w[0], 0.0, s->u_range), v = std::clamp(w[1], 0.0, s->v_range);
  SurfaceNormal(s, u, v, n);
  GeomQuery(s, u, v, point, Su, Sv, nullptr, nullptr, nullptr);
  // The chain rule turns the (u, v) derivative of W into the curve's tangent in space.
  const Point3d Tc = dw[0] * P3(Su) + dw[1] * P3(Sv);
  const Point3d x = vec3_cross(P3(n), Tc);
  // Where the tangent vanishes the zero vector is returned and no division takes place.
  put(across, len(x) > 0 ? (1 / len(x)) * x : x);
}

// Takes damped Newton steps on the distance to P, starting with a tenth of the full step and
// adapting that fraction to how the distance responds.
int ParamOfPointOnUVCurve(Obj3D* W, const SurfaceData* s, double t0, const double P[3], double* t) {
  auto dist = [&](double x) { return len(surface_point(s, W, x) - P3(P)); };
  double x = std::clamp(t0, 0.0, 1.0), step = 0.1;
  for (int k = 0; k < 500; ++k) {
    const double d = dist(x);
    // Central difference that becomes one-sided at the ends of the range, hence the division by
    // the true width.
    const double hi = std::min(x + 1e-5, 1.0), lo = std::max(x - 1e-5, 0.0);
    const double slope = (dist(hi) - dist(lo)) / (hi - lo);
    // With zero slope x stays put, the distance does not change, and the next test ends the search
    // as converged.
    const double y = slope != 0 ? std::clamp(x - step * d / slope, 0.0, 1.0) : x;
    const double dy = dist(y);
    *t = y;
    // Convergence means that the distance hardly changes any more; it need not be near zero.
    if (std::fabs(dy - d) <= 1e-6 || step < 1e-20) return 1;
    // A rise of up to a tenth is accepted, so a step across the minimum does not stop progress. A
    // clear drop doubles the fraction, and a larger rise keeps x and cuts the fraction to a fifth.
    if (dy < 1.1 * d) {
      if (dy < 0.9 * d) step *= 2;
      x = y;
    } else {
      step *= 0.2;
    }
  }
  *t = x;
  return -1;
}

int BridgeSurfaceBuild() {
  BridgeEdge edge[2];
  if (!pick_edge(kPromptSide1, &edge[0]) || !pick_edge(kPromptSide2, &edge[1])) return 0;
  zor_display_entity(edge[0].C);
  zor_display_entity(edge[1].C);
  std::vector<BridgeSection>& table = bridge_sections();
  // The end sections join the starts and the ends of both edges. They must enter an empty table,
  // which BridgeSurface provides.
  for (double t : {0.0, 1.0})
    table.push_back({t, t, line_between(surface_point(edge[0].s, edge[0].W, t), surface_point(edge[1].s, edge[1].W, t))});
  double M, t_max[2][2];
  sample_scale(edge, &M, t_max);
  // The dialog is looked up by name at run time, and the command reports itself unavailable if no
  // such entry is registered.
  auto dialog = zor::shell::entry<int(double*, double*, double*, int*, int*, int*)>("PripasParamDialog");
  if (!dialog) return zor::shell::command_unavailable("PripasParamDialog");
  BridgeParams p = kept_params();
  p.a1 = p.a2 = 0.2, p.e = 1.0;
  for (;;) {
    int action = 0;
    if (!dialog(&p.a1, &p.a2, &p.e, &p.n1, &p.n2, &action)) return 0;
    p.n1 = std::max(2, p.n1), p.n2 = std::max(2, p.n2);
    // Stored on each return from the dialog, so the counts survive even if the command is later
    // abandoned.
    kept_params().n1 = p.n1, kept_params().n2 = p.n2;
    // Action 1 adds sections and 2 deletes them, both returning to the dialog; any other value
    // builds the preview.
    if (action == 1) {
      add_sections(edge);
      continue;
    }
    if (action == 2) {
      delete_sections();
      continue;
    }
    std::vector<Obj3D*> cross, along;
    if (!BuildBridgeCurves(edge, p, M, t_max, &cross, &along)) {
      delete_all(cross);
      delete_all(along);
      return 0;
    }
    const int answer = zor_get_alternative_u(kQuestionAccept);
    if (answer > 0) return accept_net(edge, cross, along);
    // A No deletes the preview and reopens the dialog with the same values and sections, while a
    // negative answer ends the command.
    delete_all(cross);
    delete_all(along);
    RedrawView();
    if (answer < 0) return 0;
  }
}

// The build has many early returns, so the table is emptied here on both sides of the call and no
// row carries over into the next run.
int BridgeSurface() {
  bridge_sections().clear();
  const int result = BridgeSurfaceBuild();
  bridge_sections().clear();
  return result;
}

}  // extern "C"

// The surfaces panel calls the command by name.
[[maybe_unused]] static const bool g_registered =
    (ZorRegisterEntry("BridgeSurface", reinterpret_cast<void*>(&BridgeSurface)), true);
