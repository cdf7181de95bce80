// The toolpath transformation commands: the chosen toolpath copied through
// a transform, once or in a series, into "path.tmp".
#include "lib2d/machining/toolpath_transform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/entry_table.h"
#include "base/messages.h"
#include "lib2d/context2d.h"
#include "lib2d/input2d.h"
#include "lib2d/machining/binary_toolpath.h"
#include "lib2d/machining/binary_toolpath_display.h"
#include "lib2d/machining/lathe_commands.h"
#include "lib2d/machining/operation_dialogs.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/machining/toolpath_copier.h"
#include "lib2d/select2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/temp_points2d.h"
#include "lib2d/transform2d.h"
#include "shell/dialog_utils.h"
#include "shell/param_dialogs.h"
#include "shell/toolbar.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

constexpr int kScaleCentre = 20, kRotateCentre = 21, kBasePoint = 26, kTargetPoint = 27;
constexpr int kFactorTemplate = 148, kAngleTemplate = 150, kVectorTemplate = 192;
constexpr int kFormRefused = 821, kToolRefused = 803;
constexpr int kAptKind = 20;
constexpr int kLineKinds = 2;
constexpr double kLeast = 1.1920928955078125e-07;  // 2^-23
constexpr double kDegree = 0.017453292519943;
// The pick_point status on which the target loop of CopyToolpathToPointsCommand removes the last
// point and goes on asking.
constexpr int kTakeBack = -5;
// Indices into the count and flag arrays of the stored values. Each command has its own slot, so
// one command's entries don't replace another's.
enum Slot { kScale, kMove, kMirror, kRotate, kToPoints };

// The source chosen and confirmed, its kind allowed for a transformation.
struct Source {
  // The caller's buffer, which Prefrace fills with the chosen path. It must outlive this struct,
  // which holds only the pointer.
  char* name;
  int status = 0, tool = 0, kind = 0;
  bool binary = false;
};

bool is_binary(const char* path) {
  int kind = 0;
  // The sign of the kind is ignored: 16 and -16 count as binary, 15 does not. The reader is closed
  // whether or not the kind could be read.
  const bool binary = ReadBinaryToolpathKind(path, &kind) && std::abs(kind) > 15;
  CloseBinaryReader();
  return binary;
}

bool choose_source(Source* s, bool binary_allowed) {
  if (Prefrace(s->name, &s->status, &s->tool) == 0) return false;
  GetToolpathFileKind(s->name, &s->kind);
  s->binary = is_binary(s->name);
  // Binary toolpaths are accepted only for commands that have a binary routine, the move, the
  // mirror and the copy to points. A refusal shows a message; choosing nothing returns quietly.
  if (std::abs(s->kind) == kAptKind || (s->binary && !binary_allowed)) {
    error_message2d(kFormRefused);
    return false;
  }
  return true;
}

// The position of copy i of n in the series.
int series_position(int i, int n, bool last_is_middle) {
  // The single copy is tested first, because it would otherwise be taken for the first of a
  // series. Three copies give first, middle, last, or first, middle, middle when last_is_middle is
  // set.
  if (n == 1) return kCopySingle;
  if (i == 0) return kCopyFirst;
  if (i == n - 1 && !last_is_middle) return kCopyLast;
  return kCopyMiddle;
}

// `n` copies of the source into a new "path.tmp", copy i through the
// transform that `place(i)` sets; 1 when all were written (else the output
// is dropped).
template <class Place>
int write_copies(const char* source, int n, bool last_is_middle, Place place) {
  if (n < 1 || !CreateCopyOutput()) return 0;
  ToolpathCopyState& s = ToolpathCopier();
  bool ok = true;
  for (int i = 0; i < n && ok; ++i) {
    // The source is opened anew for each copy, since every copy reads it from the beginning.
    ok = OpenCopyInput(source);
    s.copy_state = series_position(i, n, last_is_middle);
    // The copier state is shared between copies, and the callbacks only ever switch these flags
    // on. Without this reset a flag from an earlier run would apply to an unmirrored or unscaled
    // copy.
    s.mirror = false, s.scale = false;
    if (ok) ok = place(i, s) && CopyToolpathTransformed() == 1;
  }
  // Runs after a failure too, so the last transform does not stay in force once the copying is
  // over.
  set_transform_none();
  return FinishToolpathCopy(ok);
}

