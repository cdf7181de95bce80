// A text toolpath run over the prepared model: its moves become passes of
// the mesh pass runner.
#include <cstdio>
#include <vector>

#include "base/messages.h"
#include "model/eval_services.h"
#include "run_scopes.h"
#include "strategies/mesh_passes.h"
#include "toolpath/path_records.h"
#include "toolpath/toolpath_files.h"

namespace zor::strategies {
namespace {

// Records that carry nothing the run needs.
bool Skipped(int code) { return code == 600 || code == 601 || code == 700 || code == 800; }

}  // namespace

int RunPathFileOnMesh(const char* path, int* first_pass) {
  const OldPathFile file(path);
  if (!file.f) return 0;
  std::FILE* f = file.f;
  if (!SkipPathHeader(f)) return 1;
  double point[3] = {0.0, 0.0, 0.0}, axis[3] = {0.0, 0.0, 1.0};
  int feed = 0, type = 0;
  do {
    type = ReadPathPoint(f, &feed, point, axis);
  } while (type != kRecordEnd && type != 0 && type != 1);
  if (type == kRecordEnd) return 1;
  RunMeshPasses(kPassModeNewPass, first_pass, kPassSegment, MeshPassArgs{});
  MeshPoint previous{point[0], point[1], point[2]}, middle{0.0, 0.0, 0.0};
  bool have_middle = false;
  std::vector<MeshPassStep> steps;
  while ((type = ReadPathPoint(f, &feed, point, axis)) != kRecordEnd) {
    if (model::esc_pressed()) break;
    if (Skipped(type) || type > 1) continue;
    const MeshPoint p{point[0], point[1], point[2]};
    if (type < 0) {
      middle = p;
      have_middle = true;
      continue;
    }
    const int mode = feed == 6 ? kPassModeNewPass : feed;
    MeshPassArgs args;
    args.p1 = previous;
    int kind = kPassSegment;
    if (have_middle) {
      kind = kPassArc;
      args.p2 = middle;
      args.p3 = p;
    } else {
      args.p2 = p;
    }
    steps.push_back(MeshPassStep{mode, kind, args});
    have_middle = false;
    previous = p;
  }
  // A failed pass (the entry cancelled, Esc in the engine) leaves no
  // toolpath: the caller reports the failure.
  return RunMeshPassList(steps, first_pass);
}

}  // namespace zor::strategies
