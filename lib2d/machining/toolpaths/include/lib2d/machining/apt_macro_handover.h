#pragma once
// APT toolpaths handed to a script: an APT file whose MACRO statement
// names a script of the 2D mode gets its remark, its named values, its
// moves and its contour procedures passed to that script, which then runs.
// The same contour procedures ("PROCEDURE/n", FROM, GOTO, ARCSLP lines,
// "RETURN") are how scripts exchange machining contours.
#include <cstddef>
#include <cstdio>
#include <string>

#include "contour/records.h"

namespace zor2d {

// The keyword a line begins with (blanks between its letters passed over,
// within the first 20 characters): its index 1..13 and the text after it,
// or null with index 0.
const char* MatchAptKeyword(const char* line, int* index);

// The 14 substitution values formatted anew (TLN "%d", the others "%g").
void FormatAptNames();
// The text in upper case with "$NAME" replaced by a blank and the name's
// value ("{...}" without the blank); at most size - 1 characters.
std::string SubstituteAptNames(const std::string& text);
// The settings pass: the number of the last "RETRACT/UP,n" line becomes
// the HSF value of later hand-overs.
void ReadAptSettings(const char* path);

// The contour procedures: written (outer contours and islands oriented
// first) and one procedure read back into the contour builder.
void WriteAptContour(std::FILE* f, const BCntElement* first);
void WriteAptContours(std::FILE* f, BCnt* list);
void ReadAptContours(std::FILE* f);

// The hand-over of an APT file; the contours read from it while its
// script runs (null outside a run).
void AptRemarksToMacro(const char* path);
BCnt* GetAptMacroContours();

// Reads a whole line of at most limit characters (the rest of a longer one
// is passed over); false at the end of the file.
bool ReadBoundedLine(std::FILE* f, std::string& line, size_t limit);

// Fills the APT drawer of the toolpath display and the contour rows of the
// script functions.
void RegisterAptMacroHandover();
// Fills the hooks of the script rows that build machining contours, read
// toolpaths or run the interactive contour tests.
void RegisterMachiningMacroRows();
// Resets the kept HSF value (tests).
void ResetAptMacroHandover();

}  // namespace zor2d
