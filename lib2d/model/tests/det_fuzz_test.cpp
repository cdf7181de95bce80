// Mutated .det files fed to the reader: it must never crash, hang or leak,
// and whatever it keeps must be a consistent detail.
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

#include "detail_fixture.h"

namespace {

// Each seed must read whole as it stands, because the test reads both unchanged before it mutates
// them. A record kind that neither seed holds is reached only by a chance number from kWild, so a
// new kind needs an example here.
const char* const kSeeds[] = {
    // every record kind of a full file
    "SEED                                   13-11-12613-11-126\n23\n    2     1    16\nL   1   0\n\nL   2   3\nc\n"
    "12\nColors 1 2 3 4 5 12 7\n14\n 1 5 5 0 1 0 0 0 0\n99\n"
    "30\n-1 1\n0 0\n10 0\n15 5\n20 0\n21 0\n22 0\n30 0\n/\n5\n"
    "0\n1 1\n2 2\n1\n11 1\n2 3\n2\n11 1\n3 5\n15 5 15 0 5 \n3\n11 1\n8 8\n2.5 \n"
    "4\n11 1\n5 6\n0 1 3\n20 0\n19.75 0.5\n20.25 -0.5\n21 0\n20.75 0.5\n21.25 -0.5\n22 0\n21.75 0.5\n22.25 -0.5\n/\n"
    "4\n11 1\n6 7\n1 2 3\n5\n2\n11 1\n2 5\n15 -5\n"
    "20\n  8 1 2.5 0\n2 5\n2\n3\n/\n70\n4 1 1 2\n10 20 30 40\n70 50 60\n20\n  8 1 0 0\n8 8\n4\n/\n71\n1 1\n"
    "40\n11 1 1\nGOST\nPart 7\n2 1 1\n1.5 -2\n5 3.5\n0 1\n0 90\n0 0 10\n-2\n-1\n0\n1\n2\n3\n72\n200 2 5 100 \nN%03d  \n"
    "60\n11 1 9 0 2\n0 0 \n10 0 \n0 -5 \n10 -5 \n5 -5 \nTTF:Arial\n10\n2 0\n5 -4\n0 0 5\n3.5 3.5\n0 0 -0.05 0.1 1\n71\n2 2\n"
    "100\nxx\n/\n110\npicture\n/\n"
    "50\nblock                                  \n1 2 3\n0 0 1\n30\n0 0\n10 0\n/\n5\n1\n1 1\n1 2\n"
    "11\n0.01 10 10 0.5\n18\n0.1 3.5 0 0\n15\n0 1 2 3 4 5 6\n16\n1 2 3 4 5 6 7 8 9 10\n17\n0 1 2 3 \n19\n0 1 2 3 \n"
    "10\n-100 -100 100 100\n9\n 1 \n90\n",
    // an old stream: no colour record, OEM texts
    "OLD\n30\n0 0\n1 1\n2 0\n/\n5\n1\n3 3\n1 2\n2\n4 4\n2 3\n1 0\n40\n1 1 1\nGOST\n\xc7\xc5\n1 0 0\n0 0\n1 1\n0 1\n0 0\n"
    "60\n1 1 10 0 1\n0 0 \n1 1 \n2 2 \nGOST\n\xc7\n1 0\n3 3\n2.5 0\n0 45 0.1 0.2\n90\n",
};

// Values at the edges of 16 and 32 bits and beyond them, doubles that are huge, tiny or not
// finite, the "/" that closes a list, and record numbers that make the reader start another record
// in the wrong place.
const char* const kWild[] = {"0", "-1", "1", "2", "65535", "32768", "2147483647", "-2147483648", "99999999999",
                             "1e308", "-1e308", "nan", "inf", "1e-320", "0.5", "/", "", "TTF:", "90", "30",
                             "50", "71", "4", "20", "110", "100"};

// A line end at the very end adds no empty piece: "a\n\nb\n" gives "a", "" and "b". A carriage
// return stays in its line, and an empty text gives no lines.
std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < s.size()) {
    size_t e = s.find('\n', start);
    if (e == std::string::npos) e = s.size();
    lines.push_back(s.substr(start, e - start));
    start = e + 1;
  }
  return lines;
}

