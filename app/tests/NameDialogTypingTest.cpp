// The dialogs that ask for a name, driven by typed keys only, as a user does who opens one and
// types: the keys reach the name field (its text selected, so that typing replaces it), Enter
// accepts the typed name, and OK looks as live as it is while the name is typed. Under the
// virtual X server (VT_SCREENSHOT_DIR set) the screenshot suite also pictures Save graph as
// with a typed name. Every name box counts characters, not bytes: a name of two-byte
// characters one short of its limit, at it and one past it comes back as typed, the last one
// without the character the box refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <string>

#include "app/dialogs/CDlgDAreaMessage.h"
#include "app/qt/CSearchConditionSaveDialog.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CDlgGraphNameInput.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PumpUntil.h"

namespace {

// Types text and then the key into whatever has the keyboard focus, as a keyboard does.
void TypeIntoFocus(const QString& text, Qt::Key then) {
  vt::PumpUntil([] { return QApplication::focusWidget() != nullptr; }, 2000);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr) << "no focus where the typing goes";
  // Key by key, as a keyboard sends them; a character without a key of its own (an accented
  // letter) comes as its text alone, as a keyboard layout or input method sends it.
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClicks(focus, QString(c));
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(focus, &press);
    QApplication::sendEvent(focus, &release);
  }
  vt::PumpBriefly(50);
  if (QWidget* now = QApplication::focusWidget()) QTest::keyClick(now, then);
  vt::PumpBriefly(50);
}

class NameDialogTypingTest : public dialog_test::DialogsTest {};

TEST_F(NameDialogTypingTest, SaveGraphAsTakesTheTypedNameOnEnter) {
  std::string name = "Group 01";
  vt::OnNextDialog(CDlgGraphNameInput::kTemplateId,
                   [&](vt::DialogWindow&) { TypeIntoFocus("Boiler", Qt::Key_Return); });
  EXPECT_TRUE(vt_ui::AskGraphName(0, &name));
  EXPECT_EQ(name, "Boiler");  // the name offered was selected: typing replaced it
}

TEST_F(NameDialogTypingTest, CreateStorageTakesTheTypedNameAndItsOkFollowsTheTyping) {
  SDataAreaInfo areas[1];
  areas[0].name = "Line 1";
  CDlgDAreaMessage dialog;
  dialog.mode = vt::AREA_MODE_CREATE, dialog.current = 0, dialog.selected = 0, dialog.count = 1;
  dialog.areas = areas;
  bool okBefore = true, okWhileTyping = false, okAfterDeleting = true;
  vt::OnNextDialog(CDlgDAreaMessage::kTemplateId, [&](vt::DialogWindow& window) {
    auto& d = dynamic_cast<CDlgDAreaMessage&>(window);
    okBefore = d.m_root->IsOkEnabled();
    vt::PumpUntil([] { return QApplication::focusWidget() != nullptr; }, 2000);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no focus where the typing goes";
    QTest::keyClicks(focus, "Line 2");
    okWhileTyping = d.m_root->IsOkEnabled();
    for (int i = 0; i < 6; ++i) QTest::keyClick(focus, Qt::Key_Backspace);
    okAfterDeleting = d.m_root->IsOkEnabled();
    QTest::keyClicks(focus, "Line 2");
    QTest::keyClick(focus, Qt::Key_Return);
    vt::PumpBriefly(50);
    if (window.IsWindowVisible()) window.EndDialog(2);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.m_name, "Line 2");
  EXPECT_FALSE(okBefore);
  EXPECT_TRUE(okWhileTyping);
  EXPECT_FALSE(okAfterDeleting);
}

TEST_F(NameDialogTypingTest, SaveTheSearchConditionReplacesTheOfferedNameAndShowsItsWholeCaption) {
  CSearchConditionSaveDialog dialog(nullptr);
  dialog.SetName("old name");
  QTimer::singleShot(0, &dialog, [] { TypeIntoFocus("Alarms", Qt::Key_Return); });
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.Name(), "Alarms");
  // The title bar (as wide as the dialog) holds the whole caption beside the frame's buttons.
  QFont bold = QApplication::font();
  bold.setBold(true);
  EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 100);
}

