#pragma once
// The postprocessor engine: runs a postprocessor script (".pss", the macro
// language with the NC block formatter of postaux) over an APT file and
// writes the NC program.
//
// The script contract
// -------------------
// A script is a set of procedures; statements outside procedures are not
// run. The engine reads the APT file one statement at a time (one line; a
// line ending in "$" continues on the next) and calls the procedure named
// "APT_" followed by the statement's major word: GOTO/ calls APT_GOTO(),
// RAPID calls APT_RAPID(), FINI calls APT_FINI(). A statement whose word
// has no procedure goes to APT_ANY() when the script has one and is skipped
// otherwise. POST_BEGIN() runs before the first statement (set the zna_*
// formats and call MASH_CREATE there) and POST_END() after the last (call
// MASH_FINISH there). Procedures take no arguments and are recognised by
// their declaration line "SUB APT_<WORD>()" in the script file itself.
//
// Names every procedure sees (set by the engine before each call):
//   APT_WORD$   the major word in upper case ("GOTO", "FEDRAT", "RAPID")
//   APT_TEXT$   the statement after its "/" (blanks trimmed; "" without "/")
//   APT_LINE#   the statement's line number in the APT file
//   APT_NUM#    how many numbers the statement holds
//   APT_V1 .. APT_V9   the numbers in order (0 when absent)
//   APT_W1$, APT_W2$, APT_W3$   the words among the values, in order ("XY", "CLW")
//   APT_X, APT_Y, APT_Z   the current point: the last GOTO/ or FROM/, or
//               the end of an ARCSLP/ once its procedure has run (modal)
//   APT_FEED    the last FEDRAT/ value (modal; 0 before the first)
//   APT_RAPID#  1 from a RAPID statement until the next GOTO/ has been handled
//   APT_TOOL#   the last TOOLNO/ or LOADTL/ number (modal)
//   APT_SPINDLE the last SPINDL/ speed (modal)
//   APT_CYCLE#  the canned cycle in force: the first number of the last
//               CYCLE/, 0 before any and after CYCLE/ OFF or CYCLE/ 0 (modal)
//   APT_C1 .. APT_C9   the numbers of that CYCLE/ (0 when no cycle is on)
// zna_msh_file$ holds the NC file path; the script leaves it as it is.
// Scripts keep their own state between calls in the zna_* names of
// postaux; APT_* names may be assigned but are reset for every statement.
//
// Errors stop the run: the message procedure gets the engine's code (the
// message shown is 20000 plus the code) and Post returns it.
#include <cstdarg>

#include "post/export.h"

extern "C" {

// Fraction done, 0..1. The result is not looked at: one caller always
// returns 1 and expects the whole file converted.
typedef int (*PostProgressProc)(double fraction);
// A text (may be null), a code, and the arguments of the code's message.
typedef int (*PostOutMessProc)(const char* text, int code, va_list args);
// A prompt and a 256-byte buffer the user edits; nonzero when confirmed.
typedef int (*PostEditStrProc)(const char* prompt, char* buffer);

POST_API void SetProgressProc(PostProgressProc proc);
POST_API void SetOutMessProc(PostOutMessProc proc);
POST_API void SetEditStrProc(PostEditStrProc proc);

// Codes of Post and of its messages.
enum PostResult {
  kPostDone = 0,
  kPostAptUnreadable = 11,     // "%s": the APT file
  kPostScriptMissing = 12,     // "%s": the script
  kPostScriptStopped = 13,     // "%s": the script; the text is the interpreter's error
  kPostWorkFileFailed = 14,    // "%s": the engine's work file
  kPostBadStatement = 15,      // "%d": the APT line
  kPostNcNotWritten = 16,      // "%s": the NC file
  kPostBadNumber = 17,         // "%d", "%s": the APT line and what is wrong with its number
};

// Numbers of an APT statement beyond this (or not finite) are refused, and
// so are a FEDRAT/ not above 0 and a SPINDL/ below 0 or beyond the feed
// and spindle limit: no NC program is written from them.
inline constexpr double kPostNumberLimit = 1e9;
inline constexpr double kPostFeedLimit = 1e6;

// Converts apt into nc with script. 0 when the NC file was written; on
// any other code the NC file is left as it was.
POST_API int Post(const char* apt, const char* nc, const char* script);

}  // extern "C"
