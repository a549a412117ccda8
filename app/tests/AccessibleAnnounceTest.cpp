// What a screen reader hears as the user moves through the drawn windows, as Qt's accessibility
// events while an assistive client listens: Tab in a gadget dialog announces the focus of the
// control it reaches, Space on a check box the change of its checked state, typing in a field
// the change of its text, and moving the graph's cursors the change of each trace's description,
// which holds its values (a value change only where the desktop's bridge passes one on), and
// folding an axis heading of the legend by key the change of its expanded state, and a dialog
// closed with Escape the focus coming back to the control that had it, however it was opened;
// the main window's search drop-downs read their labels, their choice and their lists' items.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDBusVirtualObject>
#include <QDateTimeEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "AccessibleEventLog.h"
#include "AccessibleFind.h"
#include "GadgetDialogCases.h"
#include "GraphFrameFixture.h"
#include "app/FileConversion.h"
#include "app/ListKinds.h"
#include "app/dialogs/CDlgImportFolder.h"
#include "document/ui/CDlgCalculate.h"
#include "document/ui/CDlgDataConvert.h"
#include "document/ui/CDlgGraphNameInput.h"
#include "document/ui/CDlgPrintConfig.h"
#include "document/ui/CDlgProgressbar.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CVantrelViewBase.h"
#include "document/ui/DocumentAccessProvider.h"
#include "document/ui/TrendConversionCommand.h"
#include "document/ui/qt/CVantrelFromToDialog.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "gadget/CGRoot.h"
#include "gadget/GAccessible.h"
#include "gadget/sheet/GSheetAccessible.h"
#include "platform/gui/AccessibleProvider.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/PrintJob.h"
#include "platform/gui/PrinterSetup.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/DateTimeSections.h"
#include "platform/gui/qt/HostAccessible.h"
#include "platform/gui/qt/HostWidget.h"
#include "platform/gui/qt/MdiFrameWindow.h"
#include "platform/gui/testing/FakeDesktop.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "platform/gui/testing/PdfPrintTarget.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"
#include "trend/CGNgLegendList.h"
#include "trend/CGNgLegendManager.h"
#include "trend/CGNgSTimeLine.h"

namespace {

using vt_test::AccessibleEventLog;

// The host widget's accessible object, its tree read once as a client reads it on arrival.
QAccessibleInterface* Read(QWidget* host) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(host);
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* i) {
    for (int n = 0; i && n < i->childCount(); ++n) walk(i->child(n));
  };
  walk(iface);
  return iface;
}

// A key to whatever has the focus in the window (the host, or an editor open over a field), then
// the posted end of an edit and the announcements are let through: every call posted after the key,
// and what those post in turn, has run (never a fixed time, which a loaded machine may not give).
QWidget* FocusIn(QWidget* host) {
  QWidget* focus = host->window()->focusWidget();
  return focus && (focus == host || host->isAncestorOf(focus)) ? focus : host;
}

void Key(QWidget* host, Qt::Key key) {
  QTest::keyClick(FocusIn(host), key);
  EXPECT_TRUE(vt::RunPostedCalls());
}

// The dialog's host widget, given the keyboard focus as the dialog's window has it when shown.
QWidget* Focus(vt::DialogWindow& d) {
  auto* host = dynamic_cast<QWidget*>(d.Host());
  host->setFocus();
  EXPECT_TRUE(vt::RunPostedCalls());
  return host;
}

bool Heard(const std::vector<AccessibleEventLog::Heard>& events, const QAccessibleInterface* object) {
  for (const auto& h : events)
    if (h.object == object) return true;
  return false;
}

// The focus events of the log heard on the window's drawn area (its host), one line each with the
// name it had ("" when none).
std::string FocusOnHost(const AccessibleEventLog& log, QWidget* host) {
  const QAccessibleInterface* object = QAccessible::queryAccessibleInterface(host);
  std::string text;
  for (const auto& h : log.Of(QAccessible::Focus))
    if (h.object == object) text += "'" + h.name.toStdString() + "'\n";
  return text;
}

class AccessibleAnnounceTest : public dialog_test::DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    InstallGadgetAccessible();
    InstallSheetAccessible();
  }
};

// The import folder dialog with one folder line, its host focused and its tree read while a
// client listens; body works it, and the dialog is ended after.
void WithImportFolderDialog(
    const std::function<void(QWidget* host, AccessibleEventLog& log, QAccessibleInterface* iface)>& body) {
  SImportFolderEntry folders[8];
  folders[0] = SImportFolderEntry{true, false, "/srv/in", 1};
  CDlgImportFolder dialog(0, folders, 1);
  vt::OnNextDialog(CDlgImportFolder::kTemplateId, [&](vt::DialogWindow& d) {
    QWidget* host = Focus(d);
    AccessibleEventLog log;
    body(host, log, Read(host));
    d.EndDialog(2);
  });
  EXPECT_EQ(dialog.DoModal(), 2);
}

TEST_F(AccessibleAnnounceTest, TabAnnouncesTheFocusAndSpaceTheCheckedStateOfTheControlReached) {
  WithImportFolderDialog([](QWidget* host, AccessibleEventLog& log, QAccessibleInterface* iface) {
    int drawn = 0;
    QAccessibleInterface* checkBox = nullptr;
    // The walk: Tab to the drop-down, then to the table on its line's number, from where Right
    // goes along the line to its use switch.
    for (int tab = 0; tab < 10 && !checkBox; ++tab) {
      log.Clear();
      QAccessibleInterface* was = iface->focusChild();
      Key(host, was && was->tableCellInterface() ? Qt::Key_Right : Qt::Key_Tab);
      QAccessibleInterface* focused = iface->focusChild();
      ASSERT_NE(focused, nullptr) << "tab " << tab;
      SCOPED_TRACE(std::to_string(tab) + ": " + std::to_string(int(focused->role())) + " " +
                   focused->text(QAccessible::Name).toStdString());
      EXPECT_TRUE(Heard(log.Of(QAccessible::Focus), focused)) << log.Text();
      if (focused->object()) continue;  // an editor: Qt's own control announces itself
      ++drawn;
      EXPECT_FALSE(focused->text(QAccessible::Name).isEmpty());
      if (focused->role() == QAccessible::CheckBox || focused->state().checkable) checkBox = focused;
    }
    EXPECT_GT(drawn, 0);
    ASSERT_NE(checkBox, nullptr);
    const bool was = checkBox->state().checked;
    log.Clear();
    Key(host, Qt::Key_Space);
    EXPECT_NE(checkBox->state().checked, was);
    bool toldChecked = false;
    for (const auto& h : log.Of(QAccessible::StateChanged))
      toldChecked = toldChecked || (h.object == checkBox && h.changed.checked);
    EXPECT_TRUE(toldChecked) << log.Text();
  });
}

