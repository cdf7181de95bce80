#pragma once
// The IGES and DXF translators: an IGES file or DXF drawing into a model
// text file that the core's model loader merges. Called like a program's main function: element 0 of
// the vector unused, 1 the IGES file, 2 the output, further elements the
// options of the import dialog; the option "-2" makes the output a drawing
// file of the 2D mode (.det) in place of a model text. The core sets the three handlers before
// each call; errors are reported through the error handler, never thrown.
#include "trans/export.h"

extern "C" {

using TransErrorHandler = int (*)(int message, ...);
using TransBreakHandler = int (*)();
using TransProgressHandler = int (*)(int op, double value);

TRANS_API void IGES_SetErrMesHandler(TransErrorHandler handler);
TRANS_API void IGES_SetBrkHandler(TransBreakHandler handler);
TRANS_API void IGES_SetProgressHandler(TransProgressHandler handler);

// 1 when the output was written (possibly without entities), 0 when the
// IGES file could not be read or the output not written (reported; no
// output file is left).
TRANS_API int TransIGES(int count, char** vector);

// The work of the IGES reader program ("igesread", which TransIGES runs
// for each file): reads input and writes the output (a drawing when
// drawing is nonzero, else a model text); skipped gets the number of
// objects left out. Returns the reader's exit status.
enum IgesReaderStatus {
  kIgesReaderWritten = 0,
  kIgesReaderUnreadable = 1,
  kIgesReaderEmpty = 2,
  kIgesReaderNotWritten = 3,
  kIgesReaderCrashed = 4,
};
TRANS_API int TransIgesReadFile(const char* input, const char* output, int drawing, long* skipped);

// The DXF translator, called as TransIGES: points, lines, polylines, arcs,
// circles, ellipses and splines of the ENTITIES section and of the blocks
// it inserts. Reports through the handler set with IGES_SetErrMesHandler.
TRANS_API int TransDXF(int count, char** vector);

// The host's registration of the entries above with the core.
TRANS_API int TransRegisterEntries();

}  // extern "C"
