// The graph window's small dialogs driven through their real gadgets: the mark dialog's cases
// (new and existing marks, the label side, the group mask of new marks only, titles cut for the
// short title, Cancel, Delete, Enter as OK, the restricted mode) and its roots never pooled; the
// colour and print-settings commands of the document (values in, OK changes the document,
// Cancel leaves it, Enter stores as OK does, the comment cut whole characters under 256 bytes);
// the graph-name dialog's trimming; the message-group bits, text and cells over a stored
// recording.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "document/testing/DocumentFixture.h"
#undef slots
#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include "document/ui/CDlgEditMark.h"
#include "document/ui/CDlgGraphColor.h"
#include "document/ui/CDlgGraphConfiguration.h"
#include "document/ui/CDlgGraphNameInput.h"
#include "document/ui/CDlgPrintConfig.h"
#include "document/ui/CDlgSelectGroup.h"
#include "document/ui/CVantrelDoc.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "gadget/CGStocker.h"
#include "platform/gui/qt/HostWidget.h"
#include "platform/gui/qt/QtInPlaceEdit.h"

namespace document_test {
namespace {

using dialog_test::Click;
using dialog_test::GadgetOf;

// Dialogs over stored data: a root master with the built-in skins.
class ViewDialogsTest : public DocumentTest {
 protected:
  // The skins come up after the document fixture and go down before it, so each teardown runs
  // while the state its own setup built still stands.
  void SetUp() override {
    DocumentTest::SetUp();
    skins_.SetUp();
  }
  void TearDown() override {
    skins_.TearDown();
    DocumentTest::TearDown();
  }

