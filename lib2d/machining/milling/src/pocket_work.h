#pragma once
// The work lists and picks of one pocketing run, shared by its selection
// and its module runs.
#include "contour/records.h"
#include "lib2d/machining/pocket_command.h"

namespace zor2d {

inline constexpr const char* kPocketEqwCutterKeys = "Sys/2D/PocketEqw/Freza5/";
inline constexpr const char* kPocketShadingCutterKeys = "Sys/2D/PocketShading/Freza5/";

struct PocketPoints {
  double entryX = 0, entryY = 0, firstX = 0, firstY = 0;
};

// Freed with the run.
struct PocketWork {
  BCnt* main = nullptr;
  BCnt* limits = nullptr;  // zigzag only
  BCntRegion* regions = nullptr;
  BCntRegion* limitRegions = nullptr;
  BCnt* joined = nullptr;
  int whole = 1;
  double out = 0.5;
  double firstDistance = 0, step = 0;
  int passCount = 0;
  PocketWork() = default;
  PocketWork(const PocketWork&) = delete;
  PocketWork& operator=(const PocketWork&) = delete;
  ~PocketWork();
};

// Parameters, dialog, picks and module settings: 1 go on, 0 cancelled.
int SelectPocketOffset(PocketWork& w);
int SelectPocketZigzag(PocketWork& w);
// One module run over the contours (and the run's limits).
int RunPocketOffset(const PocketWork& w, BCnt** contours, BCnt** path);
int RunPocketZigzag(const PocketWork& w, BCnt** contours, BCnt** path);

}  // namespace zor2d
