#pragma once
// Composite of line segments: a polyline with one parameter unit per
// segment when built by whole appends. The curve fitting samples curves
// into it and refines it by inserting vertices.
#include "kernel/gicomp.h"
#include "kernel/giline.h"

class giCompLine : public giCompCurve {
  GI_DECLARE_CLASS(giCompLine)

 public:
  giCompLine() = default;
  ~giCompLine() override;

  // The segment of piece i (reported and NULL when there is none).
  giLineSeg* line(int i) const;

  giCurve* clone() const override;
  int append(const giCurve& curve, double t0, double t1) override;
  int append(const giCurve& curve) override;
  int insert(int i, const giCurve& curve, double t0, double t1) override;

  // Splits the segment holding t (strictly inside the range) into two
  // segments meeting at p.
  int insert_vertex(const Vector3& p, double t);
  int is_consistent() const;

 private:
  int type_ok(const giCurve& curve) const;
};
