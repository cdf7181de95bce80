#pragma once
// The program edited in the APT/NC editor: its text lines classified into
// line records, and the drawn runs that interpreting those lines builds.
// Both the APT statement table and the NC reader fill the same record; the
// interpreter draws either.
//
// All state of one edited program lives in one AptProgram; the editor owns
// it and uses it from its command thread only.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include "base/export.h"

namespace zor::toolpath {

// Line kinds. The interpreter dispatches on kind & kKindMask.
enum LineKind : int {
  kKindRefused = 0,  // statement recognised, arguments refused
  kKindNone = -1,    // no effect
  kKindProcedure = 23,
  kKindReturn = 24,
  kKindCall = 25,
  kKindFrom = 26,
  kKindGoto = 27,
  kKindArc = 28,
  kKindFini = 38,
  kKindOrigin = 39,
  kKindSynctr = 40,
};
inline constexpr int kFeedChange = 0x8000;
inline constexpr int kKindMask = 0xfff;

// Arc planes of ARCSLP and NC arcs.
enum ArcPlane : int { kPlaneXY = 0, kPlaneZX = 1, kPlaneYZ = 2 };

struct ProgramLine {
  std::string text;  // without its line end
  int ncCode = 0;
  double x = 0.0, y = 0.0, z = 0.0;  // PROCEDURE/CALL: number in x; SYNCTR: 0 DOWN, 1 UP in x, slot before in y
  double a = 0.0, b = 0.0, c = 0.0;
  double i = 0.0, j = 0.0, k = 0.0;  // tool axis, or arc centre
  double radius = 0.0;
  double feed = 0.0;  // -1.0 rapid
  double spindle = 0.0;
  int ncFlags = 0;
  ProgramLine* next = nullptr;
  ProgramLine* prev = nullptr;
  int kind = 0;
  double count = 0.0;  // number of values of GOTO, FROM, ORIGIN
  int plane = kPlaneXY;
  int direction = 1;  // +1 clockwise in the plane's pair, -1 counter-clockwise
  int lineNumber = 0;
};

struct Point3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

// What a run draws: a growing point chain, a closed polyline, or an arc as
// the control points of a composite cubic Bezier curve.
enum class EntityForm { None, Chain, Polyline, Curve };
struct RunEntity {
  EntityForm form = EntityForm::None;
  std::vector<Point3> points;
  int colour = 0;
};

struct AxisMark {
  Point3 from, to;
};

struct PathRun {
  PathRun* next = nullptr;
  PathRun* prev = nullptr;
  RunEntity entity;
  std::vector<AxisMark> axisMarks;
  double feed = -1.0;
  double time = 0.0;  // minutes from the program start to the end of this run
  ProgramLine* firstLine = nullptr;
  int flags = 0;        // bit 0: continues the previous run
  int startIndex = -1;  // first point to export; -1 not exported
  int visible = 1;
};
inline constexpr int kRunContinues = 1;
// A run is closed when its chain reaches this many points.
inline constexpr int kRunPointLimit = 63;

struct ProgramStats {
  double time = 0.0;  // minutes
  double minFeed = -2.0, maxFeed = 0.0;  // minFeed -2: no feed seen
  Point3 min, max;
  int moves = 0, gotoMoves = 0, arcMoves = 0;
};

// Settings of NC programs (parameter store keys Sys/Mill/EditApt/...).
struct NcSettings {
  int millType = 0;      // 0 milling, 1 turning
  int codXYZ = 0;        // bit 0: start in incremental mode
  int codIJK = 0;        // centre mode 0, 1, 2
  int codF = 0;          // number code for milling
  int codFLathe = 0;     // number code for turning
  int codEOL = 0;        // 0 LF, 1 CR LF
  int coor = 0;          // orientation switch
  int parChk = 0;        // even parity on writing
  double acArc = 1.0;    // arc accuracy
  Point3 home;           // FirstPntX/Y/Z
  double scale = 1.0;
  double normLen = 10.0;  // MSH/NormLen
  double aptNormLen = 10.0;  // APT/NormLen

  int numberCode() const { return millType == 1 ? codFLathe : codF; }
  bool lathe() const { return millType == 1; }
  bool latheDialect2() const { return millType == 1 && codFLathe == 2; }
};

// Reads the settings from the parameter store (absent keys keep defaults).
ZOR3D_API NcSettings LoadNcSettings();

// Modal state of the NC reader carried from line to line.
struct NcReaderState {
  double lastFeed = 0.0;
  bool forcedStraight = true;
  bool quarterCircle = false;
  int taper = 0;
  bool xGiven = false, zGiven = false;
  bool firstPSet = false;
  double firstP = 0.0;
  ProgramLine* firstPLine = nullptr;
  int centreModeOverride = -1;  // DX/DY/DZ force centre mode 0 until settings are read again
};

enum class ProgramKind { Apt, Nc };

struct ZOR3D_API AptProgram {
  ProgramKind kindOfProgram = ProgramKind::Apt;
  NcSettings nc;
  NcReaderState reader;
  int lineEnd = 0;  // 0 LF, 1 CR LF: from the loaded file, then the settings

