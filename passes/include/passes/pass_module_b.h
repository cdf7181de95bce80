#pragma once
// Pass module B: offset pocketing. The caller gives the equidistant loops it
// has computed (closed contours the tool centre follows; the id of a loop
// is its offset rank, so loops with equal consecutive ids form one group)
// and the clearance contours the tool must keep away from. The module nests
// the loops into trees, chooses the entry of every tree, links the loops
// with short connecting moves and writes the moves into a new path of the
// path accumulator.
//
// Mode bits: 1 ramp entry, 16 arc entry (16 wins), 4 and 8 a start point is
// given (8: the approach to the start loop is built like a link move), 32 the
// tool must not plunge (a tree that takes neither an arc nor a ramp is
// skipped). A tree whose loops cannot take the chosen entry falls back to the
// next one the mode permits: arc, then ramp, then plunge.
//
// After the layers the module cuts the material no layer reached (farther
// than the tool radius from every cutting move, yet within reach of the tool)
// with clean-up moves that pass the clearance test like any link.
#include "contour/records.h"
#include "passes/export.h"

// Results of PassModuleBRun.
inline constexpr int kPassBDone = 0;
inline constexpr int kPassBOutOfMemory = 1;
inline constexpr int kPassBNothing = 2;        // no clearance contour, no loop, first group empty
inline constexpr int kPassBOutsideRoots = 5;   // a loop of a later group lies in no root
inline constexpr int kPassBNoLink = 6;         // a loop or a tree could not be linked or entered
inline constexpr int kPassBPathFailed = 9;     // the path accumulator failed
inline constexpr int kPassBCancelled = 10;
// The path is made, but one or more trees took no entry and were left uncut:
// PassModuleBSkippedArea names them.
inline constexpr int kPassBTreesSkipped = 11;
inline constexpr int kPassBNoPlunge = 32;         // mode bit
inline constexpr int kPassBSkippedMessage = 957;  // numbered message per skipped area

PASSES_API void PassModuleBInit(int tag, int mode, int sense, double toolDiameter, double cornerTerm,
                     double spareDistance, int spareValue, double step, double startX,
                     double startY, double rampX, double rampY, double allowance,
                     double entrySize);
PASSES_API void PassModuleBGetParams(int* tag, int* mode, int* sense, double* toolDiameter,
                          double* cornerTerm, double* spareDistance, int* spareValue,
                          double* step, double* startX, double* startY, double* rampX,
                          double* rampY, double* allowance, double* entrySize);
// Runs the module; `path` receives the finished path (the caller frees it
// with PathPointsFree). The clearance contours lose the arc marks of their
// non-arc elements; neither list is freed. The engine tolerances in force
// before the run are restored on every way out.
PASSES_API int PassModuleBRun(BCnt* clearance, BCnt* loops, BCnt** path);

// Clean-up of the material the layers left: on (1) unless switched off.
PASSES_API void PassModuleBSetCleanUp(int on);
PASSES_API int PassModuleBCleanUp();
// Areas the last run skipped: their number, and area `index` (a point of it
// and its size in mm^2); 0 when there is no such area.
int PassModuleBSkippedCount();
int PassModuleBSkippedArea(int index, double* x, double* y, double* area);
// The text of message 957 for area `index` into `text` (empty when there is
// no such area); the length it needed.
int PassModuleBSkippedText(int index, char* text, int size);
