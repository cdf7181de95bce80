#pragma once
// The passes of the milling between two boundaries once the profile tables
// are built: along the boundaries (hatch type 1 one pass after the other,
// 0 zigzag; or one spiral) or across them from boundary to boundary.
struct Obj3D;

namespace zor::strategies {

// 1 when every pass ran, 0 when one failed (the entry cancelled, Esc).
int BetweenPassesAlong(Obj3D* b1, Obj3D* b2, double step, int hatch_type, bool spiral);
int BetweenPassesAcross(Obj3D* b1, Obj3D* b2, double step, int hatch_type);

}  // namespace zor::strategies
