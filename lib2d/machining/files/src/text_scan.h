#pragma once
// Bounded line reading and scanf-like number parsing for the text files of
// the toolpath readers. Parsing never reads past the line's terminator, and
// numbers out of range are clamped rather than left undefined.
#include <cstdio>
#include <cstddef>

namespace zor2d::detail {

// Parses values from text the way sscanf does for a format made of the
// characters of format: 'd' an int (int*), 'g' a finite double (double*;
// "nan" and "inf" are mismatches), ' ' any amount of white space, any other
// character a literal that must match. Returns the number of values stored
// before the first mismatch.
int ScanValues(const char* text, const char* format, ...);

// Reads one line of at most size - 1 characters into buffer, like fgets on a
// file opened in text mode: a CR before the LF is dropped, the LF is kept.
// A longer line is split (the rest comes with the next call). Returns 1 when
// something was read, 0 at the end of the file or on a read error.
int ReadTextLine(std::FILE* f, char* buffer, std::size_t size);

// Writes text as a text-mode stream of the target platform writes it: every
// LF that is not preceded by a CR goes out as CR LF. Returns 0, or -1 when
// the stream reports an error.
int WriteTextMode(std::FILE* f, const char* text);

// printf into the stream through WriteTextMode.
int PrintTextMode(std::FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace zor2d::detail
