#pragma once
// Styling and folding of script text in the editing component, and the
// component's set-up of styles, margins and markers.
#include "api_words.h"
#include "component.h"
#include "script_scanner.h"

namespace zsledit {

// Styles and folds [start, end), which starts at the start of a line: each
// token gets its kind as style (names of the API word list become built-in
// functions, tokens with the error mark get 32 more); block keywords raise
// and lower the fold level, a line that opens a block becomes a header.
void UpdateFolding(const Component& sci, ScriptScanner& scanner, const ApiWordList& api, long start, long end);

void SetupEditorStyles(const Component& sci);

}  // namespace zsledit
