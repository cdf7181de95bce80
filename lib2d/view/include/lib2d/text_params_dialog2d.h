#pragma once
// The text parameter dialog ("TXTPAR") over the current text defaults:
// the font (stroke fonts of the fonts folder or TrueType families, with a
// sample), layout, alignment, per-character kind, width, height, the two
// spacings, angle and slant. Switching the font kind takes effect at once
// (also when the dialog is then cancelled). 1 on OK, 0 on Cancel.
extern "C" int TextParamsDialog(int);

// Back to the state at load: the dialog's place (tests).
void reset_text_params_dialog2d();