// The folder table's switches (the line's use and its subfolders) are read as cells of their line,
// as the program reads the dialog (a reader reads a line whole over cells), and a reader presents
// a focused cell whose checked state changed again with nothing: Space on each switch of the line
// is heard once, each way, as an announcement of its new state under its column's title
// ("Subfolder checked") beside the state change itself. (A check box's own new state is heard
// without one: SpaceOnALegendItemIsHeardAsItsCheckBoxChanging.)
TEST_F(AccessibleAnnounceTest, SpaceOnASwitchReadAsACellIsAnnouncedOnceWithItsNewState) {
  vt::AccessibleProvider* previousProvider = vt::GetAccessibleProvider();
  vt::InstallDocumentAccessible();  // the program's: the dialog's own reading of its table
  WithImportFolderDialog([](QWidget* host, AccessibleEventLog& log, QAccessibleInterface* iface) {
    for (int tab = 0; tab < 10; ++tab) {
      QAccessibleInterface* focused = iface->focusChild();
      if (focused && focused->tableCellInterface()) break;
      Key(host, Qt::Key_Tab);
    }
    ASSERT_NE(iface->focusChild(), nullptr);
    ASSERT_NE(iface->focusChild()->tableCellInterface(), nullptr);
    std::set<std::string> flipped;  // the switches' titles
    for (int right = 0; right < 8; ++right, Key(host, Qt::Key_Right)) {
      QAccessibleInterface* cell = iface->focusChild();
      ASSERT_NE(cell, nullptr);
      if (!cell->state().checkable) continue;
      const QList<QAccessibleInterface*> titles = cell->tableCellInterface()->columnHeaderCells();
      const std::string title =
          titles.isEmpty() ? std::string() : titles[0]->text(QAccessible::Name).toStdString();
      SCOPED_TRACE(title);
      ASSERT_EQ(cell->role(), QAccessible::Cell);
      for (int flip = 0; flip < 2; ++flip) {
        const bool was = cell->state().checked;
        log.Clear();
        Key(host, Qt::Key_Space);
        ASSERT_NE(cell->state().checked, was);
        const std::string said = title + (was ? " not checked" : " checked");
        EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), said);
        EXPECT_EQ(log.Announced(), std::vector<std::string>{said}) << log.Text();
        bool toldChecked = false;
        for (const auto& h : log.Of(QAccessible::StateChanged))
          toldChecked = toldChecked || (h.object == cell && h.changed.checked);
        EXPECT_TRUE(toldChecked) << log.Text();
      }
      flipped.insert(title);
    }
    EXPECT_EQ(flipped, (std::set<std::string>{"Yes", "Subfolder"}));
  });
  vt::SetAccessibleProvider(previousProvider);
}

// Every field of every gadget dialog, reached by Tab, is heard by its name first, whatever text it
// holds: the editor that opens over it is told focused under the field's name before anything of
// its text is told. A selection or a caret told first is what a reader speaks first, as a change
// of a field it takes the user to be in already ("Mark selected"), and the focus then comes for
// the field it stands on: the name is never said.
TEST_F(AccessibleAnnounceTest, EveryFieldReachedByTabIsToldFocusedByItsNameBeforeItsText) {
  const vt_test::GadgetDialogCases cases;
  int fields = 0;
  for (const vt_test::GadgetDialogCase& c : cases.All()) {
    SCOPED_TRACE(c.name);
    vt::OnNextDialog(c.templateId, [&](vt::DialogWindow& d) {
      QWidget* host = Focus(d);
      AccessibleEventLog log;
      QAccessibleInterface* iface = Read(host);
      for (int tab = 0; tab < 30; ++tab) {
        log.Clear();
        Key(host, Qt::Key_Tab);
        QAccessibleInterface* focused = iface->focusChild();
        if (!focused || !focused->object() || focused->role() != QAccessible::EditableText) continue;
        ++fields;
        const QString name = focused->text(QAccessible::Name);
        SCOPED_TRACE(std::to_string(tab) + ": " + name.toStdString());
        EXPECT_FALSE(name.isEmpty());
        // From the editor leaving the field before, if it did so with this key (it takes its
        // selection away as it hands the keyboard back), to its focus on the field reached.
        int focusAt = -1, textAt = -1;
        for (int i = 0; i < int(log.Events().size()); ++i) {
          const AccessibleEventLog::Heard& h = log.Events()[size_t(i)];
          if (h.object != focused) continue;
          if (h.type == QAccessible::ObjectHide && focusAt < 0) textAt = -1;
          if (h.type == QAccessible::Focus && focusAt < 0) {
            focusAt = i;
            EXPECT_EQ(h.name, name);
          }
          if ((h.type == QAccessible::TextSelectionChanged || h.type == QAccessible::TextCaretMoved) &&
              textAt < 0)
            textAt = i;
        }
        EXPECT_GE(focusAt, 0) << log.Text();
        if (textAt >= 0) {
          EXPECT_GT(textAt, focusAt) << log.Text();
        }
      }
      d.EndDialog(2);
    });
    EXPECT_EQ(c.run(), 2);
  }
  EXPECT_GE(fields, 10);
}

