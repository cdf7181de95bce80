#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

namespace {

TEST(Resources, ShippedScriptsLoadWithoutErrors) {
  auto errors = plat::res::load_errors();
  for (const auto& e : errors) ADD_FAILURE() << e;
  EXPECT_EQ(plat::get_message(20201), "Недостаточно памяти");
  ASSERT_TRUE(plat::res::find_dialog("errmes").has_value());  // names ignore letter case
  EXPECT_EQ(plat::res::find_dialog("ERRMES")->auto_answer, 1);
}

TEST(Messages, BoundedCopyNeverSplitsACharacterAndAbsentIsEmpty) {
  char buf[8];
  // "Недостаточно" is two bytes a letter: 7 bytes of room hold 3 letters.
  EXPECT_EQ(plat::get_message(20201, buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "Нед");
  EXPECT_EQ(plat::get_message(987654, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(plat::get_message(987654), "");
  EXPECT_FALSE(plat::has_message(987654));
  EXPECT_EQ(plat::get_message(20201, buf, 0), 0);  // no room: nothing written
  char one[1] = {'x'};
  EXPECT_EQ(plat::get_message(20201, one, 1), 0);
  EXPECT_EQ(one[0], 0);
}

TEST(Messages, Cp1251FormAndLoadString) {
  EXPECT_EQ(plat::get_message_cp1251(20201), plat::utf8_to_cp1251("Недостаточно памяти"));
  char buf[64];
  EXPECT_GT(LoadStringA(nullptr, 20201, buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "Недостаточно памяти");
  EXPECT_GT(LoadStringA(plat::res::instance("zor"), 1, buf, sizeof buf), 0);  // the host's own table
  EXPECT_EQ(plat::res::library_of(plat::res::instance("zor")), "zor");
}

TEST(Resources, ScriptDefinesDialogsMenusAndAccelerators) {
  auto errors = plat::res::add_script(R"(
library testres
string 5 "Строка\rвторая"
dialog T_SAMPLE 100 50 "Пример"
  control 10 edit "1.5" at 5 5 40 12
  control 11 check "Флаг" style 0x10000
  control 12 custom "" class Scintilla
  control 1 defbutton "OK"
end
menu T_MENU
  popup "Файл"
    item 100 "Открыть" grayed
    separator
  end
  item 101 "Выход" checked
end
accelerators T_ACC
  key 0x74 200 ctrl
  key "a" 201
end
)", "test.zrc");
  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(plat::get_message(5, "testres"), "Строка\rвторая");
  auto d = plat::res::find_dialog("t_sample");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->library, "testres");
  ASSERT_EQ(d->controls.size(), 4u);
  EXPECT_EQ(d->controls[0].class_name, "EDIT");
  EXPECT_EQ(d->controls[0].box.right, 40);
  EXPECT_EQ(d->controls[1].style, 0x10000u);
  EXPECT_EQ(d->controls[2].class_name, "Scintilla");
  auto m = plat::res::find_menu("T_MENU", "testres");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->items.size(), 2u);
  ASSERT_EQ(m->items[0].items.size(), 2u);
  EXPECT_TRUE(m->items[0].items[0].grayed);
  EXPECT_TRUE(m->items[1].checked);
  auto a = plat::res::find_accelerators("T_ACC");
  ASSERT_TRUE(a);
  ASSERT_EQ(a->entries.size(), 2u);
  EXPECT_TRUE(a->entries[0].ctrl);
  EXPECT_FALSE(a->entries[1].virt);
}

TEST(Resources, MalformedScriptsReportFileAndLine) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"string 1 \"a\"\nstring 1 \"b\"\n", "bad.zrc:2: string 1 is defined twice"},
      {"dialog X 10 10\n control 1 knob \"\"\nend\n", "bad.zrc:2: unknown control kind 'knob'"},
      {"dialog X 10 10\n", "bad.zrc:1: 'end' missing"},
      {"string 2 \"open\n", "bad.zrc:1: quoted string is not closed"},
      {"frobnicate\n", "bad.zrc:1: unknown keyword 'frobnicate'"},
      {"dialog Y 10 10\n control 3 custom \"\"\nend\n", "bad.zrc:2: custom control 3 needs 'class NAME'"},
  };
  for (const auto& c : cases) {
    auto errors = plat::res::add_script(c.text, "bad.zrc");
    ASSERT_EQ(errors.size(), 1u) << c.text;
    EXPECT_EQ(errors[0].rfind(c.expected, 0), 0u) << errors[0];
  }
}

}  // namespace
