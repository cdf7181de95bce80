#pragma once
// The lathe cutter insert geometry: the path of the insert's nose centre
// along a part profile (the profile clipped to what the insert's two edges
// let it reach, offset by the nose radius towards the tool, the loops of
// concave corners cut out, moderate corner arcs sharpened), and the
// placement of one contour against another by a move or a turn until they
// touch. Each call works on copies; the chains it returns belong to the
// caller (FreeBCntElementChain).
#include "contour/records.h"
#include "lib2d/export.h"

namespace zor2d {

// What the set-up reads: the profile (an open chain of lines and arcs,
// only read), the two edge angles of the insert in degrees, the distance
// of the path from the profile (the nose radius, with the allowance for
// the turning commands), the insert position (0 tool above, 1 below, 2 to
// the right, 3 to the left of the profile) and the side of the profile
// the tool runs on (+1 left, -1 right of its direction). `offsetUsed`
// receives the distance used; the reserved fields are 0.
struct LatheCutterRecord {
  const BCntElement* profile = nullptr;
  double angleA = 0, angleB = 0;
  double offset = 0;
  double reserved1 = 0, reserved2 = 0;
  int orientation = 0;
  double offsetUsed = 0;
  int reserved3 = 0;
  int side = 1;
};

// The nose-centre path; null when the profile has no element.
ZOR2D_API BCntElement* SetupLatheCutter(LatheCutterRecord* record);

// B moved towards A along (dx, dy) until it first touches A, less the gap
// when a contact cut the move short; (dx, dy) receives the move used.
ZOR2D_API BCntElement* MoveContourToContact(const BCntElement* A, const BCntElement* B, double* dx, double* dy,
                                            double gap);
// B turned about the pivot (sense +1 counter-clockwise, -1 clockwise)
// until it first touches A; a whole turn, which leaves it in place, when
// nothing is met.
ZOR2D_API BCntElement* RotateContourToContact(const BCntElement* A, const BCntElement* B, double px, double py,
                                              int sense);

}  // namespace zor2d
