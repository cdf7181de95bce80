#pragma once
// A dialog with one control of every kind, two radio buttons in each of two
// group boxes, and a drop list of three items.
#include "zsldlg/rrc_file.h"

namespace zsldlgtest {

zsldlg::RrcDialog sample_dialog();
// A 2 x 2 bitmap file of 24 bits per pixel.
std::vector<uint8_t> small_bitmap();

}  // namespace zsldlgtest
