// The hover marks of the shaded display, with the OpenGL selection stood in for.
#include <gtest/gtest.h>

#include <vector>

#include "model/entity_data.h"
#include "model/entity_ops.h"
#include "model/selection.h"
#include "shell/entity_commands.h"
#include "shell/hover_highlight.h"
#include "base/entry_table.h"

namespace {

constexpr unsigned kPoint = 0x10000000;

std::vector<unsigned> g_buffer;
int g_count = 0;
int g_types_seen = 0, g_colours_seen = 0;  // the pick masks the selection ran with
const unsigned* select_stub(int, int, int* hits) {
  g_types_seen = GetPickEntMask();
  g_colours_seen = GetPickColorMask();
  *hits = g_count;
  return g_buffer.data();
}

class HoverHighlight : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearModel();
    for (auto& e : points) {
      e = Obj3D_CreatePoint(1, 2, 3);
      Obj3D_Commit(e);
    }
    ZorRegisterEntry("GlSelect", reinterpret_cast<void*>(&select_stub));
  }
  void TearDown() override {
    ZorRegisterEntry("GlSelect", nullptr);
    ClearModel();
  }
  // Hit records {names, min, max, name} of (depth, name) pairs.
  static void hits(std::initializer_list<std::pair<unsigned, unsigned>> h) {
    g_buffer.clear();
    for (auto [depth, name] : h) g_buffer.insert(g_buffer.end(), {1u, depth, depth, name});
    g_count = static_cast<int>(h.size());
  }
  std::vector<bool> marked() const {
    std::vector<bool> m;
    for (Obj3D* e : points) m.push_back((e->state & kStateHover) != 0);
    return m;
  }
  Obj3D* points[3] = {};
};

TEST_F(HoverHighlight, TheChosenHitIsMarkedAndTheOthersAreCleared) {
  const unsigned a = static_cast<unsigned>(points[0]->id), b = static_cast<unsigned>(points[1]->id);
  hits({{5, a}});
  HoverTrackCursor(10, 10, 1);
  EXPECT_EQ(marked(), (std::vector<bool>{true, false, false}));
  // A point hit wins over a nearer plain hit.
  hits({{1, a}, {7, kPoint | b}});
  HoverTrackCursor(10, 10, 1);
  EXPECT_EQ(marked(), (std::vector<bool>{false, true, false}));
  // Other callback codes change nothing; an abandoned selection neither.
  hits({});
  HoverTrackCursor(10, 10, 2);
  EXPECT_EQ(marked(), (std::vector<bool>{false, true, false}));
  g_count = -1;
  HoverTrackCursor(10, 10, 1);
  EXPECT_EQ(marked(), (std::vector<bool>{false, true, false}));
  hits({});
  HoverTrackCursor(10, 10, 1);
  EXPECT_EQ(marked(), (std::vector<bool>{false, false, false}));
}

TEST_F(HoverHighlight, TheEntityUnderTheCursorComesFromTheSelection) {
  hits({{3, static_cast<unsigned>(points[2]->id)}, {2, kPoint | static_cast<unsigned>(points[1]->id)}});
  EXPECT_EQ(GlEntityAt(4, 4), points[1]);
  hits({});
  EXPECT_EQ(GlEntityAt(4, 4), nullptr);
  // Any type and colour is found; the pick's own masks come back afterwards.
  SetPickEntMask(4);
  SetPickColorMask(1 << 3);
  GlEntityAt(4, 4);
  EXPECT_EQ(g_types_seen, 65535);
  EXPECT_EQ(g_colours_seen, 65535);
  EXPECT_EQ(GetPickEntMask(), 4);
  EXPECT_EQ(GetPickColorMask(), 1 << 3);
  SetPickEntMask(223);
  SetPickColorMask(65535);
}

TEST_F(HoverHighlight, ThePopupHidesTheEntityUnderTheCursorAndForgetsIt) {
  SetShadingOn(1);
  points[1]->state |= kStateVisible;
  hits({{3, kPoint | static_cast<unsigned>(points[1]->id)}});
  int message = 0, flags[9] = {};
  EXPECT_EQ(PopupPick3D(4, 4, &message, flags), 1);
  EXPECT_EQ(message, 902);
  EXPECT_EQ(zor::shell::popup_entity(), points[1]);
  EXPECT_TRUE(points[1]->state & kStateHighlighted);
  EXPECT_EQ(PopupEntityCommand_3D(1), 1);
  EXPECT_FALSE(points[1]->state & (kStateVisible | kStateHighlighted));
  EXPECT_EQ(zor::shell::popup_entity(), nullptr);
  EXPECT_EQ(GetModelChanged(), 1);
  // Cancelled: the highlight goes, the entity stays as it was.
  EXPECT_EQ(PopupPick3D(4, 4, &message, flags), 1);
  PopupCancel3D();
  EXPECT_FALSE(points[1]->state & kStateHighlighted);
  EXPECT_EQ(zor::shell::popup_entity(), nullptr);
  SetShadingOn(0);
}

}  // namespace
