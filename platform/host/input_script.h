#pragma once
// A recorded session of a person's input for the screen (a .zin file), one
// action a line; '#' starts a comment, texts and files in double quotes:
//   move X Y                     the pointer to desktop pixel X Y
//   click [left|middle|right] [X Y], double [BUTTON] [X Y]
//   down BUTTON [X Y], up BUTTON [X Y]
//   drag BUTTON X1 Y1 X2 Y2 [STEPS]
//   wheel N [X Y]                N notches, positive away from the person
//   key NAME, keydown NAME, keyup NAME   (Return, Escape, Tab, BackSpace,
//                                Delete, Insert, Home, End, Prior, Next,
//                                Left, Right, Up, Down, F1..F12, space,
//                                a letter or digit; ctrl+, shift+, alt+)
//   type "TEXT"                  typed characters (UTF-8)
//   wait MS                      a pause
//   idle                         until the program rests and the screen shows it
//   shot "FILE.png"              the picture the screen shows
//   close                        the desktop window's close button
// Each action after the pointer and key presses waits until the program
// rests, as a person waits to see what happened.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core_entry.h"
#include "platform/window.h"

namespace zorhost {

struct InputStep {
  std::string verb;
  std::vector<std::string> args;
  std::string origin;  // "file:line"
};

struct InputScript {
  std::vector<InputStep> steps;
};

// Reads and checks a session; false with the reason (file and line).
bool load_input_script(const std::string& path, InputScript& script, std::string& why);
bool parse_input_script(const std::string& text, const std::string& origin, InputScript& script, std::string& why);

// Plays the session in a thread of its own on the open screen; the main
// window is closed at its end unless the session closed it.
void start_input_script(InputScript script, HWND main, ZorDrawingPendingFn drawing);

// The virtual key and modifiers of a key name ("ctrl+s"); 0 for none.
struct KeyChord {
  int key = 0;
  bool ctrl = false, shift = false, alt = false;
};
KeyChord key_chord(const std::string& name);

}  // namespace zorhost
