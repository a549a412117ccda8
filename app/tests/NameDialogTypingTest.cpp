// The dialogs that ask for a name, driven by typed keys only, as a user does who opens one and
// types: the keys reach the name field (its text selected, so that typing replaces it), Enter
// accepts the typed name (in Save graph as only its OK does, Enter leaves it open), and OK looks
// as live as it is while the name is typed. Under the
// virtual X server (VT_SCREENSHOT_DIR set) the screenshot suite also pictures Save graph as
// with a typed name. Every name box counts characters, neither bytes nor UTF-16 units: a name of
// two-, three- and four-byte characters one short of its limit, at it and one past it comes back
// as typed, the last one without the character the box refused. A box whose text is kept in a field of fixed
// size (printing comment, mark title and comment, group name) also refuses the character that would not fit
// the field: what OK stores is what the box showed, and no field ends in a cut character.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/dialogs/CDlgDAreaMessage.h"
#include "app/qt/CSearchConditionSaveDialog.h"
#include "app/tests/ScreenshotTest.h"
#include "app/tests/TypedKeys.h"
#include "document/CGVantrelMarkData.h"
#include "document/PrintSettings.h"
#include "document/ui/CDlgEditMark.h"
#include "document/ui/CDlgGraphConfiguration.h"
#include "document/ui/CDlgGraphNameInput.h"
#include "document/ui/CDlgPrintConfig.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "gadget/CGSkPageController.h"
#include "platform/base/Text.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "store/GraphConfiguration.h"
#include "trend/RecordBytes.h"

namespace {

using typed_keys::LongName;
using typed_keys::TypeKeys;

// Types text and then the key into whatever has the keyboard focus.
void TypeIntoFocus(const QString& text, Qt::Key then) {
  ASSERT_NE(TypeKeys(text), nullptr) << "no focus where the typing goes";
  if (QWidget* now = QApplication::focusWidget()) QTest::keyClick(now, then);
  EXPECT_TRUE(vt::RunPostedCalls());
}

// The Create storage dialog over one storage named "Line 1".
struct CreateStorage {
  CreateStorage() {
    areas[0].name = "Line 1";
    dialog.mode = vt::AREA_MODE_CREATE, dialog.current = 0, dialog.selected = 0, dialog.count = 1;
    dialog.areas = areas;
  }
  SDataAreaInfo areas[1];
  CDlgDAreaMessage dialog;
};

// Clicks the OK of an open Save graph as.
void ClickGraphNameOk(vt::DialogWindow& window) {
  auto& dialog = dynamic_cast<CDlgGraphNameInput&>(window);
  dialog_test::Click(window,
                     static_cast<CGPrimitive*>(dialog.m_root->FindById(CGVTGraphNameInputRoot::kOkId)));
}

class NameDialogTypingTest : public dialog_test::DialogsTest {};

// Enter ends the typing and does nothing more, in the field or after it: only OK saves the name.
TEST_F(NameDialogTypingTest, SaveGraphAsTakesTheTypedNameOnlyFromItsOk) {
  std::string name = "Group 01";
  bool openAfterEnter = false, openAfterSecondEnter = false;
  vt::OnNextDialog(CDlgGraphNameInput::kTemplateId, [&](vt::DialogWindow& window) {
    TypeIntoFocus("Boiler", Qt::Key_Return);
    openAfterEnter = window.IsWindowVisible();
    if (QWidget* now = QApplication::focusWidget()) QTest::keyClick(now, Qt::Key_Return);
    EXPECT_TRUE(vt::RunPostedCalls());
    openAfterSecondEnter = window.IsWindowVisible();
    if (window.IsWindowVisible()) ClickGraphNameOk(window);
  });
  EXPECT_TRUE(vt_ui::AskGraphName(0, &name));
  EXPECT_TRUE(openAfterEnter) << "Enter that ends the typing closed Save graph as";
  EXPECT_TRUE(openAfterSecondEnter) << "Enter closed Save graph as";
  EXPECT_EQ(name, "Boiler");  // the name offered was selected: typing replaced it
}

TEST_F(NameDialogTypingTest, CreateStorageTakesTheTypedNameAndItsOkFollowsTheTyping) {
  CreateStorage create;
  CDlgDAreaMessage& dialog = create.dialog;
  bool okBefore = true, okWhileTyping = false, okAfterDeleting = true;
  vt::OnNextDialog(CDlgDAreaMessage::kTemplateId, [&](vt::DialogWindow& window) {
    auto& d = dynamic_cast<CDlgDAreaMessage&>(window);
    okBefore = d.m_root->IsOkEnabled();
    vt::PumpUntil([] { return QApplication::focusWidget() != nullptr; }, 30000);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no focus where the typing goes";
    QTest::keyClicks(focus, "Line 2");
    okWhileTyping = d.m_root->IsOkEnabled();
    for (int i = 0; i < 6; ++i) QTest::keyClick(focus, Qt::Key_Backspace);
    okAfterDeleting = d.m_root->IsOkEnabled();
    QTest::keyClicks(focus, "Line 2");
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_TRUE(vt::RunPostedCalls());
    if (window.IsWindowVisible()) window.EndDialog(2);
  });
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.m_name, "Line 2");
  EXPECT_FALSE(okBefore);
  EXPECT_TRUE(okWhileTyping);
  EXPECT_FALSE(okAfterDeleting);
}

