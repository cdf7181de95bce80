// The translator's entries, registered with the core by name.
#include "base/entry_table.h"
#include "trans/trans.h"

// Casting to void* drops each function's signature so that one call can register them all; whoever
// takes an entry back by name must cast it to its exact type before calling.
extern "C" int TransRegisterEntries() {
  ZorRegisterEntry("TransIGES", reinterpret_cast<void*>(TransIGES));
  ZorRegisterEntry("TransDXF", reinterpret_cast<void*>(TransDXF));
  ZorRegisterEntry("IGES_SetErrMesHandler", reinterpret_cast<void*>(IGES_SetErrMesHandler));
  ZorRegisterEntry("IGES_SetBrkHandler", reinterpret_cast<void*>(IGES_SetBrkHandler));
  ZorRegisterEntry("IGES_SetProgressHandler", reinterpret_cast<void*>(IGES_SetProgressHandler));
  return 1;
}
