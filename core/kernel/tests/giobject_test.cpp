/*
 * Checks the run-time class records: each names its class and points to the record of its base,
 * and kind tests and casts follow that chain. A mismatch is an ordinary answer and stays silent,
 * whereas a missing record is reported as a defect.
 */
#include "kernel/giobject.h"

#include <gtest/gtest.h>

#include "kernel/gibezseg.h"
#include "kernel/gicomp.h"
#include "kernel/giline.h"
#include "report_capture.h"

using kernel_test::take_checks;
using kernel_test::Texts;

namespace {

TEST(ClassRecords, KindOfWalksTheBaseChain) {
  giBezSeg bez;
  giCompCurve comp;
  giObject root;
  struct Case {
    const giObject* obj;
    const giClassInfo* rec;
    int kind;
  };
  const Case cases[] = {
      {&bez, GI_CLASS(giBezSeg), 1},    {&bez, GI_CLASS(giCurve), 1},
      {&bez, GI_CLASS(giObject), 1},    {&bez, GI_CLASS(giLineSeg), 0},
      {&comp, GI_CLASS(giCompCurve), 1}, {&comp, GI_CLASS(giCurve), 1},
      {&comp, GI_CLASS(giBezSeg), 0},   {&root, GI_CLASS(giObject), 1},
      {&root, GI_CLASS(giCurve), 0},
  };
  // A class counts as its own kind and as that of its bases, but siblings such as giBezSeg and
  // giLineSeg don't match, nor does a base match its derived class.
  for (const Case& c : cases) {
    EXPECT_EQ(c.obj->is_kind_of(c.rec), c.kind)
        << c.obj->class_info()->class_name << " / " << c.rec->class_name;
  }
  EXPECT_EQ(GI_CLASS(giLineSeg)->is_derived_from(GI_CLASS(giCurve)), 1);
  EXPECT_EQ(GI_CLASS(giCurve)->is_derived_from(GI_CLASS(giLineSeg)), 0);
}

TEST(ClassRecords, RecordFields) {
  const giClassInfo* r = GI_CLASS(giBezSeg);
  EXPECT_STREQ(r->class_name, "giBezSeg");
  EXPECT_EQ(r->object_size, sizeof(giBezSeg));
  EXPECT_EQ(r->schema, 0xFFFFu);
  EXPECT_EQ(r->base, GI_CLASS(giCurve));
  // The null base of the root class marks the end of the chain.
  EXPECT_EQ(GI_CLASS(giObject)->base, nullptr);
  giLineSeg line;
  const giObject& obj = line;
  EXPECT_EQ(obj.class_info(), GI_CLASS(giLineSeg));
}

TEST(ClassRecords, CastAndMissingThings) {
  take_checks();
  giLineSeg line;
  EXPECT_EQ(gi_cast(GI_CLASS(giCurve), &line), &line);
  EXPECT_EQ(gi_cast(GI_CLASS(giBezSeg), &line), nullptr);
  // A null object passes through a cast silently; only a null record, as below, is reported.
  EXPECT_EQ(gi_cast(GI_CLASS(giCurve), static_cast<giObject*>(nullptr)), nullptr);
  EXPECT_TRUE(take_checks().empty());
  EXPECT_EQ(giObject::is_kind_of(nullptr, GI_CLASS(giCurve)), 0);
  EXPECT_EQ(line.is_kind_of(nullptr), 0);
  EXPECT_EQ(gi_cast(nullptr, &line), nullptr);
  EXPECT_EQ(GI_CLASS(giCurve)->create_object(), nullptr);
  // One text for each of the four calls above, including the attempt to create a giCurve, which
  // yields no object.
  EXPECT_EQ(take_checks(), (Texts{"defect", "defect", "defect", "defect"}));
}

}  // namespace
