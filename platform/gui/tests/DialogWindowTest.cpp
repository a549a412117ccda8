// Dialog windows: Enter, Escape and the close box reach OnOK and OnCancel (and stay with an open
// in-place editor), the results of DoModal, the client size, the dialog font of the window
// context, the wheel handed on by an editor when the host asks, a progress-style window that
// stays usable while its parent is disabled, and a dialog larger than the work area shown
// scrolled with all of it reachable and told to a reader as the part that shows.
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/gui/AccessibleProvider.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/Font.h"
#include "platform/gui/HostClient.h"
#include "platform/gui/InPlaceEdit.h"
#include "platform/gui/VirtualKeys.h"
#include "platform/gui/qt/HostWidget.h"
#include "platform/gui/qt/QtInPlaceEdit.h"
#include "platform/gui/testing/FakeDesktop.h"

namespace vt {
namespace {

// A dialog whose OnOK and OnCancel end it with configurable codes (0: the call does nothing).
class TestDialog : public DialogWindow {
 public:
  TestDialog(int okCode, int cancelCode, WindowHandle parent = 0, Kind kind = Kind::Modal)
      : DialogWindow(4711, parent, kind), okCode_(okCode), cancelCode_(cancelCode) {}
  int oks = 0, cancels = 0;
  std::function<void()> onInit;

 protected:
  bool OnInitDialog() override {
    SizeClientTo(200, 100);
    if (onInit) onInit();
    return true;
  }
  void OnOK() override {
    ++oks;
    if (okCode_) EndDialog(okCode_);
  }
  void OnCancel() override {
    ++cancels;
    if (cancelCode_) EndDialog(cancelCode_);
  }

