// Measured points fitted to a surface and their deviations tabled.
#include "modelling/point_table_measure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "base/command_queries.h"
#include "base/entry_table.h"
#include "base/input_wait.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "model/entity_extent.h"
#include "model/entity_ops.h"
#include "model/model_services.h"
#include "model/point_projection.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "model/views.h"
#include "modelling/modelling_input.h"
#include "modelling/rigid_fit.h"
#include "utils/file_utils.h"

using namespace zor::modelling;

namespace {

// The measured and model prompts are the first of three consecutive numbers: rough_alignment adds
// 0 to 2, giving 503 to 505 and 506 to 508.
constexpr int kPromptSurface = 8, kPromptSelect = 470, kPromptMeasured = 503, kPromptModel = 506;
constexpr int kAltRepeat = 71, kAltWrite = 430, kStatusFit = 429, kStatusFeet = 433, kTable = 428;
constexpr int kErrNoMemory = 201, kErrOpen = 120;
// Bounds both fitting loops, so a fit that does not settle still ends.
constexpr int kMaxSteps = 32;

// The measured entities with their points, as they were when selected (so
// that the move can be undone in one step).
struct Measured {
  Obj3D* entity;
  std::vector<Point3d> original;
};

// Yields 0 for an entity that is neither curve nor chain, and MeasurePointTable skips such
// entities. Buffers for read_points and write_points are sized from this count.
int point_count(Obj3D* e) {
  if (const CurveRecord* c = CurveOf(e)) return c->count;
  if (const PointChain* ch = ChainOf(e)) return ch->count;
  return 0;
}

// Packs the points as x, y, z triples; out needs room for 3 * point_count(e) values.
void read_points(Obj3D* e, double* out) {
  if (const CurveRecord* c = CurveOf(e)) {
    for (int k = 0; k < c->count; ++k) out[3 * k] = c->points[k].x, out[3 * k + 1] = c->points[k].y, out[3 * k + 2] = c->points[k].z;
  } else if (const PointChain* ch = ChainOf(e)) {
    int k = 0;
    // The chain is walked to its end, not by its count, so a buffer sized by point_count relies on
    // the two agreeing.
    for (const PointNode* n = ch->head; n; n = n->next, ++k)
      out[3 * k] = n->point.x, out[3 * k + 1] = n->point.y, out[3 * k + 2] = n->point.z;
  }
}

// Expects the layout and point order of read_points. The lock is held while the points change, and
// the extent is renewed last because it depends on them.
void write_points(Obj3D* e, const double* in) {
  zor::model::DisplayLock lock;
  if (CurveRecord* c = CurveOf(e)) {
    for (int k = 0; k < c->count; ++k) c->points[k] = {in[3 * k], in[3 * k + 1], in[3 * k + 2]};
  } else if (PointChain* ch = ChainOf(e)) {
    int k = 0;
    for (PointNode* n = ch->head; n; n = n->next, ++k) n->point = {in[3 * k], in[3 * k + 1], in[3 * k + 2]};
  }
  Obj3D_UpdateExtent(e);
}

// Applies one rigid motion to every measured entity and redraws it.
void move_all(std::vector<Measured>& m, const double t[3], const double w[3]) {
  for (Measured& x : m) {
    const int n = point_count(x.entity);
    std::vector<double> p(3 * n);
    read_points(x.entity, p.data());
    ApplyRigidMotion(n, p.data(), t[0], t[1], t[2], w[0], w[1], w[2]);
    // Erased while the entity still holds the points it was drawn with; the new ones are written
    // afterwards.
    zor::model::erase_entity(x.entity);
    write_points(x.entity, p.data());
    zor_display_entity(x.entity);
  }
}

// The rough alignment's last mismatch, kept from one run of the command to
// the next as the starting value of the convergence test.
double& last_rough_mismatch() {
  static double e = 0;
  return e;
}

double tolerance() {
  double t = 0.05;
  ZorGetTolerance(&t);
  return t;
}

// Steps 3.1 and 3.2: three pairs, then the fit of the measured ones onto
// the model ones; 1 go on, 0 repeat, negative end.
int rough_alignment(std::vector<Measured>& m, double* e_prev) {
  // P holds the measured points and Q the model points; P is moved onto Q.
  double P[9], Q[9];
  for (int k = 0; k < 3; ++k) {
    if (request_point(kPromptMeasured + k, &P[3 * k]) != kStatusPoint) return -1;
    if (Obj3D* e = Obj3D_CreatePoint(P[3 * k], P[3 * k + 1], P[3 * k + 2])) zor_display_entity(e);
    if (request_point(kPromptModel + k, &Q[3 * k]) != kStatusPoint) return -1;
    if (Obj3D* e = Obj3D_CreatePoint(Q[3 * k], Q[3 * k + 1], Q[3 * k + 2])) zor_display_entity(e);
  }
  const double tol = tolerance();
  for (int step = 0; step < kMaxSteps; ++step) {
    double t[3], w[3];
    if (!FitRigidStep(3, Q, P, t, w)) break;
    // The picked points take the same motion as the entities, so they stay in place relative to
    // them for the next step.
    ApplyRigidMotion(3, P, t[0], t[1], t[2], w[0], w[1], w[2]);
    move_all(m, t, w);
    const double e = MeanPairDistance(3, Q, P);
    // Convergence is judged by the change in mismatch, not its size: with a tolerance of 0.05 the
    // loop ends once two values differ by less than 0.005, even if the mismatch itself is large.
    if (std::fabs(e - *e_prev) < 0.1 * tol) break;
    *e_prev = e;
  }
  // On a repeat the entities stay where this alignment left them, and new pairs are picked from
  // there.
  const int answer = zor_get_alternative_u(kAltRepeat);
  return answer < 0 ? -1 : answer == 0 ? 0 : 1;
}

// The move as one undo step: each measured entity replaced by a copy that
// holds its new points, the entity itself put back as it was.
void commit_moves(std::vector<Measured>& m) {
  Undo_NewStep();
  for (Measured& x : m) {
    // Copied before the old points are written back, because the copy has to carry the moved ones.
    Obj3D* copy = Obj3D_CopyWithAttributes(x.entity);
    if (!copy) continue;
    std::vector<double> p(3 * x.original.size());
    for (size_t k = 0; k < x.original.size(); ++k)
      p[3 * k] = x.original[k].x, p[3 * k + 1] = x.original[k].y, p[3 * k + 2] = x.original[k].z;
    write_points(x.entity, p.data());
    // Recorded for undo only after its original points are restored, so undoing brings back the
    // unmoved entity.
    Undo_RemoveEntity(x.entity);
    Obj3D_Commit(copy);
    Undo_AddEntity(copy);
    zor_display_entity(copy);
  }
  Undo_DropEmptyStep();
}

// Steps 4 to 7 once the rough alignment is accepted.
void fine_fit(Obj3D* surface, std::vector<Measured>& m) {
  // Alternates between finding the foot of each measured point on the surface and fitting the
  // points rigidly onto those feet. A holds the points, B the feet, U and V their parameters. The
  // entities lie in A one after another in the order of m, with at as the running offset.
  int n = 0;
  for (Measured& x : m) n += point_count(x.entity);
  std::vector<double> A, B, U, V;
  try {
    A.resize(3 * n), B.resize(3 * n), U.assign(n, 0.0), V.assign(n, 0.0);
  } catch (const std::bad_alloc&) {
    zor_error_message(kErrNoMemory);
    return;
  }
  int at = 0;
  for (Measured& x : m) {
    read_points(x.entity, &A[3 * at]);
    at += point_count(x.entity);
  }
  const double tol = tolerance();
  double e_prev = 0;
  for (int i = 0; i < kMaxSteps;) {
    // The first pass searches for the nearest foot; later ones start from the parameters in U and
    // V, which the previous pass left close by.
    if (!ProjectPointsToSurface(surface, n, A.data(), B.data(), U.data(), V.data(), i == 0)) break;
    double t[3], w[3];
    if (!FitRigidStep(n, B.data(), A.data(), t, w)) break;
    ApplyRigidMotion(n, A.data(), t[0], t[1], t[2], w[0], w[1], w[2]);
    const double e = MeanPairDistance(n, B.data(), A.data());
    // As e_prev starts at 0, a first mismatch under a tenth of the tolerance ends the loop at
    // once.
    if (std::fabs(e - e_prev) < 0.1 * tol) break;
    e_prev = e;
    ++i;
    zor_message(kStatusFit, i, e);
    // Leaves before A is written back, so the entities keep the rough alignment and no table is
    // shown.
    if (zor_esc_hit()) return;
  }
  at = 0;
  for (Measured& x : m) {
    zor::model::erase_entity(x.entity);
    write_points(x.entity, &A[3 * at]);
    zor_display_entity(x.entity);
    at += point_count(x.entity);
  }
  // The file is offered only after the table was shown. Both calls reuse U and V as starting
  // parameters.
  if (ShowDeviationStats(surface, n, A.data(), U.data(), V.data()) == 1 && zor_get_alternative_u(kAltWrite) >= 1)
    WritePointTableFile(surface, n, A.data(), U.data(), V.data());
}

}  // namespace