// Count 0 makes the confirmation overwrite the source.
int finish(const Source& s, int entered, int result) {
  if (result == 1 && entered == 0) std::strcpy(CurrentToolpathFile(), s.name);
  return result;
}

// A toolpath that may be joined: chosen, of the text form, with the first
// toolpath's tool (tool < 0: any). 0 nothing chosen, -1 refused, 1 taken.
int choose_joined(Source* s, int tool) {
  if (Prefrace(s->name, &s->status, &s->tool) == 0) return 0;
  GetToolpathFileKind(s->name, &s->kind);
  const int k = std::abs(s->kind);
  // Kinds 16 to 20 of either sign are refused, and is_binary catches files that only the binary
  // reader recognises.
  if ((k > 15 && k <= kAptKind) || is_binary(s->name)) {
    error_message2d(kFormRefused);
    return -1;
  }
  if (tool >= 0 && s->tool != tool) {
    error_message2d(kToolRefused);
    return -1;
  }
  return 1;
}

// The chosen toolpath appended at its place in the series; false when it
// could not be read, written or was refused.
bool append(const char* path, int position) {
  ToolpathCopyState& c = ToolpathCopier();
  if (!OpenCopyInput(path)) return false;
  c.copy_state = position;
  // The link mode is read at each append, so a choice made in ProhodDialog just before applies to
  // the toolpath being added.
  c.link_mode = TransformValues().join;
  return MergeToolpathFile() == 1;
}

}  // namespace

// The values are kept with the detail's context, so what was entered last is offered again the
// next time a command runs.
ToolpathTransformValues& TransformValues() {
  return detail_context2d().parts.get<ToolpathTransformValues>();
}

}  // namespace zor2d

using namespace zor2d;

