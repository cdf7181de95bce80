// A person's input becomes the window messages a Win32 program expects.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "platform/menu.h"
#include "platform/screen.h"
#include "screen_backend.h"
#include "screen_frames.h"
#include "screen_input.h"

namespace {

using plat::screen::Delivery;
using plat::screen::InputEvent;
using Kind = InputEvent::Kind;

// Leaves everything to the default handling, so the tests look at the messages the Translator
// makes and not at how a window reacts.
LRESULT plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// One top window with two children whose classes differ in CS_DBLCLKS alone. Mouse events are
// expected at the child under the pointer, while key events are expected at once_, which has the
// focus. The tests lean on this difference, so moving the children or the focus changes the
// expected values throughout.
class ScreenInput : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::screen::set_look(true);
    WNDCLASSA wc{};
    wc.lpfnWndProc = plain;
    wc.lpszClassName = "InputTop";
    RegisterClassA(&wc);
    wc.lpszClassName = "InputNoDouble";
    RegisterClassA(&wc);
    // The same WNDCLASSA is registered three times with changes in between. The style must be set
    // after the first two calls, or InputNoDouble would take double clicks as well.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "InputDouble";
    RegisterClassA(&wc);
    // At the origin of the desktop, so that screen and client coordinates of top_ agree while it
    // has no menu.
    top_ = CreateWindowExA(0, "InputTop", "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    plat::screen::set_desktop_main(top_);
    twice_ = CreateWindowExA(0, "InputDouble", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, top_, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    once_ = CreateWindowExA(0, "InputNoDouble", "", WS_CHILD | WS_VISIBLE, 150, 10, 100, 50, top_, reinterpret_cast<HMENU>(2), nullptr, nullptr);
    SetFocus(once_);
  }
  void TearDown() override {
    DestroyWindow(top_);
    plat::screen::set_desktop_main(nullptr);
    plat::screen::set_look(false);
    // The state of the keys lives outside the Translator and the windows. A key left down here
    // would add its flag to the messages of the next test.
    for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LBUTTON, VK_RBUTTON, VK_MBUTTON}) plat::set_key_down(vk, false);
  }
  // Builds a mouse event at a screen position. The time is given by the test, so double clicks are
  // checked without waiting. In the cases below, button 1 is the left, 2 the middle and 3 the
  // right.
  static InputEvent at(Kind k, uint32_t t, int x, int y, int button = 0) {
    InputEvent e;
    e.kind = k;
    e.time_ms = t;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
  }
  // Time and position keep their defaults, as the key cases do not depend on them.
  static InputEvent key(Kind k, int vk) {
    InputEvent e;
    e.kind = k;
    e.key = vk;
    return e;
  }
  HWND top_ = nullptr, twice_ = nullptr, once_ = nullptr;
};

