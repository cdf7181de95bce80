#pragma once
// The text parameter dialog ("TXTPAR") over the current text defaults:
// the font (stroke fonts of the fonts folder or TrueType families, with a
// sample), layout, alignment, per-character kind, width, height, the two
// spacings, angle and slant. Switching the font kind takes effect at once
// (also when the dialog is then cancelled). 1 on OK, 0 on Cancel.
extern "C" int TextParamsDialog(int);
// The same over the picked texts of the list (other objects are passed
// over): the first text's values are shown; OK gives each text the font,
// the six values, the alignment and the per-character kind, each text
// replaced as one undo step. 0 without a text in the list.
struct ObjectList2D;
int EditTextParamsDialog(ObjectList2D* texts);

// Back to the state at load: the dialog's place (tests).
void reset_text_params_dialog2d();
