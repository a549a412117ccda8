// The host window's drawn nodes as Qt's accessibility interfaces hand them to a screen reader,
// from a provider's tree: a drawn table answers as an item view does (its whole counts, its
// shown cells by row and column and by child index, a cell's title and row header, the selected
// rows), a row not shown has no cells; control characters never reach a name, value or
// description.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>

#include "platform/gui/AccessibleProvider.h"
#include "platform/gui/HostClient.h"
#include "platform/gui/qt/HostWidget.h"

namespace vt {
namespace {

class NoClient : public HostClient {
 public:
  void OnPaint(DeviceContext&, const Rect&) override {}
};

// A table of 1,000 rows of a time and a value whose rows 10 and 11 are shown (row 11 selected),
// and a label whose texts came with control characters.
class TableProvider : public AccessibleProvider {
 public:
  static constexpr uintptr_t kTable = 1, kTime = 2, kValue = 3, kLabel = 4;
  bool Describe(HostClient*, AccessNode* root) override {
    AccessNode table;
    table.key = {kTable, 0};
    table.role = AccessRole::Table;
    table.bounds = {0, 0, 200, 100};
    table.rowCount = 1000, table.columnCount = 2, table.rowHeaderColumn = 0;
    const char* titles[] = {"Time", "CH001"};
    for (int c = 0; c < 2; ++c) {
      AccessNode title;
      title.key = {c ? kValue : kTime, 1};
      title.role = AccessRole::ColumnHeader;
      title.name = titles[c];
      title.column = c;
      table.children.push_back(title);
    }
    for (int row : {10, 11})
      for (int c = 0; c < 2; ++c) {
        AccessNode cell;
        cell.key = {c ? kValue : kTime, 16 + uint64_t(row)};
        cell.role = AccessRole::Cell;
        cell.name = c ? std::to_string(row) + ".50" : "2023/11/14 22:13:" + std::to_string(row);
        cell.row = row, cell.column = c;
        cell.state = kAccessSelectable | (row == 11 ? kAccessSelected : 0u);
        table.children.push_back(cell);
      }
    root->children.push_back(table);
    AccessNode label;
    label.key = {kLabel, 0};
    label.role = AccessRole::Label;
    label.name = "\x1b[31mCH\r\n002\x7f\xc2\x9b";
    label.value = "1.5\t\xc2\x85V";
    label.description = "line\none";
    root->children.push_back(label);
    return true;
  }
  bool Act(HostClient*, const AccessKey&, AccessAction) override { return false; }
};

class HostAccessibleTest : public testing::Test {
 protected:
  void SetUp() override {
    SetAccessibleProvider(&provider);
    host.SetClient(&client);
    host.resize(300, 200);
    host.show();
  }
  void TearDown() override { SetAccessibleProvider(nullptr); }
  QAccessibleInterface* Top(int i) { return QAccessible::queryAccessibleInterface(&host)->child(i); }

  TableProvider provider;
  NoClient client;
  HostWidget host;
};

TEST_F(HostAccessibleTest, ADrawnTableAnswersAsAnItemViewDoes) {
  QAccessibleInterface* table = Top(0);
  ASSERT_NE(table, nullptr);
  QAccessibleTableInterface* t = table->tableInterface();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->rowCount(), 1000);
  EXPECT_EQ(t->columnCount(), 2);
  EXPECT_EQ(t->columnDescription(1), QStringLiteral("CH001"));
  EXPECT_EQ(t->rowDescription(11), QStringLiteral("2023/11/14 22:13:11"));
  EXPECT_EQ(t->cellAt(5, 1), nullptr);  // not shown
  EXPECT_EQ(t->cellAt(11, 2), nullptr);
  EXPECT_EQ(t->selectedRows(), QList<int>{11});
  EXPECT_TRUE(t->isRowSelected(11));
  EXPECT_FALSE(t->isRowSelected(10));
  EXPECT_EQ(t->selectedCellCount(), 2);
  for (int row : {10, 11})
    for (int column : {0, 1}) {
      SCOPED_TRACE(testing::Message() << row << " " << column);
      QAccessibleInterface* cell = t->cellAt(row, column);
      ASSERT_NE(cell, nullptr);
      // Found again through its index among the table's children, as a bridge finds it.
      const int index = table->indexOfChild(cell);
      ASSERT_GE(index, 0);
      EXPECT_EQ(table->child(index), cell);
      EXPECT_EQ(cell->parent(), table);
      QAccessibleTableCellInterface* c = cell->tableCellInterface();
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->rowIndex(), row);
      EXPECT_EQ(c->columnIndex(), column);
      EXPECT_EQ(c->table(), table);
      EXPECT_EQ(c->isSelected(), row == 11);
      ASSERT_EQ(c->columnHeaderCells().size(), 1);
      EXPECT_EQ(c->columnHeaderCells().front()->text(QAccessible::Name), t->columnDescription(column));
      EXPECT_EQ(c->rowHeaderCells().size(), column == 0 ? 0 : 1);
      if (column == 1) {
        EXPECT_EQ(c->rowHeaderCells().front(), t->cellAt(row, 0));
      }
      // Its text is what it shows.
      ASSERT_NE(cell->textInterface(), nullptr);
      EXPECT_EQ(cell->textInterface()->text(0, -1), cell->text(QAccessible::Name));
      EXPECT_FALSE(cell->text(QAccessible::Name).isEmpty());
    }
  // A column title is no cell of a row.
  EXPECT_EQ(table->child(0)->role(), QAccessible::ColumnHeader);
  EXPECT_EQ(table->child(0)->tableCellInterface(), nullptr);
}

TEST_F(HostAccessibleTest, ControlCharactersNeverReachWhatIsRead) {
  QAccessibleInterface* label = Top(1);
  ASSERT_NE(label, nullptr);
  const struct {
    QAccessible::Text text;
    const char* read;
  } cases[] = {
      {QAccessible::Name, "[31mCH  002"},
      {QAccessible::Value, "1.5 V"},
      {QAccessible::Description, "line one"},
  };
  for (const auto& c : cases) EXPECT_EQ(label->text(c.text).toStdString(), c.read) << c.text;
}

}  // namespace
}  // namespace vt
