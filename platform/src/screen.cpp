// The screen: the look switch, the display thread that shows the composed
// desktop and turns the person's input into messages, and the requests the
// display makes of windows (move, size, menu bar, close), carried out in
// each window's own thread.
#include "platform/screen.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include "platform/window_input.h"
#include "platform/ui_driver.h"
#include "gdi_impl.h"
#include "media.h"
#include "screen_backend.h"
#include "screen_dialogs.h"
#include "screen_frames.h"
#include "screen_input.h"
#include "screen_menus.h"
#include "window_impl.h"

namespace plat::screen {
namespace {

std::atomic<bool> g_look{false};
// Starts at 1 while the display loop's own count starts at 0, so the first frame is composed
// without a call of changed().
std::atomic<uint64_t> g_generation{1};

// The mutex guards backend, canvas, its size and shown_generation; the atomics are read without
// it. Other threads may use backend only while holding the mutex, because the display thread
// clears the pointer under it before closing.
struct Display {
  std::mutex mutex;
  std::condition_variable shown_cv;
  std::thread thread;
  std::atomic<bool> running{false};
  std::atomic<bool> open{false};
  std::atomic<bool> close_requested{false};
  Backend* backend = nullptr;  // owned by the display thread
  uint64_t shown_generation = 0;
  std::unique_ptr<Canvas> canvas;  // what the screen shows now
  int width = 0, height = 0;
};

Display& display() {
  static Display* d = new Display;  // threads may ask while the process exits
  return *d;
}

// ---- Requests carried out in the window's thread -------------------------------

RECT sized_rect(RECT r, int hit, POINT p) {
  switch (hit) {
    case HTLEFT: r.left = p.x; break;
    case HTRIGHT: r.right = p.x; break;
    case HTTOP: r.top = p.y; break;
    case HTBOTTOM: r.bottom = p.y; break;
    case HTTOPLEFT: r.left = p.x, r.top = p.y; break;
    case HTTOPRIGHT: r.right = p.x, r.top = p.y; break;
    case HTBOTTOMLEFT: r.left = p.x, r.bottom = p.y; break;
    case HTBOTTOMRIGHT: r.right = p.x, r.bottom = p.y; break;
    default: break;
  }
  constexpr int kMin = 40;
  // The edge being dragged gives way, so the opposite one stays put. With left 100 and right 300,
  // dragging HTLEFT to 280 leaves a width of 20, and left goes back to 260.
  if (r.right - r.left < kMin) (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) ? r.left = r.right - kMin : r.right = r.left + kMin;
  if (r.bottom - r.top < kMin) (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) ? r.top = r.bottom - kMin : r.bottom = r.top + kMin;
  return r;
}

WPARAM sizing_edge(int hit) {
  switch (hit) {
    case HTLEFT: return WMSZ_LEFT;
    case HTRIGHT: return WMSZ_RIGHT;
    case HTTOP: return WMSZ_TOP;
    case HTTOPLEFT: return WMSZ_TOPLEFT;
    case HTTOPRIGHT: return WMSZ_TOPRIGHT;
    case HTBOTTOMLEFT: return WMSZ_BOTTOMLEFT;
    case HTBOTTOMRIGHT: return WMSZ_BOTTOMRIGHT;
    default: return WMSZ_BOTTOM;
  }
}

// A window's rectangle in the coordinates SetWindowPos takes.
RECT placed_rect(HWND hwnd) {
  RECT r{};
  win::with(hwnd, [&](win::Window& w) { r = w.rect; });
  return r;
}

LRESULT layer_request(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kMoveRequest: {
      RECT r = placed_rect(hwnd);
      const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
      // Keeps the size: a window at 10,10 to 110,60 asked to move to 30,40 gets 30,40 to 130,90.
      RECT want{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
      // The window may keep itself where it must stay (a docked pane).
      SendMessageA(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&want));
      SetWindowPos(hwnd, nullptr, want.left, want.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      return 0;
    }
    case kSizeRequest: {
      RECT want = sized_rect(placed_rect(hwnd), static_cast<int>(wp), POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      // Sent after the minimum size was applied, so the window's handler has the last word on the
      // rectangle.
      SendMessageA(hwnd, WM_SIZING, sizing_edge(static_cast<int>(wp)), reinterpret_cast<LPARAM>(&want));
      SetWindowPos(hwnd, nullptr, want.left, want.top, want.right - want.left, want.bottom - want.top, SWP_NOZORDER);
      return 0;
    }
    case kSizeTo: {
      RECT r = placed_rect(hwnd);
      // Here wp and lp are the plain width and height, not a packed point as in the two requests
      // above; the position is kept.
      MoveWindow(hwnd, r.left, r.top, static_cast<int>(wp), static_cast<int>(lp), TRUE);
      return 0;
    }
    case kMenuBarRequest: track_menu_bar(hwnd, static_cast<int>(static_cast<intptr_t>(wp)), lp != 0); return 0;
    case kCloseRequest: SendMessageA(hwnd, WM_CLOSE, 0, 0); return 0;
    default: return 0;
  }
}

// ---- The display thread ----------------------------------------------------------

// Composes the desktop into the display's own canvas (made again only when
// the desktop's size changes) and shows it.
void show_desktop(Backend& b) {
  Display& d = display();
  // Read before composing: a change made meanwhile gets a higher number, so this frame is not
  // reported as showing it, and the loop composes again.
  const uint64_t generation = g_generation.load();
  const RECT area = desktop_area();
  const int w = area.right - area.left, h = area.bottom - area.top;
  if (w <= 0 || h <= 0) return;
  {
    std::lock_guard lk(d.mutex);
    if (!d.canvas || d.width != w || d.height != h) {
      d.canvas = std::make_unique<Canvas>(w, h);
      d.width = w;
      d.height = h;
    }
    compose_desktop(*d.canvas, area);
    // Taken after composing and held only while the pixels are read and presented. The order is
    // the display's mutex first, then this one; taking them the other way round elsewhere could
    // deadlock.
    std::lock_guard pixels_lock(gdi::impl::state().mutex);
    const auto pixels = gdi::impl::get<gdi::impl::Bitmap>(d.canvas->bitmap, gdi::impl::Kind::Bitmap);
    if (pixels) b.present(pixels->raster->px.data(), w, h);
    d.shown_generation = generation;
  }
  d.shown_cv.notify_all();
}

// A window's text read directly: the display thread never waits on a
// window's thread.
std::string text_of(HWND hwnd) {
  std::string t;
  win::with(hwnd, [&](win::Window& w) { t = w.text; });
  return t;
}

// Reports through the promise exactly once: an empty string for success, otherwise the reason.
// open() blocks on it, so each early return must set it first.
void display_loop(HWND main, std::promise<std::string> opened) {
  Display& d = display();
  std::string why;
  const media::Entries* m = media::entries(&why);
  if (!m) {
    opened.set_value("the display library could not be loaded: " + why);
    return;
  }
  std::unique_ptr<Backend> backend = m->make_screen_backend();
  RECT r{};
  GetWindowRect(main, &r);
  std::string title = text_of(main);
  if (!backend->open(title, std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top), &why)) {
    opened.set_value(why.empty() ? "the display could not be opened" : why);
    return;
  }
  {
    // Published before the promise is set, so that inject() finds the backend as soon as open()
    // has returned.
    std::lock_guard lk(d.mutex);
    d.backend = backend.get();
  }
  opened.set_value({});
  Translator translator;
  std::string last_title = title, last_clipboard = clipboard_text();
  uint64_t composed = 0;
  while (d.running) {
    BackendEvents events = backend->wait(15);
    if (events.quit && IsWindow(main)) {
      // A quit only asks the main window to close; the loop goes on until close() clears running.
      // The flag stays set afterwards.
      d.close_requested = true;
      PostMessageA(main, WM_CLOSE, 0, 0);
    }
    // Posted and not sent, so the display thread does not wait for the window's thread.
    if (events.width > 0 && events.height > 0) PostMessageA(main, kSizeTo, static_cast<WPARAM>(events.width), events.height);
    for (const InputEvent& e : events.input) translator.deliver(e);
    // Once the main window is gone the loop still serves the backend, but no longer composes or
    // reads the title.
    if (!IsWindow(main)) continue;
    if (g_generation.load() != composed) {
      composed = g_generation.load();
      show_desktop(*backend);
    }
    if (title = text_of(main); last_title != title) backend->set_title(last_title = title);
    backend->set_cursor(static_cast<int>(reinterpret_cast<uintptr_t>(GetCursor())));
    if (std::string c = clipboard_text(); c != last_clipboard) backend->set_clipboard(last_clipboard = c);
  }
  {
    // Done before backend->close(), so inject() and wait_shown() cannot reach a closing backend.
    // Without the canvas, shown_picture() returns an empty image.
    std::lock_guard lk(d.mutex);
    d.backend = nullptr;
    d.canvas.reset();
  }
  backend->close();
}

}  // namespace

bool look() { return g_look.load(); }
void set_look(bool on) { g_look = on; }

// The returned number is what wait_shown() takes: after a result of 7, wait_shown(7, ...) succeeds
// once a frame of generation 7 or later was presented.
uint64_t changed() { return ++g_generation; }

bool wait_shown(uint64_t n, int timeout_ms) {
  Display& d = display();
  if (!d.open) return false;
  std::unique_lock lk(d.mutex);
  // Wakes the backend so that the frame need not wait for the loop's timeout.
  if (d.backend && d.shown_generation < n) d.backend->wake();
  return d.shown_cv.wait_for(lk, std::chrono::milliseconds(timeout_ms), [&] { return d.shown_generation >= n; });
}

bool open(HWND main, std::string* why) {
  Display& d = display();
  if (d.open) return true;
  if (!IsWindow(main)) {
    if (why) *why = "no main window";
    return false;
  }
  set_look(true);
  win::set_layer_request_handler(layer_request);
  ui::set_text_prompt(person_text);
  set_desktop_main(main);
  std::promise<std::string> opened;
  auto result = opened.get_future();
  // Must be set before the thread starts, or its loop could end at once.
  d.running = true;
  d.thread = std::thread(display_loop, main, std::move(opened));
  const std::string failure = result.get();
  if (!failure.empty()) {
    d.running = false;
    // The thread has already reported failure and is returning. It must still be joined, because
    // assigning to a joinable std::thread on the next open() would terminate the program.
    d.thread.join();
    if (why) *why = failure;
    return false;
  }
  d.open = true;
  static std::once_flag at_exit;
  // The Display is never destroyed, so the thread is stopped by this exit handler, registered once
  // however often the screen is reopened.
  std::call_once(at_exit, [] { std::atexit([] { close(); }); });
  changed();
  return true;
}

void close() {
  Display& d = display();
  // The exchange lets only one of several callers go on to the join; a second close() does
  // nothing.
  if (!d.open.exchange(false)) return;
  d.running = false;
  if (d.thread.joinable()) d.thread.join();
}

bool is_open() { return display().open; }
bool close_requested() { return display().close_requested; }

gdi::Image shown_picture() {
  // show_desktop() holds the same mutex while composing, so a half-drawn frame is not returned.
  std::lock_guard lk(display().mutex);
  return display().canvas ? display().canvas->image() : gdi::Image{};
}

void inject(const InputEvent& event) {
  Display& d = display();
  std::lock_guard lk(d.mutex);
  if (d.backend) d.backend->inject(event);
}

}  // namespace plat::screen