TEST_F(NameDialogTypingTest,
       SaveTheSearchConditionReplacesTheOfferedNameReadsItsBoxByItsLabelAndShowsItsWholeCaption) {
  CSearchConditionSaveDialog dialog(nullptr);
  dialog.SetName("old name");
  // The name box as a screen reader reads it: by the label beside it.
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(dialog.findChild<QLineEdit*>());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(QAccessible::Name).toStdString(), "Name");
  QTimer::singleShot(0, &dialog, [] { TypeIntoFocus("Alarms", Qt::Key_Return); });
  EXPECT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.Name(), "Alarms");
  // The title bar (as wide as the dialog) holds the whole caption beside the frame's buttons.
  QFont bold = QApplication::font();
  bold.setBold(true);
  EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 100);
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
         vt::OnNextDialog(CDlgGraphNameInput::kTemplateId, [&](vt::DialogWindow& window) {
           TypeIntoFocus(text, Qt::Key_Return);
           ClickGraphNameOk(window);
         });
         return vt_ui::AskGraphName(0, &name) ? name : std::string("(cancelled)");
       }},
      {"Create storage", 30,
       [](const QString& text) {
         CreateStorage create;
         CDlgDAreaMessage& dialog = create.dialog;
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

// Clicks a box of a dialog, types text into the editor the click opened and clicks OK; the text
// the editor showed before OK.
std::string TypeInBoxThenOk(vt::DialogWindow& dialog, CGPrimitive* box, CGPrimitive* ok,
                            const QString& text) {
  dialog_test::Click(dialog, box);
  vt::PumpUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }, 30000);
  auto* editor = qobject_cast<QLineEdit*>(TypeKeys(text));
  const std::string shown = editor ? editor->text().toStdString() : std::string("(no editor)");
  dialog_test::Click(dialog, ok);
  EXPECT_TRUE(vt::RunPostedCalls());
  if (dialog.IsWindowVisible()) dialog.EndDialog(2);
  return shown;
}

// What a box showed and the fixed fields its text went into (each field's bytes, up to and
// without its terminator when it has one).
struct Stored {
  std::string shown;
  std::vector<std::pair<const char*, std::string>> fields;
};

// The text of a fixed field; "(no terminator)" when the field holds none.
std::string FieldOf(const uint8_t* field, std::size_t size) {
  const auto* end = static_cast<const uint8_t*>(std::memchr(field, 0, size));
  return end ? std::string(reinterpret_cast<const char*>(field), std::size_t(end - field))
             : std::string("(no terminator)");
}

