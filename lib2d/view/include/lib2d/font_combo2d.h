#pragma once
// The editable font combo box of the font dialogs.
#include <string>
#include <vector>

#include "platform/win_types.h"

// Fills the combo with the names and shows `shown`, selected when listed.
void FillFontCombo2D(HWND dialog, int combo, const std::vector<std::string>& names, const std::string& shown);
// The choice: the selected item, else the typed text.
std::string FontComboChoice2D(HWND dialog, int combo);
