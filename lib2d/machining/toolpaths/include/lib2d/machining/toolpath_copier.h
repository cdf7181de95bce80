#pragma once
// The copy engines of the toolpath transformation commands: a text toolpath
// copied record by record into the open output ("path.tmp") through the
// current 2D transform, or appended to it with a link move from the end of
// the toolpath before. The calling command opens the input and the output,
// sets the transform and the copy state, calls an engine once per copy and
// closes both files.
#include <cstdio>

#include "lib2d/machining/record_library.h"

namespace zor2d {

// Where a copy stands in the series written into one output.
inline constexpr int kCopySingle = -2;  // one transformed copy
inline constexpr int kCopyFirst = -1;   // the first of several
inline constexpr int kCopyLast = 0;     // a copy that follows the first
inline constexpr int kCopyMiddle = 1;   // a further appended part

// Link moves between joined toolpaths.
inline constexpr int kLinkNone = 0, kLinkWorkFeed = 1, kLinkRetract = 2, kLinkRapid = 3;

// The engines' state for one output; the caller sets the fields before
// each call.
struct ToolpathCopyState {
  std::FILE* input = nullptr;   // the open toolpath to copy
  std::FILE* output = nullptr;  // "path.tmp", the copier's own (choosing and
                                // drawing toolpaths uses the text toolpath's)
  bool write_failed = false;
  bool first_copy = true;      // the tool line and the header go out once
  bool scale = false;          // the tool's D and R times factor, tool 999
  double factor = 1.0;
  bool marker = true;          // 900 not yet written into the output
  bool seven = false;          // the output's tool line is the 3D form
  bool mirror = false;         // 705 and 706 exchanged, arc senses negated
  int copy_state = kCopySingle;
  int link_mode = kLinkRetract;
  // Kept by the engines between calls.
  int copy_tool = -1, punch_tool = -1, merge_tool = -1;
  bool part_ended = false;  // a 999 of the current input was met
  bool has_last = false;
  double last[3] = {0, 0, 0};
  int refused = 0;  // 803 or 821 when the last merge was refused
  // Inserting a library fragment: its placement (InsertToolpathFragment
  // sets these for the length of its call).
  bool inserting = false;
  double place_x = 0, place_y = 0, place_cos = 1, place_sin = 0;
  int place_mirror = 1;
};

ToolpathCopyState& ToolpathCopier();
// The state for a new output: first copy, marker set, nothing remembered.
void ResetToolpathCopier();

// Each returns 1 when the whole input was copied, 0 when it could not be
// read or written, or (merging) when it was refused with message 821 (a
// tool line of the other form) or 803 (another tool number); the caller
// then drops the output.
int CopyToolpathTransformed();
int MergeToolpathFile();
// Appends the text toolpath stored in a library record (read through the
// open stream) as MergeToolpathFile appends a file, without link moves:
// each point (px, py) placed at (x + px cos a - f py sin a,
// y + f py cos a + px sin a) with a the angle in radians and f the mirror
// factor (+1, or -1 mirrored); arc centres placed and, mirrored, their
// senses turned; only the markers 700 to 706, 800 and 900 kept; a 2D
// fragment's points above the working level before its first working
// point dropped. A later fragment of another tool number is refused (803).
int InsertToolpathFragment(double x, double y, double angle, int mirror, LibraryStream stream);

// The copier's input: `source` opened for reading (any input before it
// closed); false when it cannot be opened.
bool OpenCopyInput(const char* source);
// "path.tmp" created as the output and the state reset for it.
bool CreateCopyOutput();
// Closes the input and the output; the output is kept (1) only when
// `keep` and it was written whole, else removed (0).
int FinishToolpathCopy(bool keep);

}  // namespace zor2d
