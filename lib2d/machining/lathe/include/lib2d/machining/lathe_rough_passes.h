#pragma once
// Lathe roughing: the zone between the part profile and the stock contour
// cut in straight passes at levels spaced by the depth of cut, each pass
// running along the pass direction until it comes the allowance near the
// part profile or runs the overrun past the stock, with the positioning
// moves between passes. The result is an element chain of move codes that
// the roughing command writes as the element chain of a binary toolpath.
#include "contour/records.h"

namespace zor2d {

// Move codes of the roughing path.
inline constexpr int kLatheMoveStart = 0;     // the start position
inline constexpr int kLatheMoveEntry = 1;     // the entry into a pass
inline constexpr int kLatheMoveCut = 2;       // a cut along a pass
inline constexpr int kLatheMoveApproach = 3;  // an approach or lift-off
inline constexpr int kLatheMoveTraverse = 4;  // the traverse at the start position's level

// Results of LatheRoughPasses.
inline constexpr int kLatheRoughDone = 0;
inline constexpr int kLatheRoughNoMemory = 1;
inline constexpr int kLatheRoughCancelled = 2;
inline constexpr int kLatheRoughNoZone = 3;       // no two shared points, or an odd crossing count
inline constexpr int kLatheRoughTooLow = 4;       // the zone is lower than 0.01
inline constexpr int kLatheRoughNoSegment = 6;
inline constexpr int kLatheRoughNoPath = 7;
inline constexpr int kLatheRoughNoFollow = 10;  // a profile element needed for following is missing
inline constexpr int kLatheRoughNoPart = 11;
inline constexpr int kLatheRoughAngles = 12;      // the pass angle exceeds the lift-off angle

struct LatheRoughInput {
  int rotated = 0;           // the computation runs on the contours turned by +90 degrees
  double depth = 0.0;        // spacing of the levels; below 0.01 taken as 0.05
  double passAngle = 0.0;    // degrees
  double startX = 0.0, startY = 0.0;  // the tool's start position (already turned when rotated)
  double allowance = 0.0;    // kept from the part profile; below 0.001 taken as 0.002
  double overrun = 0.0;      // run past the stock; below 0.001 taken as 0.002
  double liftAngle = 90.0;   // degrees
  int direction = 1;         // 1..4: stepping direction and cutting direction
  // Which group of passes comes next and how its passes are linked (see
  // the roughing dialog): the end option 0 takes any group reached from
  // the stock from either side and groups between two walls of the part,
  // 1 only groups reached from the stock on the side the cuts start from;
  // following mode 0 enters and leaves passes only at the stock, 1 also at
  // the part profile along the lift-off angle, 2 as 1 with the lift-off
  // angle not bound to the pass angle, 3 also runs along the part profile
  // between passes; link option 0 steps from a pass straight into the
  // next, 1 lifts off and comes down again, 2 and 3 follow the part profile
  // down to the next pass.
  int endOption = 0;
  int followMode = 0;
  int linkOption = 0;
  BCntElement* stock = nullptr;  // taken over: trimmed in place and freed
  BCntElement* part = nullptr;   // taken over: trimmed in place and freed
  BCntElement** result = nullptr;  // receives the path (null on failure)
};

// 0 with the path stored through input.result; the other results above.
// Polls zor_esc_hit between levels.
int LatheRoughPasses(LatheRoughInput input);

// Cuts the stock and the part profile to the stretch between their first
// and last shared points (nearer than the 2D tolerance): 0, or 3 when they
// do not share two distinct points. The part is turned round when its
// shared points come in the other order.
int TrimLatheContours(BCntElement** stock, BCntElement** part);

}  // namespace zor2d
