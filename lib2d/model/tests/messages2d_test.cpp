// The core's and the 2D library's numbered texts are two tables: a number
// the 2D library shows reads its own table, a number of the core the
// core's, also where both use the same number for different things.
#include <gtest/gtest.h>

#include <string>

#include "lib2d/messages2d.h"
#include "platform/messages.h"
#include "platform/report_sink.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"

namespace {

// A string number (an error n is string n + 20000) with the text of each
// table; null where that table has none.
struct Texts {
  int id;
  const char* core;
  const char* lib2d;
};

// The numbers whose texts belonged to another area, with what each caller
// means by them.
const Texts kTexts[] = {
    {151, "Количество: %d", "Количество: %d"},  // copies, points along a curve; division points
    {20502, "Поверхность без данных не может быть показана", "В чертеже нет объектов нужного вида"},
    {6, "Выберите сплайны", "Укажите элемент"},
    {308, "Поверхность по сети кривых: %d%%", nullptr},  // the net surface's progress
    {20308, nullptr, "Значение выходит за пределы элемента"},  // a point, a percentage, an extension
    {20315, "Выбрана та же кривая: укажите другую", "Контур лежит на границе другого контура"},
    {247, "Идёт расчёт...", nullptr},  // postprocessing, the 5-axis stations
    {525, nullptr, "Удалить %s?"},
    {20525, nullptr, "Библиотека %s не найдена"},
    {763, "Файлы STL (*.stl)\r*.stl", nullptr},
    {20763, "В поле должно быть число", nullptr},
    {20804, "Файл выбранной траектории не найден", "Файл не найден, не читается или не записан"},
    {627, nullptr, "Переменная\rЗначение"},
    {20627, nullptr, "Не вычисляется: имя переменной начинается не с латинской буквы или формула неверна"},
    {78, "Проигрывание остановлено. Продолжить?", "Выбрать ещё объекты? (ЛК - да, ПК - нет)"},
    {21312, "Недопустимое значение", "Значение аргумента вне допустимых пределов"},
    {242, "Изменения не сохранены. Сохранить их?", "Деталь изменена. Сохранить её?"},  // the model, a program
};

TEST(MessageTables, EveryNumberShowsTheTextItsCallerMeans) {
  for (const Texts& t : kTexts) {
    EXPECT_EQ(plat::has_message(t.id), t.core != nullptr) << t.id;
    EXPECT_EQ(plat::get_message(t.id), t.core ? t.core : "") << t.id;
    EXPECT_EQ(plat::has_message(msg2d(t.id)), t.lib2d != nullptr) << t.id;
    EXPECT_EQ(plat::get_message(msg2d(t.id)), t.lib2d ? t.lib2d : "") << t.id;
  }
}

// The 2D library's calls show its texts through the core's display: the
// error's title and report carry the number as written.
TEST(MessageTables, TheTwoLibrariesCallsShowTheirOwnTexts) {
  plat::ui::reset();
  plat::take_reports();
  error_message2d(502);
  ASSERT_TRUE(last_error_shown().has_value());
  EXPECT_EQ(last_error_shown()->text, "В чертеже нет объектов нужного вида");
  EXPECT_EQ(error_numbers_shown(), std::vector<int>{502});
  zor_error_message(502);
  EXPECT_EQ(last_error_shown()->text, "Поверхность без данных не может быть показана");
  EXPECT_EQ(error_numbers_shown(), (std::vector<int>{502, 502}));
  const std::vector<plat::Report> reports = plat::take_reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].message_id, 502);
  EXPECT_STREQ(get_message2d(6), "Укажите элемент");
  EXPECT_STREQ(get_message(6), "Выберите сплайны");
  EXPECT_EQ(make_message_tmp2d(78), -1);
  EXPECT_STREQ(get_message(-1), "Выбрать ещё объекты? (ЛК - да, ПК - нет)");
  // The prepared message (a number below 0) is no number of either table.
  EXPECT_EQ(msg2d(-1), -1);
}

}  // namespace
