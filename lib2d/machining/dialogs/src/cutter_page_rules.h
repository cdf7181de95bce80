#pragma once
// Rules of the cutter page shared by its exports and its dialog procedure.
#include "lib2d/machining/cone_geometry.h"
#include "lib2d/machining/cutter_page.h"

namespace zor2d {

// Type 0: no corner, the tip is the diameter; type 1: the tip follows the
// corner radius; type 2: the corner is half the diameter; none has a taper.
void ApplyCutterTypeRules(CutterPageState& s);
ConeShape CutterPageCone(const CutterPageState& s);
// A conical cutter's dependent size for the sizing mode.
void CutterPageDependentSize(CutterPageState& s);

}  // namespace zor2d