TEST_F(AccessibleAnnounceTest, InADialogLargerThanTheScreenTheFocusIsHeardWhereTheViewShowsIt) {
  // A work area smaller than the dialog: it shows in a scrolled view, and Tab reaches controls
  // out of view, some of them from a drop-down's open editor, whose view follows an event later.
  auto desktop = std::make_shared<vt::FakeDesktop>();
  desktop->workArea = vt::Rect{0, 0, 200, 120};
  auto previous = vt::InstallDesktop(desktop);
  WithImportFolderDialog([](QWidget* host, AccessibleEventLog& log, QAccessibleInterface* iface) {
    const QWidget* viewport = host->parentWidget();
    ASSERT_TRUE(viewport && viewport != host->window()) << "not scrolled";
    const QRect shown(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    // The host itself reads as the part of it that shows.
    EXPECT_EQ(iface->rect(), shown);
    int heard = 0;
    for (int tab = 0; tab < 12; ++tab) {
      log.Clear();
      Key(host, Qt::Key_Tab);
      for (const auto& h : log.Of(QAccessible::Focus)) {
        if (h.object->object() && h.object->object() != host) continue;  // an editor tells its own
        ++heard;
        EXPECT_TRUE(shown.contains(h.rect))
            << "tab " << tab << ": '" << h.name.toStdString() << "' at " << h.rect.x() << "," << h.rect.y()
            << " " << h.rect.width() << "x" << h.rect.height();
      }
    }
    EXPECT_GT(heard, 3);
  });
  vt::InstallDesktop(previous);
}

TEST_F(AccessibleAnnounceTest, TypingInAFieldAnnouncesItsTextUnderTheFieldsName) {
  CDlgGraphNameInput dialog(0);
  vt::OnNextDialog(CDlgGraphNameInput::kTemplateId, [&](vt::DialogWindow& d) {
    QWidget* host = Focus(d);
    AccessibleEventLog log;
    QAccessibleInterface* iface = Read(host);
    QAccessibleInterface* field = nullptr;
    for (int tab = 0; tab < 4 && !field; ++tab) {
      Key(host, Qt::Key_Tab);
      QAccessibleInterface* focused = iface->focusChild();
      if (focused && focused->role() == QAccessible::EditableText) field = focused;
    }
    ASSERT_NE(field, nullptr);
    const QString name = field->text(QAccessible::Name);
    EXPECT_FALSE(name.isEmpty());
    log.Clear();
    QWidget* editor = nullptr;  // the editor open over the field
    for (QWidget* w : host->findChildren<QWidget*>())
      if (w->isVisible() && QAccessible::queryAccessibleInterface(w)->role() == QAccessible::EditableText)
        editor = w;
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Line"));
    auto told = [&] {
      int n = 0;
      for (const auto& h : log.Events())
        if ((h.type == QAccessible::TextInserted || h.type == QAccessible::TextUpdated ||
             h.type == QAccessible::ValueChanged) &&
            h.name == name)
          ++n;
      return n;
    };
    vt::PumpUntil([&] { return told() >= 4; }, 30000);
    EXPECT_GE(told(), 4) << log.Text();
    d.EndDialog(2);
  });
  EXPECT_EQ(dialog.DoModal(), 2);
}

// One editor moves from field to field: each Tab is heard once, on the control it reaches and
// under that control's name, never under the name of the field the editor stood in before, and a
// field whose editor hands the keyboard back is not told again.
TEST_F(AccessibleAnnounceTest, TabFromFieldToFieldIsHeardOnceUnderTheNameOfTheFieldReached) {
  SDataConvertOption option;
  option.outputPath = "/srv/vantrel/CONVERT/Line 1.txt";
  CDlgDataConvert dialog(0);
  dialog.SetOption(option);
  vt::OnNextDialog(CDlgDataConvert::kTemplateId, [&](vt::DialogWindow& d) {
    QWidget* host = Focus(d);
    AccessibleEventLog log;
    QAccessibleInterface* iface = Read(host);
    int fields = 0;
    for (int tab = 0; tab < 7; ++tab) {
      log.Clear();
      Key(host, Qt::Key_Tab);
      QAccessibleInterface* focused = iface->focusChild();
      ASSERT_NE(focused, nullptr) << "tab " << tab;
      const QString name = focused->text(QAccessible::Name);
      SCOPED_TRACE(std::to_string(tab) + ": " + name.toStdString());
      if (focused->object()) ++fields;    // an editor stands in for the field
      std::vector<std::string> controls;  // the host itself is heard as its window
      for (const auto& h : log.Of(QAccessible::Focus))
        if (h.object != iface) controls.push_back(h.name.toStdString());
      EXPECT_EQ(controls, std::vector<std::string>{name.toStdString()}) << log.Text();
    }
    EXPECT_GE(fields, 2);  // the group range's two fields, one after the other
    d.EndDialog(2);
  });
  EXPECT_EQ(dialog.DoModal(), 2);
}

// A progress window's bar is heard moving as the work is reported done: a value change with the
// part done in percent, none while it only sweeps.
TEST_F(AccessibleAnnounceTest, AProgressBarIsHeardAsItsPartDoneChanges) {
  vt::AccessibleProvider* previousProvider = vt::GetAccessibleProvider();
  vt::InstallDocumentAccessible();  // the busy bar's sweep is no value
  auto parent = vt::CreateShownHostWindow(400, 300);
  CDlgProgressbar progress(parent->Handle(), 1);
  auto* host = dynamic_cast<QWidget*>(progress.Host());
  ASSERT_NE(host, nullptr);
  progress.ShowProgress(5030);
  ASSERT_TRUE(vt::RunPostedCalls());
  AccessibleEventLog log;
  Read(host);
  auto tick = [&] {
    progress.m_root->OnTimer(CDlgProgressbar::kBusyTimerId);
    EXPECT_TRUE(vt::RunPostedCalls());
  };
  auto heard = [&] {
    std::vector<std::string> values;
    for (const auto& h : log.Of(QAccessible::ValueChanged))
      if (h.role == QAccessible::ProgressBar) values.push_back(h.value.toStdString());
    log.Clear();
    return values;
  };
  tick();
  EXPECT_EQ(heard(), std::vector<std::string>{});
  progress.ReportDone(3, 8);
  tick();
  EXPECT_EQ(heard(), std::vector<std::string>{"38"});
  progress.ReportDone(8, 8);
  tick();
  EXPECT_EQ(heard(), std::vector<std::string>{"100"});
  progress.HideProgress();
  vt::SetAccessibleProvider(previousProvider);
}

// A progress window with Cancel is heard as it takes the keyboard on its Cancel button, named,
// not on a bare drawn area; Escape presses it, and the press is heard at once, before the work has
// stopped, as the button renamed "Cancelling…" and greyed. The next run is heard on Cancel again.
TEST_F(AccessibleAnnounceTest, AProgressWindowIsHeardOnItsCancelAndEscapeIsHeardCancelling) {
  auto parent = vt::CreateShownHostWindow(400, 300);
  int calls = 0;
  CDlgProgressbar progress(parent->Handle(), 1);
  progress.m_cancelData = &calls;
  progress.m_cancelFunction = [](void* data) { ++*static_cast<int*>(data); };
  auto* host = dynamic_cast<QWidget*>(progress.Host());
  ASSERT_NE(host, nullptr);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    AccessibleEventLog log;
    progress.ShowProgress(3115);
    Focus(progress);
    QAccessibleInterface* iface = Read(host);
    QAccessibleInterface* focused = iface->focusChild();
    ASSERT_NE(focused, nullptr) << log.Text();
    EXPECT_EQ(focused->role(), QAccessible::Button);
    EXPECT_EQ(focused->text(QAccessible::Name).toStdString(), "Cancel");
    EXPECT_TRUE(Heard(log.Of(QAccessible::Focus), focused)) << log.Text();
    log.Clear();
    Key(host, Qt::Key_Escape);
    EXPECT_EQ(calls, run + 1);
    bool renamed = false, greyed = false;
    for (const auto& h : log.Of(QAccessible::NameChanged))
      renamed = renamed || (h.object == focused && h.name == QStringLiteral("Cancelling…"));
    for (const auto& h : log.Of(QAccessible::StateChanged))
      greyed = greyed || (h.object == focused && h.changed.disabled);
    EXPECT_TRUE(renamed) << log.Text();
    EXPECT_TRUE(greyed) << log.Text();
    EXPECT_EQ(iface->focusChild(), focused);  // the keyboard stays on it
    progress.HideProgress();
    ASSERT_TRUE(vt::RunPostedCalls());
    // Closing, the window hands the keyboard on without its drawn area taking it between.
    EXPECT_EQ(FocusOnHost(log, host), "") << log.Text();
  }
}

// A progress window without Cancel takes the keyboard as it shows, on its drawn area alone: that
// area is named after the window, so a reader never hears the focus go to nothing, and neither
// when it closes.
TEST_F(AccessibleAnnounceTest, AProgressWindowWithoutCancelGivesTheFocusToNothingUnnamed) {
  auto parent = vt::CreateShownHostWindow(400, 300);
  CDlgProgressbar progress(parent->Handle(), 0);
  auto* host = dynamic_cast<QWidget*>(progress.Host());
  ASSERT_NE(host, nullptr);
  AccessibleEventLog log;
  progress.ShowProgress(3115);
  Focus(progress);
  EXPECT_EQ(FocusOnHost(log, host), "'Importing'\n") << log.Text();
  log.Clear();
  progress.HideProgress();
  ASSERT_TRUE(vt::RunPostedCalls());
  EXPECT_EQ(FocusOnHost(log, host), "") << log.Text();
}

// Counts the trees described through the installed provider.
class CountingProvider : public vt::AccessibleProvider {
 public:
  CountingProvider() : inner_(vt::GetAccessibleProvider()) { vt::SetAccessibleProvider(this); }
  ~CountingProvider() override { vt::SetAccessibleProvider(inner_); }
  bool Describe(vt::HostClient* client, vt::AccessNode* root) override {
    ++described;
    return inner_->Describe(client, root);
  }
  bool Act(vt::HostClient* client, const vt::AccessKey& key, vt::AccessAction action) override {
    return inner_->Act(client, key, action);
  }
  int described = 0;

 private:
  vt::AccessibleProvider* inner_;
};

