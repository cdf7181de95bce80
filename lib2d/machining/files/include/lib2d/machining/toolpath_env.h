#pragma once
// What the toolpath files need from the rest of the system, kept behind one
// small table so that the writers and readers do not depend on the detail
// model, the technology settings or the message system directly.
// Empty members answer with the 2D library's own state: the 2D tolerance and
// the current detail's plane (a new detail's plane when there is none); the
// errors go to the core's numbered error messages. The technology settings (heights, feed rates)
// live outside the 2D library: without members of their own here they are
// asked of their owner through the core's entry table ("Get_heights",
// "Get_feedrates"), and count as not set while it is not loaded.
#include <functional>

namespace zor2d {

struct DetailPlane {
  double origin[3] = {0.0, 0.0, 0.0};
  double normal[3] = {0.0, 0.0, 1.0};
  double xdir[3] = {1.0, 0.0, 0.0};
};

struct ToolpathEnvironment {
  // The 2D tolerance used by every comparison of the writers.
  std::function<double()> tolerance2d;
  // Plane position of the current detail (origin, normal, x direction).
  std::function<DetailPlane()> detail_plane;
  // The four technology heights; returns the heights-set flag (0: not set).
  std::function<int(double* h1, double* h2, double* h3, double* h4)> get_heights;
  // The eight feed rates; returns the heights-set flag (0: not set).
  std::function<int(double f[8])> get_feedrates;
  // Shows numbered error n (801 write error, 803 ...). The file functions
  // report failures as status codes; only the few places where nobody else
  // would tell the user call this.
  std::function<void(int n)> show_error;
};

// Installs the table (empty members keep their defaults); returns the previous one.
ToolpathEnvironment SetToolpathEnvironment(ToolpathEnvironment env);
const ToolpathEnvironment& GetToolpathEnvironment();

// Convenience accessors that fall back to the defaults.
double ToolpathTolerance2D();
DetailPlane ToolpathDetailPlane();
int ToolpathGetHeights(double* h1, double* h2, double* h3, double* h4);
int ToolpathGetFeedrates(double f[8]);
void ShowToolpathError(int n);

// Numbered messages the file functions hand to ShowToolpathError.
inline constexpr int kToolpathWriteError = 801;  // the toolpath file could not be written

}  // namespace zor2d
