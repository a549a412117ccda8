// The host window's drawn nodes as Qt's accessibility interfaces hand them to a screen reader,
// from a provider's tree: a drawn table answers as an item view does (its whole counts, its
// shown cells by row and column and by child index, a cell's title and row header, the selected
// rows of the whole table, shown or not), a row not shown has no cells; control characters never reach a
// name, value or description; a node scrolled out of its view is neither visible nor showing, is found at no
// point and offers no action.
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

// A table of 1,000 rows of a time and a value whose rows 10 and 11 are shown (rows 11 and 500
// selected, the second not shown),
// a label whose texts came with control characters, and a list of two items that toggle, the
// second scrolled out of the list's view (its place, below the view, laid over the first's).
class TableProvider : public AccessibleProvider {
 public:
  static constexpr uintptr_t kTable = 1, kTime = 2, kValue = 3, kLabel = 4, kList = 5;
  bool Describe(HostClient*, AccessNode* root) override {
    AccessNode table;
    table.key = {kTable, 0};
    table.role = AccessRole::Table;
    table.bounds = {0, 0, 200, 100};
    table.rowCount = 1000, table.columnCount = 2, table.rowHeaderColumn = 0;
    table.selectedRows = {11, 500};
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
    AccessNode list;
    list.key = {kList, 0};
    list.role = AccessRole::List;
    list.bounds = {0, 120, 100, 140};
    for (int i = 0; i < 2; ++i) {
      AccessNode item;
      item.key = {kList, uint64_t(i + 1)};
      item.role = AccessRole::ListItem;
      item.name = "CH00" + std::to_string(i + 1);
      item.state = kAccessCheckable | kAccessChecked | (i ? kAccessOffscreen : 0u);
      item.bounds = i ? Rect{0, 120, 100, 160} : Rect{0, 120, 100, 140};
      item.pressable = true;
      list.children.push_back(item);
    }
    root->children.push_back(list);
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
  EXPECT_EQ(t->selectedRows(), (QList<int>{11, 500}));
  EXPECT_EQ(t->selectedRowCount(), 2);
  EXPECT_TRUE(t->isRowSelected(11));
  EXPECT_TRUE(t->isRowSelected(500));
  EXPECT_FALSE(t->isRowSelected(10));
  EXPECT_EQ(t->selectedCellCount(), 4);
  // The cells handed out are those of the shown row: the one not shown has none.
  EXPECT_EQ(t->selectedCells().size(), 2);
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

TEST_F(HostAccessibleTest, AnItemScrolledOutOfItsViewIsNeitherShownNorFoundNorActedOn) {
  QAccessibleInterface* list = Top(2);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->childCount(), 2);
  const struct {
    int index;
    bool offscreen;
  } cases[] = {{0, false}, {1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    QAccessibleInterface* item = list->child(c.index);
    ASSERT_NE(item, nullptr);
    // Still in the tree, so that the list's count holds, and read by its name.
    EXPECT_FALSE(item->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(item->state().offscreen, c.offscreen);
    EXPECT_EQ(item->state().invisible, c.offscreen);  // told as neither visible nor showing
    EXPECT_EQ(item->actionInterface()->actionNames().isEmpty(), c.offscreen);
  }
  // At the first item's place only the first item is found, though the second's place covers it.
  const QPoint inFirst = list->child(0)->rect().center();
  EXPECT_EQ(list->childAt(inFirst.x(), inFirst.y()), list->child(0));
  const QPoint belowFirst = list->child(1)->rect().bottomLeft() - QPoint(-1, 1);
  EXPECT_EQ(list->childAt(belowFirst.x(), belowFirst.y()), nullptr);
}

}  // namespace
}  // namespace vt
