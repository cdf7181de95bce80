#pragma once
// Drawing text through the clipboard: a sketch text whose first line
// begins with "zorva" pasted into the current detail line by line, and a
// text put onto the clipboard; and a window of the detail printed.
#include <cstddef>

extern "C" {
// The text command "paste": the clipboard's text, when it holds one,
// pasted as below. Returns 1.
int PasteClipboardText2D();
// The lines of text (size bytes as allocated, its terminating zero
// counted) carried out one by one as drawing commands; stops at a line of
// one character or less, or over 250, and at a text without a further line
// feed; nothing when the first line does not begin with "zorva". The
// detail is redrawn. Returns the number of lines passed on.
int PasteSymbolText2D(const char* text, size_t size);
// The text with its terminating zero onto the clipboard in place of what it
// held: 1 put, 0 when the clipboard could not be opened or the block not
// allocated (the clipboard then left empty).
int CopyTextToClipboard2D(const char* text);
}

void Zor2DRegisterClipboardText();

// The print command: the page asked for, the window's two corners picked,
// the window drawn scaled onto the framed page. 1 printed, 0 not.
extern "C" int PrintDetailWindow2D();
void Zor2DRegisterPrintWindow();
