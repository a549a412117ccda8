// The automatic-import folder dialog driven through its real gadgets: a reopened pooled root
// shows the caller's values, and lines are added, refused, deleted and stored packed; a folder
// chosen in the real folder chooser leaves the dialog with the keyboard, and OK keeps it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTimer>

#include "app/dialogs/CDlgImportFolder.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "gadget/sheet/CGSkSheet.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/HostWidget.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"
#include "testing/TempFolder.h"

namespace {

using dialog_test::Click;
using dialog_test::DialogsTest;

SImportFolderEntry Entry(const std::string& path, bool use = true, bool sub = false, int convert = 0) {
  return SImportFolderEntry{use, sub, path, convert};
}

std::string Folder(CGVTImportFolderRoot* root, int line) {
  std::string text;
  root->Column(CGVTImportFolderRoot::kFolderId)->GetLineText(line, &text);
  return text;
}

TEST_F(DialogsTest, APooledRootReopenedShowsTheCallersValues) {
  SImportFolderEntry first[8], second[8];
  first[0] = Entry("/a/one");
  first[1] = Entry("/a/two", false, true, 2);
  second[0] = Entry("/b/only", true, true, 1);
  CGVTImportFolderRoot* firstRoot = nullptr;
  {
    CDlgImportFolder dialog(0, first, 3);
    vt::OnNextDialog(CDlgImportFolder::kTemplateId, [&](vt::DialogWindow& d) {
      EXPECT_EQ(d.GetWindowText(), "Automatic import folder setting");
      EXPECT_EQ(d.GetClientRect(), (vt::Rect{0, 0, 552, 250}));
      Click(d, dialog.m_root->Gadget(CGVTImportFolderRoot::kOkId));
    });
    ASSERT_EQ(dialog.DoModal(), 1);
    firstRoot = dialog.m_root;
    EXPECT_EQ(firstRoot->LineCount(), 2);
  }
  CDlgImportFolder dialog(0, second, 1);
  vt::OnNextDialog(CDlgImportFolder::kTemplateId, [&](vt::DialogWindow& d) {
    Click(d, dialog.m_root->Gadget(CGVTImportFolderRoot::kCancelId));
  });
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_EQ(dialog.m_root, firstRoot);  // taken from the pool
  SImportFolderEntry stored[8];
  int32_t interval = -1;
  dialog.m_root->StoreValues(stored, &interval);
  EXPECT_EQ(interval, 1);
  EXPECT_EQ(dialog.m_root->LineCount(), 1);
  EXPECT_EQ(stored[0].folderPath, "/b/only");
  EXPECT_TRUE(stored[0].withSubfolders);
  EXPECT_EQ(stored[0].convertMode, 1);
  EXPECT_TRUE(stored[1].folderPath.empty());
}

// The table of one folder shows white below its line, as an empty list view does, not the sheet
// skin's grey that reads as a disabled table.
TEST_F(DialogsTest, TheTableIsWhiteBelowItsLastLine) {
  SImportFolderEntry table[8];
  table[0] = Entry("/a/one");
  CDlgImportFolder dialog(0, table, 1);
  QRgb below = 0;
  vt::OnNextDialog(CDlgImportFolder::kTemplateId, [&](vt::DialogWindow& d) {
    EXPECT_TRUE(vt::RunPostedCalls());  // the dialog's first paint
    vt::Rect sheet;
    dialog.m_root->Sheet()->GetAbsoluteRect(&sheet);
    const QImage& image = dynamic_cast<vt::HostWidget*>(d.Host())->FrontImage();
    below = image.pixel((sheet.left + sheet.right) / 2, sheet.bottom - 30) & 0xFFFFFF;
    Click(d, dialog.m_root->Gadget(CGVTImportFolderRoot::kCancelId));
  });
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_EQ(below, 0xFFFFFFu);
}

TEST_F(DialogsTest, FolderLinesAreAddedRefusedDeletedAndStoredPacked) {
  SImportFolderEntry table[8];
  for (int i = 0; i < 7; ++i) table[i] = Entry("/f/" + std::to_string(i), i % 2 == 0, i % 3 == 0, i % 3);
  vt::ScriptedCommonDialogs script;
  vt::MessageBoxCapture boxes;
  script.QueueFolder("/f/3/", true);  // already a line: refused
  script.QueueFolder("/f/new", false);
  script.QueueFolder("/f/2", true);  // Reference on line 2: its own folder is accepted
  CDlgImportFolder dialog(0, table, 2);
  vt::OnNextDialog(CDlgImportFolder::kTemplateId, [&](vt::DialogWindow& d) {
    CGVTImportFolderRoot* root = dialog.m_root;
    CGPrimitive* create = root->Gadget(CGVTImportFolderRoot::kCreateId);
    CGPrimitive* remove = root->Gadget(CGVTImportFolderRoot::kDeleteId);
    EXPECT_TRUE(create->HasEffectiveStyle(GSTYLE_ACTIVE));
    EXPECT_FALSE(remove->HasEffectiveStyle(GSTYLE_ACTIVE));  // nothing selected
    Click(d, create);
    EXPECT_EQ(root->LineCount(), 7);
    Click(d, create);
    EXPECT_EQ(root->LineCount(), 8);
    EXPECT_EQ(Folder(root, 7), "/f/new");
    EXPECT_FALSE(create->HasEffectiveStyle(GSTYLE_ACTIVE));  // full
    root->ReferenceLine(2);
    // Select line 1 through the line header, then Delete.
    vt::Rect cell;
    root->Sheet()->m_lineHeader->GetLineRect(1, &cell);
    vt::SendLeftClick(*d.Host(), vt::Point{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    EXPECT_EQ(root->SelectedLine(), 1);
    EXPECT_TRUE(remove->HasEffectiveStyle(GSTYLE_ACTIVE));
    Click(d, remove);
    EXPECT_EQ(root->LineCount(), 7);
    EXPECT_TRUE(create->HasEffectiveStyle(GSTYLE_ACTIVE));
    EXPECT_FALSE(remove->HasEffectiveStyle(GSTYLE_ACTIVE));
    // Enter does what OK does.
    vt::SendLeftClick(*d.Host(), vt::Point{2, 2});
    Click(d, root->Gadget(CGVTImportFolderRoot::kOkId));
  });
  ASSERT_EQ(dialog.DoModal(), 1);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_NE(boxes.Boxes()[0].request.text.find("This folder already has been selected."), std::string::npos);
  SImportFolderEntry stored[8];
  int32_t interval = 0;
  dialog.m_root->StoreValues(stored, &interval);
  const char* expected[8] = {"/f/0", "/f/2", "/f/3", "/f/4", "/f/5", "/f/6", "/f/new", ""};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(stored[i].folderPath, expected[i]) << i;
  EXPECT_TRUE(stored[1].withSubfolders);  // the Reference choice
  EXPECT_EQ(stored[2].convertMode, 0);    // moved up with its line
  EXPECT_TRUE(stored[2].withSubfolders);
  EXPECT_FALSE(stored[2].inUse);
  EXPECT_TRUE(stored[6].inUse);
  EXPECT_FALSE(stored[6].withSubfolders);
  EXPECT_FALSE(stored[7].inUse);
  EXPECT_EQ(interval, 2);
}

// Create opens the real folder chooser; once a folder is chosen in it, the dialog has the
// keyboard again (its host the focus, so Tab and Space work in it), and OK keeps the new line.
TEST_F(DialogsTest, AFolderChosenInTheChooserLeavesTheDialogWithTheKeyboardAndOkKeepsIt) {
  vt_test::TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  SImportFolderEntry table[8];
  table[0] = Entry("/a/one");
  CDlgImportFolder dialog(0, table, 1);
  bool chosen = false, back = false;
  vt::OnNextDialog(CDlgImportFolder::kTemplateId, [&](vt::DialogWindow& d) {
    QWidget* host = dynamic_cast<vt::HostWidget*>(d.Host());
    QWidget* frame = host->window();
    if (!vt::PumpUntil([&] { return QApplication::activeWindow() == frame; }, 10000)) {
      ADD_FAILURE() << "the dialog never had the keyboard";
      d.EndDialog(2);
      return;
    }
    QTimer::singleShot(0, frame, [&] {
      QFileDialog* chooser = nullptr;
      vt::PumpUntil(
          [&] {
            chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return chooser && QApplication::activeWindow() == chooser;
          },
          10000);
      if (!chooser) return;
      // The folder's name typed in the chooser's name field, as a user types it.
      if (auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(QString::fromStdString(folder.path()));
      QMetaObject::invokeMethod(chooser, "accept");
      chosen = true;
    });
    Click(d, dialog.m_root->Gadget(CGVTImportFolderRoot::kCreateId));
    EXPECT_EQ(dialog.m_root->LineCount(), 2);
    back = vt::PumpUntil(
        [&] { return QApplication::activeWindow() == frame && QApplication::focusWidget() == host; }, 10000);
    Click(d, dialog.m_root->Gadget(CGVTImportFolderRoot::kOkId));
  });
  ASSERT_EQ(dialog.DoModal(), 1);
  EXPECT_TRUE(chosen);
  EXPECT_TRUE(back) << "the dialog did not have the keyboard after the chooser closed";
  SImportFolderEntry stored[8];
  int32_t interval = 0;
  dialog.m_root->StoreValues(stored, &interval);
  EXPECT_EQ(stored[0].folderPath, "/a/one");
  EXPECT_EQ(stored[1].folderPath, folder.path());
}

}  // namespace
