#pragma once
// Lets one step of a long computation report its progress as 0 .. 1 while
// the command's progress bar shows it inside a stretch of the whole bar.
// Nested steps take a share of their parent's width, starting wherever the
// bar stands, so consecutive steps fill the bar without knowing each other.
class PercentProgress {
 public:
  void open(int message);
  void close();
  // A step `span` wide (0 .. 1) from where the bar stands now.
  void start(double span);
  void start_sub(const PercentProgress& parent, double fraction);
  void set(double fraction);
  // Shows the step's end; 1 when the user asked to stop.
  int finish();

  double base = 0.0;
  double span = 0.0;
  int active = 0;  // callers end a step by clearing this

 private:
  static constexpr const char* gi_assert_unit = "UT_PCENT";
};

// The surface fitting's scaler and the curve-set fitting's, which runs as
// a share of it.
PercentProgress& surface_fit_progress();
PercentProgress& curve_fit_progress();
