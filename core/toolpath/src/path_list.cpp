/*
 * Collects a toolpath in memory as a linked list of points and records and writes it out as text.
 * A strategy called by run_path_strategy can append nodes through the C functions;
 * WriteToolpathText then writes the header, the 1003 to 1006 records and the nodes. The list, the
 * writer settings and the surface track share one PathRun, so the settings must be in place before
 * writing. Running out of memory for a node throws PathRunAbandoned, which run_path_strategy turns
 * into a failed run.
 */
#include "toolpath/path_list.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <optional>

#include "base/messages.h"
#include "base/session_states.h"
#include "platform/paths.h"
#include "platform/replace_file.h"
#include "toolpath/path_records.h"
#include "toolpath/stock_block.h"
#include "toolpath/toolpath_files.h"
#include "toolpath/toolpath_store.h"
#include "utils/file_utils.h"

namespace zor::toolpath {
namespace {

constexpr int kZLevelCase = 12;

// The list a toolpath run builds, the writer's settings and the surface
// track of the pass being made: the session's, one run at a time.
struct PathRun {
  PathNode* head = nullptr;
  PathNode* tail = nullptr;
  int count = 0;
  UVTrack uv;
  PathWriterSettings writer;
};
// Reached for every point, so found once per thread.
PathRun& path_run() { return zor::base::cached_session_state<PathRun>(); }

// A zeroed node; out of memory abandons the run (error 201).
PathNode* new_node() {
  PathNode* node = new (std::nothrow) PathNode{};
  if (node == nullptr) {
    zor_error_message(201);
    throw PathRunAbandoned();
  }
  return node;
}

// Takes ownership of the node and appends it through the tail pointer, without walking the list.
// Its next must be null, or the list would not end there.
void link_node(PathNode* node) {
  PathRun& run = path_run();
  if (run.tail != nullptr)
    run.tail->next = node;
  else
    run.head = node;
  run.tail = node;
  ++run.count;
}

bool axis_written(const PathWriterSettings& s) {
  return s.four_axis != 0 || (s.hatch_or_equidistant != 0 && s.axis_output != 0);
}

bool write_nodes(std::FILE* f, bool with_axis) {
  for (const PathNode* n = path_run().head; n != nullptr; n = n->next) {
    if (n->type >= 2) {
      if (std::fprintf(f, "%d\n", n->type) < 0) return false;
      if (n->type == kRecordArc &&
          std::fprintf(f, "%d %g %g %g %d\n", kRecordArc, n->z, n->x, n->y, n->feed) < 0)
        return false;
      continue;
    }
    // The sign of feed chooses between 0 and -1, and the feed itself is written without it: feed
    // -4 gives type -1 and the value 4. With the axis on, the type is 1 for either sign.
    int type = with_axis ? 1 : (n->feed >= 0 ? 0 : -1);
    if (std::fprintf(f, "%d\n%g %g %g %d\n", type, n->x, n->y, n->z, std::abs(n->feed)) < 0) return false;
    if (with_axis && std::fprintf(f, "%g %g %g\n", n->i, n->j, n->k) < 0) return false;
  }
  return true;
}

}  // namespace

PathWriterSettings& path_writer_settings() { return path_run().writer; }

const PathNode* path_list_head() { return path_run().head; }
int path_node_count() { return path_run().count; }

void free_path_list() {
  PathRun& run = path_run();
  while (run.head != nullptr) {
    PathNode* next = run.head->next;
    delete run.head;
    run.head = next;
  }
  run.tail = nullptr;
  run.count = 0;
}

// The copies keep their next pointers into the live list, so walk the vector and do not follow
// them once the list is freed.
std::vector<PathNode> copy_path_list() {
  const PathRun& run = path_run();
  std::vector<PathNode> out;
  out.reserve(run.count);
  for (const PathNode* n = run.head; n != nullptr; n = n->next) out.push_back(*n);
  return out;
}

void restore_path_list(const std::vector<PathNode>& nodes) {
  free_path_list();
  for (const PathNode& n : nodes) {
    PathNode* node = new_node();
    *node = n;
    // The copied next still points into the old list, which may be gone by now.
    node->next = nullptr;
    link_node(node);
  }
}

const UVTrack& uv_track() { return path_run().uv; }

// Returns the path number on success, -1 when no name was obtained, and 0 when the run failed and
// its file was deleted. The strategy has to return exactly 1 to have its list written.
int run_path_strategy(char* path, int (*strategy)(void* argument), void* argument) {
  int number = zor_init_path_name(path);
  if (number < 1) return -1;
  free_path_list();
  int ok = 0;
  try {
    ok = strategy(argument);
  } catch (const PathRunAbandoned&) {
    ok = 0;
  }
  if (ok == 1) ok = WriteToolpathText(path);
  free_path_list();
  if (ok != 1) {
    DeleteFileByName(path);
    return 0;
  }
  return number;
}

}  // namespace zor::toolpath