  // Lines.
  ProgramLine* first = nullptr;
  ProgramLine* last = nullptr;
  ProgramLine* current = nullptr;
  ProgramLine* start = nullptr;  // NC start line (the first line ever recognised)
  int lineCount = 0;

  // Runs.
  PathRun* firstRun = nullptr;
  PathRun* run = nullptr;  // the current (last) run

  // Interpreter state.
  bool fromPending = false;
  Point3 from;
  ProgramLine* fromLine = nullptr;
  Point3 origin;
  Point3 slots[2];
  int slot = -1;
  std::vector<ProgramLine*> procedures = std::vector<ProgramLine*>(2, nullptr);
  bool drawImmediately = false;
  bool show = true;
  int callDepth = 0;
  // Lines interpreted (or undone) by the CALL being carried out, with the
  // calls inside it.
  long long callWork = 0;

  // Export state: while exporting, the first run made at or after the
  // recorded line is exported from its first point.
  bool exporting = false;
  int exportLine = 0;

  ProgramStats stats;

  AptProgram() = default;
  AptProgram(const AptProgram&) = delete;
  AptProgram& operator=(const AptProgram&) = delete;
  ~AptProgram();
};

// CALL nesting deeper than this fails (a procedure that calls itself).
inline constexpr int kMaxCallDepth = 64;
// A CALL that would carry out more lines than this, its inner calls
// included, fails with error kErrCallWork: a procedure that calls itself
// twice stays within the depth and still doubles the work at every level.
inline constexpr long long kMaxCallWork = 4'000'000;
inline constexpr int kErrCallWork = 941;

// --- lines -----------------------------------------------------------------
// mode 1: a new line before the current one (at the end without one); mode
// 0: the current line re-recognised in place. 0 only when memory runs out.
int Recognize(AptProgram& p, std::string_view text, int lineNumber, int mode);
void ParseEditorAptLine(AptProgram& p, ProgramLine& line);
void NextLine(AptProgram& p);
void PrevLine(AptProgram& p);
void RewindLines(AptProgram& p);
void DeleteCurrentLine(AptProgram& p);
ProgramLine* FindProcedure(const AptProgram& p, double number);
// Frees lines and runs and clears the statistics, the slots and the flags.
void ResetProgram(AptProgram& p);
// Deletes every run (with its entity and marks) and frees runs and lines.
void FreeProgram(AptProgram& p);
// Deletes the runs and sets the interpreter back to the program start.
void ResetDrawing(AptProgram& p);

// 1 when a carriage return stands directly before the first line feed
// (CR LF), else 0 (LF).
int DetectLineEnd(std::string_view text);
// Appends the lines of text (LF or CR LF), recognised in order, as the
// editor holds them: a text that ends with a line end has an empty last
// line. progress, when given, is told the fraction done each time it grew
// by more than 0.01; its true cancels. *longest (when given): the longest
// line that ends in a line feed. false when memory ran out or cancelled.
bool RecognizeLines(AptProgram& p, std::string_view text, const std::function<bool(double)>& progress,
                    size_t* longest);
// Replaces the program by the lines of text, as RecognizeLines reads
// them; the line-end mode is detected. 0 when memory runs out.
ZOR3D_API int LoadProgramText(AptProgram& p, std::string_view text, ProgramKind kind);

// --- interpretation --------------------------------------------------------
int InterpretLine(AptProgram& p);
int UndoLine(AptProgram& p);
// Interprets every line from the first up to (not including) stop (all
// when null). 0 on the first failure.
ZOR3D_API int InterpretUpTo(AptProgram& p, ProgramLine* stop);
int FeedColour(double feed);
double EffectiveFeed(double feed);

struct ArcResult {
  double sweep = 0.0;   // positive clockwise in the plane's pair
  double length = 0.0;
};
// Sweep and length of an ARCSLP line from start (a drawn point); with curve
// given, also the arc's control points (EntityForm::Curve).
ArcResult ArcSweep(const AptProgram& p, const ProgramLine& line, Point3 start, RunEntity* curve);

ZOR3D_API void ComputeProgramStats(AptProgram& p);

// Drawn coordinates of a line's point, centre and axis (NC scale, lathe
// mapping, origin offset).
Point3 DrawnPoint(const AptProgram& p, const ProgramLine& line);

// --- NC reader -------------------------------------------------------------
void ParseNcLine(AptProgram& p, ProgramLine& line);

}  // namespace zor::toolpath
