#pragma once
// The text form of a toolpath file (the main toolpath form, written into the
// work file "path.tmp" by every 2D milling, drilling, marking, engraving and
// punching command). One current file at a time, opened for writing or for
// reading; all state is process-wide and used by one command at a time.
//
// Layout: line 1 'C' and the comment (39 characters), line 2 the tool line
// (4, 5 or 7 numbers, or "0" and a punch line), then records: a code line
// and the data lines the code calls for. Lines end with CR LF on disk;
// readers accept LF alone as well.
//
// Every write is checked. Writers return 0, or kToolpathWriteError (801)
// when nothing is open or the write failed; after a failure the file takes
// no further writes, and CloseTextToolpath reports the failure, so that a
// truncated file is never taken for a finished one.
#include <cstdio>

#include "lib2d/export.h"
#include "lib2d/machining/path_element.h"
#include "lib2d/machining/toolpath_env.h"

struct Contour2D;
struct DetailPoint;

namespace zor2d {

// Symbolic heights of the 2D writers and the feed classes of point records.
inline constexpr double kSafeLevel1 = 1000.0;
inline constexpr double kSafeLevel2 = 600.0;
inline constexpr double kApproachLevel = 500.0;
inline constexpr double kWorkLevel = 0.0;
inline constexpr int kFeedCut = 1;
inline constexpr int kFeedRapid = 2;

// Toolpath kinds of record 1005.
inline constexpr int kToolpathKindContourMilling = 1;
inline constexpr int kToolpathKindPunching = 7;
inline constexpr int kToolpathKindNibbling = 8;
inline constexpr int kToolpathKindDrillingOfContour = 9;
inline constexpr int kToolpathKindDrilling = 10;
inline constexpr int kToolpathKindMarking = 11;

// Status of ReadToolpathStart.
inline constexpr int kStartRead = 0;
inline constexpr int kStartNoToolLine = 1;
inline constexpr int kStartAptForm = 2;
inline constexpr int kStartPunchForm = 3;

// Opening and closing.
ZOR2D_API std::FILE* CreateTextToolpath(const char* file_name, int* error);
std::FILE* OpenTextToolpath(const char* file_name, int* error);
// 0 when the file was written (or read) and closed cleanly; EOF when closing
// failed or an earlier write failed, in which case error 801 is shown.
ZOR2D_API int CloseTextToolpath();
// 1 while the current file has had a failed write.
int TextToolpathWriteFailed();

// Start lines.
ZOR2D_API int WriteToolpathStart(double D, double R, double L, int k);
int WriteToolpathStart7(double D, double R, double L, int k, double H, double Konus, double d);
// Keeps the comment for the next WritePunchToolpathStart: at most 75
// characters (a longer text is cut). Returns the bytes kept with the terminator.
int SetToolpathComment(const char* text);
const char* GetToolpathComment();
int WritePunchToolpathStart(int number, int kind, double width, double height, double corner_or_step,
                            double angle);

// Header records.
int WriteToolpathHeader();
int WriteToolpathToolName(const char* text);
int WriteToolpathKind(int kind);
int WriteToolpathValue1006(double v);
int WriteToolpathValue1007(double v);

// Header settings of the pass modules' work-file writer: set by the pass
// modules, written and reset by WritePathTempHeader.
void SetPathHeaderToolName(const char* text);  // up to 250 characters
void SetPathHeaderKind(int kind);
void SetPathHeaderValue(double v);
void SetPathHeaderFrame2(const double origin[3], const double zdir[3], const double xdir[3]);
// Writes the header records into the given open work file; 0 or 801.
int WritePathTempHeader(std::FILE* file);

// Points and marks.
ZOR2D_API int WriteCodedPoint(double x, double y, double z, int code);
int WriteCodedPointFeed(double x, double y, double z, int code, int feed_class);
void SetLastCodedXY(double x, double y);
int WritePathMoveXY(double x, double y, int level);
int WritePathPointIfMoved(double x, double y);
int WritePathPointIfMovedZ(double x, double y, double z);
int WritePathCodedPoint(double x, double y, int hits, int code);
int PunchPointWritten();
int WriteApproachPoints(double x1, double y1, double x2, double y2);
int WriteToolpathMark700();
int WriteToolpathMark705();
int WriteToolpathMark706();
int WriteToolpathMark800();
int WriteToolpathMark900();
int PutToolpathLine(const char* text);
ZOR2D_API int WriteToolpathEnd();

// Punch shape blocks (81: a shaped punch's contour; 82: its reference point;
// 80: a list of shapes).
int WritePunchShapeBlock(const PathElementChain& chain);
int WritePunchShapeOrigin(double x, double y);
int WritePunchShapeBlockTo(std::FILE* file, const PathElementChain& chain);
int WritePunchShapeOriginTo(std::FILE* file, double x, double y);
int WritePunchShapeList(const std::vector<PathElementChain>& contours);

// The current detail's objects.
// Writes a contour of the drawing as a chain of record-0 points (z 0, class
// 2, a point within the 2D tolerance of the last one skipped), walked from
// its start point when the given point is that start, else from its end
// point backwards. 1 when written, 0 when a write failed.
int WriteContourPolyline(const Contour2D* contour, const DetailPoint* point);
// 2 when nothing of the current detail is selected; 0 when one of its
// contours, elements other than points, or texts is selected (reversed included).
int CheckNothingSelected2D();

// Readers of the current file.
// One line of at most size - 1 characters, its line end given as a single LF
// (as a text-mode read gives it); 1 when a line was read, 0 at the end.
int ReadToolpathLine(char* buffer, int size);
void ReadToolpathStart(double* D, double* R, double* L, double* Konus, double* d, int* k, double* H,
                       int* status);
void ReadToolpathRecord(double* x, double* y, double* z, int* f, int* code, int* status);
void ReadToolpathXYZ(double* x, double* y, double* z, int* status);
int ReadCodedPointLine(double* x, double* y, double* z, int* f, int* status);
// Reads an 81 block into chain (replacing its content): 1 when a block was
// found (the elements read before a cut-short end are kept), 0 when none.
int ReadPunchShapeBlock(PathElementChain* chain);
int ReadPunchShapeOrigin(double* x, double* y);
int ReadPunchShapeBlockFrom(std::FILE* file, PathElementChain* chain);
int ReadPunchShapeOriginFrom(std::FILE* file, double* x, double* y);
// APT form: the next "GOTO/" statement. Returns and sets status 1 when one
// was found, 0 at the end of the file, -1 for a GOTO line without three numbers.
int ReadAptGoto(int* status, double* x, double* y, double* z);

}  // namespace zor2d
