// The three panes over the catalogue fixture: the navigation tree and what selecting its nodes
// shows, the search conditions' date range through the display zone, the property grid and its
// copy, and renaming an instrument in place (its box counts characters, whatever their size); the
// panes' texts under a dark desktop palette.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "AccessibleEventLog.h"
#include "ListTestSupport.h"
#include "app/CNavigationDoc.h"
#include "app/qt/CCopiablePropertyWnd.h"
#include "app/qt/CListReportWnd.h"
#include "app/qt/CListWnd.h"
#include "app/qt/CNavigationWnd.h"
#include "app/qt/MainFrameArt.h"
#include "app/tests/DarkPalette.h"
#include "app/tests/TypedKeys.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/qt/PropertyGrid.h"
#include "platform/gui/qt/ReportView.h"
#include "platform/gui/qt/TextLimits.h"
#include "platform/gui/testing/GuiTestSupport.h"

namespace list_test {
namespace {

class PanesTest : public PlantListTest {
 protected:
  void SetUp() override {
    PlantListTest::SetUp();
    vt::RegisterMainFrameArt();
    listDoc_ = MakeDoc();
    navDoc_ = std::make_unique<CNavigationDoc>([this] {
      vt::CatalogueSources s = sources_;
      if (refuseStorage_) s.storage = nullptr;
      return s;
    });
    navDoc_->RebuildInstruments();
    nav_ = std::make_unique<CNavigationWnd>(navDoc_.get());
    search_ = std::make_unique<CListWnd>(listDoc_.get(), navDoc_.get());
    props_ = std::make_unique<CCopiablePropertyWnd>(listDoc_.get());
    nav_->resize(220, 500);
    search_->resize(900, 400);
    props_->resize(300, 500);
  }
  void TearDown() override {
    if (window_) {
      for (QWidget* pane : {static_cast<QWidget*>(nav_.get()), static_cast<QWidget*>(search_.get())})
        pane->setParent(nullptr);
      window_.reset();
    }
    props_.reset();
    search_.reset();
    nav_.reset();
    navDoc_.reset();
    listDoc_.reset();
    PlantListTest::TearDown();
  }
  QTreeWidget* Tree() { return nav_->DataTree(); }
  // The Navigation and Search panes in one window, as the main window holds them (the keyboard
  // stays in the tree while the form changes), shown and active, the tree unfolded; back on their
  // own when the test ends.
  void ShowPanesInOneWindow() {
    window_ = std::make_unique<QWidget>();
    window_->resize(1200, 500);
    nav_->setParent(window_.get());
    search_->setParent(window_.get());
    search_->move(240, 0);
    window_->show();
    QApplication::setActiveWindow(window_.get());
    Tree()->expandAll();
  }
  void Select(int kind, const std::string& key) {
    QTreeWidgetItem* item = nav_->FindNode(kind, key);
    ASSERT_NE(item, nullptr) << kind << " " << key;
    Tree()->setCurrentItem(item);
  }
  std::vector<std::string> Column(int column) { return PlantListTest::Column(*listDoc_, column); }

  bool refuseStorage_ = false;
  std::unique_ptr<CListDoc> listDoc_;
  std::unique_ptr<CNavigationDoc> navDoc_;
  std::unique_ptr<CNavigationWnd> nav_;
  std::unique_ptr<CListWnd> search_;
  std::unique_ptr<CCopiablePropertyWnd> props_;
  std::unique_ptr<QWidget> window_;
};

TEST_F(PanesTest, TreeShowsInstrumentsBetweenAllDataAndTheDeletedData) {
  QTreeWidget* tree = Tree();
  const int instruments = int(navDoc_->m_instruments.size());
  ASSERT_GE(instruments, 3);
  ASSERT_EQ(tree->topLevelItemCount(), instruments + 3);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), vt::LoadString(500));
  EXPECT_TRUE(tree->topLevelItem(0)->font(0).bold());
  EXPECT_EQ(tree->topLevelItem(instruments + 1)->text(0).toStdString(), vt::LoadString(507));
  EXPECT_EQ(tree->topLevelItem(instruments + 2)->text(0).toStdString(), vt::LoadString(508));
  for (int i = 0; i <= instruments; ++i) {
    QTreeWidgetItem* item = tree->topLevelItem(i);
    ASSERT_EQ(item->childCount(), 6) << i;
    EXPECT_FALSE(item->icon(0).isNull());
    for (int c = 0; c < 6; ++c) EXPECT_EQ(item->child(c)->data(0, CNavigationWnd::kKindRole).toInt(), 3 + c);
  }
  // In the order of the instrument query, by name.
  for (int i = 0; i < instruments; ++i)
    EXPECT_EQ(tree->topLevelItem(i + 1)->text(0).toStdString(), navDoc_->m_instruments[std::size_t(i)].name);

  // A later refresh that finds a new instrument adds one node after the last instrument.
  navDoc_->m_instruments.push_back({"NEW-1", "Zeta"});
  navDoc_->Notify(CNavigationDoc::NAV_NOTIFY_ADDED);
  ASSERT_EQ(tree->topLevelItemCount(), instruments + 4);
  EXPECT_EQ(tree->topLevelItem(instruments + 1)->text(0), QStringLiteral("Zeta"));
}

