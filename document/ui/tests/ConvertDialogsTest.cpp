// The graph window's trend-conversion dialog driven through its gadgets: titles by format, the
// output-file chooser, the extension the output file gets, and the options OK (or Enter) hands
// back.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "document/ui/CDlgDataConvert.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"

namespace {

using dialog_test::Click;
using dialog_test::DialogsTest;
using dialog_test::GadgetOf;
using dialog_test::TextOf;

// Start is one hour before stop (3600 s at 10,000,000 ticks a second); the 2,500,000 extra ticks
// are the quarter second the dialog shows as .250.
SDataConvertOption SomeOption() {
  SDataConvertOption o;
  // 2010-05-10 09:30:15.250 UTC
  o.startTime = TickTime((int64_t(1273483815) + 11644473600LL) * 10000000 + 2500000);
  o.stopTime = TickTime(o.startTime.ticks + int64_t(3600) * 10000000);
  // Groups are stored from zero and shown from one, so 1 and 4 appear as "2" and "5", and "1" and
  // "3" typed in come back as 0 and 2.
  o.groupFrom = 1;
  o.groupTo = 4;
  o.cellWithoutValue = 1;
  o.outputPath = "/out/graph.xls";
  o.format = 0;
  return o;
}

TEST_F(DialogsTest, DataConvertShowsTheOptionsAndOkReturnsTheGadgets) {
  // The same edits are closed once through OnOK, the path Enter takes, and once by clicking OK, so
  // both must read the gadgets back the same way.
  for (bool enter : {false, true}) {
    SCOPED_TRACE(enter ? "Enter" : "OK button");
    CDlgDataConvert dialog(0);
    dialog.SetOption(SomeOption());
    vt::OnNextDialog(CDlgDataConvert::kTemplateId, [&](vt::DialogWindow& d) {
      EXPECT_EQ(d.GetWindowText(), "To Excel[Trend]");
      // The pattern fixes only the seconds and fraction, so a date or hour shifted by the local
      // zone still matches.
      const std::regex time(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:15\.250)");
      EXPECT_TRUE(std::regex_match(TextOf(dialog.m_root, CGVTDataConvertRoot::kStartId), time));
      EXPECT_EQ(TextOf(dialog.m_root, CGVTDataConvertRoot::kGroupFromId), "2");
      EXPECT_EQ(TextOf(dialog.m_root, CGVTDataConvertRoot::kGroupToId), "5");
      EXPECT_EQ(TextOf(dialog.m_root, CGVTDataConvertRoot::kPathId), "/out/graph.xls");
      int cell = -1;
      GadgetOf(dialog.m_root, CGVTDataConvertRoot::kCellId)->GetValue(&cell);
      EXPECT_EQ(cell, 1);
      GadgetOf(dialog.m_root, CGVTDataConvertRoot::kGroupFromId)->SetText("1");
      GadgetOf(dialog.m_root, CGVTDataConvertRoot::kGroupToId)->SetText("3");
      GadgetOf(dialog.m_root, CGVTDataConvertRoot::kCellId)->SetValue(0);
      if (enter)
        dialog.OnOK();
      else
        Click(d, GadgetOf(dialog.m_root, CGVTDataConvertRoot::kOkId));
    });
    // DoModal answers 1 for OK here and 2 for Cancel below.
    ASSERT_EQ(dialog.DoModal(), 1);
    SDataConvertOption out;
    dialog.GetOption(&out);
    EXPECT_EQ(out.groupFrom, 0);
    EXPECT_EQ(out.groupTo, 2);
    EXPECT_EQ(out.cellWithoutValue, 0);
    EXPECT_EQ(out.outputPath, "/out/graph.xls");
    EXPECT_EQ(out.startTime.ticks, SomeOption().startTime.ticks);
  }
  // Not a number: group 0 - 1 as typed; the document limits it later.
  CDlgDataConvert dialog(0);
  dialog.SetOption(SomeOption());
  vt::OnNextDialog(CDlgDataConvert::kTemplateId, [&](vt::DialogWindow& d) {
    // Text that is no number gives -1, the value for shown group 0.
    GadgetOf(dialog.m_root, CGVTDataConvertRoot::kGroupFromId)->SetText("x");
    Click(d, GadgetOf(dialog.m_root, CGVTDataConvertRoot::kOkId));
  });
  ASSERT_EQ(dialog.DoModal(), 1);
  SDataConvertOption out;
  dialog.GetOption(&out);
  EXPECT_EQ(out.groupFrom, -1);
}

TEST_F(DialogsTest, DataConvertOutputFileGetsTheFormatsExtension) {
  struct Case {
    int format;
    const char* chosen;
    const char* shown;
  };
  // A chosen name that already holds the format's extension anywhere is kept, even before another
  // one; otherwise the extension is appended, so data.xls in the text format becomes data.xls.txt.
  const Case cases[] = {{0, "/out/data", "/out/data.xls"},
                        {0, "/out/data.xls.bak", "/out/data.xls.bak"},
                        {1, "/out/data.xls", "/out/data.xls.txt"},
                        {1, "/out/data.txt", "/out/data.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    vt::ScriptedCommonDialogs script;
    // The scripted chooser answers the one save request with this name instead of a user.
    script.QueueSave(c.chosen);
    CDlgDataConvert dialog(0);
    dialog.m_format = c.format;
    dialog.SetOption(SomeOption());
    vt::OnNextDialog(CDlgDataConvert::kTemplateId, [&](vt::DialogWindow& d) {
      EXPECT_EQ(d.GetWindowText(), c.format ? "To Text[Trend]" : "To Excel[Trend]");
      Click(d, GadgetOf(dialog.m_root, CGVTDataConvertRoot::kBrowseId));
      EXPECT_EQ(TextOf(dialog.m_root, CGVTDataConvertRoot::kPathId), c.shown);
      Click(d, GadgetOf(dialog.m_root, CGVTDataConvertRoot::kOkId));
    });
    ASSERT_EQ(dialog.DoModal(), 1);
    SDataConvertOption out;
    dialog.GetOption(&out);
    EXPECT_EQ(out.outputPath, c.shown);
    // The chooser is asked once, opened on the current path, with a title and a filter that follow
    // the format.
    ASSERT_EQ(script.SaveRequests().size(), 1u);
    EXPECT_EQ(script.SaveRequests()[0].path, "/out/graph.xls");
    EXPECT_EQ(script.SaveRequests()[0].title, "File name change");
    EXPECT_EQ(script.SaveRequests()[0].filter,
              c.format ? "Text Files (*.txt)|*.txt||" : "Excel Files (*.xls)|*.xls||");
  }
  // Cancel in the chooser keeps the path.
  vt::ScriptedCommonDialogs script;
  // Nothing is queued in the script, so the chooser comes back without a name.
  CDlgDataConvert dialog(0);
  dialog.SetOption(SomeOption());
  vt::OnNextDialog(CDlgDataConvert::kTemplateId, [&](vt::DialogWindow& d) {
    Click(d, GadgetOf(dialog.m_root, CGVTDataConvertRoot::kBrowseId));
    Click(d, GadgetOf(dialog.m_root, CGVTDataConvertRoot::kCancelId));
  });
  EXPECT_EQ(dialog.DoModal(), 2);
  SDataConvertOption out;
  dialog.GetOption(&out);
  // Options read after a cancelled dialog still hold the path set before it opened.
  EXPECT_EQ(out.outputPath, "/out/graph.xls");
}

}  // namespace