// While a client listens, a repaint of what is shown (an expose) makes no new tree; a key that
// moves the focus does, and is heard.
TEST_F(AccessibleAnnounceTest, ARepaintOfWhatIsShownMakesNoNewTree) {
  WithImportFolderDialog([](QWidget* host, AccessibleEventLog& log, QAccessibleInterface* iface) {
    ASSERT_TRUE(vt::RunPostedCalls());
    CountingProvider counting;
    for (int i = 0; i < 5; ++i) {
      host->repaint();
      ASSERT_TRUE(vt::RunPostedCalls());
    }
    iface->childCount();  // a client reading the tree after the repaints
    EXPECT_EQ(counting.described, 0);
    log.Clear();
    Key(host, Qt::Key_Tab);
    EXPECT_GT(counting.described, 0);
    EXPECT_TRUE(Heard(log.Of(QAccessible::Focus), iface->focusChild())) << log.Text();
  });
}

}  // namespace

namespace graph_frame_test {
namespace {

class AccessibleCursorAnnounceTest : public GraphFrameFixture<> {
 protected:
  // The view of doc's graph window, given the keyboard as a key or a command gives it.
  static vt::HostWidget* KeyboardInGraphView(CVantrelDoc* doc) {
    auto* graph = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
    auto* view = graph ? dynamic_cast<vt::HostWidget*>(graph->GetGraphRoot()->GetHostWindow()) : nullptr;
    if (!view) return nullptr;
    view->window()->activateWindow();
    view->setFocus(Qt::OtherFocusReason);
    vt::PumpUntil([&] { return view->hasFocus(); }, 30000);
    return view;
  }
  // A graph window of the two-trace recording's channels 1 and 2 over the screen, its view given
  // the keyboard; null when it could not be made.
  vt::HostWidget* TwoTraceGraphWithTheKeyboard(CVantrelDoc** doc) {
    *doc = OpenTwoTraceGraph();
    if (!*doc) return nullptr;
    Settle();
    return KeyboardInGraphView(*doc);
  }
};

using vt_test::FindRole;

TEST_F(AccessibleCursorAnnounceTest, MovingTheCursorsAnnouncesEachTracesValueText) {
  CVantrelDoc* doc = OpenTwoTraceGraph();
  ASSERT_NE(doc, nullptr);
  Settle();
  // Cursors at both ends of the data, as a file's display places them.
  CGVantrelDoc* g = doc->GetGadgetDocument();
  PreciseTime begin, end;
  g->GetCurrentGroupRange(&begin, &end);
  ASSERT_TRUE(g->SetCursorsFromTimes(begin, end));
  Settle();
  ASSERT_TRUE(g->HasCursor());
  QAccessibleInterface* plot = nullptr;
  vt::HostWidget* view = nullptr;
  AccessibleEventLog log;
  for (QMdiSubWindow* sub : Area()->subWindowList())
    for (vt::HostWidget* host : sub->findChildren<vt::HostWidget*>())
      if (host->isVisible() && !plot) {
        plot = FindRole(Read(host), QAccessible::Graphic);
        view = host;
      }
  ASSERT_NE(plot, nullptr);
  ASSERT_GT(plot->childCount(), 0);
  std::vector<QString> before;
  for (int i = 0; i < plot->childCount(); ++i) before.push_back(plot->child(i)->text(QAccessible::Value));

  // A drag across the plot, as the user moves the cursors with the mouse.
  const QRect r(view->mapFromGlobal(plot->rect().topLeft()), plot->rect().size());
  const int y = r.center().y();
  log.Clear();
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(r.left() + r.width() / 5, y));
  QTest::mouseMove(view, QPoint(r.center().x(), y));
  QTest::mouseMove(view, QPoint(r.right() - r.width() / 5, y));
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(r.right() - r.width() / 5, y));
  ASSERT_TRUE(vt::RunPostedCalls());
  int changed = 0;
  for (int i = 0; i < plot->childCount(); ++i) {
    QAccessibleInterface* trace = plot->child(i);
    const QString now = trace->text(QAccessible::Value);
    if (now == before[size_t(i)]) continue;
    ++changed;
    // Told as the change of its description, which carries the values (the desktop's bridge
    // passes a value change on only for a drop-down or an object with a numeric value).
    bool told = false;
    for (const auto& h : log.Of(QAccessible::DescriptionChanged))
      told = told || (h.object == trace && h.value == now);
    EXPECT_TRUE(told) << trace->text(QAccessible::Name).toStdString() << "\n" << log.Text();
  }
  EXPECT_GT(changed, 0);
  for (const auto& h : log.Of(QAccessible::ValueChanged))
    EXPECT_EQ(h.role, QAccessible::ComboBox) << log.Text();
}

// A legend item scrolled out of a small graph window's legend is heard going from the screen and
// reads as neither visible nor showing; scrolled back in it is heard coming back.
TEST_F(AccessibleCursorAnnounceTest, ALegendItemScrolledOutOfViewIsHeardLeavingAndComingBack) {
  StoreRecording(FourAxisRecording(), "A.DAE");
  ShowFrameOverTheScreen();
  CVantrelDoc* doc = OpenGraph(1, {1, 2, 3, 4});
  ASSERT_NE(doc, nullptr);
  Settle();
  vt::ChildFrame* frame = FrameOf(doc->GetViews()[0]);
  ASSERT_NE(frame, nullptr);
  frame->resize(frame->width(), 170);
  for (int i = 0; i < 5; ++i) Settle();
  QAccessibleInterface* list = nullptr;
  vt::HostWidget* view = nullptr;
  AccessibleEventLog log;
  for (QMdiSubWindow* sub : Area()->subWindowList())
    for (vt::HostWidget* host : sub->findChildren<vt::HostWidget*>())
      if (host->isVisible() && !list) list = FindRole(Read(host), QAccessible::List), view = host;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->childCount(), 4);
  QAccessibleInterface* first = list->child(0);
  QAccessibleInterface* last = list->child(3);
  ASSERT_FALSE(first->state().offscreen);
  ASSERT_TRUE(last->state().offscreen) << "the legend shows every item: the window is not small enough";
  EXPECT_TRUE(last->state().invisible);
  auto* legend = reinterpret_cast<CGNgLegendList*>(dynamic_cast<vt::DrawnAccessible*>(list)->Key().owner);
  vt::CGNgLegendManager* shown = legend->m_mode == LEGEND_AXIS
                                     ? static_cast<vt::CGNgLegendManager*>(legend->m_axisLegend)
                                     : static_cast<vt::CGNgLegendManager*>(legend->m_channelLegend);
  for (bool down : {true, false}) {
    SCOPED_TRACE(down);
    log.Clear();
    // The wheel over the legend (which a press there made the wheel's target), twenty notches to
    // its end and back to its top.
    shown->GetRootGadget()->SetWheelTarget(shown);
    const QPoint at = view->mapFromGlobal(list->rect().center());
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, down ? -20 * 120 : 20 * 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    for (int i = 0; i < 5; ++i) Settle();
    EXPECT_EQ(first->state().offscreen, down);
    EXPECT_EQ(last->state().offscreen, !down);
    bool firstTold = false, lastTold = false;
    for (const auto& h : log.Of(down ? QAccessible::ObjectHide : QAccessible::ObjectShow))
      firstTold |= h.object == first;
    for (const auto& h : log.Of(down ? QAccessible::ObjectShow : QAccessible::ObjectHide))
      lastTold |= h.object == last;
    EXPECT_TRUE(firstTold) << log.Text();
    EXPECT_TRUE(lastTold) << log.Text();
  }
}

