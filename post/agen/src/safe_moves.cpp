/*
 * Writes the linking moves as rapid traverses and updates the context's tool position with each,
 * so the next decision starts from where the last move ended.
 */
#include "safe_moves.h"

#include <algorithm>
#include <cmath>

#include "toolpath_to_apt.h"

namespace agen {
namespace {

constexpr double kLevel = 5e-5;  // heights closer than this are one level

void rapid(ToolpathContext* ctx, const Point3& p, std::string* out) {
  if (ctx->at_known && SamePlace(ctx->at, p)) return;
  std::string unused;
  // A feed of -1 passes FeedStatement's check, so no reason comes back; it also resets the last
  // feed, making the next cut write its own.
  FeedStatement(ctx, -1, 0, out, &unused);
  *out += "GOTO/ " + point_text(p) + "\n";
  ctx->at = p;
  ctx->at_known = true;
}

}  // namespace

bool SameSpot(const Point3& a, const Point3& b) {
  return std::fabs(a.x - b.x) < kSameSpot && std::fabs(a.y - b.y) < kSameSpot;
}

bool SamePlace(const Point3& a, const Point3& b) { return SameSpot(a, b) && std::fabs(a.z - b.z) < kLevel; }

void RapidTo(ToolpathContext* ctx, const Point3& q, double safe, std::string* out) {
  if (!ctx->at_known) {
    if (q.z < safe) rapid(ctx, {q.x, q.y, safe}, out);
    rapid(ctx, q, out);
    return;
  }
  const Point3 a = ctx->at;
  if (SameSpot(a, q) || (a.z >= safe && q.z >= safe)) {
    rapid(ctx, q, out);
    return;
  }
  // With safe 50 and a target at 2, a start at 10 rises to 50 and travels there; a start at 60
  // travels at 60, its rise dropped as the same place.
  const double travel = std::max(safe, a.z);
  rapid(ctx, {a.x, a.y, travel}, out);
  if (q.z < travel) rapid(ctx, {q.x, q.y, travel}, out);
  rapid(ctx, q, out);
}

void RetractTo(ToolpathContext* ctx, double safe, std::string* out) {
  if (ctx->at_known && ctx->at.z < safe) rapid(ctx, {ctx->at.x, ctx->at.y, safe}, out);
}

bool IsPlunge(const ToolpathContext& ctx, const Point3& q) {
  return ctx.at_known && SameSpot(ctx.at, q) && q.z < ctx.at.z - kLevel;
}

}  // namespace agen
