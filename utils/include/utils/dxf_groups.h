#pragma once
// The text form of DXF drawings as both of the system's DXF readers take
// it (the drawing import of the 2D mode and the model translator): group
// pairs (a code line, then a value line) read from the text held in memory,
// with the read position kept so that a reader can come back to a block's
// groups; and the placement of an entity's points: the arbitrary axis
// algorithm of its extrusion, then the frames of the INSERTs being
// replayed, innermost first.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "utils/export.h"

namespace utils {

// A value without the blanks around it (spaces, tabs, a stray CR).
UTILS_API std::string_view dxf_word(std::string_view value);

class UTILS_API DxfGroupReader {
 public:
  enum class Step {
    group,     // a code and its value were read
    end,       // nothing but blank lines is left
    bad_code,  // the code line is no number from -32768 to 32767
    no_value,  // the text ends after a code line
  };

  explicit DxfGroupReader(std::string text);

  // Reads the next group (the group stays as it was unless one was read).
  Step next();
  int code() const { return code_; }
  // The value line without its line end (LF or CR LF).
  const std::string& value() const { return value_; }
  // The value without the blanks around it.
  std::string_view word() const { return dxf_word(value_); }
  // The group has this code and its value is the keyword (blanks around it aside).
  bool is(int code, std::string_view keyword) const { return code_ == code && word() == keyword; }

  // Where the next group starts; seek goes there and leaves no group
  // current (code -1, empty value).
  size_t position() const { return pos_; }
  void seek(size_t position);
  bool at_end() const { return pos_ >= text_.size(); }
  // Lines read up to the position (counted when asked).
  int line() const;

 private:
  bool read_line(std::string* into);

  std::string text_;
  size_t pos_ = 0;
  int code_ = 0;
  std::string value_;
  std::string code_line_;
};

// An entity's or INSERT's own axes from its normal (groups 210, 220, 230):
// absent when the normal is (nearly) zero; otherwise the normal is made a
// unit vector first, as writers need not give it one, and the axes follow
// by the arbitrary axis algorithm.
struct DxfAxes {
  bool present = false;
  double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, N[3] = {0, 0, 1};
};
UTILS_API DxfAxes dxf_axes(double nx, double ny, double nz);
// The point from the object's axes to world axes (unchanged when absent).
UTILS_API void DxfOcsToWcs(const DxfAxes& axes, double& x, double& y, double& z);

// An ELLIPSE's parameters (groups 41 and 42, radians) as the arc they
// mean: counter-clockwise from the start to the end, at most one turn (an
// end at or before the start, or more than a turn after it, is the same
// angle within the turn after the start; equal ones are the whole
// ellipse). The start is taken within one turn of zero, so that the span
// is never more than 2π whatever values a file gives.
UTILS_API void dxf_ellipse_span(double* start, double* end);

// The weights (group 41) of a SPLINE's control points. Writers give them
// either each after its control point's groups or as one run of all of
// them before (or after) the control points: both orders are read.
class UTILS_API DxfSplineWeights {
 public:
  // A control point began (its group 10).
  void control_point() { ++points_; }
  // A group 41.
  void weight(double w);
  // The weight of each of the count control points (1 where the entity
  // gave none); false when a run of weights does not hold one for every
  // point.
  bool resolve(size_t count, std::vector<double>* weights) const;

 private:
  struct Seen {
    size_t after;  // control points read before the weight
    double w;
  };
  size_t points_ = 0;
  std::vector<Seen> seen_;
};

// The placement of one copy of an inserted block.
struct DxfPlacement {
  double base[3] = {0, 0, 0};  // the block's base point
  double rotation = 0;         // degrees
  double at[3] = {0, 0, 0};    // the insertion point
  double scale[3] = {1, 1, 1};
  double column_spacing = 0, row_spacing = 0;
  int column = 0, row = 0;  // the copy
  DxfAxes extrusion;
};
// The point of a block copy in the coordinates the INSERT stands in.
UTILS_API void dxf_place_in(const DxfPlacement& frame, double& x, double& y, double& z);

// An entity's point through its own axes, then through every frame from the
// innermost (last) out. Frames holds placements or types derived from one.
template <class Frames>
void dxf_place(const DxfAxes& axes, const Frames& frames, double& x, double& y, double& z) {
  DxfOcsToWcs(axes, x, y, z);
  for (auto f = frames.rbegin(); f != frames.rend(); ++f) dxf_place_in(*f, x, y, z);
}

}  // namespace utils