TEST_F(ScreenInput, ButtonsCarryTheirKeyFlagsAndDoubleClicksFollowTheClockAndTheClass) {
  // The events of a case go through one Translator in order, and just the output of the last event
  // is compared.
  struct Case {
    const char* name;
    std::vector<InputEvent> events;
    Delivery last;  // the last message the events make
  };
  // Client coordinates of the child that was hit. A press at (30, 30) on the child at (10, 10)
  // gives (20, 20); one at (160, 20) on the child at (150, 10) gives (10, 10).
  const LPARAM p20 = MAKELPARAM(20, 20), p160 = MAKELPARAM(10, 10);
  // From press to press, 300 ms and one pixel apart still make a double click, while 600 ms or ten
  // pixels do not. The exact limits lie somewhere between and are not fixed here. In the case of
  // three clicks, the presses at 100 and 200 form the pair, so the one at 300 starts afresh
  // although it is near in time.
  const std::vector<Case> cases = {
      {"left press", {at(Kind::ButtonDown, 100, 30, 30, 1)}, {twice_, WM_LBUTTONDOWN, MK_LBUTTON, p20}},
      {"right press with Shift",
       {key(Kind::KeyDown, VK_SHIFT), at(Kind::ButtonDown, 100, 30, 30, 3)},
       {twice_, WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, p20}},
      {"middle release", {at(Kind::ButtonDown, 100, 30, 30, 2), at(Kind::ButtonUp, 120, 30, 30, 2)}, {twice_, WM_MBUTTONUP, 0, p20}},
      {"move with left held and Ctrl",
       {key(Kind::KeyDown, VK_CONTROL), at(Kind::ButtonDown, 100, 30, 30, 1), at(Kind::Move, 120, 31, 30)},
       {twice_, WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(21, 20)}},
      {"double click in time",
       {at(Kind::ButtonDown, 100, 30, 30, 1), at(Kind::ButtonUp, 150, 30, 30, 1), at(Kind::ButtonDown, 400, 31, 31, 1)},
       {twice_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(21, 21)}},
      {"second click too late",
       {at(Kind::ButtonDown, 100, 30, 30, 1), at(Kind::ButtonUp, 150, 30, 30, 1), at(Kind::ButtonDown, 700, 30, 30, 1)},
       {twice_, WM_LBUTTONDOWN, MK_LBUTTON, p20}},
      {"second click too far",
       {at(Kind::ButtonDown, 100, 30, 30, 1), at(Kind::ButtonUp, 150, 30, 30, 1), at(Kind::ButtonDown, 200, 40, 30, 1)},
       {twice_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 20)}},
      {"a class without double clicks",
       {at(Kind::ButtonDown, 100, 160, 20, 1), at(Kind::ButtonUp, 150, 160, 20, 1), at(Kind::ButtonDown, 200, 160, 20, 1)},
       {once_, WM_LBUTTONDOWN, MK_LBUTTON, p160}},
      {"a third click is a click again",
       {at(Kind::ButtonDown, 100, 30, 30, 1), at(Kind::ButtonUp, 110, 30, 30, 1), at(Kind::ButtonDown, 200, 30, 30, 1),
        at(Kind::ButtonUp, 210, 30, 30, 1), at(Kind::ButtonDown, 300, 30, 30, 1)},
       {twice_, WM_LBUTTONDOWN, MK_LBUTTON, p20}},
      {"outside the children: the window itself", {at(Kind::ButtonDown, 100, 5, 150, 1)}, {top_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 150)}},
  };
  for (const Case& c : cases) {
    // A new Translator for each case, so that the last press of one case cannot pair with the
    // first of the next.
    plat::screen::Translator t;
    std::vector<Delivery> out;
    for (const InputEvent& e : c.events) out = t.translate(e);
    ASSERT_FALSE(out.empty()) << c.name;
    EXPECT_EQ(out.back(), c.last) << c.name << ": message 0x" << std::hex << out.back().msg << " wp " << out.back().wp;
    // Shift and Ctrl outlive the Translator and must be let go by hand. Buttons need no such step
    // here: the right press expects no MK_LBUTTON, although the case before it left the left
    // button down.
    for (int vk : {VK_SHIFT, VK_CONTROL}) plat::set_key_down(vk, false);
  }
}

// The pointer is over twice_ while once_ has the focus, so this tells apart the two places the
// message could go.
TEST_F(ScreenInput, TheWheelGoesUnderThePointerIn120ths) {
  for (int notches : {1, -1, 3}) {
    plat::screen::Translator t;
    InputEvent e = at(Kind::Wheel, 100, 30, 30);
    e.wheel = notches;
    auto out = t.translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].hwnd, twice_);
    EXPECT_EQ(out[0].msg, WM_MOUSEWHEEL);
    // The high word is unsigned. One notch back arrives as 65416 and reads as -120 after the cast;
    // three notches make a single message with 360.
    EXPECT_EQ(static_cast<int16_t>(HIWORD(out[0].wp)), 120 * notches);
    EXPECT_EQ(out[0].lp, MAKELPARAM(30, 30));  // screen coordinates
  }
}