// A reader hears the report list as the list it shows, as the navigation names the node chosen,
// not as the pane it lies in (heard already); and every node of the navigation without the blanks
// around its text, while the tree shows the text as it is (the files' node is shown "File ").
TEST_F(PanesTest, TheReportListIsHeardAsItsListAndNodesWithoutBlanks) {
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(search_->Report()->View());
  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(Tree());
  ASSERT_TRUE(list && tree);
  // Every node as a reader hears it, and as the tree shows it.
  Tree()->expandAll();
  std::vector<std::string> heard, shown;
  for (int i = 0; i < tree->childCount(); ++i) {
    QAccessibleInterface* cell = tree->child(i);
    if (cell && cell->role() != QAccessible::ColumnHeader)
      heard.push_back(cell->text(QAccessible::Name).toStdString());
  }
  for (QTreeWidgetItemIterator it(Tree()); *it; ++it) shown.push_back((*it)->text(0).toStdString());
  ASSERT_EQ(heard.size(), shown.size());
  const std::string file = vt::LoadString(505);
  EXPECT_EQ(file, "File ");
  int files = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(shown[i]);
    EXPECT_EQ(heard[i], QString::fromStdString(shown[i]).trimmed().toStdString());
    files += shown[i] == file ? 1 : 0;
  }
  EXPECT_GT(files, 1);  // all data's and each instrument's, shown as they were
  struct Case {
    int node;
    std::string key;
    const char* heard;
  };
  const Case cases[] = {
      {CNavigationDoc::NODE_TAG, "QR1001", "Tag"},
      {CNavigationDoc::NODE_ALARM, "QR1001", "Alarm"},
      {CNavigationDoc::NODE_DISPLAY_GROUP, "LT'7", "Display group"},
      {CNavigationDoc::NODE_MESSAGE, "", "Message"},
      {CNavigationDoc::NODE_FILE, "QR1001", "File"},
      {CNavigationDoc::NODE_BATCH, "PW-3", "Continuous data"},
      {CNavigationDoc::NODE_TRASH, "", "Deleted data"},
      {CNavigationDoc::NODE_CONDITIONS, "", "search conditions"},
      {CNavigationDoc::NODE_INSTRUMENT, "QR1001", "Data"},  // no list
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heard);
    Select(c.node, c.key);
    EXPECT_EQ(list->text(QAccessible::Name).toStdString(), c.heard);
  }
  // The list's cells are heard without the blanks around their texts too (the files without a
  // batch name hold a blank there), and a cell of blanks as nothing.
  Select(CNavigationDoc::NODE_FILE, "");
  const QAbstractItemModel* rows = search_->Report()->View()->model();
  QAccessibleTableInterface* table = list->tableInterface();
  ASSERT_NE(table, nullptr);
  vt::PumpUntil([&] { return table->rowCount() > 0; }, 30000);
  ASSERT_GT(table->rowCount(), 0) << listDoc_->GetItemCount();
  int blanks = 0;
  for (int row = 0; row < table->rowCount(); ++row)
    for (int column = 0; column < table->columnCount(); ++column) {
      const QString stored = rows->data(rows->index(row, column), Qt::EditRole).toString();
      blanks += !stored.isEmpty() && stored.trimmed().isEmpty() ? 1 : 0;
      EXPECT_EQ(table->cellAt(row, column)->text(QAccessible::Name).toStdString(),
                stored.trimmed().toStdString())
          << row << " " << column;
    }
  EXPECT_GT(blanks, 0);
  navDoc_->SetMode(CNavigationDoc::MODE_GRAPH);
  EXPECT_EQ(listDoc_->m_listKind, LIST_KIND_GRAPH);
  EXPECT_EQ(list->text(QAccessible::Name).toStdString(), "Graph");
}

