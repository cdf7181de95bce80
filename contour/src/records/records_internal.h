#pragma once
// Copies of single elements and of the words that travel with them.
#include "contour/records.h"

// Appends a byte-for-byte copy of src after the cursor, the last element of
// its chain (or null to start a chain); the copy's links are its own.
int AppendElementCopy(BCntElement** cursor, const BCntElement* src);
// Copies the words that travel with an element besides its geometry:
// pointFlag, linkIn, linkOut, pointLink, codeIn, codeOut, segLink1, segLink2.
void CopyElementWords(BCntElement* dst, const BCntElement* src);
