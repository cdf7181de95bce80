#pragma once
// The font choice of 2D texts ("TXTWIN"): the TrueType families of the
// machine, or a stroke font file typed in, with a preview of the choice.

extern "C" {

// name: a buffer of at least 256 characters holding the font in use, which
// the dialog offers first ("standart.zkf" when it is empty). 1 with the
// chosen name in the buffer, 0 when cancelled (the buffer unchanged).
int TextFontDialog(char* name);

}  // extern "C"