TEST_F(PanesTest, SelectingANodeShowsItsListForItsInstrument) {
  struct Case {
    int node;
    std::string key;
    int listKind;
  };
  const Case cases[] = {
      {CNavigationDoc::NODE_FILE, "", LIST_KIND_FILE},
      {CNavigationDoc::NODE_FILE, "QR1001", LIST_KIND_FILE},
      {CNavigationDoc::NODE_TAG, "QR1001", LIST_KIND_TAG},
      {CNavigationDoc::NODE_ALARM, "QR1001", LIST_KIND_ALARM},
      {CNavigationDoc::NODE_DISPLAY_GROUP, "LT'7", LIST_KIND_DISPLAY_GROUP},
      {CNavigationDoc::NODE_MESSAGE, "", LIST_KIND_MESSAGE},
      {CNavigationDoc::NODE_BATCH, "PW-3", LIST_KIND_BATCH},
      {CNavigationDoc::NODE_TRASH, "", LIST_KIND_TRASH},
      {CNavigationDoc::NODE_INSTRUMENT, "QR1001", LIST_KIND_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    Select(c.node, c.key);
    EXPECT_EQ(navDoc_->m_selectionKind, c.node);
    EXPECT_EQ(navDoc_->m_selectionKey, c.key);
    EXPECT_EQ(listDoc_->m_listKind, c.listKind);
    EXPECT_EQ(listDoc_->m_instSerialNo, c.key);
    if (c.listKind != LIST_KIND_NONE && c.listKind != LIST_KIND_TRASH) {
      EXPECT_GT(listDoc_->GetItemCount(), 0);
    }
    if (c.listKind >= LIST_KIND_TAG && c.listKind <= LIST_KIND_BATCH && !c.key.empty()) {
      for (int row = 0; row < listDoc_->GetItemCount(); ++row) {
        EXPECT_EQ(listDoc_->GetItemSerialNo(row), c.key);
      }
    }
  }
  // The instrument's own list nodes differ from those of all data.
  Select(CNavigationDoc::NODE_FILE, "");
  const int all = listDoc_->GetItemCount();
  Select(CNavigationDoc::NODE_FILE, "QR1001");
  EXPECT_LT(listDoc_->GetItemCount(), all);
}

// The navigation pane resized (the main window made smaller or larger, a pane's edge dragged)
// leaves the keyboard in the report list; choosing a mode puts it on the mode's button.
TEST_F(PanesTest, AResizedNavigationPaneLeavesTheKeyboardWhereItWas) {
  QWidget host;
  nav_->setParent(&host);
  search_->setParent(&host);
  search_->move(230, 0);
  host.resize(1140, 500);
  host.show();
  QApplication::setActiveWindow(&host);
  auto* list = search_->findChild<vt::ReportView*>(QStringLiteral("reportList"));
  ASSERT_NE(list, nullptr);
  list->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(vt::PumpUntil([&] { return list->hasFocus(); }, 30000));
  for (const QSize size : {QSize(180, 300), QSize(260, 620)}) {
    nav_->resize(size);
    QApplication::processEvents();
    EXPECT_TRUE(list->hasFocus()) << size.width() << "x" << size.height();
  }
  auto* graph = nav_->findChild<QPushButton*>(QStringLiteral("navigation.graph"));
  ASSERT_NE(graph, nullptr);
  QTest::mouseClick(graph, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(graph->hasFocus());
  // The host goes first, without the panes the fixture owns.
  nav_->setParent(nullptr);
  search_->setParent(nullptr);
}

TEST_F(PanesTest, DateRangeGoesThroughTheDisplayZoneBothWays) {
  // The fixture's display zone is five hours behind UTC.
  const int64_t utc = catalogue_test::Ticks(0);  // 2024-01-01 00:00:00 UTC
  const QDateTime shown = CListSearchContentsWnd::ToDisplay(utc);
  EXPECT_EQ(shown, QDateTime(QDate(2023, 12, 31), QTime(19, 0, 0), Qt::UTC));
  EXPECT_EQ(CListSearchContentsWnd::FromDisplay(shown), utc);

  Select(CNavigationDoc::NODE_FILE, "");
  const int all = listDoc_->GetItemCount();
  ASSERT_GT(all, 1);
  // A range of the first file's start only: end before start is swapped.
  const int64_t first = listDoc_->GetItemStartTime(0);
  CListSearchContentsWnd* c = search_->Conditions();
  auto* condition = static_cast<QComboBox*>(c->Control(10));
  condition->setCurrentIndex(condition->findData(int(TIME_RANGE)));
  static_cast<QDateTimeEdit*>(c->Control(13))
      ->setDateTime(CListSearchContentsWnd::ToDisplay(first - 10'000'000));
  static_cast<QDateTimeEdit*>(c->Control(12))
      ->setDateTime(CListSearchContentsWnd::ToDisplay(first + 10'000'000));
  EXPECT_EQ(static_cast<QDateTimeEdit*>(c->Control(11))->dateTime(),
            CListSearchContentsWnd::ToDisplay(first + 10'000'000));
  static_cast<QLineEdit*>(c->Control(15))->setText(QString());
  QTest::mouseClick(static_cast<QPushButton*>(c->Control(19)), Qt::LeftButton);
  EXPECT_EQ(listDoc_->m_timeCondition, TIME_RANGE);
  EXPECT_EQ(listDoc_->m_fromTime, first - 10'000'000);
  EXPECT_EQ(listDoc_->m_toTime, first + 10'000'000);
  EXPECT_EQ(static_cast<QLineEdit*>(c->Control(15))->text(), QStringLiteral("1"));
  EXPECT_TRUE(listDoc_->m_conditionsOn);
  EXPECT_GT(listDoc_->GetItemCount(), 0);
  EXPECT_LT(listDoc_->GetItemCount(), all);
  EXPECT_EQ(search_->Report()->View()->RowCount(), listDoc_->GetItemCount());
}

// Enter in the form starts the search, as its default button promises, from its text boxes, its
// drop-downs and its date boxes alike; on a button it presses that button, and Enter with Ctrl or
// Alt starts nothing.
TEST_F(PanesTest, EnterInTheSearchFormStartsTheSearch) {
  Select(CNavigationDoc::NODE_FILE, "");
  const int all = listDoc_->GetItemCount();
  ASSERT_GT(all, 1);
  CListSearchContentsWnd* c = search_->Conditions();
  auto* text = search_->findChild<QLineEdit*>(QStringLiteral("search.string"));
  auto* condition = static_cast<QComboBox*>(c->Control(10));
  ASSERT_TRUE(text && condition);
  search_->show();
  const struct {
    const char* what;
    std::function<QWidget*()> focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool starts;
  } cases[] = {
      {"the text box", [&] { return text; }, Qt::Key_Return, Qt::NoModifier, true},
      {"the text box, keypad", [&] { return text; }, Qt::Key_Enter, Qt::KeypadModifier, true},
      {"the time drop-down", [&] { return condition; }, Qt::Key_Return, Qt::NoModifier, true},
      {"a date box",
       [&] {
         condition->setCurrentIndex(condition->findData(int(TIME_RANGE)));
         return c->Control(11);
       },
       Qt::Key_Return, Qt::NoModifier, true},
      {"the search button", [&] { return c->Control(19); }, Qt::Key_Return, Qt::NoModifier, true},
      {"the text box with Ctrl", [&] { return text; }, Qt::Key_Return, Qt::ControlModifier, false},
      {"the text box with Alt", [&] { return text; }, Qt::Key_Return, Qt::AltModifier, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    condition->setCurrentIndex(0);
    listDoc_->m_conditionsOn = false;
    QWidget* target = k.focus();
    ASSERT_NE(target, nullptr);
    target->setFocus();
    QTest::keyClick(target, k.key, k.modifiers);
    EXPECT_EQ(listDoc_->m_conditionsOn, k.starts);
  }
  // The text typed is the condition the list now holds.
  condition->setCurrentIndex(0);
  const std::string first = Column(0).front();
  text->setText(QString::fromStdString(first));
  QTest::keyClick(text, Qt::Key_Return);
  EXPECT_GE(listDoc_->GetItemCount(), 1);
  EXPECT_LT(listDoc_->GetItemCount(), all);
}

TEST_F(PanesTest, PickersRefuseDatesOutside1990To2030) {
  auto* start = static_cast<QDateTimeEdit*>(search_->Conditions()->Control(11));
  EXPECT_EQ(start->timeSpec(), Qt::UTC);
  start->setDateTime(QDateTime(QDate(1980, 5, 5), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(start->dateTime().date(), QDate(1990, 1, 1));
  start->setDateTime(QDateTime(QDate(2040, 5, 5), QTime(0, 0), Qt::UTC));
  EXPECT_EQ(start->dateTime().date(), QDate(2030, 12, 31));
}

TEST_F(PanesTest, PropertyGridShowsTheFocusedFileAndCopiesIt) {
  Select(CNavigationDoc::NODE_FILE, "QR1001");
  ASSERT_GT(listDoc_->GetItemCount(), 0);
  listDoc_->m_currentItem = 0;
  listDoc_->Notify(LIST_NOTIFY_CURRENT);
  vt::PropertyGrid* grid = props_->Grid();
  ASSERT_EQ(grid->topLevelItemCount(), 1);
  QTreeWidgetItem* group = grid->topLevelItem(0);
  EXPECT_EQ(group->text(0).toStdString(), vt::LoadString(904));
  ASSERT_GE(group->childCount(), 14);
  QTreeWidgetItem* fileName = group->child(0);
  EXPECT_EQ(fileName->text(1).toStdString(), listDoc_->GetItemFileName(0));
  grid->setCurrentItem(fileName);
  props_->CopyToClipboard();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), listDoc_->GetItemFileName(0));
  // Copy modes: name, value, both.
  QTreeWidgetItem* named = grid->AddProperty(nullptr, "N", "V", vt::PropertyGrid::kCopyName);
  QTreeWidgetItem* both = grid->AddProperty(nullptr, "N", "V", vt::PropertyGrid::kCopyNameAndValue);
  EXPECT_EQ(vt::PropertyGrid::CopyText(named), QStringLiteral("N"));
  EXPECT_EQ(vt::PropertyGrid::CopyText(both), QStringLiteral("N\tV"));
  EXPECT_EQ(vt::PropertyGrid::CopyText(group), QString());

  // A refill empties the grid (no row has the focus then); rows of the deleted data have no
  // properties.
  listDoc_->Notify(LIST_NOTIFY_CHANGED);
  EXPECT_EQ(grid->topLevelItemCount(), 0);
  listDoc_->m_listKind = LIST_KIND_TRASH;
  listDoc_->Notify(LIST_NOTIFY_CURRENT);
  EXPECT_EQ(grid->topLevelItemCount(), 0);
}

// A property is heard without the blanks around its name and value, a value of blanks alone as
// nothing (it shows nothing either), and a copy takes both as they were given.
TEST_F(PanesTest, APropertyIsHeardWithoutBlanksAndCopiedAsGiven) {
  vt::PropertyGrid* grid = props_->Grid();
  grid->clear();
  const std::pair<QString, std::string> values[] = {
      {"TAG1", "TAG1"}, {"B ", "B"}, {" ", ""}, {"", ""}, {" Line 1 ", "Line 1"}};
  const QString name = QStringLiteral("Batch Name ");
  std::vector<QTreeWidgetItem*> items;
  for (const auto& [value, heard] : values)
    items.push_back(grid->AddProperty(nullptr, name, value, vt::PropertyGrid::kCopyNameAndValue));
  grid->doItemsLayout();  // the rows a reader walks are those laid out
  QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(grid)->tableInterface();
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount(), int(std::size(values)));
  for (int row = 0; row < table->rowCount(); ++row) {
    const auto& [value, heard] = values[row];
    SCOPED_TRACE("'" + value.toStdString() + "'");
    EXPECT_EQ(table->cellAt(row, 0)->text(QAccessible::Name).toStdString(), "Batch Name");
    EXPECT_EQ(table->cellAt(row, 1)->text(QAccessible::Name).toStdString(), heard);
    EXPECT_EQ(vt::PropertyGrid::CopyText(items[size_t(row)]).toStdString(),
              (name + QLatin1Char('\t') + value).toStdString());
  }
}

TEST_F(PanesTest, RenamingAnInstrumentRefusedAndAccepted) {
  nav_->show();
  Select(CNavigationDoc::NODE_INSTRUMENT, "QR1001");
  QTreeWidgetItem* item = Tree()->currentItem();
  const QString before = item->text(0);
  const auto edit = [&](const QString& text) {
    navDoc_->Notify(CNavigationDoc::NAV_NOTIFY_EDIT_LABEL);
    auto* editor = Tree()->findChild<QLineEdit*>(QStringLiteral("navigation.labelEdit"));
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(dynamic_cast<const vt::TextLimits*>(editor->validator()), nullptr) << "counts characters";
    editor->setText(text);
    emit Tree()->itemDelegate()->commitData(editor);
    emit Tree()->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  refuseStorage_ = true;
  edit(QStringLiteral("Refused"));
  EXPECT_EQ(item->text(0), before);
  refuseStorage_ = false;
  edit(QStringLiteral("Renamed"));
  EXPECT_EQ(item->text(0), QStringLiteral("Renamed"));
  navDoc_->RebuildInstruments();
  EXPECT_NE(nav_->FindNode(CNavigationDoc::NODE_INSTRUMENT, "QR1001"), nullptr);
  EXPECT_EQ(nav_->FindNode(CNavigationDoc::NODE_INSTRUMENT, "QR1001")->text(0), QStringLiteral("Renamed"));

  // No editing of list nodes, nor in the graph mode.
  Select(CNavigationDoc::NODE_TAG, "QR1001");
  navDoc_->Notify(CNavigationDoc::NAV_NOTIFY_EDIT_LABEL);
  EXPECT_EQ(Tree()->findChild<QLineEdit*>(QStringLiteral("navigation.labelEdit")), nullptr);
}

// The rename box of the tree takes a name of 31 and 32 characters of every size whole, and of 33
// the first 32: a character outside the basic plane counts once, not as its two UTF-16 units.
TEST_F(PanesTest, TheRenameBoxCountsCharactersAndRefusesTypingPastThem) {
  nav_->show();
  for (int typed : {CNavigationWnd::kLabelMaxLength - 1, CNavigationWnd::kLabelMaxLength,
                    CNavigationWnd::kLabelMaxLength + 1}) {
    Select(CNavigationDoc::NODE_INSTRUMENT, "QR1001");
    navDoc_->Notify(CNavigationDoc::NAV_NOTIFY_EDIT_LABEL);
    auto* editor = Tree()->findChild<QLineEdit*>(QStringLiteral("navigation.labelEdit"));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();  // typing replaces the name
    typed_keys::TypeInto(editor, typed_keys::LongName(typed));
    QTest::keyClick(editor, Qt::Key_Return);  // the edit ends on a queued call
    ASSERT_TRUE(vt::RunPostedCalls());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString kept = typed_keys::LongName(std::min(typed, CNavigationWnd::kLabelMaxLength));
    ASSERT_NE(nav_->FindNode(CNavigationDoc::NODE_INSTRUMENT, "QR1001"), nullptr);
    EXPECT_EQ(nav_->FindNode(CNavigationDoc::NODE_INSTRUMENT, "QR1001")->text(0), kept) << typed << " typed";
    navDoc_->RebuildInstruments();  // and the storage keeps it so
    EXPECT_EQ(nav_->FindNode(CNavigationDoc::NODE_INSTRUMENT, "QR1001")->text(0), kept) << typed << " typed";
  }
}

}  // namespace
}  // namespace list_test

namespace list_test {
namespace {

// The panes keep their white backgrounds under a dark palette, so their texts are set dark with
// them: the Navigation tree and its caption, the report list's rows, the search conditions' labels
// and the property grid's groups and rows all read at a contrast of 4.5 or more.
// The Search form off (nothing listed yet): its text box looks as off as its drop-downs, not
// white as one waiting for typing.
TEST_F(PanesTest, AnOffSearchFormsTextBoxLooksOffAsItsDropDowns) {
  search_->show();
  ASSERT_TRUE(vt::RunPostedCalls());
  auto* box = search_->findChild<QLineEdit*>(QStringLiteral("search.string"));
  auto* kind = search_->findChild<QWidget*>(QStringLiteral("search.17"));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(kind, nullptr);
  ASSERT_FALSE(box->isEnabled());
  ASSERT_FALSE(kind->isEnabled());
  ASSERT_TRUE(box->text().isEmpty());
  const QImage image = box->grab().toImage();
  const QColor inside = image.pixelColor(image.width() / 2, image.height() / 2);
  EXPECT_NE(inside, QColor(Qt::white));
  EXPECT_EQ(inside, kind->palette().color(QPalette::Disabled, QPalette::Button));
}

TEST_F(PanesTest, TextsStayReadableUnderADarkPalette) {
  vt_test::ScopedDarkPalette dark;
  Select(CNavigationDoc::NODE_FILE, "QR1001");
  ASSERT_GT(listDoc_->GetItemCount(), 1);
  listDoc_->m_currentItem = 0;
  listDoc_->Notify(LIST_NOTIFY_CURRENT);
  for (QWidget* w : {static_cast<QWidget*>(nav_.get()), static_cast<QWidget*>(search_.get()),
                     static_cast<QWidget*>(props_.get())})
    w->show();
  ASSERT_TRUE(vt::RunPostedCalls());
  struct Text {
    std::string what;
    QWidget* widget;
    QRect rect;
  };
  std::vector<Text> texts;
  const auto itemText = [](QTreeWidget* tree, QTreeWidgetItem* item, int column) {
    QRect r = tree->visualItemRect(item);
    const int left = column == 0 ? tree->iconSize().width() + 6 : tree->header()->sectionPosition(column);
    return QRect(r.left() + left, r.top(), r.width() - left, r.height());
  };
  for (int i = 0; i < Tree()->topLevelItemCount() && i < 4; ++i)
    texts.push_back({"navigation row " + std::to_string(i), Tree()->viewport(),
                     itemText(Tree(), Tree()->topLevelItem(i), 0)});
  auto* caption = nav_->findChild<QLabel*>(QStringLiteral("navigation.caption"));
  ASSERT_NE(caption, nullptr);
  texts.push_back({"navigation caption", caption, caption->rect()});
  vt::ReportView* view = search_->Report()->View();
  for (int row = 1; row < 3; ++row)  // row 0 is current and selected
    for (int column = 1; column < view->model()->columnCount(); ++column) {
      const QModelIndex index = view->model()->index(row, column);
      if (view->isColumnHidden(column) || index.data().toString().isEmpty()) continue;
      texts.push_back({"report row " + std::to_string(row), view->viewport(), view->visualRect(index)});
      break;
    }
  for (QLabel* label : search_->Conditions()->findChildren<QLabel*>())
    if (label->isVisible() && !label->text().isEmpty())
      texts.push_back({"search label " + label->text().toStdString(), label, label->rect()});
  vt::PropertyGrid* grid = props_->Grid();
  ASSERT_EQ(grid->topLevelItemCount(), 1);
  QTreeWidgetItem* group = grid->topLevelItem(0);
  texts.push_back({"property group", grid->viewport(), grid->visualItemRect(group)});
  for (int i = 0; i < 3; ++i)
    texts.push_back(
        {"property row " + std::to_string(i), grid->viewport(), itemText(grid, group->child(i), 1)});
  ASSERT_GE(texts.size(), 12u);
  for (const Text& t : texts) {
    const QImage image = t.widget->grab().toImage();
    EXPECT_GE(vt_test::TextContrast(image, t.rect), 4.5) << t.what;
  }
}

}  // namespace
}  // namespace list_test

namespace list_test {
namespace {

using vt_test::AccessibleEventLog;

// What a search or a switch of the Navigation's mode found is told to a reader, once: the list the
// Search pane shows and its count of items, in the status pane's words. The keyboard stays where
// it was, so nothing else is heard of it; before, Enter in the search form and Space on the Graph
// button refilled the list in silence.
TEST_F(PanesTest, ASearchOrAModeSwitchIsAnnouncedOnceWithWhatItFound) {
  Select(CNavigationDoc::NODE_FILE, "");
  nav_->show();
  search_->show();
  ASSERT_TRUE(vt::RunPostedCalls());
  vt::ReportView* view = search_->Report()->View();
  const int all = view->model()->rowCount();
  ASSERT_GT(all, 1);
  auto* text = search_->findChild<QLineEdit*>(QStringLiteral("search.string"));
  auto* graph = nav_->findChild<QPushButton*>(QStringLiteral("navigation.graph"));
  auto* data = nav_->findChild<QPushButton*>(QStringLiteral("navigation.data"));
  ASSERT_TRUE(text && graph && data);
  text->setText(QString::fromStdString(Column(0).front()));
  AccessibleEventLog log;
  const struct {
    const char* road;
    QWidget* at;
    Qt::Key key;
    Qt::KeyboardModifiers held;
    bool told;
  } roads[] = {
      {"Enter in the search form", text, Qt::Key_Return, Qt::NoModifier, true},
      {"Ctrl+Enter, which starts nothing", text, Qt::Key_Return, Qt::ControlModifier, false},
      {"Space on the Graph button", graph, Qt::Key_Space, Qt::NoModifier, true},
      {"Space on the Data button", data, Qt::Key_Space, Qt::NoModifier, true},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    r.at->setFocus();
    ASSERT_TRUE(vt::RunPostedCalls());
    log.Clear();
    QTest::keyClick(r.at, r.key, r.held);
    ASSERT_TRUE(vt::RunPostedCalls());
    std::vector<std::string> expected;
    if (r.told)
      expected.push_back(view->accessibleName().toStdString() + ": " +
                         std::to_string(view->model()->rowCount()) + " Items");
    EXPECT_EQ(log.Announced(), expected) << log.Text();
    // The search found the file named, of all; the modes' lists are others.
    if (r.key == Qt::Key_Return && r.told) {
      EXPECT_LT(view->model()->rowCount(), all);
    }
  }
}

// Coming into the report list by Tab or Shift+Tab, a reader hears the row the keys work on: the
// last focus told is the current row's cell, read by its text, after the list's own. Before, only
// the list's name was heard, and the row only once an arrow moved. The focus handed back to the
// list (after a dialog) is heard on the list itself, where it was.
TEST_F(PanesTest, TheKeyboardComingIntoTheReportListIsHeardOnItsCurrentRow) {
  Select(CNavigationDoc::NODE_FILE, "");
  search_->show();
  QApplication::setActiveWindow(search_.get());
  ASSERT_TRUE(vt::RunPostedCalls());
  vt::ReportView* view = search_->Report()->View();
  ASSERT_GT(view->model()->rowCount(), 2);
  auto* text = search_->findChild<QLineEdit*>(QStringLiteral("search.string"));
  ASSERT_NE(text, nullptr);
  AccessibleEventLog log;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
  for (const int row : {0, 2}) {
    view->setCurrentIndex(view->model()->index(row, 0));
    for (const Qt::FocusReason reason :
         {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::ActiveWindowFocusReason}) {
      SCOPED_TRACE("row " + std::to_string(row) + ", reason " + std::to_string(int(reason)));
      text->setFocus();
      ASSERT_TRUE(vt::RunPostedCalls());
      log.Clear();
      view->setFocus(reason);
      ASSERT_TRUE(vt::RunPostedCalls());
      const auto focus = log.Of(QAccessible::Focus);
      ASSERT_FALSE(focus.empty()) << log.Text();
      if (reason == Qt::ActiveWindowFocusReason) {
        EXPECT_EQ(focus.back().object, list) << log.Text();
        continue;
      }
      EXPECT_NE(focus.back().object, list) << log.Text();
      EXPECT_EQ(focus.back().name, view->model()->index(row, 0).data(Qt::AccessibleTextRole).toString())
          << log.Text();
    }
  }
}

// A control of the Search pane's form or the property grid, as a reader finds it: its objects
// (a drop-down's with its list and the list's items) and what it shows.
struct Control {
  QWidget* widget;
  std::vector<QAccessibleInterface*> objects;
  QStringList shown;
};

std::vector<Control> Controls(const std::vector<QWidget*>& widgets) {
  std::vector<Control> out;
  for (QWidget* w : widgets) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    Control c{w, {iface}, {iface->text(QAccessible::Name), iface->text(QAccessible::Value)}};
    c.shown << (w->isVisible() ? "shown" : "hidden") << (w->isEnabled() ? "on" : "off");
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
      if (QAccessibleInterface* list = iface->childCount() > 0 ? iface->child(0) : nullptr) {
        c.objects.push_back(list);
        for (int i = 0; i < list->childCount(); ++i) c.objects.push_back(list->child(i));
      }
      for (int i = 0; i < combo->count(); ++i) c.shown << combo->itemText(i);
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) c.shown << edit->text();
    if (auto* tree = qobject_cast<QTreeWidget*>(w)) c.shown << QString::number(tree->topLevelItemCount());
    out.push_back(c);
  }
  return out;
}

// One arrow key in the Navigation tree is one step for a reader: no object tells the same kind of
// change twice, and a control of the search form (a drop-down with its items) or the property grid
// that shows what it showed tells nothing. Before, each Down sent 13 or 14 events, the search kind's
// drop-down renamed and its choice made three times over and the report list renamed, and a reader spoke each
// arrow seconds late. The node is told before anything else: the search form switched on or off
// told its dozens of controls first, and a reader spoke the node only after them.
TEST_F(PanesTest, OneArrowInTheNavigationTreeTellsEachChangeOnce) {
  ShowPanesInOneWindow();
  Select(CNavigationDoc::NODE_TAG, "");
  Tree()->setFocus();
  ASSERT_TRUE(vt::RunPostedCalls());
  // The form's controls and the property grid, which shows nothing of a list's node.
  std::vector<QWidget*> watched = {props_->Grid()};
  for (QWidget* w : search_->Conditions()->findChildren<QWidget*>())
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w))
      watched.push_back(w);
  AccessibleEventLog log;
  // All data's six lists, down to the first instrument and its first list.
  for (int step = 0; step < 7; ++step) {
    const std::vector<Control> before = Controls(watched);
    const QString from = Tree()->currentItem()->text(0);
    log.Clear();
    QTest::keyClick(Tree(), Qt::Key_Down);
    ASSERT_TRUE(vt::RunPostedCalls());
    SCOPED_TRACE(from.toStdString() + " to " + Tree()->currentItem()->text(0).toStdString());
    // The node is heard first: no other object tells anything before the tree tells its focus.
    const auto& heard = log.Events();
    const auto focus =
        std::find_if(heard.begin(), heard.end(), [](const auto& h) { return h.type == QAccessible::Focus; });
    ASSERT_NE(focus, heard.end()) << log.Text();
    for (auto h = heard.begin(); h != focus; ++h)
      EXPECT_TRUE(h->role == QAccessible::TreeItem || h->role == QAccessible::Tree) << log.Text();
    std::map<std::tuple<QAccessibleInterface*, int, int>, int> told;
    for (const auto& h : log.Events()) ++told[{h.object, int(h.type), h.tableChange}];
    for (const auto& [key, n] : told)
      EXPECT_EQ(n, 1) << "event 0x" << std::hex << std::get<1>(key) << "\n" << log.Text();
    const std::vector<Control> after = Controls(watched);
    for (size_t i = 0; i < after.size(); ++i) {
      if (after[i].shown != before[i].shown) continue;
      for (const auto& h : log.Events())
        EXPECT_EQ(std::count(before[i].objects.begin(), before[i].objects.end(), h.object), 0)
            << before[i].widget->objectName().toStdString() << " '" << before[i].shown.join('|').toStdString()
            << "' did not change\n"
            << log.Text();
    }
  }
}

