#pragma once
// The toolpath in the graphic window: every move drawn at once with a
// direction arrow and the wire-frame tool symbol at its end, kept in a
// display list so that the view can draw it again after a zoom or a
// regeneration. One toolpath display at a time.
#include <cstdio>

extern "C" {

// The tool symbol from the cutter's diameter D, corner radius R, length L
// and taper angle in degrees; 1.
int BuildToolSymbol(double D, double R, double L, double taper);
void FreeToolSymbol();
void SetPathDisplayActive(int on);
// During a playback the moves are played at the playback speed with the
// tool symbol travelling along them.
void SetPathDisplayDynamic(int on);
int GetPathDisplayDynamic();
// The playback speed, 0..1 (0.5 at start), kept between playbacks.
double GetPlaybackSpeed();
void SetPlaybackSpeed(double speed);
// Frees the display list and puts the last tool position and axis back to
// the origin; 1.
int ClearPathDisplay();
// 1, or 0 after error 201 when memory ran out.
int AddPathSegment(const double point[3], int feed);
void MarkPathDisplayStart(int flag);
void MarkPathDisplayEnd(int flag);
// 0 while no toolpath is shown; else 1 with the drawn box (with flag, the
// box of its corners turned by the current view).
int GetPathDisplayBox(double minimum[3], double maximum[3], int flag);
// Reads the moves after the header and draws them: 1 at the end of the
// file (*moves counted), -1 when the user pressed Esc (*moves 0).
int DrawToolpath3DFile(std::FILE* file, int* moves);
void DrawLineMove(const double from[3], const double to[3], const double axis_from[3], const double axis_to[3],
                  int feed);
void DrawArcMove(const double from[3], const double middle[3], const double to[3], const double axis[3], int feed);
// The circle through the x and y of three points: 0 when they are
// collinear or the circle lies beyond the range of doubles; else 1 with the centre (z of the first), radius, start angle,
// step angle and step count (|sweep in degrees| / 2, plus 1).
int ArcThrough3Points(const double p1[3], const double p2[3], const double p3[3], double centre[3], double* radius,
                      double* start, double* step, int* steps);
void DrawToolSymbol(const double position[3], const double axis[3], int spin, const double from[3],
                    const double to[3], int feed);
void RedrawPathDisplay();
// The path a strategy is building, point by point: mode -1 for its first
// point, else the absolute feed code; a negative record type is an
// intermediate arc point.
void DrawNewPathPoint(const double point[3], int mode, int record_type);

}  // extern "C"

namespace zor::toolpath {
inline constexpr int kToolSymbolPoints = 85;
// The clock of the playback in milliseconds and the wait until a time of
// it; tests put a clock of their own in place of the process clock (null
// functions bring the process clock back).
struct PlaybackClock {
  long long (*now)() = nullptr;
  void (*wait_until)(long long time) = nullptr;
};
void set_playback_clock(PlaybackClock clock);
// The last tool position and axis (the origin when there is no tool).
void last_tool_position(double position[3], double axis[3]);
// The pen of a move's feed code 0..6, -1 for a move that is not drawn.
int feed_pen(int feed);
// The symbol's points in the tool's own frame (tip at the origin, axis +Z).
void tool_symbol_point(int index, double p[3]);
// The number of nodes of the display list.
int path_display_size();
// The view's hooks after a zoom, turn or regeneration (the toolpath and
// the tool symbol drawn again) and after a redraw from the image cache
// (the symbol's lines again); the view reaches them as the entries
// "RedrawPlaybackTool" and "RedrawPlaybackMarks".
void redraw_playback_tool();
void redraw_playback_marks();
}  // namespace zor::toolpath