std::string mutate(const std::string& seed, std::mt19937& rng) {
  std::vector<std::string> lines = split_lines(seed);
  // Gives 0 to n - 1, and 0 when n is 0, which keeps the distribution's bounds in order. A caller
  // that indexes with the result must rule out the empty case itself, as the byte flip does.
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n ? n - 1 : 0)(rng); };
  const int count = 1 + static_cast<int>(pick(4));
  // Makes one to four changes, fewer if an erase or a cut leaves no lines to pick from.
  for (int m = 0; m < count && !lines.empty(); ++m) {
    const size_t i = pick(lines.size());
    switch (pick(9)) {
      case 0:  // replace one number or word of a line
      {
        std::string& l = lines[i];
        // The position may fall inside a word or at the line's end, and the text up to the next
        // blank is replaced: "10 20" with position 1 and "nan" becomes "1nan 20".
        size_t pos = pick(l.size() + 1);
        size_t end = l.find(' ', pos);
        l = l.substr(0, pos) + kWild[pick(std::size(kWild))] + (end == std::string::npos ? "" : l.substr(end));
        break;
      }
      case 1: lines.erase(lines.begin() + i); break;
      case 2: lines.insert(lines.begin() + i, lines[pick(lines.size())]); break;
      case 3: std::swap(lines[i], lines[pick(lines.size())]); break;
      case 4: lines.insert(lines.begin() + i, kWild[pick(std::size(kWild))]); break;
      case 5:  // flip a byte
        if (!lines[i].empty()) lines[i][pick(lines[i].size())] = static_cast<char>(pick(256));
        break;
      // Up to 299 equal digits, far longer than a font line the reader takes in one piece, or an
      // empty line when the pick is 0.
      case 6: lines[i] = std::string(pick(300), static_cast<char>('0' + pick(10))); break;
      case 7: lines.resize(i); break;  // truncated
      default: lines[i] += " " + std::string(kWild[pick(std::size(kWild))]); break;
    }
  }
  std::string out;
  // About one line in twenty ends in CR LF, so one file can mix both kinds of line end.
  for (auto& l : lines) out += l + (pick(20) ? "\n" : "\r\n");
  return out;
}

// The links, order and counts of a detail hold together.
void check_detail(const Detail* d) {
  // References are counted afresh from the elements and compared with each point's refcount
  // further down; a point that no element uses must have 0.
  std::map<const DetailPoint*, int> uses;
  const DetailPoint* prev = nullptr;
  for (const DetailPoint* p = d->points; p; p = p->next) {
    ASSERT_EQ(p->prev, prev);
    uses[p] = 0;
    prev = p;
  }
  std::map<const Element2D*, int> memberships;
  const Element2D* pe = nullptr;
  for (const Element2D* e = d->first_element; e; e = e->next) {
    ASSERT_EQ(e->prev, pe);
    ASSERT_EQ(e->selected, 0);
    // The pointer is looked up among the points still in the detail's list before anything is read
    // through it, so a freed point shows up as a failed check.
    ASSERT_TRUE(uses.count(e->start));
    ASSERT_TRUE(uses.count(e->end));
    ++uses[e->start];
    // A marker or a circle has the same point as start and end and holds it once; the other types
    // count both ends.
    if (e->type != kElemMarker && e->type != kElemCircle) ++uses[e->end];
    if (e->type == kElemSpline) {
      int n = 0;
      for (const SplineNode2D* k = e->geom.spline.nodes; k; k = k->next) ++n;
      ASSERT_EQ(n, e->geom.spline.node_count);
    }
    memberships[e] = 0;
    pe = e;
  }
  ASSERT_EQ(d->last_element, pe);
  for (auto& [p, n] : uses) ASSERT_EQ(p->refcount, n) << "point " << p->x << " " << p->y;
  const Contour2D* pc = nullptr;
  for (const Contour2D* c = d->first_contour; c; c = c->next) {
    ASSERT_EQ(c->prev, pc);
    ASSERT_NE(c->first, nullptr);
    ASSERT_TRUE(uses.count(c->start));
    ASSERT_TRUE(uses.count(c->end));
    for (const ContourLink* l = c->first; l; l = l->next) {
      ASSERT_TRUE(memberships.count(l->element));
      ++memberships[l->element];
    }
    if (c->record) {
      ASSERT_GT(c->record->holders, 0);
    }
    pc = c;
  }
  ASSERT_EQ(d->last_contour, pc);
  // An element may belong to several contours, and its contour_count must equal the number of
  // links found to it.
  for (auto& [e, n] : memberships) ASSERT_EQ(e->contour_count, n);
  for (const Text2D* t = d->first_text; t; t = t->next) ASSERT_NE(t->string, nullptr);
  for (const Dimension2D* x = d->first_dimension; x; x = x->next) ASSERT_NE(x->text.string, nullptr);
}

}  // namespace

