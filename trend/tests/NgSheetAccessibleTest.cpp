// The trend sheet as a screen reader reads it: a table of the whole row count whose cells are the
// time column's and each channel's, every cell reading the text its column draws on that row
// (a single value, a min/max pair with a state on one side, nothing where the cell is empty),
// with padding on and off; each cell knows its row, its column and the time that heads its row;
// each column's title reads every line its header draws (the name and the unit, Min and Max);
// a row scrolled out of the sheet's body is told as drawn nowhere, and is shown once scrolled in.
#include <gtest/gtest.h>

#include <algorithm>

#include "gadget/GAccessible.h"
#include "gadget/sheet/GSheetAccessible.h"
#include "trend/tests/NgSheetTestEnv.h"

namespace {

class NgSheetAccessibleTest : public trend_test::NgSheetEnv {
 protected:
  void SetUp() override {
    NgSheetEnv::SetUp();
    InstallGadgetAccessible();
    InstallSheetAccessible();
  }

  // The texts drawing one line of a column writes, each once (a selected time is drawn twice,
  // with its shadow), joined by blanks.
  static std::string Drawn(CGSheetArray* column, int line) {
    vt::RecordingDc dc(900, 400);
    column->DrawLine(&dc, line);
    std::vector<std::string> texts;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut))
      if (texts.empty() || texts.back() != r.text) texts.push_back(r.text);
    std::string joined;
    for (const std::string& t : texts) joined += (joined.empty() ? "" : " ") + t;
    return joined;
  }

  // The texts drawing the column's title writes, each once, joined by blanks.
  static std::string DrawnTitle(CGSheetArray* column) {
    vt::RecordingDc dc(900, 400);
    column->DrawTitle(&dc, 0, 44);
    std::string joined, last;
    for (const vt::DcRecord& r : dc.RecordsOf(vt::DcOp::TextOut)) {
      if (r.text.empty() || r.text == last) continue;
      joined += (joined.empty() ? "" : " ") + (last = r.text);
    }
    return joined;
  }

  const vt::AccessNode* Table(const vt::AccessNode& node) {
    if (node.role == vt::AccessRole::Table) return &node;
    for (const vt::AccessNode& c : node.children)
      if (const vt::AccessNode* t = Table(c)) return t;
    return nullptr;
  }
};

TEST_F(NgSheetAccessibleTest, EveryCellReadsWhatItsColumnDrawsOnItsRow) {
  Bind({DATA_SINGLE, DATA_PAIRS}, {2.0, 1.0});
  channels[0]->start = RowTime(2);  // samples on the even rows from row 2
  channels[0]->value = [](int64_t i) { return -3.5 + double(i); };
  channels[1]->decimals = 1;
  channels[1]->status = [](int64_t i) { return uint16_t(i == 3 ? 0x6000 : 0); };  // +OVER minimum
  for (int padding : {0, 1}) {
    SCOPED_TRACE(padding);
    sheet->SetPadding(padding);
    vt::AccessNode tree;
    DescribeAccessRoot(root, &tree);
    const vt::AccessNode* table = Table(tree);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount, 50);
    EXPECT_EQ(table->columnCount, 3);  // the time and the two channels
    EXPECT_EQ(table->rowHeaderColumn, 0);
    int cells = 0, empty = 0, titles = 0;
    for (const vt::AccessNode& cell : table->children) {
      if (cell.row < 0) {
        ++titles;
        EXPECT_EQ(cell.role, vt::AccessRole::ColumnHeader);
        // Every line the title draws: a channel's name and unit, a min/max channel's "Min" and
        // "Max" too.
        EXPECT_EQ(cell.name, DrawnTitle(reinterpret_cast<CGSheetArray*>(cell.key.owner)))
            << "column " << cell.column;
        continue;
      }
      ++cells;
      auto* column = reinterpret_cast<CGSheetArray*>(cell.key.owner);
      const std::string drawn = Drawn(column, cell.row);
      EXPECT_EQ(cell.name, drawn) << "row " << cell.row << " column " << cell.column;
      empty += drawn.empty();
      EXPECT_EQ(cell.column == 0, column == sheet->m_lineHeader) << cell.column;
    }
    EXPECT_EQ(titles, 3);
    EXPECT_EQ(cells, 3 * 50);
    // Without padding the first channel's odd rows are drawn empty, and so read; with it only the
    // rows before its first sample are.
    EXPECT_EQ(empty, padding ? 2 : 2 + 24);
  }
  // The pair with its minimum over the range reads as drawn: "+OVER" left, the maximum right.
  vt::AccessNode tree;
  DescribeAccessRoot(root, &tree);
  const vt::AccessNode* table = Table(tree);
  ASSERT_NE(table, nullptr);
  const auto pair = std::find_if(table->children.begin(), table->children.end(),
                                 [](const vt::AccessNode& c) { return c.row == 3 && c.column == 2; });
  ASSERT_NE(pair, table->children.end());
  EXPECT_EQ(pair->name.rfind("+OVER ", 0), 0u) << pair->name;
}

TEST_F(NgSheetAccessibleTest, ARowScrolledOutOfTheBodyIsToldAsDrawnNowhere) {
  Bind({DATA_SINGLE}, {1.0});
  for (int line : {0, 49}) {
    SCOPED_TRACE(line);
    sheet->ScrollToLine(line);
    int first = 0, last = -1;
    sheet->m_lineHeader->GetVisibleLines(&first, &last);
    ASSERT_LE(first, last);
    vt::AccessNode tree;
    DescribeAccessRoot(root, &tree);
    const vt::AccessNode* table = Table(tree);
    ASSERT_NE(table, nullptr);
    int cells = 0;
    for (const vt::AccessNode& cell : table->children) {
      if (cell.row < 0) {
        EXPECT_EQ(cell.state & vt::kAccessOffscreen, 0u) << "title " << cell.column;
        continue;
      }
      ++cells;
      const bool inView = cell.row >= first && cell.row <= last;
      EXPECT_EQ((cell.state & vt::kAccessOffscreen) == 0, inView) << "row " << cell.row;
    }
    EXPECT_EQ(cells, 2 * 50);  // every row stays, so that the counts hold
    EXPECT_TRUE(line == 0 ? first == 0 : last == 49);
  }
}

}  // namespace
