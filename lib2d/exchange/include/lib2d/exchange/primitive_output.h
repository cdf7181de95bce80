#pragma once
// The one switch through which the strokes of texts reach what is being
// produced: the text renderers hand every character over as primitives
// (move, line, arc through three points, spline, Bezier segment), and the
// current output target receives them. A writer sets the target, outputs
// its texts and sets the target back to 0.
#include <cstdio>

struct SplineData2D;
struct Text2D;

namespace zor2d {

enum PrimitiveOutput : int {
  kPrimNone = 0,
  kPrimModelText = 1,
  kPrimPlot = 2,
  kPrimCoreObjects = 3,
  kPrimContourBuilder = 4,
  kPrimPostScript = 5,
  kPrimPathText = 6,
};

int SetPrimitiveOutput(int code);
int GetPrimitiveOutput();
void SetPlotterOutputStream(std::FILE* f);
void SetMetafileOutputStream(std::FILE* f);
void SetPostScriptOutputStream(std::FILE* f);

void PrimMoveTo(double x, double y);
void PrimLineTo(double x, double y);
void PrimArcTo(double xm, double ym, double xe, double ye);
void PrimSplineTo(SplineData2D* spline, double xe, double ye);
void PrimBezierTo(const double xs[4], const double ys[4]);
void PrimEndPath();

// Renders one character of a text (the one at `character`) from the
// running position along the width and height vectors and advances the
// position by the character's width; with draw 0 it only advances. Tests
// install their own; null (the default) takes the text's font.
using TextStrokeRenderer = void (*)(const Text2D* text, const char* character, const double width[2],
                                    const double height[2], double* x, double* y, int draw);
void SetTextStrokeRenderer(TextStrokeRenderer renderer);
// The strokes of one text at the current target, straight or along its
// arc; a stroke of the contour builder closes when it returns to its start
// within 1 % of the height.
void OutputTextStrokes(const Text2D* text);
// The strokes of a dimension's text and of its deviation texts (`upper`
// and `lower`, smaller beside the number).
void OutputDimensionTextStrokes(const Text2D* text, double upper, double lower);

// The strokes of a text, or of a dimension's text and its deviations,
// written to a file stream of the plot, metafile or PostScript output; the
// target and the stream are set for the call and cleared after it.
enum class StrokeStream { Plotter, Metafile, PostScript };
void WriteTextStrokes(StrokeStream kind, std::FILE* f, const Text2D* text);
void WriteDimensionTextStrokes(StrokeStream kind, std::FILE* f, const Text2D* text, double upper, double lower);

}  // namespace zor2d