using namespace zor::toolpath;

extern "C" {

int PathFeedOfFlag(int flag) {
  switch (flag) {
    case 0: return 5;
    case 1: case -1: return 4;
    case 2: case -2: return 6;
    default: return 0;
  }
}

void AppendPathNode(double x, double y, double z, double i, double j, double k, int flag, int type) {
  PathNode* node = new_node();
  node->type = type;
  node->x = x;
  node->y = y;
  node->z = z;
  if (type <= 1) {
    // The sign of type is stored in the feed for write_nodes: type -1 with flag 1 gives -4.
    node->feed = type < 0 ? -PathFeedOfFlag(flag) : PathFeedOfFlag(flag);
    node->i = std::isnan(i) ? 0.0 : i;
    node->j = std::isnan(j) ? 0.0 : j;
    // An axis whose components are all NaN becomes (0,0,1), along Z.
    node->k = std::isnan(k) ? 1.0 : k;
  } else {
    // Records keep the flag unchanged as their feed, and their i, j and k stay zero.
    node->feed = flag;
  }
  link_node(node);
}

void AddPathPoint(double x, double y, double z, double i, double j, double k, int flag) {
  AppendPathNode(x, y, z, i, j, k, flag, 1);
}

int WriteToolpathText(const char* path) {
  zor_message(129);
  const PathWriterSettings& s = path_writer_settings();
  bool with_axis = axis_written(s);
  // The toolpath is the user's file: it takes its name only when written whole.
  std::optional<plat::FileReplacement> file;
  if (path != nullptr && *path != '\0') file.emplace(plat::resolve_path(path));
  if (!file || !file->is_open()) return zor_error_message(120, path ? path : "");
  std::FILE* f = file->file();
  // The header writer reports its own failure.
  const bool header_ok = WritePathHeader7(f, s.D, s.R, s.L, s.cutter_code, s.safe_height, s.taper) == 1;
  bool ok = header_ok;
  if (ok && s.hatch_or_equidistant != 0 && s.axis_output != 0) ok = std::fprintf(f, "%d\n", kRecordAxisMarker) >= 0;
  // Four-axis output takes precedence over the Z-level case.
  int kind = s.four_axis != 0 ? 4 : (s.menu_case == kZLevelCase ? 3 : 2);
  double h[4] = {s.safe_height, s.stock_top, s.stock_top, 0.0};
  if (s.menu_case == kZLevelCase)
    for (int n = 0; n < 4; ++n) h[n] = s.zlevel_heights[n];
  if (ok)
    ok = std::fprintf(f, "1003\n1003  %lg  %lg  %lg  %lg\n", h[0], h[1], h[2], h[3]) >= 0 &&
         std::fprintf(f, "1004\n1004  %s\n", s.cutter_name.c_str()) >= 0 &&
         std::fprintf(f, "1005\n1005  %d\n", kind) >= 0 &&
         std::fprintf(f, "1006\n1006  %lg\n", GetCurrentAllowance()) >= 0;
  if (ok) ok = write_nodes(f, with_axis);
  if (ok) ok = file->commit();
  if (!ok) {
    // A truncated toolpath is never reported as written.
    if (header_ok) zor_error_message(801);
    return 0;
  }
  return 1;
}

// Frees the list even when writing fails; a caller that still needs it must take copy_path_list
// first.
int SavePathList(const char* path) {
  int result = WriteToolpathText(path);
  free_path_list();
  if (result != 1) DeleteFileByName(path);
  return result;
}

void PathNoop() {}

// Clears the last step but keeps the current position.
void UVTrackReset() {
  UVTrack& uv = path_run().uv;
  uv.du = uv.dv = 0.0;
}

void UVTrackSet(double u, double v) {
  UVTrack& uv = path_run().uv;
  uv.u = u;
  uv.v = v;
}

void UVTrackStep(double u, double v) {
  UVTrack& uv = path_run().uv;
  // The old position must be read before it is overwritten: going from u 0.2 to 0.5 leaves prev_u
  // at 0.2 and du at 0.3.
  uv.prev_u = uv.u;
  uv.prev_v = uv.v;
  uv.du = u - uv.u;
  uv.dv = v - uv.v;
  uv.u = u;
  uv.v = v;
}

}  // extern "C"
