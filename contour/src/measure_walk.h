#pragma once
// Measuring walks over element chains beyond MeasureElements, and what they
// leave for the steps after them (not installed).
#include <vector>

#include "contour/records.h"

// Each arc's centre refitted to its ends (RefitArcCentre), then the chain
// measured as MeasureElements does, in one walk; the chain's length.
double RefitAndMeasureElements(BCntElement* chain);

// RefitAndMeasureElements but for the lengths: each arc refitted and the
// back links set, the lengths left as they are.
void RefitElements(BCntElement* chain);

// MeasureElements, keeping the chord of each element from the one before,
// in chain order (none kept where memory runs out), and noting whether any
// element is an arc.
double MeasureElementsKeepingChords(BCntElement* chain, std::vector<double>* chords,
                                    bool* anyArc);
// ReverseElements for a chain whose back links stand, as measuring leaves
// them: the walk that sets them again is left out.
void ReverseMeasuredElements(BCntElement** chain);
// MeasureElements for a chain reversed (ReverseElements) since `chords`
// were kept for it: the same lengths, without measuring a chord again.
double MeasureReversedElements(BCntElement* chain, const std::vector<double>& chords);

// What the orientation of a chain learns on its walks: the chain's extents
// and its chords.
struct OrientationFacts {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::vector<double> chords;
  bool anyArc = false;
  // Whether the extents hold for the chain turned round as well: the
  // smallest and largest of its points, met in the other order, are the
  // same bits unless one is a zero, which either sign may give; the quarter
  // points of arcs are tested anew.
  bool HoldReversed() const {
    return !anyArc && xmin != 0 && ymin != 0 && xmax != 0 && ymax != 0;
  }
};
// ContourOrientation, leaving its facts.
int ContourOrientationNoting(BCntElement* chain, OrientationFacts* facts);

// NormalizeElementsNoting for a chain reversed since its orientation kept
// `facts`, which it measures without its chords' roots.
int NormalizeReversedNoting(BCntElement* chain, const OrientationFacts& facts,
                            bool* onlyMeasured);
// ApplyClosedAndExtents for a chain ending at `last`, whose extents the
// orientation's facts hold: nothing changed it since.
void ApplyClosedKnowingExtents(BCnt* head, BCntElement* last, const OrientationFacts& facts);
