#pragma once
// The APT generator: turns a machining program file into APT text.
//
// It reads the program file (its enabled operations, each with its block
// of technology values, and the program-wide values) and the toolpath file
// each operation names (the program's folder and name with the extension
// "." and the toolpath number), and writes the APT file beside the program
// file (extension pNN gives ANN):
//   PARTNO/ title, then per operation REMARK/ name, CUTTER/ D, R (from
//   the toolpath's tool line), TOOLNO/, SPINDL/ speed, CLW, COOLNT/ ON|OFF,
//   the moves, CYCLE/ for the marks 700 to 709 of drilling toolpaths
//   (700 CYCLE/OFF) and CUTCOM/ for the cutter compensation marks of
//   others (700 OFF, 705 and 707 LEFT, 706 and 708 RIGHT), commands (STOP, OPSTOP, ROTATE/, ORIGIN/, the APT text
//   of a text command verbatim, the statements of an included APT file),
//   and FINI. Lines end with LF.
// Moves: GOTO/ x, y, z; RAPID before a move of feed index 2, 3 or 6,
// otherwise FEDRAT/ with the operation's plunge (index 0), reduced (5) or
// working feed when it changes. An arc through a middle point (a point of
// negative code, then the end point) and an arc record 1020 ("1020 r cx cy
// s": about (cx, cy) from the last point to the next, s +1 counter-
// clockwise, -1 clockwise) become ARCSLP/ in the plane they lie in (a full
// circle as two halves); an arc in a plane the machine has no arcs for
// becomes straight moves within 0.001 of it. The pass end 900 separates
// passes; the end record 999 ends the moves.
// Heights of a 2D toolpath (no tool axes, no feed index above 3, no 4-axis
// tool line) are coded: a point of feed index 0, 1 or 2 takes the
// operation's working height for z 0 (and below), one more up to z 2, the
// begin height up to 501 and the safe height up to 1001.
// In a 3-axis milling operation the tool keeps out of the part between
// cuts (src/safe_moves.h): a rapid move goes sideways only at or above the
// safe height, a 2D toolpath's rapid move ends at the begin height at the
// lowest (a plunge goes on from there), the first move is reached from the
// safe height over it, the operation ends at its safe height, and every
// move that only goes down runs at the plunge feed.
// A toolpath record that cannot become statements refuses the program
// with an error naming the toolpath, the record and its line.
#include "platform/win_types.h"
#include "agen/export.h"

extern "C" {

// Writes the APT file of the program file. 1 when written; 0 after an
// error message, and then no APT file of that program is left.
AGEN_API int agen_main(const char* program_path, HWND owner);

// Registers agen_main with the core's entry table.
AGEN_API int AgenRegisterEntries();

}  // extern "C"