 private:
  // DialogsTest is a gtest fixture, so an empty TestBody is needed before it can be held as a
  // member, and the using declarations let the outer fixture call its SetUp and TearDown.
  struct Skins : dialog_test::DialogsTest {
    void TestBody() override {}
    using dialog_test::DialogsTest::SetUp;
    using dialog_test::DialogsTest::TearDown;
  } skins_;
};

// Only a key press is sent, with no release, and sendEvent delivers it at once, so the dialog has
// acted on it when this returns; the test cases show the press acting as OK.
void PressEnter(vt::DialogWindow& d) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(dynamic_cast<vt::HostWidget*>(d.Host()), &press);
}

// Counts every descendant of the root master's stocker, at any depth, and gives 0 without a root
// master or stocker; std::function lets the lambda call itself. A stocker with two children, one
// of them with one child, gives (1 + 1) + (1 + 0) = 3.
int CountPooled() {
  std::function<int(CGCore*)> count = [&](CGCore* c) {
    int n = 0;
    for (CGCore* k = c->GetFirstChild(); k; k = c->NextChild(k)) n += 1 + count(k);
    return n;
  };
  return g_rootMaster && g_rootMaster->GetStocker() ? count(g_rootMaster->GetStocker()) : 0;
}

// A mark as the existing-mark cases start from: the defaults with an id, a position, a group mask
// and a comment that the Cancel and Delete cases check is left alone.
SNgMarkData Existing(int32_t position, uint64_t mask) {
  SNgMarkData r;
  CDlgEditMark::SetDefaultMark(&r);
  r.id = 1200;
  r.note.position = position;
  r.groupMask = mask;
  std::strcpy(r.note.comment, "old comment");
  return r;
}

// Side 0 puts the mark at -50 and side 1 at 50. Group 1 gives the bit of m_groupIndex (3, so 1 <<
// 3), and group 0 sets every bit, but only for a new mark. An existing mark keeps 0x5 whatever
// group is chosen. Cancel and Delete keep position 50 although side 0 was chosen, because the
// dialog's mark is left as it started.
TEST_F(ViewDialogsTest, MarkDialogCases) {
  const std::string longTitle(40, 'T');
  struct Case {
    const char* what;
    int mode;
    SNgMarkData start;
    int display, side, group;  // radio values to choose, -1 leaves them
    std::string title;
    int end;  // 1 OK button, 0 Enter, 2 Cancel, 100 Delete
    int result;
    int16_t kind;
    int32_t position;
    uint64_t mask;
  };
  const SNgMarkData fresh = [] {
    SNgMarkData r;
    CDlgEditMark::SetDefaultMark(&r);
    return r;
  }();
  const Case cases[] = {
      {"new, display group, left", 2, fresh, -1, 0, 1, "Pump", 1, 1, 1, -50, uint64_t(1) << 3},
      {"new, all groups, by Enter", 2, fresh, 1, -1, 0, "", 0, 1, 0, 50, ~uint64_t(0)},
      {"existing keeps its mask; right", 0, Existing(-50, 0x5), -1, 1, 0, longTitle, 1, 1, 1, 50, 0x5},
      {"existing, left", 0, Existing(50, 0x5), -1, 0, -1, "x", 1, 1, 1, -50, 0x5},
      {"cancel changes nothing", 0, Existing(50, 0x5), 1, 0, 0, "x", 2, 2, 1, 50, 0x5},
      {"delete", 0, Existing(50, 0x5), 1, 0, 0, "x", 100, 100, 1, 50, 0x5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // m_mode and m_groupIndex are set before DoModal, so the dialog reads them as it opens.
    CDlgEditMark dialog(&c.start, 0);
    dialog.m_mode = c.mode;
    dialog.m_groupIndex = 3;
    // The callback runs inside DoModal once the dialog is shown, and it must end the dialog by
    // Enter or a button so that DoModal returns. The title is "Append Mark" in both modes the
    // cases use.
    vt::OnNextDialog(CDlgEditMark::kTemplateId, [&](vt::DialogWindow& d) {
      EXPECT_EQ(d.GetWindowText(), "Append Mark");
      CGVTEditMarkRoot* root = dialog.m_root;
      // A value below 0 leaves that radio at the value the dialog opened with.
      for (auto [id, v] :
           {std::pair{CGVTEditMarkRoot::kDisplayId, c.display},
            std::pair{CGVTEditMarkRoot::kPositionId, c.side}, std::pair{CGVTEditMarkRoot::kGroupId, c.group}})
        if (v >= 0) root->Gadget(id)->SetValue(v);
      if (!c.title.empty()) root->Gadget(CGVTEditMarkRoot::kTitleId)->SetText(c.title);
      if (c.end == 0)
        PressEnter(d);
      else
        Click(d, root->Gadget(c.end == 1   ? CGVTEditMarkRoot::kOkId
                              : c.end == 2 ? CGVTEditMarkRoot::kCancelId
                                           : CGVTEditMarkRoot::kDeleteId));
    });
    // ASSERT stops the whole test on a wrong result, so the fields of a dialog that closed the
    // wrong way are never checked.
    ASSERT_EQ(dialog.DoModal(), c.result);
    const SNgMarkData& m = dialog.m_mark;
    EXPECT_EQ(m.note.kind, c.kind);
    EXPECT_EQ(m.note.position, c.position);
    EXPECT_EQ(m.groupMask, c.mask);
    // Only an OK with a typed title stores the title: the full 40 characters go to the title, and
    // the label holds its first 15.
    if (c.result == 1 && !c.title.empty()) {
      EXPECT_EQ(std::string(m.note.title), c.title);  // a 40-character title is kept whole
      EXPECT_EQ(std::string(m.label), c.title.substr(0, 15));
    }
    if (c.result != 1) {
      EXPECT_STREQ(m.note.comment, c.start.note.comment);
    }
  }
}

// The defaults come first, then the restricted mode: there the group, title, comment and Delete
// gadgets are inactive, while display and position stay active.
TEST_F(ViewDialogsTest, MarkDialogDefaultsAndRestrictedMode) {
  SNgMarkData r;
  CDlgEditMark::SetDefaultMark(&r);
  EXPECT_STREQ(r.note.title, "Mark");
  EXPECT_STREQ(r.label, "Mark");
  EXPECT_EQ(r.colour, 0x0200FF00u);
  EXPECT_EQ(r.note.kind, 1);
  EXPECT_EQ(r.note.position, 50);
  EXPECT_EQ(r.note.value, 0.5);
  EXPECT_EQ(r.markKind, 3);
  EXPECT_EQ(r.noteCount, 1);
  EXPECT_EQ(r.groupMask, 0u);
  EXPECT_EQ(r.time.seconds, -1);

  CDlgEditMark dialog(nullptr, 0);
  dialog.m_mode = CDlgEditMark::kModeRestricted;
  vt::OnNextDialog(CDlgEditMark::kTemplateId, [&](vt::DialogWindow& d) {
    CGVTEditMarkRoot* root = dialog.m_root;
    for (int id : {int(CGVTEditMarkRoot::kGroupId), int(CGVTEditMarkRoot::kTitleId),
                   int(CGVTEditMarkRoot::kCommentId), int(CGVTEditMarkRoot::kDeleteId)})
      EXPECT_FALSE(root->Gadget(id)->HasEffectiveStyle(GSTYLE_ACTIVE)) << id;
    for (int id : {int(CGVTEditMarkRoot::kDisplayId), int(CGVTEditMarkRoot::kPositionId)})
      EXPECT_TRUE(root->Gadget(id)->HasEffectiveStyle(GSTYLE_ACTIVE)) << id;
    // EndDialog closes the dialog with no gadget at all, so DoModal returns that 2 as it is.
    d.EndDialog(2);
  });
  EXPECT_EQ(dialog.DoModal(), 2);
}

// The first open happens before the count is taken, so anything pooled only on a first open is in
// the baseline. After that, 100 more opens must leave the pool the same size, and no edit-mark
// root may be left under the root master.
TEST_F(ViewDialogsTest, OpeningTheMarkDialogAHundredTimesDoesNotGrowThePool) {
  auto open = [] {
    CDlgEditMark dialog(nullptr, 0);
    vt::OnNextDialog(CDlgEditMark::kTemplateId, [&](vt::DialogWindow& d) {
      Click(d, dialog.m_root->Gadget(CGVTEditMarkRoot::kCancelId));
    });
    return dialog.DoModal();
  };
  ASSERT_EQ(open(), 2);
  const int pooled = CountPooled();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(open(), 2);
  EXPECT_EQ(CountPooled(), pooled);
  EXPECT_EQ(g_rootMaster->FindByClass(GCLASS(CGVTEditMarkRoot)), nullptr);
}

TEST_F(ViewDialogsTest, AppendMarkCommandAddsTheDialogsMark) {
  CVantrelDoc doc;
  CGVantrelDoc* d = doc.GetGadgetDocument();
  const TickTime t = MsTime(kBaseMs + 5000);
  d->SetCursors(t, t);
  // Cancel runs before Enter: the check of 0 marks after the cancel would see the mark that Enter
  // added if the order were reversed.
  for (bool ok : {false, true}) {
    vt::OnNextDialog(CDlgEditMark::kTemplateId, [&](vt::DialogWindow& dlg) {
      auto* dialog = dynamic_cast<CDlgEditMark*>(&dlg);
      ASSERT_NE(dialog, nullptr);
      // The Delete button is hidden for the new mark that this command opens the dialog with.
      EXPECT_FALSE(dialog->m_root->Gadget(CGVTEditMarkRoot::kDeleteId)->HasEffectiveStyle(GSTYLE_VISIBLE));
      dialog->m_root->Gadget(CGVTEditMarkRoot::kTitleId)->SetText("Valve");
      ok ? PressEnter(dlg) : Click(dlg, dialog->m_root->Gadget(CGVTEditMarkRoot::kCancelId));
    });
    ASSERT_TRUE(doc.OnCommand(vt_ui::ID_APPEND_MARK));
    EXPECT_EQ(d->GetMarkDataManager()->CountChildren(), ok ? 1 : 0);
  }
  // The mark takes the cursor time, the bit of the current group and the user source.
  auto* mark = static_cast<CGVantrelMarkData*>(d->GetMarkDataManager()->GetFirstChild());
  EXPECT_EQ(mark->GetTitle(), "Valve");
  EXPECT_EQ(mark->GetTime(), t);
  EXPECT_EQ(mark->m_groupMask, uint64_t(1) << d->GetCurrentGroupIndex());
  EXPECT_EQ(mark->m_source, MARK_SOURCE_USER);
}

TEST_F(ViewDialogsTest, GraphColourCommand) {
  struct Case {
    const char* what;
    int end;  // 1 OK, 0 Enter, 2 Cancel
    bool changed;
  };
  // Each case gets a fresh document, so a change stored by one case cannot show up in the next.
  for (const Case c : {Case{"OK", 1, true}, Case{"Enter", 0, true}, Case{"Cancel", 2, false}}) {
    SCOPED_TRACE(c.what);
    CVantrelDoc doc;
    CGVantrelDoc* d = doc.GetGadgetDocument();
    d->m_gridColour = 0x02112233, d->m_backColour = 0x02445566;
    vt::OnNextDialog(CDlgGraphColor::kTemplateId, [&](vt::DialogWindow& dlg) {
      auto* dialog = dynamic_cast<CDlgGraphColor*>(&dlg);
      EXPECT_EQ(dlg.GetWindowText(), "Graph color setting");
      EXPECT_GE(dlg.GetClientRect().Width(), 190);
      CGVTGraphColorRoot* root = dialog->m_root;
      uint32_t grid = 0, back = 0;
      root->GetGraphColours(&grid, &back);
      EXPECT_EQ(grid, 0x02112233u);
      EXPECT_EQ(back, 0x02445566u);
      root->SetGraphColours(0x00AABBCC, 0x00DDEEFF);
      if (c.end == 0)
        PressEnter(dlg);
      else
        Click(dlg, GadgetOf(root, c.end == 1 ? CGVTGraphColorRoot::kOkId : CGVTGraphColorRoot::kCancelId));
    });
    ASSERT_TRUE(doc.OnCommand(vt_ui::ID_GRAPH_COLOURS));
    // OK and Enter store both colours and set the modified flag; Cancel leaves both colours and
    // the flag as they were.
    EXPECT_EQ(d->m_gridColour, c.changed ? 0x00AABBCCu : 0x02112233u);
    EXPECT_EQ(d->m_backColour, c.changed ? 0x00DDEEFFu : 0x02445566u);
    EXPECT_EQ(doc.IsModified(), c.changed);
  }
}

// Counts the wheel turns that reach a dialog's root, and passes them on.
class WheelCounter : public vt::HostClient {
 public:
  // A null root still counts the turn, but the call then reports it as not handled.
  explicit WheelCounter(vt::HostClient* root) : root_(root) {}
  bool OnMouseWheel(uint32_t flags, int32_t delta, int32_t x, int32_t y) override {
    ++wheels;
    return root_ && root_->OnMouseWheel(flags, delta, x, y);
  }
  int wheels = 0;

 private:
  vt::HostClient* root_;
};

// The counter stands in for the host's client while a cell editor is open. A wheel sent to the
// editor's own Qt widget must reach the client once, which shows that the editor passes the turn
// on to the dialog.
TEST_F(ViewDialogsTest, TheWheelOverACellEditorOfGeneralDisplaySettingsScrollsTheDialog) {
  CVantrelDoc doc;
  bool shown = false;
  vt::OnNextDialog(CDlgGraphConfiguration::kTemplateId, [&](vt::DialogWindow& dlg) {
    shown = true;
    vt::HostClient* root = dlg.Host()->Client();
    WheelCounter counter(root);
    dlg.Host()->SetClient(&counter);
    auto editor = dlg.Host()->CreateEdit(false, 10000, vt::Rect{10, 10, 100, 30});
    editor->Show(true);
    QWidget* field = static_cast<vt::QtInPlaceEdit*>(editor.get())->Widget();
    // An angle delta of -120 on the vertical axis is one wheel notch.
    QWheelEvent wheel(QPointF(5, 5), QPointF(15, 15), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(field, &wheel);
    EXPECT_EQ(counter.wheels, 1);
    // The editor is dropped and the old client put back before the dialog ends, because the
    // counter is local to this callback and the host must not keep a pointer to it.
    editor.reset();
    dlg.Host()->SetClient(root);
    dlg.EndDialog(2);
  });
  ASSERT_TRUE(doc.OnCommand(vt_ui::ID_DISPLAY_SETTINGS));
  EXPECT_TRUE(shown);
}

TEST_F(ViewDialogsTest, PrintSettingsCommand) {
  // 127 two-byte characters and one of one byte fill the comment's 256-byte field with its
  // terminator: the box takes them all, and the block keeps the comment whole.
  std::string comment;
  for (int i = 0; i < 127; ++i) comment += "\xC3\xA9";
  comment += "z";
  struct Case {
    const char* what;
    int end;  // 1 OK, 0 Enter, 2 Cancel
    bool stored;
  };
  for (const Case c : {Case{"OK", 1, true}, Case{"Enter", 0, true}, Case{"Cancel", 2, false}}) {
    SCOPED_TRACE(c.what);
    CVantrelDoc doc;
    CGVantrelDoc* d = doc.GetGadgetDocument();
    // The comment is set to a known text first, so the dialog's opening value and the Cancel case
    // can both be checked against it.
    vt::SPrintSettings before = d->GetPrintSettings();
    before.comment = "before";
    d->SetPrintSettings(before);
    vt::OnNextDialog(CDlgPrintConfig::kTemplateId, [&](vt::DialogWindow& dlg) {
      CGVTPrintConfigRoot* root = dynamic_cast<CDlgPrintConfig*>(&dlg)->m_root;
      EXPECT_EQ(dlg.GetWindowText(), "Print Settings");
      CGPrimitive* span = root->Gadget(CGVTPrintConfigRoot::kSpanId);
      CGPrimitive* hours = root->Gadget(CGVTPrintConfigRoot::kHoursId);
      std::string text;
      root->Gadget(CGVTPrintConfigRoot::kCommentId)->GetText(&text);
      EXPECT_EQ(text, "before");
      EXPECT_FALSE(hours->HasEffectiveStyle(GSTYLE_ACTIVE));
      // "Set freely" enables the hours; another span disables them and keeps their value.
      span->SetValue(5);
      span->FireEvent(GEVENT_CHANGED);
      EXPECT_TRUE(hours->HasEffectiveStyle(GSTYLE_ACTIVE));
      hours->SetValue(7);
      span->SetValue(2);
      span->FireEvent(GEVENT_CHANGED);
      EXPECT_FALSE(hours->HasEffectiveStyle(GSTYLE_ACTIVE));
      span->SetValue(5);
      span->FireEvent(GEVENT_CHANGED);
      root->Gadget(CGVTPrintConfigRoot::kRangeId)->SetValue(1);
      root->Gadget(CGVTPrintConfigRoot::kThicknessId)->SetValue(4);
      root->Gadget(CGVTPrintConfigRoot::kCommentId)->SetText(comment);
      if (c.end == 0)
        PressEnter(dlg);
      else
        Click(dlg, root->Gadget(c.end == 1 ? CGVTPrintConfigRoot::kOkId : CGVTPrintConfigRoot::kCancelId));
    });
    // The flag is cleared before the command, and it stays clear after it, even when the settings
    // were stored.
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(doc.OnCommand(vt_ui::ID_PRINT_SETTINGS));
    const vt::SPrintSettings& after = d->GetPrintSettings();
    EXPECT_EQ(after.pageSpan, c.stored ? 5 : before.pageSpan);
    EXPECT_EQ(after.hoursPerPage, c.stored ? 7 : before.hoursPerPage);
    EXPECT_EQ(after.range, c.stored ? 1 : 0);
    EXPECT_EQ(after.thickness, c.stored ? 4 : before.thickness);
    EXPECT_EQ(after.comment, c.stored ? comment : "before");
    // The document's print comment follows the stored settings in every case.
    EXPECT_EQ(d->m_printComment, after.comment);
    EXPECT_FALSE(doc.IsModified());
  }
}

// The name box keeps 32 of 40 typed characters. A blank name is refused by both Enter and OK, so
// the dialog stays visible. A name with spaces at both ends is stored trimmed, in the dialog and
// in its root.
TEST_F(ViewDialogsTest, GraphNameIsTrimmedAndNeverBlank) {
  CDlgGraphNameInput dialog(0);
  dialog.m_name = "Graph 1";
  vt::OnNextDialog(CDlgGraphNameInput::kTemplateId, [&](vt::DialogWindow& d) {
    EXPECT_EQ(d.GetWindowText(), "Save graph as");
    CGPrimitive* box = GadgetOf(dialog.m_root, CGVTGraphNameInputRoot::kNameId);
    std::string text;
    box->GetText(&text);
    EXPECT_EQ(text, "Graph 1");
    box->SetText(std::string(40, 'n'));
    box->GetText(&text);
    EXPECT_EQ(text.size(), 32u);
    box->SetText("   ");
    PressEnter(d);
    Click(d, GadgetOf(dialog.m_root, CGVTGraphNameInputRoot::kOkId));
    EXPECT_TRUE(d.IsWindowVisible());
    box->SetText("  Line 2 morning ");
    Click(d, GadgetOf(dialog.m_root, CGVTGraphNameInputRoot::kOkId));
  });
  ASSERT_EQ(dialog.DoModal(), 1);
  EXPECT_EQ(dialog.m_name, "Line 2 morning");
  EXPECT_EQ(dialog.m_root->m_name, "Line 2 morning");
}

TEST_F(ViewDialogsTest, MessageGroupBits) {
  // The text walks bits 0-59; bit 60 is every group.
  const struct {
    uint64_t mask;
    const char* text;
  } texts[] = {
      {0, "No"},
      {1, "1"},
      {0x5, "1,3"},
      {uint64_t(1) << 60, "ALL"},
      {(uint64_t(1) << 60) | 0x2, "ALL,2"},
      {(uint64_t(1) << 59) | (uint64_t(1) << 38), "39,60"},
      {uint64_t(1) << 61, "No"},
  };
  // Bit n shows as n + 1, so 0x5 gives "1,3". Bit 60 shows as ALL, and bit 61 on its own shows as
  // "No".
  for (const auto& t : texts) EXPECT_EQ(MessageGroupText(t.mask), t.text) << t.mask;
  // Write groups 1-60 are bits 0-59; others set nothing. Cell 0 is bit 60, cell e bit e - 1.
  const struct {
    int group;
    uint64_t bit;
  } groups[] = {{0, 0}, {1, 1}, {39, uint64_t(1) << 38}, {60, uint64_t(1) << 59}, {61, 0}, {64, 0}, {-1, 0}};
  // Group g gives bit g - 1, so group 39 gives 1 << 38. Groups 0, 61, 64 and -1 give no bit.
  for (const auto& g : groups) EXPECT_EQ(MessageGroupBit(g.group), g.bit) << g.group;
  EXPECT_EQ(MessageGroupCellBit(0), uint64_t(1) << 60);
  EXPECT_EQ(MessageGroupCellBit(39), uint64_t(1) << 38);
  EXPECT_EQ(MessageGroupCellBit(40), 0u);

  // A recording of five display groups, the fourth unused, and a message written to groups 1
  // and 62: the batch's mask of group 1 has bit 0 only.
  recgen::NewerFile file = RecordingFile(1, 1, 10, kBaseMs, 1000);
  // The file's own groups are cleared first, so only the five display groups added here exist.
  file.groups.clear();
  for (int16_t n = 1; n <= 5; ++n) {
    recgen::NewerGroup g;
    g.number = n;
    g.inUse = n == 4 ? 0 : 1;
    g.name = "Line " + std::to_string(n);
    g.places[0] = 1;
    file.groups.push_back(g);
  }
  recgen::NewerMessage m;
  m.dataNo = 3, m.groupMask = 0x1 | (uint64_t(1) << 61), m.text = "high", m.user = "op";
  file.messages = {m};
  Store(file, "A.DAE");
  EXPECT_EQ(CGVantrelMarkDataManager::GetBatchMessageGroupMask(RecordingGuid(1).ToText(), 1), 0x1u);

  // The mask holds bit 60 (all groups, cell 0), bit 0 (cell 1), bit 4 (cell 5) and bit 50, and it
  // is split into its low and high 32 bits for the dialog.
  const uint64_t mask = (uint64_t(1) << 60) | 0x1 | (uint64_t(1) << 4) | (uint64_t(1) << 50);
  CDlgSelectGroup dialog(0);
  dialog.m_maskLow = uint32_t(mask);
  dialog.m_maskHigh = uint32_t(mask >> 32);
  dialog.m_batchId = RecordingGuid(1);
  vt::OnNextDialog(CDlgSelectGroup::kTemplateId, [&](vt::DialogWindow& d) {
    CGVTSelectGroupRoot* root = dialog.m_root;
    EXPECT_EQ(d.GetClientRect(), (vt::Rect{0, 0, 481, 196}));
    for (int e = 0; e < kMessageGroupCells; ++e) {
      SCOPED_TRACE(e);
      // Cells 1 to 5 are active, but not cell 4, whose group is unused; each active cell shows
      // "Line" and its number.
      const bool used = e <= 5 && e != 4;
      EXPECT_EQ(root->IsCellActive(e), used);
      EXPECT_EQ(root->CellText(e), e == 0 ? "All Groups" : used ? "Line " + std::to_string(e) : "");
      EXPECT_EQ(root->IsToggled(e), e == 0 || e == 1 || e == 5);
    }
    // Clearing cell 5 and setting cell 3 leaves bits 60, 0 and 2, which is the mask checked after
    // the dialog.
    root->SetToggled(5, false);
    root->SetToggled(3, true);
    PressEnter(d);
  });
  ASSERT_EQ(dialog.DoModal(), 1);
  // The new mask replaces the old one: bit 50 (no cell) is gone.
  EXPECT_EQ(dialog.m_root->GetSelectedGroups(), (uint64_t(1) << 60) | 0x1 | 0x4);

  // Without a batch only "All Groups" shows.
  CDlgSelectGroup none(0);
  none.m_maskLow = 0x3;
  vt::OnNextDialog(CDlgSelectGroup::kTemplateId, [&](vt::DialogWindow& d) {
    EXPECT_TRUE(none.m_root->IsCellActive(0));
    for (int e = 1; e < kMessageGroupCells; ++e) EXPECT_FALSE(none.m_root->IsCellActive(e)) << e;
    Click(d, GadgetOf(none.m_root, CGVTSelectGroupRoot::kCancelId));
  });
  EXPECT_EQ(none.DoModal(), 2);
}

}  // namespace
}  // namespace document_test