// An axis heading of the legend folded and unfolded with the keys while the focus stands on its
// check box is heard there: a change of its expanded state, which it then reads.
TEST_F(AccessibleCursorAnnounceTest, FoldingAnAxisHeadingByKeyIsHeardOnItsCheckBox) {
  CVantrelDoc* doc = OpenTwoTraceGraph();
  ASSERT_NE(doc, nullptr);
  auto* graph = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  ASSERT_NE(graph, nullptr);
  graph->GetGraphRoot()->SetLegendByAxis();
  Settle();
  auto* view = dynamic_cast<vt::HostWidget*>(graph->GetGraphRoot()->GetHostWindow());
  ASSERT_NE(view, nullptr);
  view->window()->activateWindow();
  view->setFocus(Qt::MouseFocusReason);
  vt::PumpUntil([&] { return view->hasFocus(); }, 30000);
  AccessibleEventLog log;
  QAccessibleInterface* iface = Read(view);
  for (int i = 0; i < 8 && !(iface->focusChild() && iface->focusChild()->role() == QAccessible::CheckBox);
       ++i)
    Key(view, Qt::Key_Tab);
  QAccessibleInterface* box = iface->focusChild();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->role(), QAccessible::CheckBox);
  ASSERT_TRUE(box->state().expanded);
  for (bool expanded : {false, true}) {
    SCOPED_TRACE(expanded);
    log.Clear();
    Key(view, expanded ? Qt::Key_Right : Qt::Key_Left);
    EXPECT_EQ(box->state().expanded, expanded);
    bool told = false;
    for (const auto& h : log.Of(QAccessible::StateChanged))
      told = told || (h.object == box && h.changed.expanded);
    EXPECT_TRUE(told) << log.Text();
  }
}

// The plot's traces are reached by the arrow keys while the keyboard stands on the plot: each is
// heard taking the focus under its channel's name and its values at the cursors, in its unit
// ("CH001, A 1.9 degC, B 1.9 degC"), without the reader's review keys; Down stops at the last, Up
// goes back to the first and then to the plot itself.
TEST_F(AccessibleCursorAnnounceTest, TheArrowsOnThePlotReachEachTraceHeardWithItsValuesAtTheCursors) {
  CVantrelDoc* doc = nullptr;
  vt::HostWidget* view = TwoTraceGraphWithTheKeyboard(&doc);
  ASSERT_NE(view, nullptr);
  AccessibleEventLog log;
  QAccessibleInterface* iface = Read(view);
  auto focused = [&] { return iface->focusChild(); };
  QAccessibleInterface* plot = FindRole(iface, QAccessible::Graphic);
  ASSERT_NE(plot, nullptr);
  ASSERT_EQ(plot->childCount(), 2);
  // A click in the plot sets both cursors there, and the focus on the plot.
  const QRect r(view->mapFromGlobal(plot->rect().topLeft()), plot->rect().size());
  QTest::mouseClick(view, Qt::LeftButton, {}, r.center());
  ASSERT_TRUE(vt::PumpUntil([&] { return doc->GetGadgetDocument()->HasCursor(); }, 30000));
  ASSERT_EQ(KeyboardInGraphView(doc), view);
  ASSERT_TRUE(view->hasFocus());
  const QRegularExpression values(QStringLiteral("^A -?\\d+(\\.\\d+)?( \\S+)?, B -?\\d+(\\.\\d+)?( \\S+)?$"));
  struct Step {
    Qt::Key key;
    int trace;  // the trace then focused, -1: the plot
  };
  for (const Step step : {Step{Qt::Key_Down, 0}, Step{Qt::Key_Down, 1}, Step{Qt::Key_Down, 1},
                          Step{Qt::Key_Up, 0}, Step{Qt::Key_Up, -1}}) {
    SCOPED_TRACE(testing::Message() << "to " << step.trace);
    QAccessibleInterface* before = focused();
    QAccessibleInterface* wanted = step.trace < 0 ? plot : plot->child(step.trace);
    ASSERT_NE(wanted, nullptr);
    const QString wantedName = wanted->text(QAccessible::Name);
    log.Clear();
    QTest::keyClick(view, step.key);
    // Heard first (a reader is told, it does not ask), then read there.
    auto heard = [&] {
      for (const auto& h : log.Of(QAccessible::Focus))
        if (h.name == wantedName) return true;
      return false;
    };
    if (wanted != before) {
      EXPECT_TRUE(vt::PumpUntil(heard, 30000)) << log.Text();
    }
    EXPECT_TRUE(vt::PumpUntil([&] { return focused() == wanted; }, 30000));
    if (wanted == before) {
      EXPECT_FALSE(heard()) << log.Text();
    }
    if (step.trace < 0) continue;
    // Heard by its name alone: the channel, then its values at both cursors with the unit.
    const QString name = wanted->text(QAccessible::Name);
    const QString said = wanted->text(QAccessible::Description);
    EXPECT_TRUE(values.match(said).hasMatch()) << said.toStdString();
    EXPECT_TRUE(name.startsWith(QStringLiteral("CH00%1, ").arg(step.trace + 1))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(", ") + said)) << name.toStdString();
    EXPECT_TRUE(wanted->state().focused);
    EXPECT_FALSE(plot->state().focused);
  }
}

// Space on a legend item switches its trace and is heard: the item is a check box, the state a
// reader announces on change, and its checked state's change is sent for it where it stands.
TEST_F(AccessibleCursorAnnounceTest, SpaceOnALegendItemIsHeardAsItsCheckBoxChanging) {
  CVantrelDoc* doc = nullptr;
  vt::HostWidget* view = TwoTraceGraphWithTheKeyboard(&doc);
  ASSERT_NE(view, nullptr);
  AccessibleEventLog log;
  QAccessibleInterface* iface = Read(view);
  QAccessibleInterface* list = FindRole(iface, QAccessible::List);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->childCount(), 2);
  QAccessibleInterface* item = list->child(1);
  EXPECT_EQ(item->role(), QAccessible::CheckBox);
  EXPECT_TRUE(item->state().checkable);
  ASSERT_TRUE(item->state().checked);
  for (int i = 0; i < 8 && iface->focusChild() != item; ++i) {
    QTest::keyClick(view, Qt::Key_Tab);
    vt::PumpUntil([&] { return iface->focusChild() && iface->focusChild()->role() != QAccessible::Client; },
                  2000);
  }
  ASSERT_EQ(iface->focusChild(), item);
  for (bool checked : {false, true}) {
    SCOPED_TRACE(checked);
    log.Clear();
    QTest::keyClick(view, Qt::Key_Space);
    // Heard first (a reader is told, it does not ask), then read there.
    auto told = [&] {
      for (const auto& h : log.Of(QAccessible::StateChanged))
        if (h.object == item && h.changed.checked && h.role == QAccessible::CheckBox) return true;
      return false;
    };
    EXPECT_TRUE(vt::PumpUntil(told, 30000)) << log.Text();
    EXPECT_EQ(item->state().checked, checked);
    EXPECT_EQ(iface->focusChild(), item);
    // A reader tells a check box's new state itself: nothing more is announced, or it is heard twice.
    EXPECT_TRUE(log.Announced().empty()) << log.Text();
  }
}

class AccessibleFocusReturnTest : public GraphFrameFixture<> {};

// Stands in for the object through which the accessibility bridge serves the bus: a D-Bus virtual
// object, to which the bus's connection posts each request as a queued call.
class BusBridgeObject : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return false; }
};

