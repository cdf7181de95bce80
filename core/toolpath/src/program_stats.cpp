// Machining time, feeds and extents of the edited program, in one pass.
#include <algorithm>
#include <cmath>
#include <optional>

#include "toolpath/program_lines.h"

namespace zor::toolpath {
namespace {

// While any is false the point replaces the box, so the values s.min and s.max start with have no
// part in the extents; later points can only widen it.
void widen(ProgramStats& s, Point3 q, bool& any) {
  if (!any) {
    s.min = s.max = q;
    any = true;
    return;
  }
  s.min = {std::min(s.min.x, q.x), std::min(s.min.y, q.y), std::min(s.min.z, q.z)};
  s.max = {std::max(s.max.x, q.x), std::max(s.max.y, q.y), std::max(s.max.z, q.z)};
}

}  // namespace

void ComputeProgramStats(AptProgram& p) {
  ProgramStats s;
  // Origin lines move p.origin during the walk, so it starts at zero here and the caller's value
  // is put back before the return.
  Point3 saved_origin = p.origin;
  p.origin = {};
  double feed = 5000.0;
  std::optional<Point3> previous;
  bool any = false;
  bool seen_goto = false;
  for (const ProgramLine* line = p.first; line != nullptr; line = line->next) {
    if (line->kind == kKindNone) continue;
    int k = line->kind & kKindMask;
    if ((line->kind & kFeedChange) != 0) {
      // A stored feed of -1.0 means 5000 and enters the feed range as that number.
      feed = line->feed == -1.0 ? 5000.0 : line->feed;
      // A minFeed of -2.0 is read as no feed change seen yet, so the first one sets both ends of
      // the range.
      if (s.minFeed == -2.0) {
        s.minFeed = s.maxFeed = feed;
      } else {
        s.minFeed = std::min(s.minFeed, feed);
        s.maxFeed = std::max(s.maxFeed, feed);
      }
    }
    switch (k) {
      case kKindFrom: {
        Point3 q = DrawnPoint(p, *line);
        widen(s, q, any);
        previous = q;
        break;
      }
      case kKindGoto: {
        Point3 q = DrawnPoint(p, *line);
        // Whatever FROM or arc points had widened the box before is dropped here.
        if (!seen_goto) any = false;  // the first GOTO sets the extents
        seen_goto = true;
        widen(s, q, any);
        // Without a previous point there is no distance, so this GOTO adds neither time nor a
        // move. A move of 100 at an effective feed of 500 adds 0.2.
        if (previous) {
          s.time += std::hypot(q.x - previous->x, q.y - previous->y, q.z - previous->z) / EffectiveFeed(feed);
          ++s.gotoMoves;
        }
        previous = q;
        break;
      }
      case kKindArc: {
        // An arc with no point before it is measured from zero and still counted.
        Point3 start = previous.value_or(Point3{});
        ArcResult r = ArcSweep(p, *line, start, nullptr);
        s.time += r.length / EffectiveFeed(feed);
        ++s.arcMoves;
        Point3 q = DrawnPoint(p, *line);
        widen(s, q, any);
        previous = q;
        break;
      }
      case kKindOrigin: {
        double f = p.kindOfProgram == ProgramKind::Nc ? p.nc.scale : 1.0;
        p.origin = {line->x * f, line->y * f, line->z * f};
        break;
      }
      default: break;
    }
  }
  s.moves = s.gotoMoves + s.arcMoves;
  p.origin = saved_origin;
  p.stats = s;
}

}  // namespace zor::toolpath
