#pragma once
#include "uvpost/export.h"
// Rewriting an APT file before postprocessing: runs of GOTO points replaced
// by lines and circular or helical arcs within an accuracy, or the moves
// snapped to a grid and split so that the axes move separately (2.5D).

namespace uvpost {

// Classifies a line by a keyword table (1-based kind, 0 for none); returns
// the text after the keyword, or null.
UVPOST_API const char* MatchAptStatement(const char* const* table, int table_size, const char* line, int* kind);

// Results of the rewriters. The output is written through the platform's
// file replacement: it takes its name only when the rewrite is done, so
// on any other result a file of that name is as it was (the output may
// name the input itself).
enum AptRewriteResult {
  kRewriteDone = 0,
  kRewriteIoError = 1,    // input unreadable, output not created or not written
  kRewriteCancelled = 2,  // the progress bar was cancelled (asked at every line and within
                          // long grid moves)
  kRewriteBadStep = 3,    // an accuracy or grid step that is not a positive number
  kRewriteOutOfRange = 4, // a point with no grid index (2^28 steps or more from 0)
};

// kind 0..4 (circular XY, helical XY, helical, circular, linear), accuracy
// t, radius limits a and b (either order).
UVPOST_API int AptApproximate(const char* input, const char* output, int kind, double accuracy, double radius_a,
                   double radius_b);
// mode 0 2.5D, 1 2D (XY), 2 both lesser axes separately; grid step h.
UVPOST_API int Apt25DPostprocess(const char* input, const char* output, int mode, double step);

}  // namespace uvpost