TEST_F(ScreenInput, KeysBecomeVirtualKeysAndTheirCharactersAltMakesSystemKeys) {
  struct Case {
    const char* name;
    std::vector<InputEvent> events;
    std::vector<Delivery> last;  // what the last event makes
  };
  // The low word is the repeat count 1, and bit 29 tells that Alt is held.
  const LPARAM alt = 1 | (LPARAM{1} << 29);
  // A plain letter makes no WM_CHAR here, because typed characters arrive as Text events. Enter,
  // Esc and Ctrl with a letter make theirs at once; Ctrl+C gives 3, the place of C in the
  // alphabet. In the release value 0xC0000001, bits 30 and 31 say that the key was down and is now
  // going up. F10 is a system key even without Alt, so its bit 29 stays clear.
  const std::vector<Case> cases = {
      {"a letter", {key(Kind::KeyDown, 'A')}, {{once_, WM_KEYDOWN, 'A', 1}}},
      {"its release", {key(Kind::KeyUp, 'A')}, {{once_, WM_KEYUP, 'A', static_cast<LPARAM>(0xC0000001u)}}},
      {"Enter types a carriage return", {key(Kind::KeyDown, VK_RETURN)}, {{once_, WM_KEYDOWN, VK_RETURN, 1}, {once_, WM_CHAR, 13, 1}}},
      {"Esc", {key(Kind::KeyDown, VK_ESCAPE)}, {{once_, WM_KEYDOWN, VK_ESCAPE, 1}, {once_, WM_CHAR, 27, 1}}},
      {"Ctrl+C", {key(Kind::KeyDown, VK_CONTROL), key(Kind::KeyDown, 'C')}, {{once_, WM_KEYDOWN, 'C', 1}, {once_, WM_CHAR, 3, 1}}},
      {"Alt+F4", {key(Kind::KeyDown, VK_MENU), key(Kind::KeyDown, VK_F1 + 3)}, {{once_, WM_SYSKEYDOWN, VK_F1 + 3, alt}}},
      {"Alt+X with no menu", {key(Kind::KeyDown, VK_MENU), key(Kind::KeyDown, 'X')}, {{once_, WM_SYSKEYDOWN, 'X', alt}, {once_, WM_SYSCHAR, 'x', alt}}},
      {"F10 alone", {key(Kind::KeyDown, VK_F10)}, {{once_, WM_SYSKEYDOWN, VK_F10, 1}}},
  };
  for (const Case& c : cases) {
    plat::screen::Translator t;
    std::vector<Delivery> out;
    for (const InputEvent& e : c.events) out = t.translate(e);
    // The whole list is compared, so a message too many fails as well as a missing one.
    EXPECT_EQ(out, c.last) << c.name;
    for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) plat::set_key_down(vk, false);
  }
}

// A quick Ctrl+O: the thread takes the key messages after the person let
// go of both keys, and still sees Ctrl held with the O (an accelerator
// works); once it took the release it sees it up. (A thread of its own, as
// the keys a thread has seen stay with it.)
TEST_F(ScreenInput, EachMessageCarriesTheKeysHeldWhenItWasMade) {
  std::vector<std::pair<int, bool>> seen;  // key message, Ctrl held
  // A window's messages go to the thread that made it, so the window is created inside the thread.
  // The join comes before seen is read, which makes a lock unnecessary.
  std::thread([&] {
    HWND w = CreateWindowExA(0, "InputTop", "keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    SetFocus(w);
    plat::screen::set_desktop_main(w);
    plat::screen::Translator t;
    // All four events are delivered before the first message is taken. The keys are therefore up
    // by the clock while their messages still wait in the queue.
    for (const InputEvent& e : {key(Kind::KeyDown, VK_CONTROL), key(Kind::KeyDown, 'O'), key(Kind::KeyUp, 'O'), key(Kind::KeyUp, VK_CONTROL)})
      t.deliver(e);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);  // let go already
    MSG m{};
    // Ctrl is asked for right after a message is taken, before the next one can change the answer.
    // A release is marked by adding 0x10000, above the range of virtual keys: 'O' is 0x4F pressed
    // and 0x1004F released.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message == WM_KEYDOWN || m.message == WM_KEYUP) seen.emplace_back(static_cast<int>(m.wParam) | (m.message == WM_KEYUP ? 0x10000 : 0), GetKeyState(VK_CONTROL) < 0);
    plat::screen::set_desktop_main(top_);
    DestroyWindow(w);
  }).join();
  // The release of O still sees Ctrl held; the release of Ctrl already sees it up.
  const std::vector<std::pair<int, bool>> want = {{VK_CONTROL, true}, {'O', true}, {'O' | 0x10000, true}, {VK_CONTROL | 0x10000, false}};
  EXPECT_EQ(seen, want);
}

TEST_F(ScreenInput, TypedTextComesInTheSystemCodePage) {
  struct Case {
    const char* text;
    std::vector<WPARAM> chars;
  };
  // One WM_CHAR for each byte of cp1251, not of UTF-8: the four bytes of "Жё" make two messages. A
  // character the code page lacks is dropped, and the text after it still comes through.
  const std::vector<Case> cases = {
      {"a", {'a'}}, {"Жё", {0xC6, 0xB8}}, {"€1", {0x88, '1'}}, {"\xE2\x9C\x93x", {'x'}},  // a check mark has no place
  };
  for (const Case& c : cases) {
    plat::screen::Translator t;
    InputEvent e;
    e.kind = Kind::Text;
    e.text = c.text;
    std::vector<WPARAM> got;
    for (const Delivery& d : t.translate(e)) {
      EXPECT_EQ(d.msg, WM_CHAR);
      EXPECT_EQ(d.hwnd, once_);
      got.push_back(d.wp);
    }
    EXPECT_EQ(got, c.chars) << c.text;
  }
}

