#pragma once
// Texts between the OEM code page (toolpath comments and names in files)
// and the ANSI code page (what the user sees), converted in place.

// 1 converted (a null text counts as converted), 0 with message 201 when
// the work copy cannot be made (the text is then unchanged).
int OemToAnsiInPlace(char* text);
int AnsiToOemInPlace(char* text);
