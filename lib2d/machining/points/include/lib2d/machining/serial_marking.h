#pragma once
// Serial marking of a numbered part: one marking toolpath per copy, the
// serial texts of the pick showing each copy's number, each copy stored
// with the comment "Mark n" and, when asked, postprocessed at once.
#include <string>

struct Text2D;

namespace zor2d {

// The serial format of a text when it reads one integer, else "%d".
const char* SerialFormatOf(const char* format);
// A text with a serial record shows `number` in its format and is laid out
// again (not drawn); false when the text could not be made.
bool ShowSerialNumber(Text2D* t, int number);
// The NC program's name for an APT file: ".A05" gives ".M05", any other
// extension ".msh".
std::string NcNameOfApt(const std::string& apt);
// The stored toolpath through the APT file to its NC program with the
// current postprocessor; the APT file, and the program file its generation
// left (when it made it), removed. 1 when made.
int PostprocessStoredCopy(const char* toolpath);

}  // namespace zor2d

// Case 19 of the milling group; 1 when the copies were made.
extern "C" int SerialMarkingCommand(int);
void Zor2DRegisterSerialMarking();
