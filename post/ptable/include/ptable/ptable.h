#pragma once
#include "ptable/export.h"
// The table-postprocessor editor: the main dialog with its eleven pages,
// reading, browsing and saving. The core reaches it from its APT menu
// through the entry table.

extern "C" {

// Runs the editor's main dialog over the graphic window. Accepted: writes
// the script (1 written, 0 not); cancelled or not shown: 0, nothing written.
PTABLE_API int POSTPAR_infc_new();
// The editor's test form: the same main dialog from the 2D templates
// (POST_MAIN), run over the graphic window by the script functions
// TEST_PROCEDURE and TEST_PROCEDURE3. Accepted: writes the script "test"
// over the template "shape_iso" (1 written, 0 not); cancelled or not
// shown: 0, nothing written.
PTABLE_API int TablePostTestForm();
// Registers the editor's entries with the core (called by the host once the
// library is loaded).
PTABLE_API int PtableRegisterEntries();

}
