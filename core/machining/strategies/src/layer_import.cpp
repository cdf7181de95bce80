// The planar moves the layer engine wrote into "path.tmp", put on the path
// list at the height of the layer, with the link moves between them.
#include <cmath>

#include "base/messages.h"
#include "base/shell_state.h"
#include "passes/path_tmp_writer.h"
#include "run_scopes.h"
#include "strategies/layer_support.h"
#include "strategies/mesh_passes.h"
#include "toolpath/path_list.h"

namespace zor::strategies {
namespace {

constexpr int kFlagRapid = 2;
constexpr int kFlagDescent = -2;
constexpr int kFlagFirstFeed = 3;
constexpr int kFlagFeed = 1;
constexpr int kJumpIndex = 2;

void node(double x, double y, double z, int flag, int type = 1) {
  AppendPathNode(x, y, z, 0.0, 0.0, 1.0, flag, type);
}

// Up from the last point, across and down to (x, y) just above the layer.
void link(LayerImport& run, double x, double y, double h, double step) {
  double height = run.first_height;
  if (run.jump_at_minimum) {
    const MeshPoint a{run.last[0], run.last[1], h + step}, b{x, y, h + step};
    height = MeshHeightAlong(a, b, h + step) + run.allowance + run.clearance;
  }
  node(run.last[0], run.last[1], height, kFlagRapid);
  node(x, y, height, kFlagRapid);
  if (h + step < height) node(x, y, h + step, kFlagDescent);
}

// A given start point: the first moves of a file go round the part when
// the straight move would cut into it.
bool climbs(const LayerImport& run, double x, double y, double h) {
  const MeshPoint a{run.last[0], run.last[1], h}, b{x, y, h};
  return MeshHeightAlong(a, b, h) > h + LayerModelTolerance();
}

}  // namespace

int ImportPathTmp(LayerImport& run, double h, bool first, double step) {
  OldPathFile file(kPathTempFileName);
  if (!file.f) return 0;
  if (!SkipPathHeader(file.f)) return 1;
  int feed = 0, code = 0;
  double x = 0, y = 0, z = 0, i = 0, j = 0, k = 0;
  do {
    code = ReadPathRecord(file.f, &feed, &x, &y, &z, &i, &j, &k);
  } while (code != kRecordEnd && code != 0 && code != 1);
  if (code == kRecordEnd) return 1;
  if (first) {
    node(x, y, run.second_height, kFlagRapid);
  } else {
    link(run, x, y, h, step);
  }
  run.last[0] = x;
  run.last[1] = y;
  run.last[2] = first ? run.second_height : h;
  bool after_jump = false;
  int appended = 0;
  while ((code = ReadPathRecord(file.f, &feed, &x, &y, &z, &i, &j, &k)) != kRecordEnd) {
    if (code <= 1) {
      if (feed == kJumpIndex) {
        after_jump = true;
        continue;
      }
      if (after_jump || (run.start_point && appended < 2 && code >= 0 && climbs(run, x, y, h)))
        link(run, x, y, h, step);
      after_jump = false;
      node(x, y, h, feed == 0 ? kFlagFirstFeed : kFlagFeed, code);
      if (code >= 0) ++appended;
      run.last[0] = x;
      run.last[1] = y;
      run.last[2] = h;
    } else {
      node(x, y, z, code == kRecordArc ? feed : 0, code);
    }
  }
  return 1;
}

}  // namespace zor::strategies