 private:
  int okCode_, cancelCode_;
};

QWidget* HostOf(DialogWindow& d) { return dynamic_cast<HostWidget*>(d.Host()); }

void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

TEST(DialogWindowTest, EnterEscapeAndTheCloseBoxReachOkAndCancel) {
  struct Case {
    const char* what;
    int okCode, cancelCode;
    std::function<void(DialogWindow&)> act;
    int expected;
  };
  const Case cases[] = {
      {"Enter", 1, 2, [](DialogWindow& d) { PressKey(HostOf(d), Qt::Key_Return); }, 1},
      {"keypad Enter", 1, 2, [](DialogWindow& d) { PressKey(HostOf(d), Qt::Key_Enter); }, 1},
      {"Escape", 1, 2, [](DialogWindow& d) { PressKey(HostOf(d), Qt::Key_Escape); }, 2},
      {"close box", 1, 2, [](DialogWindow& d) { HostOf(d)->window()->close(); }, 2},
      {"a callback's Delete", 1, 2, [](DialogWindow& d) { d.EndDialog(kIdDialogDelete); }, kIdDialogDelete},
      // A dialog whose OnOK and OnCancel do nothing stays open until a callback ends it.
      {"Enter and Escape ignored", 0, 0,
       [](DialogWindow& d) {
         PressKey(HostOf(d), Qt::Key_Return);
         PressKey(HostOf(d), Qt::Key_Escape);
         HostOf(d)->window()->close();
         EXPECT_TRUE(d.IsWindowVisible());
         d.EndDialog(1);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDialog dialog(c.okCode, c.cancelCode);
    OnNextDialog(4711, c.act);
    EXPECT_EQ(dialog.DoModal(), c.expected);
    EXPECT_FALSE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.GetClientRect(), (Rect{0, 0, 200, 100}));
  }
}

TEST(DialogWindowTest, AnOpenInPlaceEditorKeepsEnterAndEscape) {
  TestDialog dialog(1, 2);
  std::unique_ptr<InPlaceEdit> editor;
  OnNextDialog(4711, [&](DialogWindow& d) {
    editor = d.Host()->CreateEdit(false, 10000, Rect{10, 10, 100, 30});
    editor->Show(true);
    editor->Focus();
    QWidget* field = static_cast<QtInPlaceEdit*>(editor.get())->Widget();
    PressKey(field, Qt::Key_Return);
    PressKey(field, Qt::Key_Escape);
    EXPECT_EQ(dialog.oks + dialog.cancels, 0);
    EXPECT_TRUE(d.IsWindowVisible());
    editor->Show(false);
    PressKey(HostOf(d), Qt::Key_Escape);
  });
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_EQ(dialog.cancels, 1);
  editor.reset();
}

TEST(DialogWindowTest, TheWindowContextStartsWithTheDialogFont) {
  TestDialog dialog(1, 2);
  ASSERT_TRUE(dialog.Create());
  DeviceContext* dc = dialog.Host()->GetDC();
  EXPECT_EQ(dc->CurrentFont().Log().height, -12);
  EXPECT_EQ(dc->CurrentFont().Log().FaceName(), "Arial");
  dialog.Host()->ReleaseDC(dc);
}

class WheelClient : public HostClient {
 public:
  int wheels = 0;
  bool OnMouseWheel(uint32_t, int32_t, int32_t, int32_t) override { return ++wheels, true; }
};

TEST(DialogWindowTest, AnEditorHandsTheWheelToItsHostOnlyWhenAsked) {
  for (bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    TestDialog dialog(1, 2);
    ASSERT_TRUE(dialog.Create());
    WheelClient client;
    dialog.Host()->SetClient(&client);
    dialog.SetWheelToHost(asked);
    auto editor = dialog.Host()->CreateEdit(false, 10000, Rect{10, 10, 100, 30});
    editor->Show(true);
    QWidget* field = static_cast<QtInPlaceEdit*>(editor.get())->Widget();
    QWheelEvent wheel(QPointF(5, 5), QPointF(15, 15), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(field, &wheel);
    EXPECT_EQ(client.wheels, asked ? 1 : 0);
    editor.reset();
    dialog.Host()->SetClient(nullptr);
  }
}

TEST(DialogWindowTest, AProgressWindowStaysUsableWhileItsParentIsDisabled) {
  QWidget frame;
  HostWidget anchor(&frame);
  frame.show();
  TestDialog progress(0, 0, anchor.Handle(), DialogWindow::Kind::Progress);
  ASSERT_TRUE(progress.Create());
  EXPECT_FALSE(progress.IsWindowVisible());
  progress.ShowWindow(true);
  progress.EnableParent(false);
  EXPECT_FALSE(frame.isEnabled());
  EXPECT_TRUE(progress.IsWindowEnabled());
  EXPECT_TRUE(HostOf(progress)->isEnabled());
  // A caption alone: the window ends only when its owner hides it, and it can be neither
  // minimised nor maximised while its parent waits for it.
  QWidget* window = HostOf(progress)->window();
  EXPECT_EQ(window->windowType(), Qt::Tool);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowTitleHint);
  EXPECT_FALSE(window->windowFlags() &
               (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  for (Qt::WindowState asked : {Qt::WindowMinimized, Qt::WindowMaximized}) {
    window->setWindowState(asked);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(window->windowState(), Qt::WindowNoState) << asked;
    EXPECT_TRUE(progress.IsWindowVisible()) << asked;
  }
  progress.EnableParent(true);
  EXPECT_TRUE(frame.isEnabled());
}

// A drawn form of 6 x 5 cells of 100 x 100 pixels with an OK button at its bottom right corner
// (the last stop of Tab), that takes no wheel turn: a dialog of 600 x 500 pixels.
class FormClient : public HostClient, public AccessibleProvider {
 public:
  static constexpr int kColumns = 6, kRows = 5, kStops = kColumns * kRows + 1;
  static constexpr Rect kOk{500, 460, 590, 490};
  int focus = 0;  // a cell's index, or kStops - 1 for OK
  std::vector<Point> clicks;

  static Rect CellRect(int i) {
    const int x = i % kColumns * 100, y = i / kColumns * 100;
    return Rect{x, y, x + 100, y + 100};
  }
  void OnKeyDown(uint32_t vk, uint32_t, uint32_t flags) override {
    if (vk == kVkTab) focus = (focus + ((flags & kKeyShiftFlag) ? kStops - 1 : 1)) % kStops;
  }
  void OnLButtonDown(uint32_t, int32_t x, int32_t y) override { clicks.push_back(Point{x, y}); }
  bool Describe(HostClient*, AccessNode* root) override {
    for (int i = 0; i < kStops; ++i) {
      AccessNode node;
      node.key = {1, uint64_t(i)};
      node.role = i < kStops - 1 ? AccessRole::Cell : AccessRole::PushButton;
      node.name = i < kStops - 1 ? "cell " + std::to_string(i) : "OK";
      node.bounds = i < kStops - 1 ? CellRect(i) : kOk;
      node.state = kAccessFocusable | (i == focus ? kAccessFocused : 0u);
      root->children.push_back(node);
    }
    return true;
  }
  bool Act(HostClient*, const AccessKey&, AccessAction) override { return false; }
};

class LargeDialog : public DialogWindow {
 public:
  LargeDialog(int width, int height, WindowHandle parent)
      : DialogWindow(4712, parent), width_(width), height_(height) {}
  FormClient client;

 protected:
  bool OnInitDialog() override {
    Host()->SetClient(&client);
    SizeClientTo(width_, height_);
    CenterWindow();
    return true;
  }

 private:
  int width_, height_;
};

// Where the client's point r shows in the dialog's window; the window's rectangle holds it when
// the point is shown.
QPoint InWindow(DialogWindow& d, Point p) { return HostOf(d)->mapTo(HostOf(d)->window(), QPoint(p.x, p.y)); }

bool Showing(DialogWindow& d, int stop) {
  QAccessibleInterface* item = QAccessible::queryAccessibleInterface(HostOf(d))->child(stop);
  return item && !item->state().invisible && !item->state().offscreen;
}

TEST(DialogWindowTest, ADialogLargerThanTheWorkAreaShowsScrolledWithAllOfItReachable) {
  auto desktop = std::make_shared<FakeDesktop>();
  desktop->workArea = Rect{0, 0, 300, 200};
  auto previous = InstallDesktop(desktop);
  // Opened from a framed window whose middle lies near the work area's corner.
  QWidget parent;
  HostWidget anchor(&parent);
  parent.setGeometry(200, 150, 100, 50);
  parent.show();
  LargeDialog dialog(600, 500, anchor.Handle());
  SetAccessibleProvider(&dialog.client);
  OnNextDialog(4712, [&](DialogWindow& d) {
    QWidget* window = HostOf(d)->window();
    // The window, placed on the work area, fits it; the dialog's layout stays as it was made.
    EXPECT_LE(window->width(), 300);
    EXPECT_LE(window->height(), 200);
    const QRect placed = window->geometry();
    EXPECT_TRUE(QRect(0, 0, 300, 200).contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    EXPECT_EQ(d.GetClientRect(), (Rect{0, 0, 600, 500}));
    EXPECT_EQ(HostOf(d)->size(), QSize(600, 500));
    // A reader is told the part of the host the view shows, not its laid-out size, while it
    // scrolls too.
    const auto seen = [&] {
      const QWidget* viewport = HostOf(d)->parentWidget();
      return QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
    };
    QAccessibleInterface* filler = QAccessible::queryAccessibleInterface(HostOf(d));
    EXPECT_EQ(filler->rect(), seen());
    // The first cell shows, the far ones are told as not showing.
    EXPECT_TRUE(Showing(d, 0));
    EXPECT_FALSE(Showing(d, FormClient::kStops - 2));
    EXPECT_FALSE(Showing(d, FormClient::kStops - 1));
    // Shift+Tab goes round to OK: it is scrolled into view, whole, and told as showing; the first
    // cell, scrolled out, is told as not showing.
    QTest::keyClick(HostOf(d), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(dialog.client.focus, FormClient::kStops - 1);
    const QRect ok(InWindow(d, Point{FormClient::kOk.left, FormClient::kOk.top}),
                   QSize(FormClient::kOk.Width(), FormClient::kOk.Height()));
    EXPECT_TRUE(window->rect().contains(ok)) << ok.x() << "," << ok.y();
    EXPECT_TRUE(Showing(d, FormClient::kStops - 1));
    EXPECT_FALSE(Showing(d, 0));
    EXPECT_EQ(filler->rect(), seen());
    // Tab on to each cell in turn: every one comes into view as it takes the focus.
    for (int i = 0; i < FormClient::kStops - 1; ++i) {
      QTest::keyClick(HostOf(d), Qt::Key_Tab);
      const Rect cell = FormClient::CellRect(i);
      const QRect shown(InWindow(d, Point{cell.left, cell.top}), QSize(cell.Width(), cell.Height()));
      EXPECT_TRUE(window->rect().intersected(HostOf(d)->parentWidget()->geometry()).contains(shown)) << i;
      EXPECT_TRUE(Showing(d, i)) << i;
    }
    // The wheel the drawn form leaves unused scrolls the dialog back up.
    auto* bar = window->findChild<QScrollArea*>()->verticalScrollBar();
    const int before = bar->value();
    QWheelEvent wheel(QPointF(5, 5), QPointF(15, 15), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // As the user's: only such a turn goes on to the parents (sendEvent would make it the program's).
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(HostOf(d), &wheel);
    EXPECT_LT(bar->value(), before);
    // Back to OK, which a click at its place in the window reaches.
    QTest::keyClick(HostOf(d), Qt::Key_Tab);
    const QPoint centre = InWindow(d, Point{545, 475});
    QWidget* under = window->childAt(centre);
    ASSERT_EQ(under, HostOf(d));
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window, centre));
    ASSERT_EQ(dialog.client.clicks.size(), 1u);
    EXPECT_EQ(dialog.client.clicks[0], (Point{545, 475}));
    d.EndDialog(1);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  SetAccessibleProvider(nullptr);

  // A dialog that fits is framed as before: its host fills the window, no view around it.
  LargeDialog fitting(280, 180, anchor.Handle());
  OnNextDialog(4712, [&](DialogWindow& d) {
    EXPECT_EQ(HostOf(d)->parentWidget(), HostOf(d)->window());
    EXPECT_EQ(HostOf(d)->window()->size(), QSize(280, 180));
    EXPECT_EQ(HostOf(d)->window()->findChild<QScrollArea*>(), nullptr);
    d.EndDialog(1);
  });
  EXPECT_EQ(fitting.DoModal(), 1);
  InstallDesktop(previous);
}

}  // namespace
}  // namespace vt
