#pragma once
// The program settings dialog, the APT rewriting options and the number
// reader that splits a program title into its number and comment.
#include "platform/win_types.h"
#include "uvpost/export.h"

namespace uvpost {

// "APTSETTINGS": 0 cancelled, 1 confirmed, 2 confirmed with the start-point
// pick (button 1326), 3 confirmed with the stock block taken from the
// drawing. Every confirmation stores the values and writes mode.stg.
UVPOST_API int APT_Settings(HWND owner);
// "TRANSAPT": 1 confirmed (lines 19 and 20 of the settings changed in
// memory), 0 cancelled.
UVPOST_API int AptRewriteDialog(HWND owner);

// Reads a number that may be an angle: degrees, then a byte 0xF8 (the
// degree sign of code page 866), minutes and an apostrophe, seconds and a
// double quote; a sign, one decimal point per part and an exponent ("E").
// Returns the position after the last character taken (the start when
// nothing was taken), null on a malformed number; *value gets the number.
UVPOST_API const char* ParseAngleNumber(const char* text, double* value);
// The leading number of a text, truncated toward zero. When a number was
// taken, the character after it in text is overwritten with "," and the
// position after that comma is returned; when none, *value is 0 and text is
// returned; null when the number is malformed.
UVPOST_API char* ParseLeadingInteger(char* text, int* value);

// A title's number and comment: the number is the characters the reader
// takes ("1" when none, or when they are malformed), the comment what
// follows the character after them.
UVPOST_API void SplitProgramTitle(const char* title, char* number, int number_size, char* comment, int comment_size);

}  // namespace uvpost
