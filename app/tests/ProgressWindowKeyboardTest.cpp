// The keyboard after progress windows, with the window system's news told in the bad order: a
// progress window activated as it showed, hidden as its operation ended, the window beneath given
// the keyboard, and then the window system's late word that the hidden window has the keyboard
// (its activation answered late, by a slow window manager). The hidden window keeps none of it:
// the window the user worked in takes the keyboard back, and a key the window system sends to the
// hidden window then reaches that window's field; the hidden Cancel never acts. Before, the hidden
// window stayed the program's active window and Space pressed its Cancel.
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <string>

#include "document/ui/CDlgProgressbar.h"
#include "platform/base/WindowHandles.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/FocusHandOver.h"

namespace {

constexpr int kWaitMs = 10000;
constexpr uint32_t kIdsConverting = 5030;

TEST(ProgressWindowKeyboardTest, AHiddenProgressWindowNeitherTakesTheKeyboardNorActsOnIt) {
  vt::InstallActivationAfterModals();
  QWidget main;
  auto* field = new QLineEdit(&main);
  main.resize(400, 300);
  main.show();
  main.activateWindow();
  ASSERT_TRUE(vt::PumpUntil([&] { return QApplication::activeWindow() == &main; }, kWaitMs));
  field->setFocus();
  const vt::WindowHandle mainHandle =
      vt::RegisterWindow([](uint32_t, vt::WParam, vt::LParam) -> vt::LResult { return 0; }, &main);
  {
    CDlgProgressbar progress(mainHandle, 1);
    int cancels = 0;
    progress.m_cancelFunction = [](void* data) { ++*static_cast<int*>(data); };
    progress.m_cancelData = &cancels;
    auto* frame = static_cast<QWidget*>(vt::WindowNative(progress.GetSafeHwnd()));
    ASSERT_NE(frame, nullptr);
    const auto backInMain = [&] {
      return QApplication::activeWindow() == &main && QApplication::focusWidget() == field;
    };
    for (int run = 0; run < 10; ++run) {
      SCOPED_TRACE("progress window " + std::to_string(run + 1));
      field->clear();
      progress.ShowProgress(kIdsConverting);
      ASSERT_TRUE(vt::PumpUntil([&] { return QApplication::activeWindow() == frame; }, kWaitMs));
      progress.HideProgress();
      EXPECT_TRUE(vt::PumpUntil(backInMain, kWaitMs)) << "the keyboard stayed in the hidden window";
      // The window system's late word: the hidden window activated after the main window.
      QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
          frame->windowHandle(), Qt::ActiveWindowFocusReason);
      ASSERT_EQ(QGuiApplication::focusWindow(), frame->windowHandle()) << "no race shown";
      // Space, sent where the window system counts the keyboard: on the hidden Cancel. No control
      // acts on it (the program has not taken the keyboard back yet: it goes nowhere).
      QTest::keyClick(frame->windowHandle(), Qt::Key_Space);
      EXPECT_TRUE(vt::PumpUntil(backInMain, kWaitMs))
          << "the keyboard is in "
          << (QApplication::activeWindow() == frame ? "the hidden progress window" : "no window");
      QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_A);
      EXPECT_TRUE(vt::PumpUntil([&] { return field->text() == QStringLiteral("a"); }, kWaitMs))
          << "typed in the main window: \"" << field->text().toStdString() << "\"";
      EXPECT_EQ(cancels, 0) << "the hidden window's Cancel acted";
      EXPECT_FALSE(progress.IsCancelling());
      EXPECT_FALSE(frame->isVisible());
    }
  }
  vt::UnregisterWindow(mainHandle);
}

}  // namespace
