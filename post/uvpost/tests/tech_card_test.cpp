/*
 * Checks the technology cards made from a program, as plain text and as HTML pages. Each card test
 * writes small toolpath files, adds operations that refer to them by number, has the card written
 * for part1.p05 and searches the result for expected rows. The tool data come from the toolpath
 * files, and the card switches in the settings decide which columns and which kind of card appear.
 * The cards are in code page 1251 and are converted to UTF-8 before they are compared with the
 * texts here.
 */
#include <regex>
#include <string>

#include "platform/codepage.h"
#include "uvpost/make_program.h"
#include "uvpost/operation_list.h"
#include "uvpost/tech_card.h"
#include "operation_values_fixture.h"

namespace {

using namespace uvpost;

class TechCard : public OperationValuesTest {
 protected:
  // A 2D toolpath `number` of the detail: tool line D R L tool.
  void toolpath(int number, double d, double r, int tool) {
    spit(path("part1." + std::to_string(number)),
         "Cpath\n" + std::to_string(d) + " " + std::to_string(r) + " 40 " + std::to_string(tool) +
             " 0 0 0\n0\n0 0 1000 2\n0\n0 0 0 0\n0\n10 0 0 1\n999\n");
  }
  // The tool number must be set before the snapshot, as the operation is made from the values
  // current at that moment. The tests use the returned reference at once, before another operation
  // is added to the list.
  ProgOperation& add(int16_t type, int tool, int16_t number) {
    operation_values()[kToolNumber] = tool;
    ProgOperation& op = AddOperation(SnapshotParams());
    op.type = type, op.number = number;
    op.name = "op" + std::to_string(number);
    return op;
  }
  // The card takes its number from the program path, so part1.p05 gives part1.T05.
  std::string text_card() {
    EXPECT_EQ(WriteTextCard(path("part1.p05").c_str(), "part1.m05", "SAMPLE"), 1);
    return plat::cp1251_to_utf8(slurp(path("part1.T05")));
  }
  // The tool numbers of the tool table's rows, in order.
  static std::string table_tools(const std::string& card) {
    std::string tools;
    std::smatch m;
    std::string rest = card;
    // Matches a row that starts with a bar and at least three blanks and has two blanks after the
    // number. Operation rows such as "|  1|   1|" have fewer blanks and are passed over. The match
    // points into the searched text, so the number is taken out before that text is replaced by
    // what follows.
    while (std::regex_search(rest, m, std::regex("\n\\|   +([0-9]+)  \\|"))) {
      tools += m[1].str() + " ";
      rest = m.suffix();
    }
    return tools;
  }
};

TEST_F(TechCard, CardFilesAreNamedAfterTheProgram) {
  // The text card keeps the digits as they stand in the program's extension, while the HTML name
  // uses the plain number: p05 gives T05 but _5_. The number 0 and an extension with a stray
  // letter are not programs.
  const struct {
    const char* program;
    bool named;
    const char* text;
    const char* html;
  } cases[] = {
      {"/d/work/part1.p05", true, "/d/work/part1.T05", "/d/work/part1_5_Card.html"},
      {"/d/work/part1.P999", true, "/d/work/part1.T999", "/d/work/part1_999_Card.html"},
      {"/d/work/part1.dsw", false, "", ""},
      {"/d/work/part1.p00", false, "", ""},
      {"/d/work/part1.p5x", false, "", ""},
  };
  for (const auto& c : cases) {
    CardNames n;
    EXPECT_EQ(CardFileNames(c.program, &n), c.named) << c.program;
    if (!c.named) continue;
    EXPECT_EQ(n.text, c.text);
    EXPECT_EQ(n.html, c.html);
  }
  CardNames n;
  ASSERT_TRUE(CardFileNames("/d/work/part1.p05", &n));
  EXPECT_EQ(n.sketch, "/d/work/part1_5_Scetch.html");
  EXPECT_EQ(n.source, "/d/work/part1.dsw");
  // A card never takes the place of a file that is no program's card.
  spit(path("part1.dsw"), "model");
  // The path has no program number, so no card name can be derived from it and the call gives 0.
  EXPECT_EQ(WriteTextCard(path("part1.dsw").c_str(), "", ""), 0);
  EXPECT_EQ(slurp(path("part1.dsw")), "model");
}

TEST_F(TechCard, DefaultSwitchesWriteTheTextCardWithItsToolTableAndNoHtml) {
  current_detail_path() = path("part1.det");
  toolpath(1, 10, 0, 5);
  add(OP_2D, 5, 1);
  program().title = "5,housing";
  // The switch for the HTML card is off by default, so the call gives 0 and makes no file. The
  // HTML test below turns on card_switches[1] for that reason.
  EXPECT_EQ(WriteHtmlCard(path("part1.p05").c_str(), "", ""), 0);
  EXPECT_FALSE(std::filesystem::exists(path("part1_5_Card.html")));
  const std::string card = text_card();
  EXPECT_EQ(card.rfind(" Program        part1.m05  \n Comment        5,housing  \n Machine        current \n", 0), 0u)
      << card;
  EXPECT_NE(card.find(" Postprocessor  SAMPLE \n User           user\n \n Start point    0 0 0 \n \n"), std::string::npos);
  EXPECT_NE(card.find("| N инс. |    Тип     |"), std::string::npos);
  EXPECT_NE(card.find("|     5  |     фреза  | D=10 R=0 L=40 \n"), std::string::npos) << card;
  // Tool, heights, spindle, coolant, time and comment; no feeds or allowance.
  EXPECT_NE(card.find("| N | NP | Тип |   Инструмент   | Н(без.,| Шпинд.| Охлаж.|  Время  | Комментарий \n"),
            std::string::npos)
      << card;
  // Reads as operation 1, NP 1, a 2D toolpath, tool 5, height 50, spindle 0 and coolant off.
  EXPECT_NE(card.find("\n|  1|   1|   2D|  5 -     фреза |     50 |     0 |   OFF |"), std::string::npos) << card;
  EXPECT_NE(card.find("|op1 \n"), std::string::npos);
}

TEST_F(TechCard, ToolTableListsEachToolAndGeometryOnceByRisingNumber) {
  current_detail_path() = path("part1.det");
  // Tools are sorted by number, and a repeated one is listed again only if its geometry differs.
  // Tool 5 with diameter 10 appears twice in the first case and gets one row. In the second, 10
  // and 10.005 count as alike but 12 does not, so tool 3 gets two rows.
  const struct {
    const char* what;
    int tools[4];
    double diameters[4];
    const char* rows;  // the tool numbers of the table's rows
  } cases[] = {
      {"tools 5, 2, 5, 9", {5, 2, 5, 9}, {10, 6, 10, 8}, "2 5 9 "},
      {"tool 3 twice alike, then another diameter", {3, 3, 3, 4}, {10, 10.005, 12, 6}, "3 3 4 "},
  };
  for (const auto& c : cases) {
    // Clears the operations of the case before, while its toolpath files are simply written over.
    // The last case stays in memory for the check after the loop.
    reset_program();
    for (int i = 0; i < 4; ++i) {
      toolpath(i + 1, c.diameters[i], 0, c.tools[i]);
      add(OP_2D, c.tools[i], static_cast<int16_t>(i + 1));
    }
    const std::string card = text_card();
    EXPECT_EQ(table_tools(card), c.rows) << c.what << "\n" << card;
  }
  // The second geometry of tool 3 is listed with its own diameter.
  EXPECT_NE(text_card().find("|     3  |     фреза  | D=12 R=0 L=40 \n"), std::string::npos);
}

TEST_F(TechCard, RapidSafeFeedAndRowsWithoutToolpath) {
  current_detail_path() = path("part1.det");
  settings().card_switches[9] = 1;  // feeds
  settings().card_switches[7] = 1;  // allowance
  toolpath(1, 10, 0, 5);
  // A safe feed of -1 is the marker for rapid motion and appears as a word in the feed column. It
  // is set before the operation is added, so that the snapshot contains it.
  settings().feed_safe = -1;
  add(OP_2D, 5, 1);
  // A stop has no toolpath of its own, so its row cannot take a number, an allowance or a time
  // from one.
  ProgOperation& stop = add(OP_STOP, 5, 0);
  stop.name = "stop";
  const std::string card = text_card();
  EXPECT_NE(card.find("|  RAPID "), std::string::npos) << card;
  // The stop row keeps the NP of the row above and has no allowance or time.
  EXPECT_NE(card.find("\n|  2|   1| STOP|"), std::string::npos) << card;
  EXPECT_NE(card.find("|     -  |    -    |stop \n"), std::string::npos) << card;
}

TEST_F(TechCard, WireEdmCardHasNoTechnologyColumnsAndKeepsTheSwitches) {
  current_detail_path() = path("part1.det");
  settings().machine_kind = kWireEdm;
  // The feed column is switched on, and the card must still leave it out for wire cutting.
  settings().card_switches[9] = 1;
  toolpath(1, 0.2, 0, 1);
  add(OP_2D, 1, 1);
  const std::string card = text_card();
  EXPECT_NE(card.find("| N | NP | Тип |   Инструмент   |  Время  | Комментарий \n|   |    |     |         | \n"),
            std::string::npos)
      << card;
  EXPECT_EQ(card.find("Н(без.,"), std::string::npos);
  EXPECT_EQ(card.find("Шпинд."), std::string::npos);
  // The columns are dropped for this card alone. The user's switches must keep their values, or
  // the next milling card would lack these columns as well.
  EXPECT_EQ(settings().card_switches[8], 1);
  EXPECT_EQ(settings().card_switches[13], 1);
}

TEST_F(TechCard, HtmlCardEscapesTextsAndClosesItsTables) {
  current_detail_path() = path("part1.det");
  settings().card_switches[1] = 1;
  toolpath(1, 10, 0, 5);
  toolpath(2, 10, 0, 5);
  // The name holds all three characters that HTML treats specially, so an unescaped one would
  // break the page or vanish in it.
  add(OP_2D, 5, 1).name = "<b>pocket & slot</b>";
  add(OP_2D, 5, 2);
  add(OP_STOP, 5, 0);
  ASSERT_EQ(WriteHtmlCard(path("part1.p05").c_str(), "part1.m05", "SAMPLE"), 1);
  const std::string card = plat::cp1251_to_utf8(slurp(path("part1_5_Card.html")));
  const std::string sketch = plat::cp1251_to_utf8(slurp(path("part1_5_Scetch.html")));
  EXPECT_NE(card.find("&lt;b&gt;pocket &amp; slot&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(card.find("<b>pocket"), std::string::npos);
  EXPECT_NE(card.find(path("part1.dsw")), std::string::npos);
  EXPECT_NE(card.find("part1_5_Scetch.html'>ПРОСМОТРЕТЬ ЭСКИЗ</A>"), std::string::npos);
  // Counts opening and closing tags on both pages, and a difference means that a table, row or
  // cell was left open. An opening tag counts only if a blank or ">" follows its name, so "<td
  // align" is counted but a longer name that merely begins with the same letters is not.
  for (const std::string* page : {&card, &sketch})
    for (const char* tag : {"table", "tr", "td"}) {
      const std::string open = std::string("<") + tag, close = std::string("</") + tag + ">";
      size_t opened = 0, closed = 0;
      for (size_t at = page->find(open); at != std::string::npos; at = page->find(open, at + 1))
        if (std::isspace(static_cast<unsigned char>((*page)[at + open.size()])) || (*page)[at + open.size()] == '>')
          ++opened;
      for (size_t at = page->find(close); at != std::string::npos; at = page->find(close, at + 1)) ++closed;
      EXPECT_EQ(opened, closed) << tag;
    }
  // One tool row for the two alike operations; the first operation row is 1.
  size_t tool_rows = 0;
  // Both toolpaths use tool 5 with diameter 10, so the tool table must join them into one row.
  for (size_t at = card.find("width='60'>фреза</td>"); at != std::string::npos; at = card.find("width='60'>фреза", at + 1))
    ++tool_rows;
  EXPECT_EQ(tool_rows, 1u);
  EXPECT_NE(card.find("<tr>\n<td align ='center' td width='30'>1</td>"), std::string::npos);
  EXPECT_NE(card.find("<td align ='center' td width='100'>100<br>100</td>"), std::string::npos);
}

}  // namespace