// A node unfolded or folded from the keyboard is heard so on the node, as its expanded state
// changing: Right and Left, '+', '-' and '*'. Right on an unfolded node goes on to its first list,
// and Left there back to the node, each heard where it lands. Before, Right unfolded an
// instrument's node in silence, and its "collapsed" stayed the last word heard of it.
TEST_F(PanesTest, ANodeUnfoldedOrFoldedByTheKeyboardIsHeardSoOnTheNode) {
  nav_->show();
  QApplication::setActiveWindow(nav_.get());
  QTreeWidget* tree = Tree();
  tree->collapseAll();
  QTreeWidgetItem* instrument = tree->topLevelItem(1);
  ASSERT_TRUE(instrument && instrument->childCount() > 0);
  tree->setCurrentItem(instrument);
  tree->setFocus();
  ASSERT_TRUE(vt::RunPostedCalls());
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(tree);
  ASSERT_TRUE(table && table->tableInterface());
  AccessibleEventLog log;
  const QString node = instrument->text(0), first = instrument->child(0)->text(0).trimmed();
  const struct {
    Qt::Key key;
    bool expanded;        // the node's state after the key
    const char* current;  // where the keyboard is: on the node, or its first list
  } steps[] = {
      {Qt::Key_Right, true, "node"},    {Qt::Key_Right, true, "first"}, {Qt::Key_Left, true, "node"},
      {Qt::Key_Left, false, "node"},    {Qt::Key_Plus, true, "node"},   {Qt::Key_Minus, false, "node"},
      {Qt::Key_Asterisk, true, "node"}, {Qt::Key_Left, false, "node"},
  };
  for (const auto& step : steps) {
    const bool wasExpanded = instrument->isExpanded();
    QTreeWidgetItem* was = tree->currentItem();
    SCOPED_TRACE(QKeySequence(step.key).toString().toStdString() + " on " + was->text(0).toStdString());
    log.Clear();
    QTest::keyClick(tree, step.key);
    ASSERT_TRUE(vt::RunPostedCalls());
    ASSERT_EQ(instrument->isExpanded(), step.expanded);
    const bool onNode = std::string(step.current) == "node";
    ASSERT_EQ(tree->currentItem(), onNode ? instrument : instrument->child(0));
    std::vector<AccessibleEventLog::Heard> told;
    for (const auto& h : log.Of(QAccessible::StateChanged))
      if (h.changed.expanded) told.push_back(h);
    if (wasExpanded == step.expanded) {
      EXPECT_TRUE(told.empty()) << log.Text();
      // Moved: heard where it landed.
      const auto focus = log.Of(QAccessible::Focus);
      ASSERT_FALSE(focus.empty()) << log.Text();
      EXPECT_EQ(focus.back().name, onNode ? node : first) << log.Text();
      continue;
    }
    ASSERT_EQ(told.size(), 1u) << log.Text();
    // On the node's own cell, which now reads the new state.
    EXPECT_EQ(told[0].role, QAccessible::TreeItem);
    EXPECT_EQ(told[0].name, node);
    EXPECT_EQ(table->tableInterface()->cellAt(1, 0)->state().expanded, step.expanded);
  }
}

