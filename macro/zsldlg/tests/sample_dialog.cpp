/*
 * Builds in memory the dialog and the bitmap that the tests encode, load and compare with. The
 * helpers fill in the fields that all controls share, and sample_dialog then sets what each kind
 * adds. Tests expect these very numbers, texts, states and positions in the vectors, so a change
 * here shifts their results.
 */
#include "sample_dialog.h"

namespace zsldlgtest {

using namespace zsldlg;

namespace {
RrcControl control(int number, const char* name, int x, int y, const char* caption) {
  RrcControl c;
  c.number = number;
  c.name = name;
  c.x = x;
  c.y = y;
  c.width = 80;
  c.height = 20;
  c.caption = caption;
  return c;
}
RrcStateControl state_control(int number, const char* name, int y, int state) {
  RrcStateControl s;
  static_cast<RrcControl&>(s) = control(number, name, 20, y, name);
  s.state = state;
  return s;
}
}  // namespace

RrcDialog sample_dialog() {
  RrcDialog d;
  d.header = control(1001, "IDD_MAIN_DIALOG_1", 0, 0, "Параметры");
  d.header.width = 400;
  d.header.height = 300;
  // ID_TWIN repeats the number of ID_OK and must stand after it: the show test expects the first
  // match to be named.
  d.push_buttons = {control(2001, "ID_OK", 10, 250, "OK"), control(2002, "ID_CANCEL", 100, 250, "Отмена"),
                    control(2001, "ID_TWIN", 190, 250, "Двойник")};
  RrcEdit e;
  static_cast<RrcControl&>(e) = control(3001, "ID_EDIT_1", 10, 10, "");
  RrcEdit e2 = e;
  e2.number = 3002;
  e2.name = "ID_EDIT_2";
  d.edits = {e, e2};
  d.statics = {control(4001, "ID_STATIC_1", 10, 40, "Шаг")};
  d.group_boxes = {control(5001, "ID_GROUPBOX_1", 5, 60, "A"), control(5002, "ID_GROUPBOX_2", 5, 150, "B")};
  d.radios = {state_control(6001, "ID_RADIOBUTTON_1", 70, 1), state_control(6002, "ID_RADIOBUTTON_2", 95, 0),
              state_control(6003, "ID_RADIOBUTTON_3", 160, 1), state_control(6004, "ID_RADIOBUTTON_4", 185, 0)};
  d.checks = {state_control(7001, "ID_CHECK_1", 220, 0)};
  RrcDropList l;
  static_cast<RrcControl&>(l) = control(8001, "ID_LIST", 200, 10, "");
  l.items = {"один", "два", "три"};
  l.selected = 1;
  d.drop_lists = {l};
  RrcPicture p;
  static_cast<RrcControl&>(p) = control(9001, "ID_PICTURE", 300, 100, "");
  p.second_text = "logo.bmp";
  p.bitmap = small_bitmap();
  d.pictures = {p};
  return d;
}

std::vector<uint8_t> small_bitmap() {
  std::vector<uint8_t> f(14 + 40 + 16, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    // Low byte first, so 54 is stored as 54, 0, 0, 0.
    for (int k = 0; k < 4; ++k) f[at + size_t(k)] = uint8_t(v >> (8 * k));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, uint32_t(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  put32(22, 2);
  f[26] = 1;
  f[28] = 24;
  // 54 * 7 is 378, which is cut to 122; the bytes run on from there to 227, all different, so a
  // shifted copy would show.
  for (size_t i = 54; i < f.size(); ++i) f[i] = uint8_t(i * 7);
  return f;
}

}  // namespace zsldlgtest
