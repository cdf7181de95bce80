// The IGES file of the marked elements and contours of a detail (texts and
// dimensions are not written).
#include <cstdio>

#include "lib2d/detail.h"
#include "lib2d/exchange/drawing_file.h"
#include "lib2d/exchange/drawing_walker.h"
#include "lib2d/exchange/drawing_writers.h"
#include "lib2d/exchange/iges_drawing.h"
#include "lib2d/view2d.h"
#include "model/iges_writer.h"

namespace zor2d {
namespace {

constexpr const char* kSystem = "Zorva-3D";

// The first failed entity ends the writing: the file is not replaced.
class IgesDrawing : public DrawingWriter {
 public:
  bool ok() const { return ok_; }

  void point(const Element2D&, double x, double y) override { put(e_.point(x, y)); }
  void line(const Element2D&, int, double x1, double y1, double x2, double y2) override {
    put(e_.line(x1, y1, x2, y2));
  }
  // The direction argument is not needed: the centre and inner point come from the element, and
  // the entity works out the sense of rotation from the three points.
  void arc(const Element2D& e, int, double x1, double y1, double x2, double y2) override {
    const ArcData2D& a = e.geom.arc;
    put(e_.arc(a.cx, a.cy, x1, y1, a.inner_x, a.inner_y, x2, y2));
  }
  void circle(const Element2D&, double cx, double cy, double r) override { put(e_.circle(cx, cy, r)); }
  void spline(const Element2D&, int, const SplineData2D& s) override { put(e_.spline(s)); }
  void contour_begin(const Contour2D&, double, double) override {
    // Members follow between this call and contour_end, which is what lets the composite find them
    // by counting. After a failure no new group is opened.
    if (ok_) e_.composite_begin();
  }
  void contour_end(const Contour2D&, double, double) override { put(e_.composite_end()); }

 private:
  // The flag never returns to true, so a later success cannot hide an earlier failure.
  void put(int written) { ok_ = ok_ && written; }
  IgesDrawingEntities e_;
  bool ok_ = true;
};

// The work files are dropped on every way out.
struct IgesWork {
  // Only a result of 1 counts as open; the destructor closes the work files whatever the result
  // was.
  IgesWork() : open(IgesOpenWork() == 1) {}
  ~IgesWork() { IgesCloseWork(); }
  IgesWork(const IgesWork&) = delete;
  IgesWork& operator=(const IgesWork&) = delete;
  bool open;
};

}  // namespace

int ExportIgesDrawing(const char* path, Detail* detail) {
  if (!detail) return 0;
  const std::string& source = DetailPath2D();
  // The global section goes in before the entities, and the sections are joined into the output
  // only if every entity was written. Returning false reports the failure to WriteDrawingFile. The
  // work files are closed when the lambda ends, after the joining.
  return WriteDrawingFile(path, [&](std::FILE* out) {
    IgesWork work;
    if (!work.open) return false;
    IgesSetDrawingForm("2D drawing of picked elements and contours");
    if (!IgesGlobalSection("<none>", source.empty() ? "unknown.det" : source.c_str(), kSystem, "Zorva-3D user",
                           "Zorva Team"))
      return false;
    IgesDrawing w;
    WriteDrawingElements(w, detail->first_element);
    WriteDrawingContours(w, detail->first_contour);
    return w.ok() && IgesJoinSections(out) == 1;
  });
}

}  // namespace zor2d
