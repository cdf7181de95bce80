#pragma once
// The core's record layer of text toolpath files: header lines of 4, 5 or 7
// values, point records with an optional tool-axis line, a local frame set
// by frame records, and the copy of one toolpath's moves into another.
//
// The frame and the height override are process-wide reader state: one
// reader at a time, in the command's worker thread. Every reader resets the
// frame first and switches it off at the end.
#include <cstdio>
#include <string>

extern "C" {

// Record types with a meaning of their own for the core.
inline constexpr int kRecordFrameOrigin = 1000;
inline constexpr int kRecordFrameZ = 1001;
inline constexpr int kRecordFrameX = 1002;
inline constexpr int kRecordHeights = 1003;
inline constexpr int kRecordCutterName = 1004;
inline constexpr int kRecordKind = 1005;
inline constexpr int kRecordAllowance = 1006;
inline constexpr int kRecordArc = 1020;
inline constexpr int kRecordAxisMarker = 2000;
inline constexpr int kRecordEnd = -2;

// One record; returns its type, or -2 at the end of the file, for a
// missing data line, for a data line with a NaN or infinite coordinate and
// for the codes 2 to 99.
int ReadPathRecord(std::FILE* file, int* feed, double* x, double* y, double* z, double* i, double* j,
                   double* k);
int ReadPathPoint(std::FILE* file, int* feed, double point[3], double axis[3]);
void ResetPathFrame();
void EndPathFrame();

// -2 at the end of the file (also for a tool value that is not a finite
// number), 3 for five values, 2 otherwise.
int ReadPathHeader(std::FILE* file, double* D, double* R, double* L, int* code, double* height);
// -2 at the end of the file, 1 for four values, 3 for five to seven, 2 otherwise.
int ReadPathHeader7(std::FILE* file, double* D, double* R, double* L, int* code, double* height,
                    double* taper, double* flat);
int ReadPathHeaderBasic(std::FILE* file, double* D, double* R, double* L, int* code, double* height,
                        double* taper);

// Header writers (an empty comment line first). 1 written, 0 after error 801.
int WritePathHeader5(std::FILE* file, double D, double R, double L, int code, double height);
int WritePathHeader7(std::FILE* file, double D, double R, double L, int code, double height, double taper);
int WritePathHeader4(std::FILE* file, double D, double R, double L, int code);
// Flat diameter of a tapered cutter: D - 2((L - R) tan a + R / cos a).
double PathFlatDiameter(double D, double R, double L, double taper_degrees);

// 1 written, 0 after error 801.
int WritePathRecord(std::FILE* file, int type, double x, double y, double z, int feed, double i, double j,
                    double k);
// Copies the moves of the input toolpath with an approach and a retract at
// height; 0 after a write error, else 1.
int WritePathPoints(std::FILE* out, std::FILE* in, double height);

}  // extern "C"

namespace zor::toolpath {
// The lines the last ReadPathRecord consumed, exactly as they were in the
// file (each ended by a line feed): for copies that keep records whole.
const std::string& last_record_lines();
}  // namespace zor::toolpath
