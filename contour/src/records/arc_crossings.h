#pragma once
// The crossing of two arcs (CrossArcArc) over many pairs of arcs that lie on
// a few circles, as the crossing of two pieces meets them: the arcs of a
// circle drawn as a few arcs each meet every arc of the other circle.
#include <cstdint>

#include "contour/records.h"

// Where the circles of two arcs cross at an angle, from their centres and
// radii alone: the direction from the first centre to the second, and the
// two points where they cross.
struct CircleMeeting {
  double ux, uy;
  double X1x, X1y, X2x, X2y;
};

// CrossArcArc, its answers bit for bit, for a run of pairs: where a pair's
// circles are those of the pair before, where they meet is worked out once
// for the run (a pair on new circles is crossed as it stands), and whether a
// point where they meet lies on an arc is told once per arc for as long as
// the circles stay.
class ArcCrossings {
 public:
  // `id1` and `id2` name the arcs: an arc must come with the same start and
  // the same element (end, centre, radius, direction) whenever it comes with
  // its name, and two arcs of one pair have two names.
  int Cross(double s1x, double s1y, const BCntElement* arc1, const void* id1, double s2x,
            double s2y, const BCntElement* arc2, const void* id2, double* x1, double* y1,
            double* x2, double* y2);

 private:
  // The answers of an arc under the kept meeting: whether point 0 (1) lies
  // within it, -1 where not told yet.
  struct Told {
    const void* id = nullptr;
    std::uint32_t meeting = 0;
    signed char within[2] = {-1, -1};
  };
  static constexpr int kTold = 16;
  Told& TellingOf(const void* id);

  // The centres and radii of the last pair's circles, as bits; whether
  // their meeting is kept (in m_ where they cross at an angle), and how many
  // meetings were kept so far (none kept once the count would run over).
  std::uint64_t circles_[6] = {};
  bool kept_ = false;
  bool atAngle_ = false;  // the kept meeting's circles cross at an angle
  std::uint32_t meeting_ = 0;
  CircleMeeting m_;
  Told told_[kTold];
};
