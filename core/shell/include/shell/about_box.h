#pragma once
// The about box (command 40305) and the print job of the drawing commands.
#include "platform/win_types.h"

extern "C" {

int AboutBox(int sub_code);
// Headless there is no printer: the job "Print1: Printing" is announced
// and no device context is given (0, as for a cancelled printer dialog).
HDC ZorStartPrinter(int* width, int* height);
// 1 when the page and the document were ended; 0 for no context.
int ZorStopPrinter(HDC dc);

}  // extern "C"
