#pragma once
// The passes of a lathe roughing zone as segments: each end ranked along
// the contour it lies on, the segments stacked into groups that are cut
// one after the other, and the sequencing that picks the next group, moves
// to it, cuts it and links its passes.
#include <vector>

#include "lathe_rough_zone.h"

namespace zor2d::lathe_rough {

inline constexpr int kLeft = 0, kRight = 1;

struct SegmentEnd {
  double x = 0;         // where the cut ends along the level (overrun or allowance applied)
  double boundary = 0;  // where the level meets its contour
  int contour = kStockContour;
  int element = -1;     // the contour's element it lies on (-1 unknown)
  double along = 0;     // distance from that element's start
  double px = 0, py = 0;  // the contour's point nearest the end
  int rank = 0;         // place among the ends on its contour (1 first)
};

struct Segment {
  int level = 0;     // index of the level (0: the first, never cut)
  int piece = 0;     // index of the piece within its level
  int number = 0;    // within its level, 1 first
  int group = -1;    // negative until grouped; negated once cut
  int position = 0;  // within its group, 1 first; the last one negated
  double y = 0;
  SegmentEnd end[2];  // kLeft, kRight
  bool cut = false;
};

// The segments of the sliced zone in creation order: level by level, along
// each level; every end placed on its contour.
std::vector<Segment> MakeSegments(const Zone& zone);
// The rank of every end among the ends on the same contour: by element,
// then along the element.
void OrderSegmentEnds(std::vector<Segment>& segments);
// Groups of passes stacked level below level whose ends lie on the same
// contours with ranks next to the last member's.
void GroupSegments(std::vector<Segment>& segments);

// The options of a run that steer the sequencing.
struct PassOptions {
  int along = 1;        // cutting direction along the levels (+1 towards larger x)
  int endOption = 0;    // 0 or 1
  int followMode = 0;   // 0..3
  int linkOption = 0;   // 0..3
  double allowance = 0.002;
  double liftAngle = 90;  // degrees, in -90..90
  double clearance = 0;   // the level of the traverses
};

// A move of the path in the pass frame; arcs carry their centre.
struct PathMove {
  double x, y;
  int code;
  int kind = 1;  // 0 start, 1 line, 2 arc
  double cx = 0, cy = 0, r = 0;
  int dir = 0;
};

class RoughPath {
 public:
  // A point within 0.001 of the last one is dropped unless its code is 0.
  void Add(double x, double y, int code);
  void AddArc(double x, double y, double cx, double cy, double r, int dir, int code);
  void DropLast() { moves_.pop_back(); }
  bool Empty() const { return moves_.empty(); }
  const PathMove& Last() const { return moves_.back(); }
  const std::vector<PathMove>& Moves() const { return moves_; }

 private:
  std::vector<PathMove> moves_;
};

// The group start picked next: the segment, the side its cut starts from
// and the case of the pick (0..7).
struct PassChoice {
  int segment = -1;
  int side = kLeft;
  int kase = 0;
};

// Picks, approaches and cuts the groups until none is left.
class PassSequencer {
 public:
  PassSequencer(Zone& zone, std::vector<Segment>& segments, const PassOptions& options, RoughPath& path);
  // 0, or 10 when a profile element needed for following is missing.
  int Run();
  // The next group start, false when none is left.
  bool SelectNextPass(PassChoice* choice);
  // Appends the part profile from one point to another (element indices
  // within the part profile); 10 when an element is missing.
  int FollowPartProfile(int fromElement, double fx, double fy, int toElement, double tx, double ty);

 private:
  struct EndUse {
    bool usable = false;
    double liftX = 0, liftY = 0;  // the lift-off point of an end on the part profile
    bool lift = false;
  };
  bool Accepted(const Segment& s) const;
  EndUse Use(const Segment& s, int side) const;
  bool Qualifies(const Segment& s, int side) const;
  int FindFromStock(int side) const;
  bool FindOnPart(PassChoice* choice) const;
  bool ColumnClear(const Segment& s, double x) const;
  bool MoveClear(double ax, double ay, double bx, double by) const;
  bool CutKeepsAllowance(double ax, double ay, double bx, double by) const;
  double LevelBefore(const Segment& s) const;
  int Next(int segment) const;
  void Traverse(double x, double y);
  int ApproachPass(const PassChoice& choice);
  int Enter(const Segment& s, int side, int kase);
  void Leave(const Segment& s, int side, int from);
  int Link(int from, int side, int to, int* nextSide);
  int CutPassGroup(PassChoice choice);
  void MarkCut(Segment& s);

  Zone& zone_;
  std::vector<Segment>& segs_;
  PassOptions opt_;
  RoughPath& path_;
  int startSide_;
  std::vector<int> partEdges_;      // the part's edges in zone order
  std::vector<size_t> levelFirst_;  // the first segment of each level, and the end
};

}  // namespace zor2d::lathe_rough