// A step in the Navigation tree between nodes of different kinds (an instrument, which has no
// list, and its Tag list) switches the whole search form off or on: told to a reader once, on the
// form, and not once for each of its boxes, labels and buttons and their parts. Before, each such
// step sent some hundred changes of enabled state a reader takes in one by one, and the tree's
// next key was spoken seconds late.
TEST_F(PanesTest, AStepBetweenKindsOfNodeSwitchesTheSearchFormAsAWhole) {
  ShowPanesInOneWindow();
  Select(CNavigationDoc::NODE_INSTRUMENT, "QR1001");
  Tree()->setFocus();
  ASSERT_TRUE(vt::RunPostedCalls());
  QWidget* form = search_->Conditions();
  QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(form);
  AccessibleEventLog log;
  const struct {
    Qt::Key key;
    int kind;     // the node reached
    bool formOn;  // the form's boxes then
  } steps[] = {{Qt::Key_Down, CNavigationDoc::NODE_TAG, true},
               {Qt::Key_Up, CNavigationDoc::NODE_INSTRUMENT, false},
               {Qt::Key_Down, CNavigationDoc::NODE_TAG, true}};
  for (const auto& step : steps) {
    SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
    // The form's objects as a reader knows them: the form, its boxes and their parts.
    std::vector<QAccessibleInterface*> inForm = {whole};
    for (QWidget* w : form->findChildren<QWidget*>())
      inForm.push_back(QAccessible::queryAccessibleInterface(w));
    log.Clear();
    QTest::keyClick(Tree(), step.key);
    ASSERT_TRUE(vt::RunPostedCalls());
    ASSERT_EQ(navDoc_->m_selectionKind, step.kind);
    for (int id : {10, 15, 16, 17, 19, 20})
      EXPECT_EQ(search_->Conditions()->Control(id)->isEnabled(), step.formOn) << id;
    std::string told;
    int count = 0;
    bool wholeTold = false;
    for (const auto& h : log.Events()) {
      if (std::find(inForm.begin(), inForm.end(), h.object) == inForm.end()) continue;
      ++count;
      told += "0x" + QString::number(int(h.type), 16).toStdString() + " role " + std::to_string(int(h.role)) +
              " '" + h.name.toStdString() + "'\n";
      wholeTold =
          wholeTold || (h.object == whole && h.type == QAccessible::StateChanged && h.changed.disabled);
    }
    EXPECT_TRUE(wholeTold) << told;
    // The form's switch, and the search kinds of the new list filled in place.
    EXPECT_LE(count, 6) << told;
  }
}

}  // namespace
}  // namespace list_test