// Print Settings opened from the graph window's File menu by the keys (Return on its item) and by
// its item's press action, as an assistive client calls it over the bus, then closed with Escape:
// the graph window's drawn control that had the focus has it again, heard as a focus event of
// that control (not of its window alone, which a reader reads as the window's title). The press
// action leaves its menu open and the command runs after it is answered: it closes the menus and
// gives the focus back first, as the keys do, or the closed dialog would hand the focus on to the
// first control of the main window.
TEST_F(AccessibleFocusReturnTest, EscapeGivesTheFocusBackToTheControlThatHadItHeardThere) {
  CVantrelDoc* doc = OpenTwoTraceGraph();
  ASSERT_NE(doc, nullptr);
  Settle();
  auto* graph = dynamic_cast<CVantrelGraphView*>(doc->GetViews()[0]);
  ASSERT_NE(graph, nullptr);
  auto* view = dynamic_cast<vt::HostWidget*>(graph->GetGraphRoot()->GetHostWindow());
  ASSERT_NE(view, nullptr);
  QWidget* window = Frame().Widget();
  QMenu* file = nullptr;
  QAction* entry = nullptr;
  for (QAction* top : static_cast<vt::MdiFrameWindow*>(window)->menuBar()->actions())
    for (QAction* a : top->menu() ? top->menu()->actions() : QList<QAction*>())
      if (a->objectName() == QLatin1String("cmd.32900")) file = top->menu(), entry = a;
  ASSERT_NE(entry, nullptr);
  AccessibleEventLog log;
  for (bool byAction : {false, true}) {
    SCOPED_TRACE(byAction ? "opened by the item's press action" : "opened by the keys");
    window->activateWindow();
    QApplication::setActiveWindow(window);
    view->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(vt::PumpUntil([&] { return view->hasFocus(); }, 30000));
    QAccessibleInterface* iface = Read(view);
    Key(view, Qt::Key_Tab);
    QAccessibleInterface* had = iface->focusChild();
    ASSERT_NE(had, nullptr);
    bool shown = false;
    vt::OnNextDialog(CDlgPrintConfig::kTemplateId, [&](vt::DialogWindow& d) {
      shown = true;
      Key(Focus(d), Qt::Key_Escape);
    });
    QTest::keyClick(view, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(vt::PumpUntil([&] { return QApplication::activePopupWidget() == file; }, 30000));
    log.Clear();
    if (byAction) {
      // A call queued to the bridge's object from another thread, as the bus's requests reach
      // the program.
      BusBridgeObject bridge;
      QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(file);
      QAccessibleInterface* item = nullptr;
      for (int i = 0; i < menu->childCount(); ++i)
        if (menu->child(i)->text(QAccessible::Name).startsWith(QLatin1String("Print Settings")))
          item = menu->child(i);
      ASSERT_NE(item, nullptr);
      std::thread([&bridge, item] {
        QMetaObject::invokeMethod(
            &bridge, [item] { item->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); },
            Qt::QueuedConnection);
      }).join();
      ASSERT_TRUE(vt::PumpUntil([&] { return shown; }, 30000));
    } else {
      file->setActiveAction(entry);
      QTest::keyClick(file, Qt::Key_Return);
    }
    ASSERT_TRUE(vt::PumpUntil([&] { return shown && !QApplication::activeModalWidget(); }, 30000));
    // The offscreen platform activates no window when the dialog goes, as a window manager does.
    if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
    for (int i = 0; i < 5; ++i) Settle();
    EXPECT_EQ(QApplication::focusWidget(), view)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    EXPECT_EQ(iface->focusChild(), had);
    const auto focus = log.Of(QAccessible::Focus);
    ASSERT_FALSE(focus.empty()) << log.Text();
    EXPECT_EQ(focus.back().object, had) << log.Text();
  }
}

class AccessibleFocusArrivalTest : public GraphFrameFixture<> {};

// Wherever the keyboard comes to (a graph window just opened, a view brought up by the Window menu
// or Ctrl+Tab, a pane or tool window reached with F6 or Shift+F6), a screen reader hears it on a
// named control: every focus event heard names something, and the last one names the control
// that has the focus, shown, of the role the window is for (the plot, a table's cell). Before, a
// graph window opened told only its bare view, named nothing.
TEST_F(AccessibleFocusArrivalTest, TheKeyboardComingToAWindowIsHeardOnANamedControlOfIt) {
  StoreRecording(TwoTraceRecording(), "A.DAE");
  ShowFrameOverTheScreen();
  QWidget* window = Frame().Widget();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  Settle();
  AccessibleEventLog log;
  auto key = [](Qt::Key k, Qt::KeyboardModifiers held = Qt::NoModifier) {
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    QTest::keyClick(at, k, held);
  };
  const struct {
    const char* road;
    std::function<void()> go;
    QAccessible::Role role;  // of the control heard last (NoRole: any)
  } kRoads[] = {
      {"a graph window opened", [&] { ASSERT_NE(OpenGraph(), nullptr); }, QAccessible::Graphic},
      {"Window > Sheet", [&] { ASSERT_TRUE(RunCommand(ID_WINDOW_SHEET)); }, QAccessible::Cell},
      // The recording has no alarm: the list's table itself has the focus.
      {"Window > Alarm/Mark", [&] { ASSERT_TRUE(RunCommand(ID_WINDOW_ALARM_MARK)); }, QAccessible::Table},
      {"Ctrl+Tab on to the graph window", [&] { key(Qt::Key_Tab, Qt::ControlModifier); },
       QAccessible::Graphic},
      {"Window > Statistics, then Shift+F6 from it into the Properties pane",
       [&] {
         ASSERT_TRUE(RunCommand(CDlgCalculate::kCommandId));
         // The user in the window (the offscreen platform leaves its activation to the test).
         auto* statistics = dynamic_cast<QWidget*>(Frame().GetStatistics()->Host());
         QApplication::setActiveWindow(statistics->window());
         statistics->setFocus(Qt::MouseFocusReason);
         ASSERT_TRUE(vt::PumpUntil([&] { return QApplication::focusWidget() == statistics; }, 30000));
         log.Clear();
         key(Qt::Key_F6, Qt::ShiftModifier);
       },
       QAccessible::NoRole},
      {"F6 on to the Statistics window", [&] { key(Qt::Key_F6); }, QAccessible::Cell},
      {"F6 from Statistics back to the graph window", [&] { key(Qt::Key_F6); }, QAccessible::Graphic},
      {"F6 into the Navigation pane", [&] { key(Qt::Key_F6); }, QAccessible::NoRole},
      {"F6 on to the Search pane", [&] { key(Qt::Key_F6); }, QAccessible::NoRole},
  };
  for (const auto& r : kRoads) {
    SCOPED_TRACE(r.road);
    log.Clear();
    r.go();
    if (HasFatalFailure()) return;
    for (int i = 0; i < 5; ++i) Settle();
    const auto heard = log.Of(QAccessible::Focus);
    ASSERT_FALSE(heard.empty()) << log.Text();
    for (const auto& h : heard) EXPECT_FALSE(h.name.trimmed().isEmpty()) << log.Text();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // Told of the widget that has the focus, or of what has it inside the widget.
    QAccessibleInterface* widget = QAccessible::queryAccessibleInterface(focus);
    QAccessibleInterface* has = widget->focusChild() ? widget->focusChild() : widget;
    EXPECT_TRUE(heard.back().object == has || heard.back().object == widget) << log.Text();
    if (r.role != QAccessible::NoRole) {
      EXPECT_EQ(heard.back().role, r.role) << log.Text();
    }
    EXPECT_FALSE(has->state().invisible);
    EXPECT_FALSE(has->state().offscreen);
  }
}

class AccessibleDropDownTest : public GraphFrameFixture<> {};

// The items a drop-down's list object reads, and which of them read as selected.
std::pair<QStringList, QStringList> ListedItems(QAccessibleInterface* list) {
  QStringList items, selected;
  for (int i = 0; i < list->childCount(); ++i) {
    QAccessibleInterface* item = list->child(i);
    items << item->text(QAccessible::Name);
    if (item->state().selected) selected << item->text(QAccessible::Name);
  }
  return {items, selected};
}