// A name of n characters, two bytes each past the first eleven ("aaaaaaaaaaaéééé...").
QString LongName(int n) {
  QString name;
  for (int i = 0; i < n; ++i) name += i < 11 ? QChar(u'a') : QChar(u'\u00e9');
  return name;
}

TEST_F(NameDialogTypingTest, EveryNameBoxTakesItsCharactersWholeAndRefusesTypingPastThem) {
  const struct {
    const char* box;
    int limit;
    // Types the text into the box's dialog and presses Enter; the name the dialog accepted.
    std::function<std::string(const QString&)> typeAndAccept;
  } kBoxes[] = {
      {"Save graph as", CDlgGraphNameInput::kNameChars,
       [](const QString& text) {
         std::string name = "Group 01";
         vt::OnNextDialog(CDlgGraphNameInput::kTemplateId,
                          [&](vt::DialogWindow&) { TypeIntoFocus(text, Qt::Key_Return); });
         return vt_ui::AskGraphName(0, &name) ? name : std::string("(cancelled)");
       }},
      {"Create storage", 30,
       [](const QString& text) {
         SDataAreaInfo areas[1];
         areas[0].name = "Line 1";
         CDlgDAreaMessage dialog;
         dialog.mode = vt::AREA_MODE_CREATE, dialog.current = 0, dialog.selected = 0, dialog.count = 1;
         dialog.areas = areas;
         vt::OnNextDialog(CDlgDAreaMessage::kTemplateId, [&](vt::DialogWindow& window) {
           TypeIntoFocus(text, Qt::Key_Return);
           if (window.IsWindowVisible()) window.EndDialog(2);
         });
         return dialog.DoModal() == 1 ? dialog.m_name : std::string("(cancelled)");
       }},
      {"Save the search condition", CSearchConditionSaveDialog::kMaxNameLength,
       [](const QString& text) {
         CSearchConditionSaveDialog dialog(nullptr);
         QTimer::singleShot(0, &dialog, [text] { TypeIntoFocus(text, Qt::Key_Return); });
         return dialog.DoModal() == 1 ? dialog.Name() : std::string("(cancelled)");
       }},
  };
  for (const auto& box : kBoxes) {
    for (int typed : {box.limit - 1, box.limit, box.limit + 1}) {
      const std::string label = std::string(box.box) + ", " + std::to_string(typed) + " characters typed";
      const std::string kept = LongName(std::min(typed, box.limit)).toStdString();
      EXPECT_EQ(box.typeAndAccept(LongName(typed)), kept) << label;
    }
  }
}

class NameDialogScreenshotTest : public vt_test::ScreenshotTest {
 protected:
  void SetUp() override {
    vt_test::ScreenshotTest::SetUp();
    if (IsSkipped()) return;
    master_ = new CGRootMaster;
    master_->CreateManagers();
    RegisterSkinArt();
    const SGSkinDescriptor skin = BuiltinSkinDescriptor();
    SetGadgetSkin(&skin);
  }
  void TearDown() override {
    if (master_) {
      ResetGadgetSkin();
      delete master_;
    }
    vt_test::ScreenshotTest::TearDown();
  }
  CGRootMaster* master_ = nullptr;
};

TEST_F(NameDialogScreenshotTest, SaveGraphAsWithATypedName) {
  std::string name = "Group 01";
  bool shot = false;
  vt::OnNextDialog(CDlgGraphNameInput::kTemplateId, [&](vt::DialogWindow& window) {
    Show();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, "Boiler run 3");
    Show();
    shot = SaveScreen("save_graph_as_typed.png");
    QTest::keyClick(focus, Qt::Key_Return);
    Show();
    if (window.IsWindowVisible()) window.EndDialog(2);
  });
  EXPECT_TRUE(vt_ui::AskGraphName(0, &name));
  EXPECT_TRUE(shot);
  EXPECT_EQ(name, "Boiler run 3");
}

}  // namespace