Stored TypePrintComment(const QString& text) {
  CDlgPrintConfig dialog(0, vt::SPrintSettings{});
  Stored out;
  vt::OnNextDialog(CDlgPrintConfig::kTemplateId, [&](vt::DialogWindow&) {
    out.shown = TypeInBoxThenOk(dialog, dialog.m_root->Gadget(CGVTPrintConfigRoot::kCommentId),
                                dialog.m_root->Gadget(CGVTPrintConfigRoot::kOkId), text);
  });
  if (dialog.DoModal() != 1) return out;
  const auto block = dialog.m_block.ToBytes();
  out.fields.push_back({"print settings' comment", FieldOf(block.data() + 64, kPrintCommentBytes)});
  return out;
}

// A new mark's title or comment, typed; the fields of the mark record and of the saved mark.
Stored TypeMarkText(int boxId, const QString& text) {
  CDlgEditMark dialog(nullptr, 0);
  dialog.m_mode = CDlgEditMark::kModeNew;
  dialog.m_hideDelete = 1;
  Stored out;
  vt::OnNextDialog(CDlgEditMark::kTemplateId, [&](vt::DialogWindow&) {
    out.shown = TypeInBoxThenOk(dialog, dialog.m_root->Gadget(boxId),
                                dialog.m_root->Gadget(CGVTEditMarkRoot::kOkId), text);
  });
  if (dialog.DoModal() != 1) return out;
  const SNgMarkData& m = dialog.m_mark;
  const auto bytes = [](const char* field, std::size_t size) {
    return FieldOf(reinterpret_cast<const uint8_t*>(field), size);
  };
  CGVantrelMarkData item(nullptr);
  item.FromNgMarkData(m);
  uint8_t saved[kGraphMarkSize] = {};
  item.ToSavedRecord(saved);
  if (boxId == CGVTEditMarkRoot::kTitleId) {
    out.fields.push_back({"mark's title", bytes(m.note.title, sizeof m.note.title)});
    out.fields.push_back({"saved mark's title", FieldOf(saved + 80, 72)});
  } else {
    out.fields.push_back({"mark's comment", bytes(m.note.comment, sizeof m.note.comment)});
    out.fields.push_back({"saved mark's comment", FieldOf(saved + 152, 264)});
  }
  return out;
}

Stored TypeGroupName(const QString& text) {
  SGraphConfiguration record;
  SGraphGroup group;
  group.SetName("Group 1");
  SGraphTag tag;
  tag.bytes[0] = 1;
  vt::PutI32(tag.bytes.data(), 52, 1);
  group.tags.push_back(tag);
  record.groups.push_back(group);
  CDlgGraphConfiguration dialog(&record);
  Stored out;
  vt::OnNextDialog(CDlgGraphConfiguration::kTemplateId, [&](vt::DialogWindow&) {
    out.shown = TypeInBoxThenOk(
        dialog,
        static_cast<CGPrimitive*>(dialog.m_root->Page(0)->FindById(CGVTGraphConfigurationRoot::kGroupNameId)),
        dialog.m_root->Gadget(CGVTGraphConfigurationRoot::kOkId), text);
  });
  if (dialog.DoModal() != 1) return out;
  dialog.StoreValues();
  out.fields.push_back({"saved group's name", FieldOf(reinterpret_cast<const uint8_t*>(record.groups[0].name),
                                                      kGraphGroupNameSize)});
  return out;
}

// n characters: ASCII letters, then the two-byte characters that still let the first `chars`
// characters fit `bytes` bytes ("aaa...ééé").
QString CharacterText(int n, int chars, int bytes) {
  const int wide = std::min(bytes - chars, chars);
  QString text;
  for (int i = 0; i < n; ++i) text += i < n - wide ? QChar(u'a') : QChar(u'\u00e9');
  return text;
}

