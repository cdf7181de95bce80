#pragma once
#include "ptable/export.h"
// The table-postprocessor editor: the main dialog with its eleven pages,
// reading, browsing and saving. The core reaches it from its APT menu
// through the entry table.

extern "C" {

// Runs the editor's main dialog over the graphic window. Accepted: writes
// the script (1 written, 0 not); cancelled or not shown: 0, nothing written.
PTABLE_API int POSTPAR_infc_new();
// Registers the editor's entry with the core (called by the host once the
// library is loaded).
PTABLE_API int PtableRegisterEntries();

}