extern "C" {

int ScaleToolpathCommand(char* name) {
  Source src{name};
  if (!choose_source(&src, false)) return 0;
  ToolpathTransformValues& v = TransformValues();
  double cx = 0, cy = 0;
  if (pick_point(kScaleCentre, &cx, &cy) < 1) return 0;
  AddTempPoint2D(cx, cy);
  // A factor of practically zero would collapse the toolpath into the centre, so it cancels the
  // command.
  if (edit_params2d(0, kFactorTemplate, &v.factor) < 1 || std::fabs(v.factor) < kLeast) return 0;
  if (NewPathNumber(&v.count[kScale], 1, &v.flag[kScale]) < 1) return 0;
  // Keeping the source beside its copy is allowed only when the size does not change. A factor of
  // -1 leaves the flag alone, while a factor of 2 clears it and gives one scaled copy.
  if (std::fabs(std::fabs(v.factor) - 1.0) > get_Zor_epsilon_2d()) v.flag[kScale] = 0;
  const bool both = v.flag[kScale] != 0;
  const double k = v.factor;
  const int r = write_copies(name, both ? 2 : 1, false, [&](int i, ToolpathCopyState& s) {
    // With both, copy 0 is the source in place and copy 1 the scaled one. The copier gets the
    // factor without its sign; the sign acts through the transform alone.
    if (both && i == 0) set_transform_move(0, 0);
    else set_transform_scale(cx, cy, k), s.scale = true, s.factor = std::fabs(k);
    return true;
  });
  return finish(src, v.count[kScale], r);
}

int MoveToolpathCommand(char* name) {
  Source src{name};
  if (!choose_source(&src, true)) return 0;
  ToolpathTransformValues& v = TransformValues();
  if (edit_params2d(0, kVectorTemplate, &v.dx, &v.dy) < 1) return 0;
  if (NewPathNumber(&v.count[kMove], 1000000, &v.flag[kMove]) < 1) return 0;
  const int entered = v.count[kMove];
  const double dx = v.dx, dy = v.dy;
  // A binary toolpath is moved once by the whole vector. The flag plays no part, and the count
  // matters only to finish.
  if (src.binary) return finish(src, entered, TranslateBinaryToolpath(name, dx, dy));
  const bool flag = v.flag[kMove] != 0;
  // The flag adds the source itself to the series. A count of 3 without it places copies at 1, 2
  // and 3 times the vector; with it there are four, at 0, 1, 2 and 3 times.
  const int n = entered + (flag ? 1 : 0);
  const double first = flag ? 0.0 : 1.0;
  if (n > 1)
    return finish(src, entered, write_copies(name, n, src.status != 0, [&](int i, ToolpathCopyState&) {
                    set_transform_move((first + i) * dx, (first + i) * dy);
                    return true;
                  }));
  // Reached when n is 0 or 1. A count of 0 still needs one moved copy, because finish then directs
  // it over the source.
  return finish(src, entered, write_copies(name, 1, false, [&](int, ToolpathCopyState&) {
                  set_transform_move(dx, dy);
                  return true;
                }));
}

int MirrorToolpathCommand(char* name) {
  Source src{name};
  if (!choose_source(&src, true)) return 0;
  ToolpathTransformValues& v = TransformValues();
  ObjectRef2D ref{};
  if (PickObject2D(0, kLineKinds, &ref) < 1) return 0;
  // When the pick is not an element of its own, the line is taken from the sub-object. The next
  // check covers a null result and anything that is not a line with both ends.
  const auto* line = static_cast<const Element2D*>(ref.kind == kKindElement ? ref.object : ref.sub_object);
  if (!line || line->type != kElemLine || !line->start || !line->end) return 0;
  const double x0 = line->start->x, y0 = line->start->y, x1 = line->end->x, y1 = line->end->y;
  if (NewPathNumber(&v.count[kMirror], 1, &v.flag[kMirror]) < 1) return 0;
  if (src.binary) return finish(src, v.count[kMirror], MirrorBinaryToolpath(name, x0, y0, x1, y1));
  const bool both = v.flag[kMirror] != 0;
  const int r = write_copies(name, both ? 2 : 1, false, [&](int i, ToolpathCopyState& s) {
    // The first of two copies is the source unchanged. The mirror flag is set only with the
    // mirroring transform, so that copy is not treated as mirrored.
    if (both && i == 0) set_transform_move(0, 0);
    else set_transform_mirror(x0, y0, x1, y1), s.mirror = true;
    return true;
  });
  return finish(src, v.count[kMirror], r);
}

int RotateToolpathCommand(char* name) {
  Source src{name};
  if (!choose_source(&src, false)) return 0;
  ToolpathTransformValues& v = TransformValues();
  double cx = 0, cy = 0;
  if (pick_point(kRotateCentre, &cx, &cy) < 1) return 0;
  AddTempPoint2D(cx, cy);
  if (edit_params2d(0, kAngleTemplate, &v.angle) < 1) return 0;
  // The angle is entered in degrees and the transform takes radians: 90 becomes about 1.5708.
  const double step = v.angle * kDegree;
  if (NewPathNumber(&v.count[kRotate], 1000000, &v.flag[kRotate]) < 1) return 0;
  const int entered = v.count[kRotate];
  const bool flag = v.flag[kRotate] != 0;
  const int n = entered + (flag ? 1 : 0);
  const double first = flag ? 0.0 : 1.0;
  // A count of 0 without the flag gives n = 0, which write_copies would refuse, so one copy turned
  // by a single step is made.
  const int copies = n > 1 ? n : 1;
  const int r = write_copies(name, copies, copies > 1 && src.status != 0, [&](int i, ToolpathCopyState&) {
    // For a count of 3 and 90 degrees the copies stand at 90, 180 and 270 degrees; with the flag
    // an unturned one comes before them.
    set_transform_rotate(cx, cy, (first + i) * step);
    return true;
  });
  return finish(src, entered, r);
}

int CopyToolpathToPointsCommand(char* name) {
  Source src{name};
  if (!choose_source(&src, true)) return 0;
  ToolpathTransformValues& v = TransformValues();
  double bx = 0, by = 0;
  if (pick_point(kBasePoint, &bx, &by) < 1) return 0;
  // The base point goes in first, and the code below depends on it being the first temporary
  // point.
  AddTempPoint2D(bx, by);
  if (src.binary) {
    double tx = 0, ty = 0;
    if (pick_point(kTargetPoint, &tx, &ty) < 1) return 0;
    return TranslateBinaryToolpath(name, tx - bx, ty - by);
  }
  // Undo is enabled only while targets are picked, and both ways out of the loop turn it off
  // again.
  EnableUndo(1);
  for (;;) {
    double tx = 0, ty = 0;
    const int status = pick_point(kTargetPoint, &tx, &ty);
    if (status == kTakeBack) {
      // More than one point must be present, so that the base point is never taken back.
      if (TempPointCount2D() > 1) RemoveLastTempPoint2D();
      continue;
    }
    // Other negative statuses abandon the whole command, whereas 0 and -2 end the picking and go
    // on to write the copies.
    if (status < 0 && status != -2) {
      EnableUndo(0);
      return 0;
    }
    if (status < 1) break;
    v.count[kToPoints] = 1;
    // Cancelling this dialog drops only the current target; the points collected so far remain.
    if (NewPathNumber(&v.count[kToPoints], 1000000, &v.flag[kToPoints]) < 1) continue;
    AddTempPoint2D(tx, ty);
    // A count above 1 repeats the step from base to target. Base (0, 0), target (10, 5) and count
    // 3 give (10, 5), (20, 10) and (30, 15).
    for (int k = 2; k <= v.count[kToPoints]; ++k) AddTempPoint2D(bx + k * (tx - bx), by + k * (ty - by));
  }
  EnableUndo(0);
  std::vector<double> offsets;
  TempPoint2D* p = FirstTempPoint2D();
  // Without the flag the base point is skipped. With it the base point gives the offset (0, 0), a
  // copy of the source in place.
  if (p && !v.flag[kToPoints]) p = NextTempPoint2D(p);
  for (; p; p = NextTempPoint2D(p)) offsets.push_back(p->x - bx), offsets.push_back(p->y - by);
  const int n = static_cast<int>(offsets.size() / 2);
  if (n == 0) return 0;
  return write_copies(name, n, false, [&](int i, ToolpathCopyState&) {
    set_transform_move(offsets[2 * i], offsets[2 * i + 1]);
    return true;
  });
}

int JoinToolpathsCommand() {
  char first[260] = {}, next[260] = {};
  Source a{first};
  int chosen = 0;
  // A refused toolpath has already shown its message, so the question is simply repeated until one
  // is taken or nothing is chosen.
  while ((chosen = choose_joined(&a, -1)) < 0) {
  }
  if (chosen == 0) return 0;
  if (!CreateCopyOutput()) return FinishToolpathCopy(false);
  if (!append(first, kCopyFirst)) return FinishToolpathCopy(false);
  for (;;) {
    Source b{next};
    // Later toolpaths must have the tool of the first one; the first itself was chosen with -1,
    // which accepts any.
    chosen = choose_joined(&b, a.tool);
    if (chosen < 0) continue;
    if (chosen == 0) break;
    // Cancelling the link dialog leaves out the toolpath just chosen and ends the series, keeping
    // what was joined before.
    if (ProhodDialog(&TransformValues().join) < 1) break;
    // Whether another toolpath will follow is not known at this point, so each one after the first
    // is written as a middle one.
    if (!append(next, kCopyMiddle)) return FinishToolpathCopy(false);
  }
  return FinishToolpathCopy(true);
}

}  // extern "C"

// The cast to void* drops the signatures, so whoever looks up an entry must call it with the right
// one: JoinToolpathsCommand takes no argument, the other five a path buffer.
void Zor2DRegisterToolpathTransforms() {
  ZorRegisterEntry("ScaleToolpathCommand", reinterpret_cast<void*>(&ScaleToolpathCommand));
  ZorRegisterEntry("MoveToolpathCommand", reinterpret_cast<void*>(&MoveToolpathCommand));
  ZorRegisterEntry("MirrorToolpathCommand", reinterpret_cast<void*>(&MirrorToolpathCommand));
  ZorRegisterEntry("RotateToolpathCommand", reinterpret_cast<void*>(&RotateToolpathCommand));
  ZorRegisterEntry("CopyToolpathToPointsCommand", reinterpret_cast<void*>(&CopyToolpathToPointsCommand));
  ZorRegisterEntry("JoinToolpathsCommand", reinterpret_cast<void*>(&JoinToolpathsCommand));
}