// The main window's search drop-downs are read by their labels, with the choice they show as
// their value and text, and their popup list as their one child, holding every item with the
// current one selected, whether or not the list was ever opened; a new choice is heard as a
// value change of the drop-down and read at once.
TEST_F(AccessibleDropDownTest, TheSearchDropDownsReadTheirChoiceAndListTheirItems) {
  ShowFrameOverTheScreen();
  AccessibleEventLog log;
  QWidget* window = Frame().Widget();
  const std::pair<const char*, const char*> dropDowns[] = {
      {"search.10", "Time"},
      {"search.16", "Most recent, unit"},
      {"search.17", "String to be searched, search kind"},
      {"search.18", "Alarm"}};
  auto check = [](QComboBox* combo, const char* label) {
    SCOPED_TRACE(label);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(iface, nullptr);
    ASSERT_FALSE(combo->currentText().isEmpty());
    EXPECT_EQ(iface->role(), QAccessible::ComboBox);
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromLatin1(label));
    EXPECT_EQ(iface->text(QAccessible::Value), combo->currentText());
    ASSERT_NE(iface->textInterface(), nullptr);
    EXPECT_EQ(iface->textInterface()->text(0, -1), combo->currentText());
    EXPECT_EQ(iface->textInterface()->characterCount(), combo->currentText().size());
    ASSERT_EQ(iface->childCount(), 1);
    QAccessibleInterface* list = iface->child(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(iface->indexOfChild(list), 0);
    EXPECT_EQ(list->parent(), iface);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    const auto [listed, selected] = ListedItems(list);
    EXPECT_EQ(listed, items);
    EXPECT_EQ(selected, QStringList{combo->currentText()});
  };
  for (const auto& [name, label] : dropDowns) {
    auto* combo = window->findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_NE(combo, nullptr) << name;
    check(combo, label);
  }

  // A new choice, as a pick in the list makes it (the drop-down takes no keys before a node of the
  // Navigation pane is chosen).
  auto* time = window->findChild<QComboBox*>(QStringLiteral("search.10"));
  ASSERT_GT(time->count(), 1);
  const QString before = time->currentText();
  log.Clear();
  time->setCurrentIndex(time->currentIndex() + 1 < time->count() ? time->currentIndex() + 1 : 0);
  ASSERT_TRUE(vt::RunPostedCalls());
  ASSERT_NE(time->currentText(), before);
  check(time, "Time");
  bool heard = false;
  for (const auto& h : log.Of(QAccessible::ValueChanged))
    heard = heard || (h.object == QAccessible::queryAccessibleInterface(time) &&
                      h.value == time->currentText() && h.name == QStringLiteral("Time"));
  EXPECT_TRUE(heard) << log.Text();
  time->setCurrentText(before);
}

class AccessibleDateSectionsTest : public GraphFrameFixture<> {};

// The sections a date or time field shows, in their order.
std::vector<QDateTimeEdit::Section> SectionsOf(const QDateTimeEdit* field) {
  std::vector<QDateTimeEdit::Section> sections;
  for (int i = 0; i < field->sectionCount(); ++i) sections.push_back(field->sectionAt(i));
  return sections;
}

// Whether a name change of the field's object was heard naming it so, and its text selection
// changing with it.
void ExpectHeardNamed(const AccessibleEventLog& log, QDateTimeEdit* field, const QString& name) {
  QAccessibleInterface* object = QAccessible::queryAccessibleInterface(field);
  bool named = false;
  for (const auto& h : log.Of(QAccessible::NameChanged))
    named = named || (h.object == object && h.name == name);
  EXPECT_TRUE(named) << "no name change to " << name.toStdString() << " heard:\n" << log.Text();
  EXPECT_TRUE(Heard(log.Of(QAccessible::TextSelectionChanged), object)) << log.Text();
  EXPECT_EQ(object->text(QAccessible::Name), name);
}

// Tab and Shift+Tab move the keyboard between the sections of a date or time field (year, month,
// day; hour, minute, second), which a reader was told nothing of. Every such field of the
// program, the search form's four and the four of the time axis's From-To dialog: the focus
// coming in is heard with the field named by its section, each move as its name changing to the
// next section (with the section's digits as its text selected), and going out the field reads
// its own name again.
TEST_F(AccessibleDateSectionsTest, MovingBetweenAFieldsSectionsIsHeardAsItsNameNamingTheSection) {
  ShowFrameOverTheScreen();
  QWidget* window = Frame().Widget();
  auto* condition = window->findChild<QComboBox*>(QStringLiteral("search.10"));
  auto* form = window->findChild<QWidget*>(QStringLiteral("searchConditions"));
  ASSERT_TRUE(condition && form);
  form->setEnabled(true);  // the Navigation tree switches the form as a whole
  condition->setEnabled(true);
  condition->setCurrentIndex(condition->findData(int(TIME_RANGE)));  // the form's boxes show
  vt_ui::CVantrelFromToRange range(1700000000, 1700003600);
  vt_ui::CVantrelFromToDialog dialog(range, window);
  dialog.show();
  ASSERT_TRUE(vt::RunPostedCalls());
  const QList<QDateTimeEdit*> fields = window->findChildren<QDateTimeEdit*>();  // the dialog's too
  ASSERT_EQ(fields.size(), 8);
  AccessibleEventLog log;
  for (QDateTimeEdit* field : fields) {
    const QString own = field->accessibleName();
    SCOPED_TRACE(own.toStdString());
    ASSERT_FALSE(own.isEmpty());
    ASSERT_TRUE(field->isVisible());
    const std::vector<QDateTimeEdit::Section> sections = SectionsOf(field);
    ASSERT_GE(sections.size(), 3u);
    auto named = [&](size_t i) {
      return own + QStringLiteral(", ") + vt::DateTimeSections::SectionName(sections[i]);
    };
    field->setEnabled(true);  // the search form takes keys once a node of the Navigation is chosen
    QWidget* top = field->window();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    ASSERT_TRUE(vt::PumpUntil([&] { return top->isActiveWindow(); }, 30000));
    if (field->hasFocus()) field->clearFocus();  // a dialog gives its first field the focus
    log.Clear();
    field->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(vt::PumpUntil([&] { return field->hasFocus(); }, 30000));
    // Read with its first section as the focus comes in.
    QAccessibleInterface* object = QAccessible::queryAccessibleInterface(field);
    const auto focus = log.Of(QAccessible::Focus);
    ASSERT_FALSE(focus.empty()) << log.Text();
    EXPECT_EQ(focus.back().object, object);
    EXPECT_EQ(focus.back().name, named(0));
    for (size_t i = 1; i < sections.size(); ++i) {
      log.Clear();
      QTest::keyClick(field, Qt::Key_Tab);
      ASSERT_TRUE(vt::RunPostedCalls());
      ASSERT_TRUE(field->hasFocus()) << "Tab left the field before its section " << i;
      ExpectHeardNamed(log, field, named(i));
    }
    for (size_t i = sections.size() - 1; i-- > 0;) {
      log.Clear();
      QTest::keyClick(field, Qt::Key_Tab, Qt::ShiftModifier);
      ASSERT_TRUE(vt::RunPostedCalls());
      ExpectHeardNamed(log, field, named(i));
    }
    // Out of the field: its own name again, given by its owner.
    QTest::keyClick(field, Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(vt::RunPostedCalls());
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(field->accessibleName(), own);
    EXPECT_EQ(object->text(QAccessible::Name), own);
  }
}

class AccessibleActionAnnounceTest : public GraphFrameFixture<> {};

// Space on a row of the sheet sets both cursors there and Shift+Space stretches them from cursor A
// to the row: a reader on the table hears only the cell it stands on, so where the cursors went is
// told once, with the rows' times as the sheet shows them. Before, nothing was heard.
TEST_F(AccessibleActionAnnounceTest, SpaceInTheSheetTellsWhereTheCursorsWent) {
  CVantrelDoc* doc = OpenTwoTraceGraph();
  ASSERT_NE(doc, nullptr);
  Settle();
  ASSERT_TRUE(RunCommand(ID_WINDOW_SHEET));
  for (int i = 0; i < 5; ++i) Settle();
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  CGVantrelDoc* g = doc->GetGadgetDocument();
  AccessibleEventLog log;
  auto key = [](Qt::Key k, Qt::KeyboardModifiers held = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), k, held);
    Settle();
  };
  const struct {
    const char* keys;
    int downs;
    Qt::KeyboardModifiers held;
  } steps[] = {
      {"Down twice, Space", 2, Qt::NoModifier},
      {"Down three times, Shift+Space", 3, Qt::ShiftModifier},
      {"Down, Space", 1, Qt::NoModifier},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.keys);
    for (int i = 0; i < s.downs; ++i) key(Qt::Key_Down);
    log.Clear();
    key(Qt::Key_Space, s.held);
    PreciseTime a, b;
    ASSERT_NE(g->GetCursorTimes(&a, &b), -1);
    const std::string at = FormatRowTime(a, 0), to = FormatRowTime(b, 0);
    EXPECT_EQ(at == to, s.held == Qt::NoModifier) << at << " " << to;
    EXPECT_EQ(log.Announced(), std::vector<std::string>{"Cursor A: " + at + ", Cursor B: " + to})
        << log.Text();
  }
}

