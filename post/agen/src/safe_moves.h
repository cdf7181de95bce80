#pragma once
// The moves the generator adds so that the tool never runs through the
// part between cuts. The rule, for every operation with the heights of its
// technology (HSF safe, HBEG begin):
//  - a rapid move that goes sideways runs at or above the safe height: from
//    below it the tool first rises straight up to the safe height over
//    where it stands, travels there, and goes straight down over the target;
//  - below the safe height a rapid only goes straight up or straight down;
//  - every operation ends at (or rises to) its safe height, so the next
//    operation, a tool change and the end of the program start from there;
//  - a move that only goes down (a plunge) runs at the plunge feed.
// The generator does not know which material an earlier cut has cleared,
// so it never uses a rapid through cleared material below the safe height.
#include <string>

#include "arc_statement.h"

namespace agen {

struct ToolpathContext;

// Ends closer than this in x and y stand over one point (the APT text
// keeps four decimals).
inline constexpr double kSameSpot = 5e-5;

bool SameSpot(const Point3& a, const Point3& b);
// The same spot at the same height.
bool SamePlace(const Point3& a, const Point3& b);

// Rapid traverse from where the tool stands to q by the rule above, at the
// safe height `safe`; from an unknown position (the program's start, after
// a tool change or statements the generator did not make) the tool comes
// down over q from the safe height.
void RapidTo(ToolpathContext* ctx, const Point3& q, double safe, std::string* out);

// The tool up to the safe height over where it stands, when it is below.
void RetractTo(ToolpathContext* ctx, double safe, std::string* out);

// A feed move from where the tool stands to q that only goes down.
bool IsPlunge(const ToolpathContext& ctx, const Point3& q);

}  // namespace agen
