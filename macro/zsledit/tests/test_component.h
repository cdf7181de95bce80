#pragma once
// A text buffer reached through the component interface, as the editor
// reaches it; with styling on, it styles what the buffer asks for.
#include "component.h"
#include "script_scanner.h"
#include "styling.h"
#include "utils/text_buffer.h"

namespace zsledit {

struct TestComponent {
  TestComponent()
      : buffer([this](const utils::EditNotification& n) {
          if (styling && n.code == utils::EditNotification::StyleNeeded) {
            const long start = buffer.line_start(buffer.line_from_position(buffer.end_styled()));
            UpdateFolding(sci, scanner, api, start, n.position);
          }
        }),
        sci(&TestComponent::direct, &buffer) {}
  static LRESULT direct(void* b, UINT m, WPARAM w, LPARAM l) { return static_cast<utils::TextBuffer*>(b)->message(m, w, l); }
  utils::TextBuffer buffer;
  Component sci;
  ScriptScanner scanner;
  ApiWordList api;
  bool styling = false;
};

}  // namespace zsledit
