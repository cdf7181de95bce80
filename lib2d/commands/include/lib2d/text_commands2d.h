#pragma once
// The text commands: texts written line by line (straight, or along an arc
// whose radius shrinks by a line pitch from line to line), numbered texts,
// and the lines of a text file written as texts, with simple tables drawn
// as lines. The current text parameters (settings2d().text, the font) give
// the texts their look; each run of lines is one undo step.
#include <string>

#include "lib2d/detail.h"
#include "lib2d/export.h"

namespace zor2d {

// The numbering format applied to a number: its first integer conversion
// (%d or %i with flags and a width up to 99) takes the number, "%%" is a
// percent sign, and any other percent sign is written as it stands, so that
// no format a user types reads more than the one number.
ZOR2D_API std::string FormatSerialNumber(const char* format, int number);
// A text of the current parameters at (x, y), drawn; along the arc
// (centre x, y and radius) when `arc` is given. Null when refused.
Text2D* CreateTextFromParams(const char* string, double x, double y, int alignment,
                             const double* arc);

// numbered 0: plain texts (M2D_Text 3), 1: numbered texts (14).
ZOR2D_API void WriteTextCommand(int numbered);
// The lines of a chosen text file as texts (M2D_Text 10).
ZOR2D_API void TextFileCommand();
// The lines of the file as texts from (x, y), along the arc (centre x, y,
// radius) when given, in one undo step: 0, 103 at a line with a control
// character (the lines before it stay), 110 when the file cannot be opened
// (each said).
ZOR2D_API int WriteTextFile(const char* path, double x, double y, const double* arc);

// Edit a picked text's string or numbering (M2D_Text 5), move a picked
// text (6), turn selected texts into geometry (9); one undo step each.
ZOR2D_API void EditTextStringCommand();
ZOR2D_API void MoveTextCommand();
ZOR2D_API void TextsToGeometryCommand();
// The current font chosen from the font list with its character table
// shown and confirmed (M2D_Text 1); selected texts given a font of the list
// (4, no undo step); the text parameter dialog applied to selected texts
// (7, a step per text); characters of picked texts dragged to adjust their
// spacing (8, no undo step: Esc puts the text back as it was picked).
ZOR2D_API void ChooseFontCommand();
ZOR2D_API void ChangeTextFontCommand();
ZOR2D_API void TextParametersCommand();
ZOR2D_API void AdjustCharacterSpacingCommand();

struct TextCommandsState2D {
  double arcAngle, arcRadius;
  int serialStart, serialStep;
  std::string serialFormat;
};
ZOR2D_API TextCommandsState2D text_commands_state2d();
ZOR2D_API void reset_text_commands2d();

extern "C" ZOR2D_API int NewText2D(int numbered);
extern "C" ZOR2D_API int TextsFromFile2D(int);
extern "C" ZOR2D_API int ChangeTextString2D(int);
extern "C" ZOR2D_API int MoveText2D(int);
extern "C" ZOR2D_API int TextToStrokes2D(int);
extern "C" ZOR2D_API int ChooseCurrentFont2D(int);
extern "C" ZOR2D_API int ChangeTextFont2D(int);
extern "C" ZOR2D_API int TextOperation2D(int);
extern "C" ZOR2D_API int TextAlongCurve2D(int);

}  // namespace zor2d
