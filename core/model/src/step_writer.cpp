// The STEP writer: header, point and polyline instances, trailer.
#include "model/step_writer.h"

#include <vector>

#include "model/entity_data.h"
#include "model/time_stamp.h"

namespace zor::model {
namespace {

// The instance numbers of the file being written: one per thread, as each
// thread writes a file of its own.
struct StepContext {
  int counter = 0;
};

StepContext& context() {
  static thread_local StepContext c;
  return c;
}

// The points of a line, polyline or point chain in model coordinates;
// false for any other entity and for curves lying on a surface (their
// points are surface parameters).
bool polyline_points(Obj3D* e, std::vector<double>& out) {
  out.clear();
  if (!e || (e->type & kTypeOnSurface)) return false;
  const uint32_t type = e->type & kTypeBits;
  if (type == kTypeLine || type == kTypePolyline) {
    const CurveRecord* c = CurveOf(e);
    if (!c || c->count < 1) return false;
    for (int i = 0; i < c->count; ++i) out.insert(out.end(), {c->points[i].x, c->points[i].y, c->points[i].z});
    return true;
  }
  if (type == kTypeChain) {
    const PointChain* c = ChainOf(e);
    if (!c) return false;
    for (const PointNode* p = c->head; p; p = p->next) out.insert(out.end(), {p->point.x, p->point.y, p->point.z});
    return !out.empty();
  }
  return false;
}

}  // namespace

std::string step_real(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.12g", v);
  std::string t = buf;
  const size_t e = t.find_first_of("eE");
  if (e != std::string::npos) t[e] = 'E';
  if (t.find('.') == std::string::npos) t.insert(e == std::string::npos ? t.size() : e, 1, '.');
  return t;
}

}  // namespace zor::model

using namespace zor::model;

extern "C" {

void StepWriteHeader(std::FILE* out, const char* name) {
  context().counter = 0;
  const std::string stamp = local_time_text("%2.2d-%2.2d-%2.2dT%2.2d:%2.2d:%2.2d");
  std::fprintf(out,
               "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('AP203 STEP FILE'),'2;2');\r\nFILE_NAME('%s','%s',"
               "('N/A'),('N/A'),'TestConverter','NoNameCAD','none');\r\nFILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\r\n"
               "ENDSEC;\r\nDATA;\r\n",
               name ? name : "", stamp.c_str());
}

int StepPutPolyline(int n, const double* points, std::FILE* out) {
  if (n < 1 || !points) return 0;
  std::vector<int> numbers(static_cast<size_t>(n));
  int& counter = context().counter;
  for (int i = 0; i < n; ++i) {
    numbers[i] = ++counter;
    const double* p = points + 3 * i;
    std::fprintf(out, "#%d = CARTESIAN_POINT('',(%s, %s, %s));\r\n", numbers[i], step_real(p[0]).c_str(),
                 step_real(p[1]).c_str(), step_real(p[2]).c_str());
  }
  std::fprintf(out, "#%d = POLYLINE('',(", ++counter);
  for (int i = 0; i < n; ++i) std::fprintf(out, i ? ", #%d" : "#%d", numbers[i]);
  std::fprintf(out, "));\r\n");
  return 1;
}

void StepWriteTrailer(std::FILE* out) { std::fprintf(out, "\r\nENDSEC;\r\nEND-ISO-10303-21;"); }

int StepWriteEntities(std::FILE* out, EntListNode* selection) {
  StepWriteHeader(out, "test.stp");
  int result = 1;
  std::vector<double> points;
  for (EntListNode* n = selection; n; n = n->next) {
    if (!polyline_points(n->entity, points)) {
      result = 0;
      continue;
    }
    StepPutPolyline(static_cast<int>(points.size() / 3), points.data(), out);
  }
  StepWriteTrailer(out);
  return result;
}

}  // extern "C"
