#pragma once
// The contour engine for a program or library that uses it: include this
// one header.
//
// A contour is a BCnt head over a chain of BCntElement records, lines and
// arcs, each element holding the end point of its segment (the first
// element holds the start point); AddBCntElement appends an element,
// AddBCnt a head, UpdateBCnt measures a contour and tells whether it is
// closed, FreeBCntList frees a list of contours with their chains. Every
// record is allocated and freed by the engine.
//
// Offsets go through the typed entry zor::contour::Offset with an
// OffsetSettings record (contour/offset_settings.h): named modes, corner
// rules and flags in place of the positional numbers of the classic calls.
// The engine's tolerances (contour/tolerances.h) and its progress stack
// (contour/progress.h) are process-wide; a run changes the tolerances for
// its length and puts them back.
//
// The rest of the engine's calls (crossings, set combination, regions,
// clipping, distances, chain editing) are in the other headers of
// contour/, each included for what it holds.
#include "contour/chain_edit.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour/records.h"
#include "contour/tolerances.h"