using DetFuzz = DetailTest;

TEST_F(DetFuzz, MutatedFilesNeverCrashHangOrLeak) {
  const char* env = std::getenv("ZOR_FUZZ_SECONDS");
  const double seconds = env ? std::atof(env) : 3.0;
  const char* seed_env = std::getenv("ZOR_FUZZ_SEED");
  // The same seed gives the same sequence of texts, so a failing case can be run again; the time
  // budget only decides how far past 200 cases the sequence goes.
  std::mt19937 rng(seed_env ? std::strtoul(seed_env, nullptr, 10) : 19);
  const auto stop = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const std::string file = path("fuzz.det");
  int cases = 0, good = 0;
  for (const char* seed : kSeeds) {  // the seeds themselves read whole
    spit(file, seed);
    Detail* t = create_detail("");
    EXPECT_EQ(read_detail(t, file.c_str(), 0), t) << last_detail_read_error();
    check_detail(t);
    while (last_chain_detail()) free_block(last_chain_detail());
    set_current_detail(t);
    delete_detail(t);
    free2d(t);
    set_current_detail(d_);
  }
  // A fixed first set of cases runs whatever the machine's load, then on until the budget.
  while (cases < 200 || std::chrono::steady_clock::now() < stop) {
    const std::string text = mutate(kSeeds[cases % std::size(kSeeds)], rng);
    spit(file, text);
    const int merge = cases % 2;
    // Counted before the target exists, so the comparison at the end of the case covers the
    // target, its contents and the blocks the read chained.
    const int64_t blocks = live_blocks2d();
    Detail* target = create_detail("");
    set_current_detail(target);
    if (merge) {  // something to merge into
      DetailPoint* a = create_point(0, 0);
      DetailPoint* b = create_point(10, 0);
      new_element(kElemLine, nullptr, a, b);
    }
    Detail* r = read_detail(target, file.c_str(), merge);
    plat::ui::reset();  // the errors the reader showed are not looked at
    good += r != nullptr;
    for (Detail* b = first_chain_detail(); b; b = b->next) check_detail(b);
    // Also done when the read failed and r is null: what was kept up to the error must be as
    // consistent as a whole file.
    check_detail(target);
    // A failed ASSERT in check_detail returns only from that function, so the loop has to ask for
    // it. The mutated text is printed because the file is overwritten by the next case.
    if (::testing::Test::HasFatalFailure()) {
      ADD_FAILURE() << "case " << cases << ":\n" << text;
      return;
    }
    if (r) {
      ASSERT_EQ(write_detail(target, path("out.det").c_str()), 0);
    }
    while (last_chain_detail()) free_block(last_chain_detail());
    set_current_detail(target);
    delete_detail(target);
    free2d(target);
    set_current_detail(d_);
    ASSERT_EQ(live_blocks2d(), blocks) << "case " << cases << " leaked:\n" << text;
    ++cases;
  }
  plat::take_reports();
  std::printf("%d mutated files read, %d of them whole\n", cases, good);
  EXPECT_GT(cases, 100);
}
