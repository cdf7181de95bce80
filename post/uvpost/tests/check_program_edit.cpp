// Checks the files of the program editing run: check_program_edit DIR.
// part.p01 read back holds two calls of the square subroutine picked near
// (20,0) and (40,0), its reference point picked near (0,0), and the
// working feed 120 in every enabled operation; the APT file part.A01, run
// through the APT interpreter, cuts the 10 x 10 square at both calls,
// moved by the call point less the reference point, and nothing at the
// old feed. Edited after the APT program: a disabled copy of the pocket
// moved before it, part.1 added once more there and a rotation at a point
// picked near (40,0), and the macro cycle part.3; the start point near
// (20,0), the stock block of the whole drawing and the retract height 15
// of the macro cycle run from its row in mode.stg. A pick lands within a pixel of the point aimed at.
// The HTML card and its sketch page close every table, row and cell they
// open.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "toolpath/program_lines.h"
#include "utils/file_utils.h"
#include "uvpost/operation_list.h"
#include "uvpost/program_file.h"
#include "uvpost/technology_settings.h"

namespace {

int failures = 0;
constexpr double kPixel = 0.25;  // millimetres of one pixel and more
constexpr double kAptDigits = 1e-3;  // APT numbers carry four decimals
// The shifts of the calls: call point less reference point.
std::vector<std::pair<double, double>> shifts;

void expect(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "check_program_edit: %s\n", what.c_str());
  ++failures;
}

void check_program(const std::string& dir) {
  using namespace uvpost;
  expect(ProgFileRead((dir + "/part.p01").c_str()) != 0, "part.p01 is not read");
  std::vector<std::pair<double, double>> calls;
  double rx = 1e9, ry = 1e9;
  for (const ProgOperation& op : program().operations) {
    if (op.type == OP_CALL) calls.emplace_back(op.params[23], op.params[24]);
    if (op.type == OP_PROC && op.params[26] == 0) rx = op.params[23], ry = op.params[24];
    if (op.flag && op.type != OP_CMD && op.type != OP_INC)
      expect(op.params[4] == 120, "operation " + op.name + " has the working feed " + std::to_string(op.params[4]));
  }
  expect(std::abs(rx) < kPixel && std::abs(ry) < kPixel, "the reference point is not near (0,0)");
  const auto& ops = program().operations;
  std::string layout;
  for (const ProgOperation& op : ops)
    layout += " " + std::to_string(op.type) + ":" + std::to_string(op.number) + ":" + std::to_string(op.flag) + ":" + op.name;

  expect(!ops.empty() && ops.back().type == OP_STOP && ops.back().name == "stop", "the stop is not the last operation");
  // After the APT program: the pocket's disabled copy moved to the
  // insertion row before the pocket, part.1 added there once more, then a
  // rotation whose point was picked near (40,0) and the macro cycle part.3.
  auto pocket = [&](size_t i) { return ops[i].type == OP_2D && ops[i].number == 1; };
  const bool edited = ops.size() == 9 && pocket(1) && pocket(2) && ops[3].type == OP_ROT &&
                      ops[4].type == OP_MACRO && ops[4].number == 3 && pocket(5);
  expect(edited, "not the copied pocket, the added pocket, the rotation, the macro cycle and the pocket after the subroutine "
                 "(type:number:enabled:name):" + layout);
  if (edited) {
    expect(ops[1].flag == 0, "the moved copy of the pocket is enabled");
    expect(ops[2].flag == 1 && ops[5].flag == 1, "the added pocket or the pocket itself is disabled");
    const double* at = &ops[3].params[kCommandPoint];
    expect(ops[3].name == "turned" && std::abs(at[0] - 40) < kPixel && std::abs(at[1]) < kPixel,
           "the rotation " + ops[3].name + " is not named turned at (40, 0): " + std::to_string(at[0]) + ", " +
               std::to_string(at[1]));
  }
  expect(calls.size() == 2, std::to_string(calls.size()) + " calls, not 2");
  const double aimed[2] = {20, 40};
  for (size_t k = 0; k < calls.size() && k < 2; ++k) {
    expect(std::abs(calls[k].first - aimed[k]) < kPixel && std::abs(calls[k].second) < kPixel,
           "call " + std::to_string(k) + " is not near (" + std::to_string(aimed[k]) + ", 0)");
    shifts.emplace_back(calls[k].first - rx, calls[k].second - ry);
  }
}