// The click falls on the child twice_, but the message goes to top_, the window that was disabled.
// Moving the pointer over it makes no message at all.
TEST_F(ScreenInput, AClickOnAWindowAModalDialogDisabledIsToldAsAnErrorHit) {
  EnableWindow(top_, FALSE);
  plat::screen::Translator t;
  auto out = t.translate(at(Kind::ButtonDown, 100, 30, 30, 1));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].hwnd, top_);
  EXPECT_EQ(out[0].msg, WM_SETCURSOR);
  // HTERROR is negative, so the low word needs the signed cast before the comparison.
  EXPECT_EQ(static_cast<int16_t>(LOWORD(out[0].lp)), HTERROR);
  EXPECT_EQ(HIWORD(out[0].lp), WM_LBUTTONDOWN);
  EXPECT_TRUE(t.translate(at(Kind::Move, 120, 31, 30)).empty());
  EnableWindow(top_, TRUE);
}

TEST_F(ScreenInput, TheMenuBarOpensByClickAltAndF10) {
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 100, "Open");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  SetMenu(top_, bar);  // the client area moves down by the bar
  RECT client{};
  GetClientRect(top_, &client);
  // The window is 200 high and no frame or caption is taken off, so the bar is the whole
  // difference.
  EXPECT_EQ(client.bottom, 200 - plat::screen::menu_bar_height());
  // One Translator serves all the steps below, so the releases between them are needed even where
  // their output is not looked at: they bring the buttons and keys back up before the next step.
  plat::screen::Translator t;
  auto click = t.translate(at(Kind::ButtonDown, 100, 10, 5, 1));
  ASSERT_EQ(click.size(), 1u);
  // wp is the index of the title to open, or -1 when the bar is entered with none chosen. lp is 0
  // for the mouse and 1 for the keyboard.
  EXPECT_EQ(click[0], (Delivery{top_, plat::screen::kMenuBarRequest, 0, 0}));
  t.translate(at(Kind::ButtonUp, 110, 10, 5, 1));
  t.translate(key(Kind::KeyDown, VK_MENU));
  // Alt opens the bar on its release, with no other key in between; F10 below does so on its
  // press.
  auto alt = t.translate(key(Kind::KeyUp, VK_MENU));
  EXPECT_EQ(alt.back(), (Delivery{top_, plat::screen::kMenuBarRequest, static_cast<WPARAM>(-1), 1}));
  t.translate(key(Kind::KeyDown, VK_MENU));
  // F matches the "&File" title, so the request names index 0 and not -1.
  auto mnemonic = t.translate(key(Kind::KeyDown, 'F'));
  EXPECT_EQ(mnemonic.back(), (Delivery{top_, plat::screen::kMenuBarRequest, 0, 1}));
  t.translate(key(Kind::KeyUp, 'F'));
  t.translate(key(Kind::KeyUp, VK_MENU));
  auto f10 = t.translate(key(Kind::KeyDown, VK_F10));
  EXPECT_EQ(f10.back(), (Delivery{top_, plat::screen::kMenuBarRequest, static_cast<WPARAM>(-1), 1}));
  SetMenu(top_, nullptr);
  // Destroying the bar also destroys the popup attached to it, so file needs no call of its own.
  // The bar is taken off the window first.
  DestroyMenu(bar);
}

TEST(ScreenKeys, ScancodesBecomeVirtualKeys) {
  struct Case {
    int scancode;
    int vk;
  };
  // Several keys may share a virtual key: both Enter keys give VK_RETURN, and a left or right
  // modifier gives the code without a side. VK_F1 + 4 is F5. A key without a counterpart gives 0.
  const Case cases[] = {{SDL_SCANCODE_A, 'A'},       {SDL_SCANCODE_Z, 'Z'},         {SDL_SCANCODE_0, '0'},
                        {SDL_SCANCODE_9, '9'},       {SDL_SCANCODE_RETURN, VK_RETURN}, {SDL_SCANCODE_KP_ENTER, VK_RETURN},
                        {SDL_SCANCODE_DELETE, VK_DELETE}, {SDL_SCANCODE_F5, VK_F1 + 4}, {SDL_SCANCODE_LALT, VK_MENU},
                        {SDL_SCANCODE_RCTRL, VK_CONTROL}, {SDL_SCANCODE_PAGEUP, VK_PRIOR}, {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5},
                        {SDL_SCANCODE_MINUS, VK_OEM_MINUS}, {SDL_SCANCODE_APPLICATION, 0}};
  for (const Case& c : cases) EXPECT_EQ(plat::screen::virtual_key_from_scancode(c.scancode), c.vk) << c.scancode;
}

}  // namespace