// ASCII letters, then three-byte characters, of `total` bytes in all, the last character
// three bytes long (so that one byte past the limit falls inside it).
QString ByteText(int total, int bytes) {
  const int wide = (bytes - 2) / 3;
  QString text(total - 3 * wide, QChar(u'a'));
  for (int i = 0; i < wide; ++i) text += QChar(u'\u3042');
  return text;
}

TEST_F(NameDialogTypingTest, EveryBoxOfAFixedFieldStoresWhatItShowedAndRefusesWhatWouldNotFit) {
  const struct {
    const char* box;
    int chars, bytes;  // the box's limits: characters, and the bytes its field holds besides its terminator
    std::function<Stored(const QString&)> type;
  } kBoxes[] = {
      {"Printing comment", 250, 255, &TypePrintComment},
      {"Mark title", 60, 63, [](const QString& t) { return TypeMarkText(CGVTEditMarkRoot::kTitleId, t); }},
      {"Mark comment", 250, 255,
       [](const QString& t) { return TypeMarkText(CGVTEditMarkRoot::kCommentId, t); }},
      {"Group name", 32, 71, &TypeGroupName},
  };
  for (const auto& box : kBoxes) {
    struct Case {
      std::string what;
      QString typed, kept;
    };
    std::vector<Case> cases;
    for (int n : {box.chars - 1, box.chars, box.chars + 1})
      cases.push_back({std::to_string(n) + " characters", CharacterText(n, box.chars, box.bytes),
                       CharacterText(n, box.chars, box.bytes).left(box.chars)});
    for (int total : {box.bytes - 1, box.bytes, box.bytes + 1}) {
      const QString typed = ByteText(total, box.bytes);
      cases.push_back(
          {std::to_string(total) + " bytes", typed, total > box.bytes ? typed.chopped(1) : typed});
    }
    for (const Case& c : cases) {
      const std::string label = std::string(box.box) + ", " + c.what + " typed";
      const Stored stored = box.type(c.typed);
      EXPECT_EQ(stored.shown, c.kept.toStdString()) << label;
      ASSERT_FALSE(stored.fields.empty()) << label << ": nothing stored";
      for (const auto& [field, text] : stored.fields) {
        EXPECT_EQ(text, stored.shown) << label << ": " << field << " is not what the box showed";
        EXPECT_TRUE(vt::IsValidUtf8(text)) << label << ": " << field << " ends in a cut character";
      }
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
    if (window.IsWindowVisible()) ClickGraphNameOk(window);
  });
  EXPECT_TRUE(vt_ui::AskGraphName(0, &name));
  EXPECT_TRUE(shot);
  EXPECT_EQ(name, "Boiler run 3");
}

// Typed past their limits with characters of every size, as a user would: the boxes of Save graph
// as and of Save the search condition show the first 32 characters, Tab leaves the box and
// Escape then closes the dialog without a name. Pictured at each step.
TEST_F(NameDialogScreenshotTest, NameBoxesTypedPastTheirLimits) {
  const QString typed = LongName(40), kept = LongName(32);
  std::string name = "Group 01", shownGraph;
  vt::OnNextDialog(CDlgGraphNameInput::kTemplateId, [&](vt::DialogWindow& window) {
    Show();
    auto* box = qobject_cast<QLineEdit*>(TypeKeys(typed));
    shownGraph = box ? box->text().toStdString() : std::string("(no box)");
    Show();
    SaveScreen("save_graph_as_past_the_limit.png");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Show();
    if (window.IsWindowVisible()) ClickGraphNameOk(window);
  });
  EXPECT_TRUE(vt_ui::AskGraphName(0, &name));
  EXPECT_EQ(shownGraph, kept.toStdString());
  EXPECT_EQ(name, kept.toStdString());

  CSearchConditionSaveDialog dialog(nullptr);
  dialog.SetName("old name");
  std::string shownCondition;
  bool tabLeft = false, openAfterEscape = true;
  QTimer::singleShot(0, &dialog, [&] {
    Show();
    TypeKeys(typed);
    shownCondition = dialog.NameField()->text().toStdString();
    Show();
    SaveScreen("save_search_condition_past_the_limit.png");
    QTest::keyClick(dialog.NameField(), Qt::Key_Tab);
    Show();
    tabLeft = !dialog.NameField()->hasFocus();
    SaveScreen("save_search_condition_after_tab.png");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    Show();
    openAfterEscape = dialog.isVisible();
    if (openAfterEscape) dialog.done(3);
  });
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_FALSE(openAfterEscape) << "Escape closes the dialog";
  EXPECT_EQ(shownCondition, kept.toStdString());
  EXPECT_TRUE(tabLeft);
  EXPECT_EQ(dialog.Name(), "old name");
}

