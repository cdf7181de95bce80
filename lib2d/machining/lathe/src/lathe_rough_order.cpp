// The segments of a lathe roughing zone, their ends ranked along the
// contours and stacked into groups, and the path they are cut into.
#include <algorithm>
#include <cmath>

#include "lathe_rough_order.h"
#include "lib2d/machining/lathe_rough_passes.h"

namespace zor2d::lathe_rough {
namespace {

constexpr double kCoincide = 0.001;

// The end's element and place on it: the edge the level met or the band
// it keeps off; an end without one is looked for on its whole contour.
void PlaceEnd(const Zone& zone, double y, int edge, SegmentEnd* end) {
  double along = 0, px = 0, py = 0;
  int element = -1;
  if (edge >= 0 && static_cast<size_t>(edge) < zone.edges.size() && zone.edges[edge].contour == end->contour) {
    NearestOnEdge(zone.edges[edge], end->boundary, y, &along, &px, &py);
    element = zone.edges[edge].index;
  } else if (!NearestOnContour(zone, end->contour, end->boundary, y, &element, &along, &px, &py)) {
    return;
  }
  end->element = element, end->along = along, end->px = px, end->py = py;
}

}  // namespace

std::vector<Segment> MakeSegments(const Zone& zone) {
  std::vector<Segment> out;
  for (size_t k = 0; k < zone.levels.size(); ++k) {
    const Level& level = zone.levels[k];
    for (size_t i = 0; i < level.pieces.size(); ++i) {
      const Piece& p = level.pieces[i];
      // A pass shorter than two path points may be apart cannot be written
      // as a cut; its sliver stays, and the moves keep off it as off any
      // material left.
      if (p.xb - p.xa < kCoincide) continue;
      Segment s;
      s.level = static_cast<int>(k), s.piece = static_cast<int>(i);
      s.number = static_cast<int>(i) + 1;
      s.y = level.y;
      s.end[kLeft].x = p.xa, s.end[kLeft].contour = p.contourA, s.end[kLeft].boundary = p.boundaryA;
      s.end[kRight].x = p.xb, s.end[kRight].contour = p.contourB, s.end[kRight].boundary = p.boundaryB;
      PlaceEnd(zone, level.y, p.edgeA, &s.end[kLeft]);
      PlaceEnd(zone, level.y, p.edgeB, &s.end[kRight]);
      out.push_back(s);
    }
  }
  return out;
}

void OrderSegmentEnds(std::vector<Segment>& segments) {
  for (int contour : {kPartContour, kStockContour}) {
    std::vector<SegmentEnd*> ends;
    for (Segment& s : segments)
      for (SegmentEnd& e : s.end)
        if (e.contour == contour) ends.push_back(&e);
    std::stable_sort(ends.begin(), ends.end(), [](const SegmentEnd* a, const SegmentEnd* b) {
      if (a->element != b->element) return a->element < b->element;
      return a->along < b->along - 1e-9;
    });
    for (size_t i = 0; i < ends.size(); ++i) ends[i]->rank = static_cast<int>(i) + 1;
  }
}

void GroupSegments(std::vector<Segment>& segments) {
  for (Segment& s : segments) {
    s.group = s.level == 0 ? 0 : -1;
    s.position = 0;
  }
  int groups = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (segments[i].group >= 0) continue;
    segments[i].group = ++groups, segments[i].position = 1;
    size_t last = i;
    for (size_t j = i + 1; j < segments.size(); ++j) {
      Segment& s = segments[j];
      const Segment& m = segments[last];
      if (s.group >= 0 || s.level != m.level + 1) continue;
      bool joins = true;
      for (int side : {kLeft, kRight})
        joins = joins && s.end[side].contour == m.end[side].contour &&
                std::abs(s.end[side].rank - m.end[side].rank) == 1;
      if (!joins) continue;
      s.group = groups, s.position = m.position + 1;
      last = j;
    }
    segments[last].position = -segments[last].position;
  }
}

void RoughPath::Add(double x, double y, int code) {
  if (!moves_.empty() && code != kLatheMoveStart &&
      std::hypot(x - moves_.back().x, y - moves_.back().y) < kCoincide)
    return;
  moves_.push_back({x, y, code, code == kLatheMoveStart ? 0 : 1});
}

void RoughPath::AddArc(double x, double y, double cx, double cy, double r, int dir, int code) {
  if (!moves_.empty() && std::hypot(x - moves_.back().x, y - moves_.back().y) < kCoincide) return;
  moves_.push_back({x, y, code, 2, cx, cy, r, dir});
}

}  // namespace zor2d::lathe_rough
