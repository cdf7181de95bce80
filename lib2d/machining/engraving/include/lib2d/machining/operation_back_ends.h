#pragma once
// The back ends through which outside programs drive the 3D engraving
// (operation kind 0) and the equidistant contour milling (kind 2) without
// their commands: sub-command 2 loads the stored parameters into the
// request's blocks, 3 edits the blocks in the operation's dialog, 4 writes
// them to an ini file of the caller's, 5 reads them back from one, 6 lets
// the user pick the geometry into a detail file, 7 generates the toolpath
// from the blocks and that file and keeps it as the next toolpath of the
// detail. Any other sub-command leaves the request as it is.
//
// 1 done; 0 when the dialog was cancelled (the blocks stay as they were)
// or the generation failed (nothing is kept).
#include "lib2d/machining/toolpath_confirm.h"

namespace zor2d {

// File and toolpath names of a request hold at most this many bytes with
// their terminator; longer ones are cut.
inline constexpr int kRequestNameSize = 260;

}  // namespace zor2d

extern "C" {
int Engraving3d_Operation(zor2d::OperationRequest* request);
int MillContEqw_Operation(zor2d::OperationRequest* request);
}

namespace zor2d {
void Zor2DRegisterOperationBackEnds();
}
