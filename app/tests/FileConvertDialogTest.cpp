// The file-conversion dialog of the program's conversion commands driven through its gadgets:
// titles by format, the step field's limits and the pooled root that keeps it, and the folder
// chooser.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/dialogs/CDlgFileConvert.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"

namespace {

using dialog_test::Click;
using dialog_test::DialogsTest;
using dialog_test::GadgetOf;
using dialog_test::TextOf;

// Each case sets the format and folder before DoModal, types a step and clicks OK, then checks the
// root's stored step and folder; the root must be the same object every time.
TEST_F(DialogsTest, FileConvertTitleStepLimitsAndPooledRoot) {
  struct Case {
    int format;
    const char* typed;
    int step;
    const char* title;
  };
  // Traced: "0" and the non-number "abc" both come out as 1, the overflowing "99999999999" as
  // INT_MAX, and "25" as 25. The format alone chooses the title: 0 gives Excel, 1 gives Text.
  const Case cases[] = {{0, "0", 1, "To Excel[File]"},
                        {1, "abc", 1, "To Text[File]"},
                        {0, "99999999999", INT_MAX, "To Excel[File]"},
                        {1, "25", 25, "To Text[File]"}};
  CGVTFileConvertRoot* first = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CDlgFileConvert dialog(0);
    dialog.m_format = c.format;
    // A different folder per case shows that the field is filled from this dialog even when the
    // root is reused.
    dialog.m_folder = "/conv/" + std::string(c.typed);
    // The handler runs inside DoModal while the dialog is open, so dialog.m_root already exists
    // there.
    vt::OnNextDialog(CDlgFileConvert::kTemplateId, [&](vt::DialogWindow& d) {
      EXPECT_EQ(d.GetWindowText(), c.title);
      EXPECT_EQ(TextOf(dialog.m_root, CGVTFileConvertRoot::kFolderId), dialog.m_folder);
      GadgetOf(dialog.m_root, CGVTFileConvertRoot::kStepId)->SetEditText(c.typed);
      Click(d, GadgetOf(dialog.m_root, CGVTFileConvertRoot::kOkId));
    });
    ASSERT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(dialog.m_root->m_stepCount, c.step);
    EXPECT_EQ(dialog.m_root->m_folder, dialog.m_folder);
    if (!first) first = dialog.m_root;
    EXPECT_EQ(dialog.m_root, first);  // the same root comes back from the pool
  }
  // A pooled root shows the last step; Cancel leaves the results alone.
  CDlgFileConvert dialog(0);
  dialog.m_folder = "/conv/again";
  vt::OnNextDialog(CDlgFileConvert::kTemplateId, [&](vt::DialogWindow& d) {
    int shown = 0;
    GadgetOf(dialog.m_root, CGVTFileConvertRoot::kStepId)->GetValue(&shown);
    EXPECT_EQ(shown, 25);
    EXPECT_EQ(TextOf(dialog.m_root, CGVTFileConvertRoot::kStepId), "25");  // not zero-padded
    Click(d, GadgetOf(dialog.m_root, CGVTFileConvertRoot::kCancelId));
  });
  // Cancel ends DoModal with 2, and the stored step stays at 25.
  EXPECT_EQ(dialog.DoModal(), 2);
}

TEST_F(DialogsTest, FileConvertFolderChooser) {
  // The script's answers are used in queue order: the first browse gets the cancel, the second
  // gets "/picked/out".
  vt::ScriptedCommonDialogs script;
  script.QueueFolderCancel();
  script.QueueFolder("/picked/out", false);
  CDlgFileConvert dialog(0);
  dialog.m_folder = "/start";
  vt::OnNextDialog(CDlgFileConvert::kTemplateId, [&](vt::DialogWindow& d) {
    Click(d, GadgetOf(dialog.m_root, CGVTFileConvertRoot::kBrowseId));
    EXPECT_EQ(TextOf(dialog.m_root, CGVTFileConvertRoot::kFolderId), "/start");  // cancelled
    Click(d, GadgetOf(dialog.m_root, CGVTFileConvertRoot::kBrowseId));
    EXPECT_EQ(TextOf(dialog.m_root, CGVTFileConvertRoot::kFolderId), "/picked/out");
    Click(d, GadgetOf(dialog.m_root, CGVTFileConvertRoot::kOkId));
  });
  ASSERT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.m_root->m_folder, "/picked/out");
  ASSERT_EQ(script.FolderRequests().size(), 2u);
  // Both requests start from "/start", because the cancelled first browse left the folder field
  // unchanged.
  EXPECT_EQ(script.FolderRequests()[0].startFolder, "/start");
  EXPECT_EQ(script.FolderRequests()[1].startFolder, "/start");
  EXPECT_FALSE(script.FolderRequests()[0].showCheckBox);
  EXPECT_TRUE(script.FolderRequests()[0].title.empty());
}

}  // namespace
