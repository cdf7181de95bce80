#pragma once
// The side or direction question of the machining commands: the mark shown
// at the picked point until the person accepts it.

namespace zor2d {

// Asks question with an arrow (a side) or a tick (a direction) at (x, y)
// along (dx, dy), turning it over on each "no": the accepted sign (1 or -1),
// or 0 when the question was ended.
int AskSignWithMark(int question, bool arrow, double x, double y, double dx, double dy);

}  // namespace zor2d
