#pragma once
// The deviation texts that follow the number of a dimension, and angles in
// degrees, minutes and seconds. The sign characters are those of the text
// fonts: 0x80 degree, 0x81 plus-minus.

// Angles of the following texts in degrees, minutes and seconds (nonzero)
// or as plain numbers.
void set_dms_format(int flag);
int dms_format();

// Line 0 or 1 of the deviations `upper` and `lower`: 0 with its text, its
// size factor and its start (*x, *y; the upper line is raised by half of
// (dx, dy)), or -1 when the line has no text.
int format_tolerance_text(int line, double upper, double lower, double dx, double dy,
                          double* factor, double* x, double* y, char* text);
// The angle in degrees, minutes and seconds, rounded to the drafting
// tolerance, after the sign character (0: "+" or "-").
void format_dms(double value, int sign, char* text);
