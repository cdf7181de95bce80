#pragma once
// The eleven pages of the table-postprocessor editor.
#include "page_dialog.h"

namespace ptable {

// The page that the main dialog's button id opens; null for other ids.
const Page* page_of_button(int id);

}  // namespace ptable
