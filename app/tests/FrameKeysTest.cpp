// The main window's keys reach where the user expects, wherever the keyboard is in it: Ctrl+F4
// closes the graph window in front from a pane as from the window itself, the keyboard staying
// in the pane (or coming to the graph window left in front); Escape in a tool window hides it
// and gives the keyboard to the graph window it serves, whichever part it came from.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "GraphFrameFixture.h"
#include "document/ui/CDlgCalculate.h"
#include "document/ui/CDlgCursorControl.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/FocusHandOver.h"
#include "platform/gui/qt/ReportView.h"
#include "platform/gui/testing/MessageBoxCapture.h"

namespace graph_frame_test {
namespace {

class FrameKeysTest : public GraphFrameFixture<> {
 protected:
  void SetUp() override {
    GraphFrameFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    StoreRecording(TwoTraceRecording(1), "A.DAE");
    ShowFrameOverTheScreen();
    Frame().Widget()->activateWindow();
    QApplication::setActiveWindow(Frame().Widget());
  }
  // The view of the document's graph window.
  static QWidget* PlotOf(CVantrelDoc* doc) { return FrameOf(doc->GetViews()[0])->GetViewWidget(); }
  // The parts of the main window the keyboard is put in, by name.
  QWidget* Part(const std::string& name, CVantrelDoc* doc) {
    QWidget* window = Frame().Widget();
    if (name == "the graph window") return PlotOf(doc);
    if (name == "the Navigation tree")
      return window->findChild<QWidget*>(QStringLiteral("navigation.dataTree"));
    if (name == "the report list") return ReportList();
    if (name == "the property grid") return window->findChild<QWidget*>(QStringLiteral("propertyGrid"));
    return nullptr;
  }
  static bool Give(QWidget* widget) {
    // A tool window shown by its command may leave no window active here.
    if (!QApplication::activeWindow()) QApplication::setActiveWindow(widget->window());
    vt::HandFocusTo(widget, Qt::TabFocusReason);
    vt::PumpUntil([&] { return QApplication::focusWidget() == widget; }, 30000);
    Settle();
    return QApplication::focusWidget() == widget;
  }
  static void Press(Qt::Key key, Qt::KeyboardModifiers held = Qt::NoModifier) {
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    QTest::keyClick(at, key, held);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (int i = 0; i < 3; ++i) Settle();
  }
  static std::string FocusName() {
    QWidget* w = QApplication::focusWidget();
    return w ? w->metaObject()->className() + std::string(" ") + w->objectName().toStdString() : "none";
  }
};

TEST_F(FrameKeysTest, CtrlF4ClosesTheGraphWindowInFrontFromEveryPart) {
  vt::MessageBoxCapture boxes(vt::kIdNo);
  for (const char* name :
       {"the graph window", "the Navigation tree", "the report list", "the property grid"}) {
    SCOPED_TRACE(name);
    for (const bool another : {false, true}) {
      SCOPED_TRACE(another ? "another graph window behind" : "the only graph window");
      CVantrelDoc* behind = another ? OpenGraph(1) : nullptr;
      CVantrelDoc* doc = OpenGraph(1);
      ASSERT_NE(doc, nullptr);
      Settle();
      QPointer<QMdiSubWindow> front = FrameOf(doc->GetViews()[0]);
      ASSERT_EQ(Frame().GetActiveGraphDocument(), doc);
      QWidget* part = Part(name, doc);
      ASSERT_NE(part, nullptr);
      const bool fromGraph = part == PlotOf(doc);
      ASSERT_TRUE(Give(part)) << FocusName();
      Press(Qt::Key_F4, Qt::ControlModifier);
      vt::PumpUntil([&] { return front.isNull(); }, 30000);
      EXPECT_TRUE(front.isNull());
      EXPECT_EQ(Frame().GetActiveGraphDocument(), behind);
      // The keyboard stays in the pane it was in; from the graph window it goes to the one left
      // in front, else somewhere in the main window.
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      EXPECT_EQ(focus->window(), Frame().Widget()) << FocusName();
      if (!fromGraph) {
        EXPECT_EQ(focus, part) << FocusName();
      } else if (behind) {
        EXPECT_EQ(focus, PlotOf(behind)) << FocusName();
      }
      for (QMdiSubWindow* rest : Area()->subWindowList()) rest->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      Settle();
    }
  }
}

TEST_F(FrameKeysTest, EscapeInAToolWindowGivesTheKeyboardToTheGraphWindow) {
  CVantrelDoc* doc = OpenGraph(1);
  ASSERT_NE(doc, nullptr);
  for (int command : {CDlgCursorControl::kCommandId, CDlgCalculate::kCommandId}) {
    for (const char* from : {"the graph window", "the property grid", "the report list"}) {
      SCOPED_TRACE(std::string(command == CDlgCursorControl::kCommandId ? "Cursor control" : "Statistics") +
                   " from " + from);
      ASSERT_TRUE(RunCommand(command));
      vt::DialogWindow* tool = command == CDlgCursorControl::kCommandId
                                   ? static_cast<vt::DialogWindow*>(Frame().GetCursorControl())
                                   : static_cast<vt::DialogWindow*>(Frame().GetStatistics());
      auto* host = dynamic_cast<QWidget*>(tool->Host());
      ASSERT_NE(host, nullptr);
      // From the part with F6 (or Shift+F6) until the tool window has the keyboard.
      ASSERT_TRUE(Give(Part(from, doc))) << FocusName();
      const Qt::KeyboardModifiers way =
          std::string(from) == "the graph window" ? Qt::ShiftModifier : Qt::NoModifier;
      for (int i = 0; i < 8 && QApplication::focusWidget() != host; ++i) {
        Press(Qt::Key_F6, way);
        vt::PumpUntil([&] { return QApplication::focusWidget() != nullptr; }, 30000);
      }
      ASSERT_EQ(QApplication::focusWidget(), host) << FocusName();
      Press(Qt::Key_Escape);
      vt::PumpUntil([&] { return QApplication::focusWidget() == PlotOf(doc); }, 30000);
      Settle();
      EXPECT_FALSE(tool->IsWindowVisible());
      EXPECT_EQ(QApplication::focusWidget(), PlotOf(doc)) << FocusName();
      EXPECT_EQ(QApplication::activeWindow(), Frame().Widget());
    }
  }
}

}  // namespace
}  // namespace graph_frame_test
