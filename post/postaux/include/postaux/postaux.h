#pragma once
#include "postaux/export.h"
// The NC block formatter: an extension of the macro language with which
// postprocessor scripts build an NC program block by block (MASH_*, CDR_*,
// G/M code functions, NUM_FMT and the zna_* names).
extern "C" {

// The postprocessor engine's message routine: a text and a code.
typedef int (*PostMessageProc)(const char* text, int code);

// Registers the 17 functions and the zna_* names with the interpreter and
// keeps the message routine (used by NUM_FMT and for write errors of the NC
// file). The host calls it before every script run, after it has cleared
// the interpreter's call table. Returns its argument.
POSTAUX_API PostMessageProc InitMacroDopTab(PostMessageProc message);

// Drops a program that a stopped run left unfinished (its work file is
// removed; nothing reaches the NC file). A host that converts one file per
// run calls it before and after each run; without it an unfinished program
// continues in the next run.
POSTAUX_API void AbandonNcProgram();

}  // extern "C"
