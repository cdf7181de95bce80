#pragma once
// The APT generator: turns a machining program file into APT text.
//
// It reads the program file (its enabled operations and program-wide
// values), the settings file "mode.stg" of the program's folder (the
// technology heights that stand in for the symbolic heights of 2D
// toolpaths) and the toolpath file each operation names (the program's
// folder and name with the extension "." and the toolpath number), and
// writes the APT file beside the program file (extension pNN gives ANN):
//   PARTNO/ title, then per operation REMARK/ name, CUTTER/ D, R (from
//   the toolpath's tool line), TOOLNO/, SPINDL/ speed, CLW, COOLNT/ ON|OFF,
//   FEDRAT/ (the operation's feedrates; a toolpath's record 1008 replaces
//   them), RAPID + GOTO/ for moves of feed class 2, GOTO/ for the others,
//   ARCSLP/XY,CLW|CCLW,x,y,z,cx,cy,r for an arc record 1020 ("1020 r cx cy
//   flag": the next position is reached along an arc about (cx, cy), r < 0
//   clockwise), CYCLE/ for the marks 700 to 709 of drilling toolpaths
//   (700 CYCLE/OFF), commands (STOP, OPSTOP, ROTATE/, ORIGIN/, the APT text
//   of a text command verbatim, the statements of an included APT file),
//   and FINI. Lines end with LF.
// Feed classes of position records: 2 rapid, 3 plunge, 4 reduced, 5 safe,
// 6 and 7 the sixth and seventh feedrate, any other the working feed.
// z at or above 500 in a 2D toolpath is symbolic: 1000 the safe height,
// 600 and 500 the begin height; other values are taken as they stand.
#include "platform/win_types.h"
#include "agen/export.h"

extern "C" {

// Writes the APT file of the program file. 1 when written; 0 after an
// error message, and then no APT file of that program is left.
AGEN_API int agen_main(const char* program_path, HWND owner);

// Registers agen_main with the core's entry table.
AGEN_API int AgenRegisterEntries();

}  // extern "C"