// The storage name box and the mark's title, typed and pasted past their limits (30 characters;
// 60 characters or the 63 bytes of the title's field, whichever comes first), then Tab and
// Escape, as a user would; pictured at each step.
TEST_F(NameDialogScreenshotTest, StorageNameAndMarkTitleTypedAndPastedPastTheirLimits) {
  CreateStorage create;
  CDlgDAreaMessage& storage = create.dialog;
  std::string typedStorage, pastedStorage;
  vt::OnNextDialog(CDlgDAreaMessage::kTemplateId, [&](vt::DialogWindow& window) {
    Show();
    auto* box = qobject_cast<QLineEdit*>(TypeKeys(LongName(40)));
    ASSERT_NE(box, nullptr);
    typedStorage = box->text().toStdString();
    Show();
    SaveScreen("create_storage_typed_past_the_limit.png");
    QApplication::clipboard()->setText(LongName(45));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    pastedStorage = box->text().toStdString();
    Show();
    SaveScreen("create_storage_pasted_past_the_limit.png");
    QTest::keyClick(box, Qt::Key_Return);
    Show();
    if (window.IsWindowVisible()) window.EndDialog(2);
  });
  EXPECT_EQ(storage.DoModal(), 1);
  EXPECT_EQ(typedStorage, LongName(30).toStdString());
  EXPECT_EQ(pastedStorage, LongName(30).toStdString());
  EXPECT_EQ(storage.m_name, LongName(30).toStdString());

  CDlgEditMark mark(nullptr, 0);
  mark.m_mode = CDlgEditMark::kModeNew;
  mark.m_hideDelete = 1;
  std::string shownTitle;
  vt::OnNextDialog(CDlgEditMark::kTemplateId, [&](vt::DialogWindow& window) {
    Show();
    dialog_test::Click(window, mark.m_root->Gadget(CGVTEditMarkRoot::kTitleId));
    vt::PumpUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }, 30000);
    auto* box = qobject_cast<QLineEdit*>(TypeKeys(LongName(70)));
    ASSERT_NE(box, nullptr);
    shownTitle = box->text().toStdString();
    Show();
    SaveScreen("mark_title_typed_past_the_limit.png");
    QTest::keyClick(box, Qt::Key_Tab);  // on to the comment
    Show();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // changes nothing
    Show();
    SaveScreen("mark_after_tab_and_escape.png");
    dialog_test::Click(window, mark.m_root->Gadget(CGVTEditMarkRoot::kOkId));
    Show();
    if (window.IsWindowVisible()) window.EndDialog(2);
  });
  EXPECT_EQ(mark.DoModal(), 1);
  // The four-byte character that would pass the 63 bytes is refused; the two-byte one typed
  // after it still fits and is taken, key by key as a user types.
  const std::string head(vt::Utf8Prefix(LongName(70).toStdString(), 60, 63));
  EXPECT_EQ(shownTitle, head + "\xC3\xA9");
  EXPECT_EQ(std::string(mark.m_mark.note.title), shownTitle);
}

}  // namespace