// A conversion that ends well leaves files the user does not see written: what it wrote is told
// once, as the progress window goes; a failed one is told by its message alone. Before, a
// conversion ended with nothing said of its files.
TEST_F(AccessibleActionAnnounceTest, AFinishedConversionTellsTheFilesItWrote) {
  const std::string stored = StoreRecording(TwoTraceRecording(), "A.DAE");
  CVantrelDoc* doc = OpenGraph();
  ASSERT_NE(doc, nullptr);
  CGVantrelDoc* g = doc->GetGadgetDocument();
  ASSERT_TRUE(vt::CreateFolders(root_ + "/out"));
  vt::MessageBoxCapture boxes(vt::kIdOk);
  AccessibleEventLog log;
  // A graph window's conversion into the file given, as the dialog takes it.
  auto trend = [&](const std::string& output) {
    vt::OnNextDialog(CDlgDataConvert::kTemplateId, [&](vt::DialogWindow& d) {
      auto& dialog = static_cast<CDlgDataConvert&>(d);
      static_cast<CGPrimitive*>(dialog.m_root->FindById(CGVTDataConvertRoot::kPathId))->SetText(output);
      dialog.Accept();
    });
    ASSERT_TRUE(vt::RunTrendConversionCommand(*g, vt::kCommandConvertTrendText));
    ASSERT_TRUE(vt::PumpUntil([&] { return g->GetConversion() == nullptr; }, 30000));
  };
  const struct {
    const char* road;
    std::function<void()> run;
    std::vector<std::string> told;
    size_t messages;
  } roads[] = {
      {"To Text[Trend]",
       [&] { trend(root_ + "/out/trend.txt"); },
       {"Conversion finished: 1 file written: trend_Group 01(01).txt"},
       0},
      {"To Text[Trend] into a folder that is not there", [&] { trend(root_ + "/missing/trend.txt"); }, {}, 1},
      {"To Excel[File]",
       [&] {
         vt::FileConversion* files = vt::GetFileConversion();
         ASSERT_NE(files, nullptr);
         ASSERT_TRUE(
             files->Start({app_->m_currentStorage->GetFolder() + "/" + stored}, root_ + "/out", 0, 1));
         ASSERT_TRUE(vt::PumpUntil([&] { return !files->IsRunning(); }, 30000));
         EXPECT_EQ(files->LastResult(), 0) << stored;
       },
       {"Conversion finished: 1 file written: A.xls"},
       0},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    log.Clear();
    boxes.Clear();
    r.run();
    for (int i = 0; i < 3; ++i) Settle();
    EXPECT_EQ(log.Announced(), r.told) << log.Text();
    EXPECT_EQ(boxes.Boxes().size(), r.messages);
  }
}

// A print that ends well is told with where its pages went, once the printing window has gone:
// the keyboard back on the graph window says nothing of it. One that cannot print is told by its
// message alone. Before, the end of a print said nothing.
TEST_F(AccessibleActionAnnounceTest, AFinishedPrintTellsWhereItsPagesWent) {
  constexpr int kFilePrint = 57607;
  StoreRecording(TwoTraceRecording(), "A.DAE");
  ASSERT_NE(OpenGraph(), nullptr);
  Settle();
  const vt::PrinterSetup before = vt::CurrentPrinterSetup();
  vt::CurrentPrinterSetup().printerName.clear();
  vt::MessageBoxCapture boxes(vt::kIdOk);
  AccessibleEventLog log;
  const struct {
    const char* road;
    std::string file;
    bool printed;
  } roads[] = {
      {"File > Print into a PDF file", root_ + "/Graph one.pdf", true},
      {"into a folder that is not there", root_ + "/missing/Graph one.pdf", false},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    log.Clear();
    boxes.Clear();
    vt::CurrentPrinterSetup().outputFile = r.file;
    vt::ScriptedCommonDialogs dialogs;
    dialogs.QueuePrint(vt::PrintRange::All);
    ASSERT_TRUE(Frame().Router().Execute(kFilePrint));
    if (r.printed) {
      const int pages = vt::PdfPageCount(r.file);
      ASSERT_GE(pages, 1);
      EXPECT_TRUE(vt::PumpUntil([&] { return !log.Announced().empty(); }, 10000)) << log.Text();
      EXPECT_EQ(log.Announced(), std::vector<std::string>{vt::PrintedText(pages, r.file)});
      EXPECT_EQ(vt::PrintedText(pages, r.file), "Printing finished: " + std::to_string(pages) +
                                                    (pages == 1 ? " page" : " pages") +
                                                    " printed on Graph one.pdf");
    } else {
      ASSERT_TRUE(vt::RunPostedCalls());
      EXPECT_EQ(log.Announced(), std::vector<std::string>{}) << log.Text();
    }
    EXPECT_EQ(boxes.Boxes().size(), r.printed ? 0u : 1u);
  }
  vt::CurrentPrinterSetup() = before;
}

TEST(ConvertedText, NamesTheFirstFilesWrittenAndCountsTheRest) {
  const struct {
    std::vector<std::string> files;
    const char* text;
  } cases[] = {
      {{}, "Conversion finished: no file written"},
      {{"/srv/out/Line 1.txt"}, "Conversion finished: 1 file written: Line 1.txt"},
      {{"/a/x.xls", "/a/x_0001.xls"}, "Conversion finished: 2 files written: x.xls, x_0001.xls"},
      {{"/a/1.xls", "/a/2.xls", "/a/3.xls", "/a/4.xls", "/a/5.xls"},
       "Conversion finished: 5 files written: 1.xls, 2.xls, 3.xls and 2 more"},
  };
  for (const auto& c : cases) EXPECT_EQ(vt::ConvertedText(c.files), c.text);
}

}  // namespace
}  // namespace graph_frame_test