// The start point picked from the settings dialog, near (20,0).
void check_start_point(const std::string& dir) {
  using namespace uvpost;
  current_detail_path() = dir + "/part.det";
  ModeStgRead();
  const double* p = settings().start_point;
  expect(std::abs(p[0] - 20) < kPixel && std::abs(p[1]) < kPixel,
         "the start point " + std::to_string(p[0]) + ", " + std::to_string(p[1]) + " is not near (20, 0)");
  // The macro cycle shown from its row ran its file's retract.
  expect(settings().lathe_heights[0] == 15,
         "the macro cycle's retract height 15 is not taken: " + std::to_string(settings().lathe_heights[0]));
  // The stock block: the box of every object of the drawing.
  const TechnologySettings& t = settings();
  expect(t.block_origin_mode == 0 && std::abs(t.block_origin[0]) < kAptDigits && std::abs(t.block_origin[1]) < kAptDigits &&
             std::abs(t.block_size[0] - 200) < kAptDigits && std::abs(t.block_size[1] - 120) < kAptDigits,
         "the stock block is " + std::to_string(t.block_size[0]) + " x " + std::to_string(t.block_size[1]) + " at " +
             std::to_string(t.block_origin[0]) + ", " + std::to_string(t.block_origin[1]));
}

void check_apt(const std::string& dir) {
  std::string apt;
  expect(utils::read_text_file((dir + "/part.A01").c_str(), apt), "part.A01 is not read");
  expect(apt.find("FEDRAT/ 120\n") != std::string::npos, "part.A01 has no FEDRAT/ 120");
  expect(apt.find("FEDRAT/ 300\n") == std::string::npos, "part.A01 still feeds 300");
  expect(apt.find("REMARK/ stop\nSTOP\n") != std::string::npos, "part.A01 has no program stop");
  zor::toolpath::AptProgram p;
  expect(zor::toolpath::LoadProgramText(p, apt, zor::toolpath::ProgramKind::Apt) == 1, "part.A01 is not APT");
  expect(zor::toolpath::InterpretUpTo(p, nullptr) == 1, "part.A01 does not run");
  std::vector<zor::toolpath::Point3> points;
  for (zor::toolpath::PathRun* r = p.firstRun; r; r = r->next)
    for (const auto& pt : r->entity.points) points.push_back(pt);
  for (const auto& shift : shifts)
    for (const auto& corner : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}}) {
      const double x = shift.first + corner.first, y = shift.second + corner.second;
      const bool drawn = std::any_of(points.begin(), points.end(), [&](const auto& q) {
        return std::abs(q.x - x) < kAptDigits && std::abs(q.y - y) < kAptDigits && q.z < 0;
      });
      expect(drawn, "the square is not cut at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    }
}

void check_html(const std::string& path) {
  std::string page;
  expect(utils::read_text_file(path.c_str(), page), path + " is not read");
  for (const char* tag : {"table", "tr", "td", "font", "a"}) {
    const std::string open = std::string("<") + tag, close = std::string("</") + tag + ">";
    int depth = 0;
    for (size_t at = 0; at < page.size(); ++at) {
      if (page.compare(at, close.size(), close) == 0 ||
          (page.compare(at, close.size(), "</" + std::string(tag) + ">") == 0)) {
        --depth;
        expect(depth >= 0, path + ": a </" + tag + "> closes nothing");
      } else if (page.compare(at, open.size(), open) == 0 && at + open.size() < page.size() &&
                 (page[at + open.size()] == ' ' || page[at + open.size()] == '>')) {
        ++depth;
      }
    }
    expect(depth == 0, path + ": " + std::to_string(depth) + " <" + tag + "> left open");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: check_program_edit DIR\n");
    return 2;
  }
  check_program(argv[1]);
  check_apt(argv[1]);
  check_start_point(argv[1]);
  check_html(std::string(argv[1]) + "/part_1_Card.html");
  check_html(std::string(argv[1]) + "/part_1_Scetch.html");
  if (failures == 0) std::printf("the calls, the feed and the cut squares are as picked and edited\n");
  return failures == 0 ? 0 : 1;
}
