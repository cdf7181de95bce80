#pragma once
// The offsets' typed entry: the options of an offset run as named values
// and one settings record in place of the positional numbers and bit words
// of SetOffsetParamsEx and OffsetContoursAlt, which take the same options
// and hand them to this entry. New code offsets through it:
//
//   zor::contour::OffsetSettings s;
//   s.distance = 2.0;                         // first layer
//   s.step = 1.5;                             // each further layer
//   s.levels = 3;                             // three layers more
//   s.corners = zor::contour::kRoundCorners;
//   int status = zor::contour::Offset(s, 1e-4, &contours, &result);
//
// The offsets lie to the left of the contours as given: inside a clockwise
// contour, outside a counter-clockwise one. Statuses are the kOffset*
// values of contour/offset.h.
#include "contour/export.h"
#include "contour/offset.h"
#include "contour/records.h"

namespace zor::contour {

// What a run makes and how it cleans up: the engine's mode number, 0 to 39
// (a negative number is taken by its magnitude). Each number stands for a
// clean-up (full; each contour's pieces taken as built; minimal, without
// merging, arc refits or spike removal), a distance rule (one distance;
// per-vertex distances the caller writes into the elements; a distance
// rising along each contour) and the layers (successive layers; layers on
// both sides; two passes; three passes). Named here are the numbers the
// system uses; any other number is a valid Mode through static_cast.
// The level-by-level offset (SetOffsetAlgorithm(0)) knows modes 0 to 6,
// alike but for its passes: 2 as 1, 5 four passes, 6 as 4.
enum class Mode : int {
  Plain = 0,             // layers, each contour's pieces taken as built
  Layers = 1,            // layers with full clean-up
  Minimal = 2,           // layers without merging, refits or spike removal
  BothSides = 3,         // layers on both sides of the contours
  TwoPasses = 4,         // out by distance + step, back by distance
  ThreePasses = 5,       // distance, twice the distance, the distance again
  TwoPassesRounded = 6,  // as TwoPasses, under its own progress text
  PlainBothSides = 7,
  PlainTwoPasses = 8,
  PlainThreePasses = 9,
  PlainPerVertex = 10,   // layers at the elements' own distances, as built
  PerVertex = 11,        // layers at the elements' own distances, cleaned up
  RisingLayers = 21,     // layers whose distance rises along each contour
};

// How the caller's contours and the results run after a successful run.
enum class Direction {
  AsGiven,   // turned back to the caller's direction
  Reversed,  // left reversed, as the offset works on them
};

// How the two values of the corner limits are read.
enum class Join {
  ByAngle,   // angles in radians: a convex corner whose inside angle lies
             // below the first is rounded, above the second sharp, and
             // chamfered between (a second of 0: no chamfer range)
  ByFactor,  // factors of the step, with the corner flags
};

// The corner flags of Join::ByFactor (bits; at least one is set there).
enum class CornerFlags : int {
  None = 0,
  NoFillet = 1,
  RoundedCornersAndCaps = 2,
  ExtendedAtArcs = 4,  // extended corners where an arc meets its neighbour
};
constexpr CornerFlags operator|(CornerFlags a, CornerFlags b) {
  return static_cast<CornerFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool Has(CornerFlags set, CornerFlags flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

// The two corner values: angles in radians (Join::ByAngle) or factors.
struct CornerLimits {
  double first = 0;
  double second = 0;
};

// Every convex corner rounded (up to 179.94 degrees), no chamfer range: the
// corners of the tool paths.
inline constexpr CornerLimits kRoundCorners{3.14159265358979323846 - 0.001, 0.0};

// Corner limits from angles in degrees, as the dialogs and settings hold
// them: each clamped to 0.1 .. 179.9 (NaN as 0.1) and turned into radians;
// a second that does not lie 0.02 rad above the first becomes 0.
CONTOUR_API CornerLimits CornerAngles(double firstDegrees, double secondDegrees);

struct OffsetSettings {
  double distance = 0;  // the first layer or pass
  double step = 0;      // each further layer; the first pass's extra in TwoPasses
  Mode mode = Mode::Layers;
  int levels = 0;  // layers made after the first (none when negative)
  Join join = Join::ByAngle;
  CornerFlags cornerFlags = CornerFlags::None;  // read with Join::ByFactor only
  CornerLimits corners{};
};

// The piece-based offset of the list with these settings. `contours` is
// prepared in place (empty contours removed, elements renumbered);
// `result` receives the new contours. On failure the result is empty and
// the caller's contours stay (in the direction asked for).
CONTOUR_API int Offset(const OffsetSettings& settings, double accuracy, BCnt** contours,
                       BCnt** result, Direction direction = Direction::AsGiven);

// The settings the stored-parameter entry (OffsetContours) runs with next:
// every run starts from the values stored last.
CONTOUR_API void StoreOffsetSettings(const OffsetSettings& settings);
CONTOUR_API OffsetSettings StoredOffsetSettings();

// The engine's words for the settings: the corner flags word (0 with
// Join::ByAngle) and back.
constexpr int CornerFlagsWord(const OffsetSettings& s) {
  return s.join == Join::ByAngle ? 0 : static_cast<int>(s.cornerFlags);
}
constexpr void SetCornerFlagsWord(OffsetSettings* s, int word) {
  s->join = word ? Join::ByFactor : Join::ByAngle;
  s->cornerFlags = static_cast<CornerFlags>(word);
}

}  // namespace zor::contour