namespace zor::modelling {

// On entry u and v are the starting guess, on return the foot. d is written only on success, so a
// caller must check the result before using it.
bool SignedDeviation(const SurfaceData* s, const double A[3], double* u, double* v, double* d) {
  if (ProjectPointToSurface(s, A, u, v, kStartGiven) < 0) return false;
  double S[3], Su[3], Sv[3];
  GeomQuery(s, *u, *v, S, Su, Sv, nullptr, nullptr, nullptr);
  const double r[3] = {A[0] - S[0], A[1] - S[1], A[2] - S[2]};
  // The normal is not normalised because only the sign of its product with r counts. A point 2
  // away on the side opposite to Su x Sv gets -2, so swapping the parameter directions would flip
  // the signs.
  const double n[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2], Su[0] * Sv[1] - Su[1] * Sv[0]};
  *d = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  if (r[0] * n[0] + r[1] * n[1] + r[2] * n[2] < 0) *d = -*d;
  return true;
}

DeviationStats DeviationStatistics(const SurfaceData* s, int n, const double* A, double* U, double* V) {
  // Points whose foot is not found have no deviation and are left out:
  // counting them as 0 would pull every figure towards a perfect part.
  std::vector<double> d;
  d.reserve(n);
  for (int i = 0; i < n; ++i) {
    double x;
    if (SignedDeviation(s, &A[3 * i], &U[i], &V[i], &x)) d.push_back(x);
  }
  DeviationStats st;
  st.n = static_cast<int>(d.size());
  // Returns before the divisions by st.n, which would be by zero.
  if (d.empty()) return st;
  st.minimum = std::numeric_limits<double>::infinity();
  st.maximum = -st.minimum;
  double sum = 0;
  for (double x : d) {
    sum += x;
    (x <= 0 ? st.negative : st.positive) += x;
    st.minimum = std::min(st.minimum, x);
    st.maximum = std::max(st.maximum, x);
  }
  st.mean = sum / st.n;
  // Both sums are divided by the full count, not by the number of points on their side, so
  // together they give the mean: deviations -1, 2 and 5 yield -1/3 and 7/3, and a mean of 2.
  st.negative /= st.n;
  st.positive /= st.n;
  // Needs a second pass because the mean must be known first. For -1, 2 and 5 the squares add up
  // to 18, and the root of 18 / 3 is about 2.45.
  double sq = 0;
  for (double x : d) sq += (x - st.mean) * (x - st.mean);
  st.deviation = std::sqrt(sq / st.n);
  return st;
}

