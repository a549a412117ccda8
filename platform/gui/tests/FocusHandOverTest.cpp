// The keyboard after a modal window closes: a chooser, a picker or a message opened from a modal
// dialog hands the keyboard back to that dialog, wherever the window system put it as the one
// opened from it closed (nowhere, or on the main window the dialog holds, which takes no keys);
// the window the window system activates as a modal window closes (the main window, or the
// dialog the closing one came from) takes the keyboard also when the program turned that
// activation down (a popup of the closing window was still open).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "platform/base/WindowHandles.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/MessageBoxProvider.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/FocusHandOver.h"
#include "platform/gui/qt/HostWidget.h"
#include "platform/gui/qt/QtDesktop.h"
#include "platform/gui/testing/GuiTestSupport.h"

namespace vt {
namespace {

constexpr int kTemplate = 4713;
constexpr int kWaitMs = 10000;

class OuterDialog : public DialogWindow {
 public:
  explicit OuterDialog(WindowHandle parent) : DialogWindow(kTemplate, parent) {}

 protected:
  bool OnInitDialog() override {
    SizeClientTo(200, 100);
    return true;
  }
  void OnOK() override { EndDialog(1); }
  void OnCancel() override { EndDialog(2); }
};

// Shows window and makes it the active one; false when it did not become so.
bool ShownActive(QWidget& window) {
  window.show();
  window.activateWindow();
  return PumpUntil([&] { return QApplication::activeWindow() == &window; }, kWaitMs);
}

// The window that opens over the dialog, the one the test closes.
QWidget* OpenedOver(QWidget* dialog) {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal != dialog && modal->isVisible() ? modal : nullptr;
}

TEST(FocusHandOverTest, AWindowOpenedFromAModalDialogHandsTheKeyboardBackToItAsItCloses) {
  InstallActivationAfterModals();
  QWidget main;
  auto* field = new QLineEdit(&main);
  main.resize(400, 300);
  ASSERT_TRUE(ShownActive(main));
  const WindowHandle mainHandle =
      RegisterWindow([](uint32_t, WParam, LParam) -> LResult { return 0; }, &main);

  const struct {
    const char* what;
    std::function<void(WindowHandle owner)> open;
  } openers[] = {
      {"folder chooser",
       [](WindowHandle owner) {
         FolderRequest request;
         request.owner = owner;
         request.showCheckBox = true;
         QtCommonDialogs().ChooseFolder(request);
       }},
      {"file chooser",
       [](WindowHandle owner) {
         OpenFileRequest request;
         request.owner = owner;
         QtCommonDialogs().ChooseFilesToOpen(request);
       }},
      {"colour picker", [](WindowHandle owner) { QtDesktop().ChooseColor(owner, 0); }},
      {"message box",
       [](WindowHandle owner) {
         MessageBoxRequest request;
         request.owner = owner;
         request.text = "Text";
         DialogMessageBoxProvider().Show(request);
       }},
  };
  // As the window opened closes, the window system gives the keyboard to nothing, or to the
  // main window (the window manager's choice).
  for (const bool toMain : {false, true})
    for (const auto& opener : openers) {
      SCOPED_TRACE(std::string(opener.what) + (toMain ? ", the main window given the keyboard" : ""));
      OuterDialog dialog(mainHandle);
      bool opened = false, back = false;
      OnNextDialog(kTemplate, [&](DialogWindow& d) {
        QWidget* frame = static_cast<QWidget*>(WindowNative(d.GetSafeHwnd()));
        QWidget* host = dynamic_cast<HostWidget*>(d.Host());
        if (!PumpUntil([&] { return QApplication::activeWindow() == frame; }, kWaitMs)) {
          ADD_FAILURE() << "the dialog never had the keyboard";
          d.EndDialog(2);
          return;
        }
        QTimer::singleShot(0, frame, [&, frame] {
          opened = PumpUntil(
              [&] { return OpenedOver(frame) && QApplication::activeWindow() == OpenedOver(frame); },
              kWaitMs);
          if (QWidget* over = OpenedOver(frame)) {
            over->close();
            if (toMain) main.windowHandle()->requestActivate();
          }
        });
        opener.open(d.GetSafeHwnd());
        back = PumpUntil(
            [&] { return QApplication::activeWindow() == frame && QApplication::focusWidget() == host; },
            kWaitMs);
        d.EndDialog(2);
      });
      EXPECT_EQ(dialog.DoModal(), 2);
      EXPECT_TRUE(opened);
      EXPECT_TRUE(back) << "the keyboard is in "
                        << (QApplication::focusWidget() == field ? "the main window" : "no window");
    }
  UnregisterWindow(mainHandle);
}

// Typing in a file dialog's name field opens the completer's popup; Enter closes the dialog, and
// the window system hands the keyboard back before the popup has gone: to the main window when the
// dialog was the last modal window, to the dialog it was opened from otherwise (a folder chooser
// of a settings dialog). The program, with a popup open, does not take that activation, and hears
// of none later: asked again, the window system answers nothing, as the window has its focus.
// A window manager may as well give the keyboard to no window at all as the chooser closes: the
// dialog it came from, which still holds the program, takes it back once the popup has closed,
// as it does when no popup was open (the chooser's closing is remembered while the popup stays).
TEST(FocusHandOverTest, TheWindowActivatedWhileAPopupOfTheClosingDialogIsOpenTakesTheKeyboard) {
  InstallActivationAfterModals();
  const struct {
    const char* what;
    bool fromADialog;
    bool activated;  // the window system gives the keyboard back, or to no window
  } cases[] = {
      {"a dialog of the main window", false, true},
      {"a chooser opened from a modal dialog", true, true},
      {"a chooser opened from a modal dialog, no window given the keyboard", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool fromADialog = c.fromADialog;
    QWidget main;
    auto* field = new QLineEdit(&main);
    ASSERT_TRUE(ShownActive(main));
    QDialog outer(&main);
    auto* outerField = new QLineEdit(&outer);
    QWidget* const parent = fromADialog ? static_cast<QWidget*>(&outer) : &main;
    QLineEdit* const back = fromADialog ? outerField : field;
    QDialog dialog(parent);
    QMenu popup(&dialog);
    popup.addAction(QStringLiteral("/data/one.dae"));
    bool raced = false, handedBack = false;
    const auto runDialog = [&] {
      QTimer::singleShot(0, &dialog, [&] {
        if (!PumpUntil([&] { return QApplication::activeWindow() == &dialog; }, kWaitMs))
          return dialog.reject();
        popup.popup(dialog.mapToGlobal(QPoint(0, 0)));
        if (!PumpUntil([&] { return QApplication::activePopupWidget() == &popup; }, kWaitMs))
          return dialog.reject();
        dialog.accept();
        if (c.activated) {
          parent->windowHandle()->requestActivate();
          PumpUntil([&] { return QGuiApplication::focusWindow() == parent->windowHandle(); }, kWaitMs);
          raced = QApplication::activeWindow() != parent;  // the activation turned down
        } else {
          // The chooser's closing handled while the popup is still open, no window active.
          raced = RunPostedCalls() && !QApplication::activeWindow() &&
                  QApplication::activePopupWidget() == &popup;
        }
        popup.close();
      });
      dialog.exec();
    };
    if (fromADialog) {
      QTimer::singleShot(0, &outer, [&] {
        if (PumpUntil([&] { return QApplication::activeWindow() == &outer; }, kWaitMs)) runDialog();
        handedBack = PumpUntil(
            [&] { return QApplication::activeWindow() == &outer && QApplication::focusWidget() == back; },
            kWaitMs);
        outer.reject();
      });
      outer.exec();
    } else {
      runDialog();
    }
    ASSERT_TRUE(raced) << "the window system's activation came too late to show the race";
    if (!fromADialog)
      handedBack = PumpUntil(
          [&] { return QApplication::activeWindow() == &main && QApplication::focusWidget() == back; },
          kWaitMs);
    EXPECT_TRUE(handedBack);
  }
}

// A progress window of a short operation: shown over the window the user works in, which it
// disables, and hidden again as the operation ends; its Escape is its Cancel.
class ProgressWindow : public DialogWindow {
 public:
  explicit ProgressWindow(WindowHandle parent) : DialogWindow(kTemplate, parent, Kind::Progress) { Create(); }
  int cancels = 0;

  void Show() {
    CenterWindow();
    ShowWindow(true);
    BringToFront();
    EnableParent(false);
  }
  void Hide() {
    EnableParent(true);
    BringParentToFront();
    ShowWindow(false);
  }

 protected:
  bool OnInitDialog() override {
    SizeClientTo(200, 40);
    return true;
  }
  void OnOK() override {}
  void OnCancel() override { ++cancels; }
};

// Progress windows of short operations back to back, each activated as it shows and hidden as
// its operation ends, while the window system tells nothing of the hiding (its news may come
// late, or never when it counts the window beneath as focused already). The hidden window keeps
// no keyboard: the window the user worked in takes it back, and a key the window system still
// sends to the hidden window reaches that window's field, never the hidden window's Escape (its
// Cancel).
TEST(FocusHandOverTest, AProgressWindowHiddenAgainKeepsNoKeyboard) {
  InstallActivationAfterModals();
  QWidget main;
  auto* field = new QLineEdit(&main);
  main.resize(400, 300);
  ASSERT_TRUE(ShownActive(main));
  field->setFocus();
  const WindowHandle mainHandle =
      RegisterWindow([](uint32_t, WParam, LParam) -> LResult { return 0; }, &main);
  ProgressWindow progress(mainHandle);
  QWidget* frame = static_cast<QWidget*>(WindowNative(progress.GetSafeHwnd()));
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    field->clear();
    progress.cancels = 0;
    progress.Show();
    ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == frame; }, kWaitMs));
    progress.Hide();
    ASSERT_EQ(QGuiApplication::focusWindow(), frame->windowHandle())
        << "no race shown: the window system told";
    // The window system's key, sent to the window it counts as focused.
    QTest::keyClick(frame->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(PumpUntil(
        [&] { return QApplication::activeWindow() == &main && QApplication::focusWidget() == field; },
        kWaitMs))
        << "the keyboard is in "
        << (QApplication::activeWindow() == frame ? "the hidden progress window" : "no window");
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_A);
    EXPECT_TRUE(PumpUntil([&] { return field->text() == QStringLiteral("a"); }, kWaitMs))
        << "typed: " << field->text().toStdString();
    EXPECT_EQ(progress.cancels, 0) << "the hidden window's Cancel acted";
    EXPECT_FALSE(frame->isVisible());
  }
  UnregisterWindow(mainHandle);
}

}  // namespace
}  // namespace vt
