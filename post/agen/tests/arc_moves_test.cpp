// Toolpaths through the APT generator and the sample postprocessor, the
// APT file read back with the APT reader and the NC program with the NC
// reader: every move, arc centre and sense as the toolpath says, heights
// from the operation's technology, every pass.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "agen/agen.h"
#include "nc_check.h"
#include "pocket_toolpath.h"
#include "post/post.h"
#include "shown_errors.h"
#include "uvpost_fixture.h"

namespace {

using namespace uvpost;
using agentest::Move;

// The operation's technology: safe 20, begin 5, work -2; plunge 100, work 300.
constexpr double kSafe = 20, kBegin = 5, kWork = -2, kPlunge = 100, kFeed = 300;

// One record of a toolpath's text form: a point (code 0, or -1 for an
// arc's middle point) x, y, z with its feed index, an arc record 1020
// (r, cx, cy, sense) or a mark (900, 999) alone.
struct Rec {
  int code;
  double a = 0, b = 0, c = 0;
  int d = 0;
};
Rec P(double x, double y, double z, int feed) { return {0, x, y, z, feed}; }
Rec M(double x, double y, double z, int feed) { return {-1, x, y, z, feed}; }
Rec Arc(double r, double cx, double cy, int sense) { return {1020, r, cx, cy, sense}; }
Rec Mark(int code) { return {code}; }

std::string toolpath_text(const std::vector<Rec>& records) {
  std::string s = "C                                      \n  6.0000000e+00   0.0000000e+00   6.0000000e+01   1\n";
  char b[128];
  for (const Rec& r : records) {
    if (r.code == 1020)
      std::snprintf(b, sizeof b, "1020\n1020 %15.7e %15.7e %15.7e %3d\n", r.a, r.b, r.c, r.d);
    else if (r.code > 1)
      std::snprintf(b, sizeof b, "%5d\n", r.code);
    else
      std::snprintf(b, sizeof b, "%5d\n%15.7e %15.7e %15.7e %3d\n", r.code, r.a, r.b, r.c, r.d);
    s += b;
  }
  return s;
}

Move L(double x, double y, double z, double feed) {
  Move m;
  m.x = x, m.y = y, m.z = z, m.feed = feed;
  return m;
}
// An arc in a plane (0 XY, 1 ZX, 2 YZ) with its centre in the plane's pair.
Move A(int plane, bool cw, double x, double y, double z, double cu, double cv, double feed = kFeed) {
  Move m = L(x, y, z, feed);
  m.arc = true, m.plane = plane, m.clockwise = cw, m.cu = cu, m.cv = cv;
  return m;
}
constexpr double kRapid = -1;

class ArcMovesTest : public UvpostTest {
 protected:
  // Program 1 of part.det with one operation of the toolpath 7.
  void make_program(int16_t type) {
    ProgOperation op;
    op.name = "moves";
    op.type = type;
    op.number = 7;
    op.params[2] = kPlunge;
    op.params[4] = kFeed;
    op.params[5] = kSafe, op.params[6] = kBegin, op.params[7] = kWork;
    op.params[17] = 1;
    program().operations = {op};
    ASSERT_EQ(ProgFileWrite(path("part.p01").c_str()), 0);
  }
  // The toolpath refused with error 905, whose text names `why`; no APT
  // file is left.
  void expect_refused(const std::string& toolpath, const char* why) {
    plat::ui::reset();
    spit(path("part.7"), toolpath);
    spit(path("part.A01"), "stale");
    make_program(OP_2D);
    EXPECT_EQ(agen_main(path("part.p01").c_str(), nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(path("part.A01")));
    ASSERT_EQ(errors_shown().size(), 1u);
    EXPECT_NE(errors_shown()[0].title.find("905"), std::string::npos);
    EXPECT_NE(errors_shown()[0].text.find(why), std::string::npos) << errors_shown()[0].text;
  }
  // The toolpath's program through the generator and the sample script.
  bool postprocess(int16_t type, std::string* apt, std::string* nc) {
    make_program(type);
    if (agen_main(path("part.p01").c_str(), nullptr) != 1) return false;
    *apt = slurp(path("part.A01"));
    if (Post(path("part.A01").c_str(), path("part.m01").c_str(), SAMPLE_PSS) != kPostDone) return false;
    *nc = slurp(path("part.m01"));
    return true;
  }
};

struct Case {
  const char* name;
  int16_t type;  // OP_2D: coded heights; OP_3D: heights as written
  std::vector<Rec> records;
  const char* apt;  // a statement the APT file must hold
  std::vector<Move> moves;
};

TEST_F(ArcMovesTest, EveryMoveAndArcComesOutAsTheToolpathSays) {
  const double h = std::sqrt(50.0);
  const std::vector<Case> cases = {
      {"middle point, XY, clockwise", OP_2D,
       {P(0, 0, 1000, 2), P(0, 0, 0, 0), M(15, 15, 0, 1), P(30, 0, 0, 1), P(30, 0, 1000, 2)},
       "ARCSLP/XY,CLW, 30, 0, -2, 15, 0, 15\n",
       {L(0, 0, kSafe, kRapid), L(0, 0, kWork, kPlunge), A(0, true, 30, 0, kWork, 15, 0), L(30, 0, kSafe, kRapid)}},
      {"middle point, XY, counter-clockwise", OP_2D,
       {P(0, 0, 1000, 2), P(0, 0, 0, 0), M(15, -15, 0, 1), P(30, 0, 0, 1)},
       "ARCSLP/XY,CCLW, 30, 0, -2, 15, 0, 15\n",
       {L(0, 0, kSafe, kRapid), L(0, 0, kWork, kPlunge), A(0, false, 30, 0, kWork, 15, 0), L(30, 0, kSafe, kRapid)}},
      {"middle point, XY, three quarters", OP_2D,
       {P(10, 0, 1000, 2), P(10, 0, 0, 0), M(-h, h, 0, 1), P(0, -10, 0, 1)},
       "ARCSLP/XY,CCLW, 0, -10, -2, 0, 0, 10\n",
       {L(10, 0, kSafe, kRapid), L(10, 0, kWork, kPlunge), A(0, false, 0, -10, kWork, 0, 0),
        L(0, -10, kSafe, kRapid)}},
      {"arc record, clockwise quarter", OP_2D,
       {P(10, 0, 1000, 2), P(10, 0, 0, 0), Arc(10, 0, 0, -1), P(0, -10, 0, 1)},
       "ARCSLP/XY,CLW, 0, -10, -2, 0, 0, 10\n",
       {L(10, 0, kSafe, kRapid), L(10, 0, kWork, kPlunge), A(0, true, 0, -10, kWork, 0, 0),
        L(0, -10, kSafe, kRapid)}},
      {"arc record, counter-clockwise three quarters", OP_2D,
       {P(10, 0, 1000, 2), P(10, 0, 0, 0), Arc(10, 0, 0, 1), P(0, -10, 0, 1)},
       "ARCSLP/XY,CCLW, 0, -10, -2, 0, 0, 10\n",
       {L(10, 0, kSafe, kRapid), L(10, 0, kWork, kPlunge), A(0, false, 0, -10, kWork, 0, 0),
        L(0, -10, kSafe, kRapid)}},
      {"arc record, full circle in two halves", OP_2D,
       {P(10, 0, 1000, 2), P(10, 0, 0, 0), Arc(10, 0, 0, 1), P(10, 0, 0, 1)},
       "ARCSLP/XY,CCLW, -10, 0, -2, 0, 0, 10\nARCSLP/XY,CCLW, 10, 0, -2, 0, 0, 10\n",
       {L(10, 0, kSafe, kRapid), L(10, 0, kWork, kPlunge), A(0, false, -10, 0, kWork, 0, 0),
        A(0, false, 10, 0, kWork, 0, 0), L(10, 0, kSafe, kRapid)}},
      {"arc record, a helix", OP_3D,
       {P(10, 0, 0, 4), Arc(10, 0, 0, -1), P(-10, 0, -5, 4)},
       "ARCSLP/XY,CLW, -10, 0, -5, 0, 0, 10\n",
       {L(10, 0, kSafe, kRapid), L(10, 0, 0, kPlunge), A(0, true, -10, 0, -5, 0, 0), L(-10, 0, kSafe, kRapid)}},
      {"middle point, ZX, clockwise", OP_3D,
       {P(0, 5, 0, 4), M(10, 5, -10, 4), P(20, 5, 0, 4)},
       "ARCSLP/ZX,CLW, 20, 5, 0, 0, 10, 10\n",
       {L(0, 5, kSafe, kRapid), L(0, 5, 0, kPlunge), A(1, true, 20, 5, 0, 0, 10), L(20, 5, kSafe, kRapid)}},
      {"middle point, ZX, counter-clockwise", OP_3D,
       {P(0, 5, 0, 4), M(10, 5, 10, 4), P(20, 5, 0, 4)},
       "ARCSLP/ZX,CCLW, 20, 5, 0, 0, 10, 10\n",
       {L(0, 5, kSafe, kRapid), L(0, 5, 0, kPlunge), A(1, false, 20, 5, 0, 0, 10), L(20, 5, kSafe, kRapid)}},
      {"middle point, YZ, clockwise", OP_3D,
       {P(5, 0, 0, 4), M(5, 10, 10, 4), P(5, 20, 0, 4)},
       "ARCSLP/YZ,CLW, 5, 20, 0, 10, 0, 10\n",
       {L(5, 0, kSafe, kRapid), L(5, 0, 0, kPlunge), A(2, true, 5, 20, 0, 10, 0), L(5, 20, kSafe, kRapid)}},
      {"middle point, YZ, counter-clockwise", OP_3D,
       {P(5, 0, 0, 4), M(5, 10, -10, 4), P(5, 20, 0, 4)},
       "ARCSLP/YZ,CCLW, 5, 20, 0, 10, 0, 10\n",
       {L(5, 0, kSafe, kRapid), L(5, 0, 0, kPlunge), A(2, false, 5, 20, 0, 10, 0), L(5, 20, kSafe, kRapid)}},
      {"middle point on a line: two straight moves", OP_2D,
       {P(0, 0, 0, 0), M(5, 0, 0, 1), P(10, 0, 0, 1)},
       "GOTO/ 5, 0, -2\nGOTO/ 10, 0, -2\n",
       {L(0, 0, kSafe, kRapid), L(0, 0, kBegin, kRapid), L(0, 0, kWork, kPlunge), L(5, 0, kWork, kFeed),
        L(10, 0, kWork, kFeed), L(10, 0, kSafe, kRapid)}},
      {"two passes apart by the pass end", OP_2D,
       {P(0, 0, 500, 2), P(0, 0, 0, 0), P(10, 0, 0, 1), Mark(900), P(10, 0, 1000, 2), P(0, 10, 1000, 2),
        P(0, 10, 500, 2), P(0, 10, 0, 0), M(5, 15, 0, 1), P(10, 10, 0, 1), Mark(999), P(50, 50, 0, 1)},
       "RAPID\nGOTO/ 0, 10, 20\n",
       {L(0, 0, kSafe, kRapid), L(0, 0, kBegin, kRapid), L(0, 0, kWork, kPlunge), L(10, 0, kWork, kFeed),
        L(10, 0, kSafe, kRapid), L(0, 10, kSafe, kRapid), L(0, 10, kBegin, kRapid), L(0, 10, kWork, kPlunge),
        A(0, true, 10, 10, kWork, 5, 10), L(10, 10, kSafe, kRapid)}},
      {"coded heights of a 2D toolpath", OP_2D,
       {P(0, 0, 1000, 2), P(0, 0, 600, 2), P(1, 0, 500, 2), P(1, 0, 1.5, 1), P(2, 0, 0, 1), P(2, 0, -3, 1),
        P(2, 0, 1500, 2)},
       "GOTO/ 2, 0, 1500\n",
       {L(0, 0, kSafe, kRapid), L(1, 0, kSafe, kRapid), L(1, 0, kBegin, kRapid), L(1, 0, kWork + 1, kPlunge),
        L(2, 0, kWork, kFeed), L(2, 0, 1500, kRapid)}},
      {"heights of a 3D toolpath as written", OP_3D,
       {P(0, 0, 1000, 6), P(0, 0, 0, 4), P(10, 0, -3, 4)},
       "GOTO/ 0, 0, 1000\n",
       {L(0, 0, 1000, kRapid), L(0, 0, 0, kPlunge), L(10, 0, -3, kFeed), L(10, 0, kSafe, kRapid)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spit(path("part.7"), toolpath_text(c.records));
    std::string apt, nc;
    ASSERT_TRUE(postprocess(c.type, &apt, &nc));
    EXPECT_NE(apt.find(c.apt), std::string::npos) << apt;
    EXPECT_EQ(agentest::CompareMoves(c.moves, agentest::ReadAptMoves(apt), 0.001), "") << apt;
    EXPECT_EQ(agentest::CompareMoves(c.moves, agentest::ReadNcMoves(nc), 0.001), "") << apt << nc;
  }
}

// Two operations, each ending at the working depth, with links at the
// depth and plunges at the working feed in their toolpaths: in the
// program a rapid move only goes sideways at the safe height (below it
// only straight up or down, never below the begin height), every move
// that only goes down runs at the plunge feed, the first operation rises
// before the second one's first rapid, and the program ends at the safe
// height.
TEST_F(ArcMovesTest, RapidsGoSidewaysOnlyAtTheSafeHeightAndPlungesRunAtThePlungeFeed) {
  spit(path("part.7"), toolpath_text({P(0, 0, 500, 2), P(0, 0, 0, 0), P(10, 0, 0, 1), P(10, 0, 1000, 2),
                                      P(20, 0, 1000, 2), P(20, 0, 500, 2), P(20, 0, 0, 1), P(30, 0, 0, 1),
                                      P(40, 0, 0, 2), P(50, 0, 0, 1)}));
  spit(path("part.8"), toolpath_text({P(60, 40, 500, 2), P(60, 40, 0, 1), P(70, 40, 0, 1)}));
  make_program(OP_2D);
  program().operations.push_back(program().operations[0]);
  program().operations[1].number = 8;
  ASSERT_EQ(ProgFileWrite(path("part.p01").c_str()), 0);
  ASSERT_EQ(agen_main(path("part.p01").c_str(), nullptr), 1);
  ASSERT_EQ(Post(path("part.A01").c_str(), path("part.m01").c_str(), SAMPLE_PSS), kPostDone);
  for (const char* file : {"part.A01", "part.m01"}) {
    SCOPED_TRACE(file);
    const std::string text = slurp(path(file));
    const std::vector<Move> moves = file[5] == 'A' ? agentest::ReadAptMoves(text) : agentest::ReadNcMoves(text);
    ASSERT_FALSE(moves.empty());
    Move at = moves[0];
    int plunges = 0;
    for (size_t i = 1; i < moves.size(); ++i) {
      const Move& m = moves[i];
      const bool sideways = std::hypot(m.x - at.x, m.y - at.y) > 1e-6;
      if (m.feed < 0) {
        EXPECT_TRUE(!sideways || (at.z >= kSafe && m.z >= kSafe)) << agentest::describe(m) << "\n" << text;
        EXPECT_GE(m.z, kBegin) << agentest::describe(m);
      } else if (!sideways && m.z < at.z) {
        EXPECT_EQ(m.feed, kPlunge) << agentest::describe(m);
        ++plunges;
      }
      at = m;
    }
    EXPECT_EQ(plunges, 4);  // two entries, the link's, the one after the rapid at the depth
    EXPECT_GE(moves.back().z, kSafe);
    EXPECT_NEAR(moves.back().x, 70, 1e-9);
  }
}

// An arc in a plane the machine has no arcs for: straight moves, every
// point of them within 0.001 of the circle.
TEST_F(ArcMovesTest, AnArcInAnotherPlaneBecomesStraightMovesAlongIt) {
  // The circle of radius 10 about (0, 0, 0) in the plane x = z.
  const double s = std::sqrt(0.5) * 10;
  spit(path("part.7"), toolpath_text({P(s, 0, s, 4), M(0, 10, 0, 4), P(-s, 0, -s, 4)}));
  std::string apt, nc;
  ASSERT_TRUE(postprocess(OP_3D, &apt, &nc));
  EXPECT_EQ(apt.find("ARCSLP"), std::string::npos);
  // The moves along the arc: those at the working feed (the tool comes down
  // over the start from the safe height at the plunge feed, and goes back up).
  std::vector<Move> moves;
  for (const Move& m : agentest::ReadNcMoves(nc))
    if (m.feed == kFeed) moves.push_back(m);
  ASSERT_GT(moves.size(), 20u) << nc;
  double prev[3] = {s, 0, s};
  for (const Move& m : moves) {
    EXPECT_FALSE(m.arc);
    EXPECT_NEAR(std::hypot(std::hypot(m.x, m.y), m.z), 10, 0.001) << agentest::describe(m);
    EXPECT_NEAR(m.x, m.z, 0.001);
    // The chord's middle stays within the tolerance of the circle.
    const double mx = (m.x + prev[0]) / 2, my = (m.y + prev[1]) / 2, mz = (m.z + prev[2]) / 2;
    EXPECT_GT(std::hypot(std::hypot(mx, my), mz), 10 - 0.0011);
    prev[0] = m.x, prev[1] = m.y, prev[2] = m.z;
  }
  EXPECT_NEAR(moves.back().x, -s, 0.001);
  EXPECT_NEAR(moves.back().y, 0, 0.001);
}

// A pocket computed by the pass modules: its NC program cuts every move
// the toolpath holds, arcs included.
TEST_F(ArcMovesTest, APocketOfThePassModulesIsCutAsComputed) {
  ASSERT_TRUE(agentest::write_pocket_toolpath(path("part.7")));
  const std::string text = slurp(path("part.7"));
  ASSERT_NE(text.find("\n   -1\n"), std::string::npos);  // arcs through a middle point
  ASSERT_NE(text.find("\n1020\n"), std::string::npos);    // arc records of the entries
  std::string apt, nc;
  ASSERT_TRUE(postprocess(OP_2D, &apt, &nc));
  agentest::Technology t;
  t.safe = kSafe, t.begin = kBegin, t.work = kWork, t.plunge = kPlunge, t.feed = kFeed;
  std::vector<Move> want;
  std::string why;
  ASSERT_TRUE(agentest::ToolpathMoves(path("part.7"), t, &want, &why)) << why;
  EXPECT_EQ(agentest::CompareCuts(want, agentest::ReadAptMoves(apt), 0.001), "");
  const std::vector<Move> got = agentest::ReadNcMoves(nc);
  EXPECT_EQ(agentest::CompareCuts(want, got, 0.001), "");
  size_t arcs = 0;
  for (const Move& m : got) arcs += m.arc ? 1 : 0;
  EXPECT_GT(arcs, 10u);
}

// A record the generator cannot make into statements refuses the program
// with a message naming the record's line; no APT file is left.
TEST_F(ArcMovesTest, ARecordThatCannotBeCutRefusesTheProgram) {
  const struct {
    const char* name;
    std::string text;
    const char* line;
  } cases[] = {
      {"arc record ended by the pass end", toolpath_text({P(10, 0, 0, 1), Arc(10, 0, 0, 1), Mark(900)}), "строка 5"},
      {"arc record at the end of the file", toolpath_text({P(10, 0, 0, 1), Arc(10, 0, 0, 1)}), "строка 5"},
      {"arc whose end is off its circle", toolpath_text({P(10, 0, 0, 1), Arc(10, 0, 0, 1), P(0, 12, 0, 1)}),
       "строка 5"},
      {"arc record without a sense", toolpath_text({P(10, 0, 0, 1), Arc(10, 0, 0, 0), P(0, 10, 0, 1)}),
       "строка 5"},
      {"arc record before any point", toolpath_text({Arc(10, 0, 0, 1), P(0, 10, 0, 1)}), "без начальной точки"},
      {"two middle points", toolpath_text({P(0, 0, 0, 1), M(1, 1, 0, 1), M(2, 1, 0, 1), P(3, 0, 0, 1)}),
       "строка 7"},
      {"a point line cut short", toolpath_text({P(0, 0, 0, 1)}) + "    0\n  1.0 2.0\n", "строка 5"},
      {"a punch shape block", toolpath_text({P(0, 0, 0, 1)}) + "81\n0 0 0\n/\n", "строка 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refused(c.text, c.line);
  }
}

}  // namespace

namespace {

// Damaged toolpaths (characters changed, lines dropped or doubled, the
// file cut short) are either converted whole or refused with a message;
// nothing crashes and no APT file is left by a refusal.
TEST_F(ArcMovesTest, DamagedToolpathsAreConvertedWholeOrRefused) {
  ASSERT_TRUE(agentest::write_pocket_toolpath(path("pocket.7")));
  const std::string good = slurp(path("pocket.7"));
  std::mt19937 random(70);
  const std::string alphabet = "0123456789-+.eE \n\r1020900999abc";
  int refused = 0, converted = 0;
  for (int round = 0; round < 120; ++round) {
    std::string text = good;
    for (int edit = 0; edit < 3; ++edit) {
      const size_t at = random() % text.size();
      switch (random() % 4) {
        case 0: text[at] = alphabet[random() % alphabet.size()]; break;
        case 1: {
          const size_t from = text.rfind('\n', at), to = text.find('\n', at);
          if (from != std::string::npos && to != std::string::npos) text.erase(from, to - from);
          break;
        }
        case 2: {
          const size_t from = text.rfind('\n', at), to = text.find('\n', at);
          if (from != std::string::npos && to != std::string::npos) text.insert(to, text.substr(from, to - from));
          break;
        }
        default: text.resize(at); break;
      }
    }
    plat::ui::reset();
    spit(path("part.7"), text);
    std::filesystem::remove(path("part.A01"));
    make_program(OP_2D);
    if (agen_main(path("part.p01").c_str(), nullptr) == 1) {
      ++converted;
      EXPECT_TRUE(std::filesystem::exists(path("part.A01")));
      EXPECT_TRUE(errors_shown().empty());
    } else {
      ++refused;
      EXPECT_FALSE(std::filesystem::exists(path("part.A01")));
      EXPECT_EQ(errors_shown().size(), 1u);
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(converted, 0);
}

}  // namespace

namespace {

// The binary form of a turning toolpath, written byte by byte: the header,
// the lathe cutter record and, when given, the move chain.
struct Element {
  int kind, mark, id;
  double x, y, cx = 0, cy = 0, r = 0;
};

template <class T>
void put(std::string* s, T v) {
  s->append(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string binary_toolpath(int kind, const std::vector<Element>* chain) {
  std::string s;
  for (int w : {1, kind, 0, 1, 0}) put(&s, static_cast<int32_t>(w));
  s.append(80, ' ');
  for (int w : {2, 3, 0, 0 + 10 * 1, 0, 5}) put(&s, static_cast<int32_t>(w));
  for (double d : {30.0, 30.0, 0.4, 5.0, 0.0, 0.0}) put(&s, d);
  if (!chain) return s;
  for (int w : {7, 1, static_cast<int>(chain->size())}) put(&s, static_cast<int32_t>(w));
  for (const Element& e : *chain) {
    for (int w : {e.kind, e.mark, e.id}) put(&s, static_cast<int32_t>(w));
    for (double d : {e.x, e.y, e.cx, e.cy, e.r}) put(&s, d);
  }
  return s;
}

// Lines and arcs of a lathe path come out as they are stored: the start
// reached at rapid traverse, moves of code 4 at rapid traverse, the others
// at the working feed, arcs about their centres in their own sense.
TEST_F(ArcMovesTest, ABinaryTurningToolpathIsCutAsItsChainSays) {
  const std::vector<Element> chain = {{0, 0, 0, 120, 30},   {1, 0, 4, 100, 20},
                                      {1, 0, 2, 60, 20},    {2, 1, 2, 50, 10, 50, 20, 10},
                                      {2, -1, 2, 40, 0, 40, 10, 10}, {1, 0, 3, 40, -5}};
  spit(path("part.7"), binary_toolpath(16, &chain));
  std::string apt, nc;
  ASSERT_TRUE(postprocess(OP_2D, &apt, &nc)) << apt;
  EXPECT_NE(apt.find("CUTTER/ 0.8, 0.4\n"), std::string::npos) << apt;
  const std::vector<Move> want = {L(120, 30, 0, kRapid), L(100, 20, 0, kRapid), L(60, 20, 0, kFeed),
                                  A(0, false, 50, 10, 0, 50, 20), A(0, true, 40, 0, 0, 40, 10),
                                  L(40, -5, 0, kFeed)};
  EXPECT_EQ(agentest::CompareMoves(want, agentest::ReadAptMoves(apt), 1e-4), "") << apt;
  EXPECT_EQ(agentest::CompareMoves(want, agentest::ReadNcMoves(nc), 1e-3), "") << apt << nc;
}

TEST_F(ArcMovesTest, ABinaryToolpathWithoutMovesRefusesTheProgram) {
  const std::vector<Element> off_circle = {{0, 0, 0, 0, 0}, {2, 1, 2, 10, 10, 0, 0, 10}};
  const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"no move chain", binary_toolpath(16, nullptr), "без цепочки перемещений"},
      {"cut short", binary_toolpath(16, &off_circle).substr(0, 150), "не читается"},
      {"an arc whose end is off its circle", binary_toolpath(17, &off_circle), "не лежат на её окружности"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refused(c.bytes, c.why);
  }
}

}  // namespace