std::string PointTableText(const SurfaceData* s, int n, const double* A, double* U, double* V) {
  std::string text = "    N             X             Y             Z             D\n";
  char line[128];
  for (int i = 0; i < n; ++i) {
    double d = 0;
    // A point without a foot still gets a row, with 0 as its deviation, so that row numbers match
    // the point order; DeviationStatistics leaves it out.
    if (!SignedDeviation(s, &A[3 * i], &U[i], &V[i], &d)) d = 0;
    // Values keep five significant digits: 1234.567 is written as 1234.6.
    std::snprintf(line, sizeof line, "%4d %-14.5lg %-14.5lg %-14.5lg %-14.5lg\n", i + 1, A[3 * i], A[3 * i + 1],
                  A[3 * i + 2], d);
    text += line;
  }
  return text;
}

}  // namespace zor::modelling

extern "C" {

// Stops at the first point without a foot and returns 0, leaving B, U and V filled only up to
// there; fine_fit then ends its loop.
int ProjectPointsToSurface(Obj3D* surface, int n, const double* A, double* B, double* U, double* V, int first) {
  const SurfaceData* s = SurfaceOf(surface);
  if (!s) return 0;
  for (int i = 0; i < n; ++i) {
    if (first) zor_message(kStatusFeet, static_cast<int>((i + 1) * 100.0 / n));
    if (ProjectPointToSurface(s, &A[3 * i], &U[i], &V[i], first ? kStartNearest : kStartGiven) < 0) return 0;
    GeomQuery(s, U[i], V[i], &B[3 * i], nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  return 1;
}

int ShowDeviationStats(Obj3D* surface, int n, const double* A, double* U, double* V) {
  const DeviationStats st = DeviationStatistics(SurfaceOf(surface), n, A, U, V);
  // The entry is called through a variadic type, so the compiler cannot check the values passed:
  // their order and types must match what the table expects.
  auto show = zor::shell::entry<int(int, ...)>("zor_show_table");
  if (!show) return zor::shell::command_unavailable("zor_show_table");
  show(kTable, st.n, st.mean, st.deviation, st.minimum, st.maximum, st.negative, st.positive);
  return 1;
}

int WritePointTableFile(Obj3D* surface, int n, const double* A, double* U, double* V) {
  const std::string path = ReplacePathParts(ZorGetPath(), nullptr, "otc");
  if (!utils::write_text_file(path.c_str(), PointTableText(SurfaceOf(surface), n, A, U, V))) {
    zor_error_message(kErrOpen, path.c_str());
    return 0;
  }
  return 1;
}

int MeasurePointTable() {
  PickResult pick;
  int status = pick_entity(kPromptSurface, kTypeSurface, &pick);
  if (status != kStatusPoint) return status;
  EntListNode* group = nullptr;
  status = select_group(kPromptSelect, kSelLines, &group);
  if (status != kStatusPoint) return status;
  std::vector<Measured> measured;
  for (EntListNode* node = group; node; node = node->next) {
    const int n = point_count(node->entity);
    // Entities without points are dropped here, which also guarantees that original[0] exists
    // below.
    if (n < 1) continue;
    Measured x{node->entity, std::vector<Point3d>(n)};
    // Relies on Point3d being three consecutive doubles, so the vector can be filled as one flat
    // array.
    read_points(node->entity, &x.original[0].x);
    measured.push_back(std::move(x));
  }
  int answer;
  while ((answer = rough_alignment(measured, &last_rough_mismatch())) == 0) {
  }
  if (answer > 0) fine_fit(pick.entity, measured);
  release_group(group);
  // Also reached when the alignment was broken off, so motions made up to then are kept as one
  // undoable step.
  commit_moves(measured);
  return 1;
}

}  // extern "C"

namespace {
// Registers the command during static initialisation. The name must match the one in the table of
// M3D_MezUtil, which finds the command by it.
[[maybe_unused]] const bool g_registered =
    (ZorRegisterEntry("MeasurePointTable", reinterpret_cast<void*>(&MeasurePointTable)), true);
}  // namespace
