// Pictures of a graph window's list view, sheet view and mark dialog over a stored recording with
// alarms and marks, each view in a child frame of its own, taken from the whole screen. Runs only
// when VT_SCREENSHOT_DIR names the folder for the pictures (xvfb_dialogs.sh runs it under a
// virtual X server); skipped otherwise.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "store/testing/StoredDataFixture.h"
#undef slots
#include <QMdiArea>

#include "app/CVantrelApp.h"
#include "app/tests/ScreenshotTest.h"
#include "document/ui/CDlgEditMark.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/CVantrelViewBase.h"
#include "gadget/CGSkPageController.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/ChildFrame.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "store/CVTBatchCache.h"
#include "store/CVTImportManager.h"
#include "trend/testing/NgSheetArt.h"

namespace {

// A storage of its own with one recording of an hour, alarms on both channels and all.
struct Recording : store_test::StoredDataTest {
  // Recording is used as a plain object rather than run by gtest, so TestBody gets an empty body
  // only to make the fixture constructible.
  void TestBody() override {}
  // SetUp is called here by hand because no test runner drives this object; the matching TearDown
  // runs at the end of the test.
  void Make() {
    SetUp();
    recgen::NewerFile file = store_test::RecordingFile(1, 1, 3600, store_test::kBaseMs, 1000);
    // Alarm i falls at 60 + 230·i seconds into the hour, so the 14 alarms run from 60 s (i = 0) to
    // 3050 s (i = 13).
    for (int i = 0; i < 14; ++i) {
      recgen::NewerAlarm a;
      // Every third alarm (i = 2, 5, 8, 11) gets channel -1; the rest alternate between channels 1
      // and 2 (i = 0 → 1, i = 1 → 2, i = 3 → 2).
      a.channel = int16_t(i % 3 == 2 ? -1 : i % 2 + 1);
      const int64_t ms = store_test::kBaseMs + (60 + i * 230) * 1000LL;
      a.time = recgen::NewerTime::At(int32_t(ms / 1000), 0);
      // The data number is the offset in seconds plus one, so the first alarm at 60 s gets 61.
      a.dataNo = 1 + (ms - store_test::kBaseMs) / 1000;
      // Every fourth alarm (i = 3, 7, 11) gets action 2; the level mask cycles 1, 2, 4, 8 and the
      // type cycles 1 to 8.
      a.action = uint16_t(i % 4 == 3 ? 2 : 1);
      a.levelMask = uint16_t(1 << (i % 4));
      a.type = int16_t(i % 8 + 1);
      file.alarms.push_back(a);
    }
    Store(file, "LINE1.DAE");
  }
  using store_test::StoredDataTest::storage_;
  using store_test::StoredDataTest::TearDown;
};

// second is counted from the recording's start; kBaseMs / 1000 truncates that start to whole
// seconds.
SNgMarkData Mark(int64_t second, const char* title, const char* comment) {
  SNgMarkData r;
  CDlgEditMark::SetDefaultMark(&r);
  r.time = PreciseTime{store_test::kBaseMs / 1000 + second, 0.0};
  r.groupMask = 1;
  std::snprintf(r.note.title, sizeof r.note.title, "%s", title);
  // The label keeps at most 15 characters of the title, so "Start of batch 17" becomes "Start of
  // batch ".
  std::snprintf(r.label, sizeof r.label, "%.15s", title);
  std::snprintf(r.note.comment, sizeof r.note.comment, "%s", comment);
  return r;
}

class ViewsDialogScreenshotTest : public vt_test::ScreenshotTest {};

TEST_F(ViewsDialogScreenshotTest, ListViewSheetViewAndMarkDialog) {
  auto app = std::make_unique<CVantrelApp>();
  ASSERT_TRUE(app->InitInstance());
  // Waits up to 30 s for the import manager to go idle, so the test's storage is swapped in only
  // after that.
  ASSERT_TRUE(vt::PumpUntil([&] { return app->m_importManager->IsIdle(); }, 30000));
  Recording data;
  data.Make();
  // The batch cache reads from the test's storage until it is handed back to the app's storage at
  // the end.
  CVTBatchCache::Instance().SetStorage(&data.storage_);
  vt_test::RegisterNgSheetArt();

  QMdiArea area;
  area.setWindowTitle("Graph 1");
  area.resize(1100, 640);
  area.show();
  vt::MdiFrameMaker maker{&area};
  vt::DocTemplate graph{"Graph", [] { return std::make_unique<CVantrelDoc>(); },
                        [] { return std::make_unique<CVantrelGraphView>(); }};
  // The list and sheet templates have no document factory; they get the graph document through
  // CreateFrame.
  vt::DocTemplate list{"Graph", nullptr, [] { return std::make_unique<CVantrelListView>(); }};
  vt::DocTemplate sheet{"Graph", nullptr, [] { return std::make_unique<CVantrelSheetView>(); }};
  // Each template makes its frames as child windows of the area through the same maker.
  for (vt::DocTemplate* t : {&graph, &list, &sheet}) t->SetFrameMaker(&maker);
  {
    auto* doc = static_cast<CVantrelDoc*>(graph.OpenNewDocument());
    ASSERT_NE(doc, nullptr);
    CGVantrelDoc* d = doc->GetGadgetDocument();
    vt::SVantrelGroupEntry e;
    e.keys = {{store_test::RecordingGuid(1).ToText(), 1, -1}, {store_test::RecordingGuid(1).ToText(), 2, -1}};
    ASSERT_TRUE(d->AddGroups({e}, std::nullopt, std::nullopt));
    d->AppendMark(Mark(300, "Start of batch 17", "Pressure rose after the valve change"));
    d->AppendMark(Mark(900, "Operator note", "Sample taken for the laboratory"));
    d->AppendMark(Mark(1500, "Valve V12 opened", "Manually, by the shift lead"));
    d->AppendMark(Mark(2400, "Calibration", ""));
    // Places the cursors at 500 s and 1000 s into the recording; UpdateAll then passes the cursor
    // hint to the document's views.
    d->SetCursors(store_test::MsTime(store_test::kBaseMs + 500 * 1000),
                  store_test::MsTime(store_test::kBaseMs + 1000 * 1000));
    d->UpdateAll(HINT_CURSORS, d);

    // Returns nullptr when no view or no ChildFrame comes back, which the ASSERT_NE checks that
    // follow catch.
    auto show = [&](vt::DocTemplate& t, const std::string& picture) -> vt::View* {
      vt::View* view = t.CreateFrame(doc);
      auto* frame = view ? dynamic_cast<vt::ChildFrame*>(view->GetFrame()) : nullptr;
      if (!frame) return nullptr;
      frame->showMaximized();
      vt::PumpBriefly(300);
      vt::PumpBriefly(300);
      EXPECT_TRUE(SaveScreen(picture));
      return view;
    };
    auto* listView = dynamic_cast<CVantrelListView*>(show(list, "list_view.png"));
    ASSERT_NE(listView, nullptr);
    // The mark page too, picked by its tab.
    const vt::Rect tab = listView->GetListRoot()->GetPageController()->PageAt(1)->TabRect();
    vt::SendLeftClick(*listView->GetHostWindow(),
                      vt::Point{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
    vt::PumpBriefly(300);
    vt::PumpBriefly(300);
    EXPECT_TRUE(SaveScreen("list_view_marks.png"));
    auto* sheetView = dynamic_cast<CVantrelSheetView*>(show(sheet, "sheet_view.png"));
    ASSERT_NE(sheetView, nullptr);

    // The mark dialog for the first mark, over the sheet view.
    SNgMarkData record;
    static_cast<CGVantrelMarkData*>(d->GetMarkDataManager()->GetFirstChild())->ToNgMarkData(&record);
    // The handler grabs the screen and ends the dialog with 2, which Edit must return.
    vt::OnNextDialog(CDlgEditMark::kTemplateId, [&](vt::DialogWindow& dialog) {
      vt::PumpBriefly(300);
      vt::PumpBriefly(300);
      EXPECT_TRUE(SaveScreen("mark_dialog.png"));
      dialog.EndDialog(2);
    });
    EXPECT_EQ(
        vt_ui::DialogMarkEditor::Instance().Edit(sheetView->GetHostWindow(), &record, MARK_SOURCE_USER, 0),
        2);

    // Clears the modified flag before the frames close.
    doc->SetModifiedFlag(false);
    for (vt::ChildFrame* f : vt::ChildFrame::FramesFrontToBack(&area)) f->close();
    vt::PumpBriefly(100);
  }
  // Hands the cache back to the app's storage before TearDown releases the test's storage, then
  // shuts the app down.
  CVTBatchCache::Instance().SetStorage(app->m_currentStorage);
  data.TearDown();
  app->ExitInstance();
}

}  // namespace
