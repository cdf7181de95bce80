#pragma once
// The 3D toolpath being built: the strategies append cutter positions with
// their tool axis and a move flag to one process-wide list, which is then
// written as a numbered text toolpath of the current model.
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {

struct PathNode {
  double x, y, z;
  double i, j, k;
  int feed;   // feed code of a position; the move flag of an arc record
  int type;   // 1, 0 or negative: a position; 1020: an arc record; other: a marker
  PathNode* next;
};

// Appends one node. Out of memory: error 201 and the run is abandoned
// (PathRunAbandoned is thrown to the runner, which frees the list).
void AppendPathNode(double x, double y, double z, double i, double j, double k, int flag, int type);
// A position of record type 1.
void AddPathPoint(double x, double y, double z, double i, double j, double k, int flag);
// Writes the list as a text toolpath. 1 written; 0 when the file cannot be
// created (error 120) or a write failed (error 801): the caller deletes it.
int WriteToolpathText(const char* path);
// WriteToolpathText, then the list is freed; a file whose write failed is
// deleted. Returns the writer's result.
int SavePathList(const char* path);
void PathNoop();

// Feed code of a move flag (-3..3): 0 gives 5, ±1 gives 4, ±2 gives 6, 3 gives 0.
int PathFeedOfFlag(int flag);

// UV step tracker of the surface strategies.
void UVTrackReset();
void UVTrackSet(double u, double v);
void UVTrackStep(double u, double v);

}  // extern "C"

namespace zor::toolpath {

// The run of a strategy was given up (out of memory); nothing is written.
struct PathRunAbandoned : std::runtime_error {
  PathRunAbandoned() : std::runtime_error("toolpath run abandoned") {}
};

// What the writer takes from the strategies and their dialogs.
struct PathWriterSettings {
  double D = 0.0, R = 0.0, L = 0.0;  // the current 3D cutter
  int cutter_code = 0;
  double taper = 0.0;                // degrees
  std::string cutter_name;
  double safe_height = 0.0;
  double stock_top = 0.0;
  int four_axis = 0;                 // 4-axis mode
  int menu_case = 0;                 // 12: Z-level milling
  int hatch_or_equidistant = 0;
  int axis_output = 0;               // the tool-axis output switch
  double zlevel_heights[4] = {0.0, 0.0, 0.0, 0.0};
  // What the strategies keep beside the header between runs.
  double clearance = 10.0;           // safe plane above the block top
  double entry_x = 0.0, entry_y = 0.0;  // start point of a run
  int machining_side = 1;            // +1 or -1
  int surface_direction = 1;         // 1..4
  double slow_length = 1.0;          // approach length at the slow feed
};

PathWriterSettings& path_writer_settings();

const PathNode* path_list_head();
int path_node_count();
// Frees every node; the count becomes 0.
void free_path_list();
// A copy of every node in order, and the list made again from such a copy
// (what it held before is freed): a step that writes the list to a file
// and empties it puts it back when what it does with the file fails.
std::vector<PathNode> copy_path_list();
void restore_path_list(const std::vector<PathNode>& nodes);

struct UVTrack {
  double u = 0.0, v = 0.0;
  double prev_u = 0.0, prev_v = 0.0;
  double du = 0.0, dv = 0.0;
};
const UVTrack& uv_track();

// Runs a strategy into the next free toolpath of the current model: the
// path receives its name (260 bytes). With no free number the strategy is
// not run and the result is -1 (error 603). The strategy returns 1 on
// success; on success the list is written and the number is returned;
// otherwise, after an abandoned run or a failed write, nothing is left on
// disk and the result is 0. The list is freed in every case.
int run_path_strategy(char* path, int (*strategy)(void* argument), void* argument);

}  // namespace zor::toolpath
