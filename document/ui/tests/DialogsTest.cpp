// The dialog kit's own windows: the folder pickers' checks and refused choices, the progress
// window's Cancel and hiding, and the text widths that builders measure on a dialog's window.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "document/ui/CBrowseForFolder.h"
#include "document/ui/CDlgProgressbar.h"
#include "document/ui/CGVTDialogRoot.h"
#include "document/ui/DocumentAccessProvider.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "gadget/CGLabel.h"
#include "gadget/CGRootMaster.h"
#include "gadget/CGSkPushButton.h"
#include "gadget/GAccessible.h"
#include "gadget/GSkin.h"
#include "gadget/sheet/DialogKeyboard.h"
#include "gadget/sheet/GSheetSkin.h"
#include "gadget/sheet/SheetSkinArt.h"
#include "gadget/skin/SkinArt.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/qt/HostWidget.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/MessageBoxCapture.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"

namespace {

using dialog_test::Click;
using dialog_test::DialogsTest;

SImportFolderEntry Entry(const std::string& path, bool use = true, bool sub = false, int convert = 0) {
  return SImportFolderEntry{use, sub, path, convert};
}

TEST_F(DialogsTest, PickerChecks) {
  SImportFolderEntry table[8];
  table[0] = Entry("/data/in");
  table[2] = Entry("/data/second/");
  struct Case {
    const char* folder;
    int excluded;
    int importCheck;  // 0 usable, 1 refused, 2 already selected
    bool exportable;
  };
  const Case cases[] = {
      {"/data/in", -1, 2, false},
      {"/data/in/", -1, 2, false},     // a trailing separator is the same folder
      {"/data/second", -1, 2, false},  // the table's own trailing separator too
      {"/data/in", 0, 0, false},       // the excluded row is not compared
      {"/Data/in", -1, 0, true},       // names are case-sensitive
      {"/data/in/sub", -1, 0, false},  // inside a table folder: imported, not exported to
      {"/data", -1, 0, true},          // holding a table folder
      {"/data/inbox", -1, 0, true},    // a name that merely starts alike
      {"/", -1, 1, true},
      {"/usr", -1, 1, true},
      {"/usr/share/x", -1, 1, true},
      {"/etc/", -1, 1, true},
      {"/lib64/x", -1, 1, true},
      {"/proc/1", -1, 1, true},
      {"/opt/vantrel/bin", -1, 1, true},    // the program's folder
      {"/opt/vantrel/bin/x", -1, 0, true},  // below it
      {"/home/u/root/Morvane", -1, 1, true},
      {"/home/u/root/Morvane/Vantrel/DATA", -1, 1, false},
      {"/home/u/root/Morvane/Other", -1, 1, true},
      {"/home/u/root", -1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    CBrowseForImportFolder import(0, "");
    import.m_folderTable = table;
    import.m_excludedIndex = c.excluded;
    import.m_programFolder = "/opt/vantrel/bin";
    import.m_programRoot = "/home/u/root";
    import.m_result = c.folder;
    EXPECT_EQ(import.CheckFolder(), c.importCheck);
    CBrowseForExportFolder exporter(0, "");
    exporter.m_folderTable = table;
    exporter.m_programRoot = "/home/u/root";
    exporter.m_result = c.folder;
    EXPECT_EQ(exporter.IsSelectable(), c.exportable);
  }
}

TEST_F(DialogsTest, ARefusedChoiceShowsItsMessageAndCancels) {
  SImportFolderEntry table[8];
  table[0] = Entry("/data/in");
  vt::ScriptedCommonDialogs script;
  vt::MessageBoxCapture boxes;
  script.QueueFolder("/data/in/", true);
  script.QueueFolder("/usr/lib", false);
  script.QueueFolder("/data/new", false);
  CBrowseForImportFolder picker(0, "Select the import folder.");
  picker.m_folderTable = table;
  picker.m_showCheckBox = 1;
  picker.m_initialCheck = 1;
  EXPECT_EQ(picker.DoModal(), 2);
  EXPECT_EQ(picker.DoModal(), 2);
  EXPECT_EQ(picker.DoModal(), 1);
  EXPECT_EQ(picker.m_result, "/data/new");
  EXPECT_EQ(picker.m_checkResult, 0);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_NE(boxes.Boxes()[0].request.text.find("This folder already has been selected."), std::string::npos);
  EXPECT_NE(boxes.Boxes()[1].request.text.find("This folder cannot be selected."), std::string::npos);
  ASSERT_EQ(script.FolderRequests().size(), 3u);
  EXPECT_TRUE(script.FolderRequests()[0].showCheckBox);
  EXPECT_TRUE(script.FolderRequests()[0].initialCheck);
}

TEST_F(DialogsTest, TheProgressWindowCancelsOnceAndHidesOnlyWhatItShowed) {
  auto parent = vt::CreateShownHostWindow(400, 300);
  int calls = 0;
  CDlgProgressbar progress(parent->Handle(), 1);
  progress.m_cancelData = &calls;
  progress.m_cancelFunction = [](void* data) { ++*static_cast<int*>(data); };
  EXPECT_FALSE(progress.IsWindowVisible());
  EXPECT_EQ(progress.GetClientRect().Width(), 302);

  progress.HideProgress();  // nothing shown: nothing changes
  EXPECT_TRUE(progress.IsParentEnabled());

  progress.ShowProgress(3115);
  vt::ProcessGuiEvents();  // the first paint
  EXPECT_EQ(progress.GetWindowText(), "Importing");
  EXPECT_TRUE(progress.IsWindowVisible());
  EXPECT_FALSE(progress.IsParentEnabled());
  CGPrimitive* cancel = static_cast<CGPrimitive*>(progress.m_root->FindByClass(GCLASS(CGSkPushButton)));
  Click(progress, cancel);
  Click(progress, cancel);
  EXPECT_EQ(calls, 1);
  progress.HideProgress();
  EXPECT_FALSE(progress.IsWindowVisible());
  EXPECT_TRUE(progress.IsParentEnabled());
  progress.ShowProgress(99999);  // a missing title is empty
  EXPECT_EQ(progress.GetWindowText(), "");
  Click(progress, cancel);
  EXPECT_EQ(calls, 2);

  // From another thread the hide is posted and happens on the loop.
  std::thread([&] { progress.HideProgress(); }).join();
  EXPECT_TRUE(progress.IsWindowVisible());
  vt::ProcessGuiEvents();
  EXPECT_FALSE(progress.IsWindowVisible());
  EXPECT_TRUE(progress.IsParentEnabled());
}

// Cancel has the keyboard from the moment the window shows, busy or with percentages, and a
// click, Space on it or Escape presses it: the press shows before the cancel function runs (the
// button reads "Cancelling…", greyed, the keyboard still on it), the function runs once however
// often the user presses, also while it runs, and the next run offers Cancel again. A window
// without Cancel ignores Escape.
TEST_F(DialogsTest, AClickSpaceOrEscapePressesCancelWhichHasTheKeyboardAndShowsItAtOnce) {
  auto parent = vt::CreateShownHostWindow(400, 300);
  struct Seen {
    CDlgProgressbar* window = nullptr;
    int calls = 0;
    std::string text;  // the button's, when the cancel function ran
    bool enabled = true;
  } seen;
  CDlgProgressbar progress(parent->Handle(), 1);
  seen.window = &progress;
  progress.m_cancelData = &seen;
  progress.m_cancelFunction = [](void* data) {
    auto* s = static_cast<Seen*>(data);
    ++s->calls;
    CGPrimitive* button = s->window->CancelButton();
    button->GetText(&s->text);
    s->enabled = button->HasEffectiveStyle(GSTYLE_ENABLED);
    // A function that waits for the work lets events in: a press among them changes nothing.
    if (s->calls == 1) s->window->PressCancel();
  };
  auto* host = dynamic_cast<QWidget*>(progress.Host());
  ASSERT_NE(host, nullptr);
  CGPrimitive* cancel = progress.CancelButton();
  ASSERT_NE(cancel, nullptr);
  auto* keys = dynamic_cast<vt::DialogKeyboard*>(progress.m_root->GetKeyFocus());
  ASSERT_NE(keys, nullptr);
  auto key = [&](Qt::Key k) {
    QTest::keyClick(host, k);
    vt::ProcessGuiEvents();
  };
  auto textOf = [](CGPrimitive* gadget) {
    std::string text;
    gadget->GetText(&text);
    return text;
  };
  const struct {
    const char* how;
    bool percent;
    std::function<void()> press;
  } presses[] = {
      {"a click", false, [&] { Click(progress, cancel); }},
      {"Space on Cancel", false, [&] { key(Qt::Key_Space); }},
      {"Escape", false, [&] { key(Qt::Key_Escape); }},
      {"Escape in the percentage mode", true, [&] { key(Qt::Key_Escape); }},
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(p.how);
    seen.calls = 0;
    seen.text.clear();
    seen.enabled = true;
    if (p.percent) {
      progress.m_cancelled = false;  // as a wait clears it
      progress.ShowProgressPercent(61720);
    } else {
      progress.ShowProgress(3115);
    }
    host->setFocus();
    vt::ProcessGuiEvents();
    EXPECT_EQ(keys->Focused(), cancel);
    EXPECT_EQ(textOf(cancel), "Cancel");
    EXPECT_TRUE(cancel->HasEffectiveStyle(GSTYLE_ENABLED));
    EXPECT_FALSE(progress.IsCancelling());
    p.press();
    p.press();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.text, "Cancelling…");
    EXPECT_FALSE(seen.enabled);
    EXPECT_TRUE(progress.IsCancelling());
    EXPECT_EQ(keys->Focused(), cancel);
    // The window stays until the work has stopped and hides it.
    EXPECT_TRUE(progress.IsWindowVisible());
    progress.HideProgress();
    progress.ShowWindow(false);
    progress.EnableParent(true);
  }

  CDlgProgressbar plain(parent->Handle(), 0);
  plain.ShowProgressPercent(61720);
  auto* plainHost = dynamic_cast<QWidget*>(plain.Host());
  plainHost->setFocus();
  QTest::keyClick(plainHost, Qt::Key_Escape);
  vt::ProcessGuiEvents();
  EXPECT_TRUE(plain.IsWindowVisible());
  EXPECT_EQ(plain.CancelButton(), nullptr);
  plain.ShowWindow(false);
  plain.EnableParent(true);
}

TEST_F(DialogsTest, TheBusyBarKeepsAValueAboveItsTop) {
  CGVTProgressbarRoot root(1);
  CGPrimitive* bar = root.Bar();
  ASSERT_NE(bar, nullptr);
  double v = 0;
  for (int tick = 0; tick < 26; ++tick) root.OnTimer(CDlgProgressbar::kBusyTimerId);
  bar->GetValue(&v);
  EXPECT_EQ(v, 104);  // 0, 4, ..., 104 in 26 ticks; the 27th starts again
  root.OnTimer(CDlgProgressbar::kBusyTimerId);
  bar->GetValue(&v);
  EXPECT_EQ(v, 0);
  bar->SetValue(-5.0);
  bar->GetValue(&v);
  EXPECT_EQ(v, 0);
}

// The progress bar of a window as a screen reader finds it; null when none.
QAccessibleInterface* ProgressNodeOf(QAccessibleInterface* parent) {
  for (int i = 0; parent && i < parent->childCount(); ++i) {
    QAccessibleInterface* c = parent->child(i);
    if (!c) continue;
    if (c->role() == QAccessible::ProgressBar) return c;
    if (QAccessibleInterface* found = ProgressNodeOf(c)) return found;
  }
  return nullptr;
}

TEST_F(DialogsTest, TheBusyWindowShowsAReportedFractionFromItsNextTickAndReadsItOut) {
  vt::AccessibleProvider* previousProvider = vt::GetAccessibleProvider();
  InstallGadgetAccessible();
  vt::InstallDocumentAccessible();
  auto parent = vt::CreateShownHostWindow(400, 300);
  int calls = 0;
  CDlgProgressbar progress(parent->Handle(), 1);
  progress.m_cancelData = &calls;
  progress.m_cancelFunction = [](void* data) { ++*static_cast<int*>(data); };
  auto* host = dynamic_cast<vt::HostWidget*>(progress.Host());
  ASSERT_NE(host, nullptr);
  auto* bar = dynamic_cast<CGVTSkProgressBar*>(progress.m_root->Bar());
  ASSERT_NE(bar, nullptr);
  auto tick = [&] {
    progress.m_root->OnTimer(CDlgProgressbar::kBusyTimerId);
    vt::ProcessGuiEvents();
  };
  auto value = [&] {
    double v = -1;
    bar->GetValue(&v);
    return v;
  };
  auto spoken = [&] {
    QAccessibleInterface* node = ProgressNodeOf(QAccessible::queryAccessibleInterface(host));
    if (!node) return std::string("(no bar)");
    // The number a reader's value interface gives agrees with the text it reads.
    QAccessibleValueInterface* number = node->valueInterface();
    EXPECT_NE(number, nullptr);
    const QVariant percent = number ? number->currentValue() : QVariant();
    const std::string text = node->text(QAccessible::Value).toStdString();
    EXPECT_EQ(percent.isValid() ? std::to_string(percent.toInt()) + " %" : std::string(), text);
    return text;
  };
  // Whether the bar's middle row is painted alike at two places along the bar (x in tenths).
  auto paintedAlike = [&](int a, int b) {
    vt::Rect r;
    bar->GetAbsoluteRect(&r);
    const QImage& image = host->FrontImage();
    const double scale = double(image.width()) / host->width();
    const int y = int((r.top + r.bottom) / 2 * scale);
    auto at = [&](int tenths) {
      return image.pixel(int((r.left + 3 + (r.Width() - 6) * tenths / 10) * scale), y);
    };
    return at(a) == at(b);
  };

  progress.ShowProgress(5030);
  // The test ticks the window by hand: its own 50 ms tick, which a loaded machine lets fall between
  // two looks, would move the sweep or show the report before the look that says it must not.
  host->KillTimer(CDlgProgressbar::kBusyTimerId);
  vt::ProcessGuiEvents();
  tick();
  // Before any report: the sweep, whose place says nothing to a reader.
  EXPECT_FALSE(bar->IsFilled());
  EXPECT_EQ(value(), 4);
  EXPECT_EQ(spoken(), "");

  // A worker's report is only stored: the window shows it at its next tick, not before.
  std::thread([&] { progress.ReportDone(3, 8); }).join();
  EXPECT_FALSE(bar->IsFilled());
  EXPECT_EQ(value(), 4);
  tick();
  EXPECT_TRUE(bar->IsFilled());
  EXPECT_EQ(value(), 37.5);
  EXPECT_EQ(spoken(), "38 %");
  // Filled up to three eighths: a tenth and three tenths in look alike, six tenths is the trough.
  EXPECT_TRUE(paintedAlike(1, 3));
  EXPECT_FALSE(paintedAlike(3, 6));
  if (const char* folder = std::getenv("VT_SCREENSHOT_DIR")) {
    EXPECT_TRUE(host->FrontImage().save(QString::fromUtf8(folder) + "/progress_fraction.png"));
  }
  // Further ticks keep the fraction; later reports move it; more than all is all.
  tick();
  EXPECT_EQ(value(), 37.5);
  progress.ReportDone(8, 8);
  tick();
  EXPECT_EQ(value(), 100);
  EXPECT_EQ(spoken(), "100 %");
  progress.ReportDone(9, 8);
  tick();
  EXPECT_EQ(value(), 100);
  // Cancel works as ever while the fraction shows.
  Click(progress, static_cast<CGPrimitive*>(progress.m_root->FindByClass(GCLASS(CGSkPushButton))));
  EXPECT_EQ(calls, 1);
  progress.HideProgress();

  // The next run starts on the sweep again; a report of no work changes nothing.
  progress.ShowProgress(5030);
  progress.ReportDone(1, 0);
  tick();
  EXPECT_FALSE(bar->IsFilled());
  EXPECT_EQ(value(), 4);
  EXPECT_EQ(spoken(), "");
  progress.HideProgress();
  vt::SetAccessibleProvider(previousProvider);
}

TEST_F(DialogsTest, TextWidthsAreMeasuredInTheLabelFontOnTheDialogWindow) {
  const uint32_t ids[] = {3205, 3006};  // "Status", "Management area name"
  // A dialog whose window is not made yet lends no context: 6 pixels a character.
  vt::DialogWindow dialog(1, 0, vt::DialogWindow::Kind::Tool);
  EXPECT_EQ(vt::DialogTextContext(dialog).get(), nullptr);
  EXPECT_EQ(MeasureTextWidth(nullptr, "Status", 20), 56);
  EXPECT_EQ(MeasureResourceTextWidth(ids[0], nullptr, 20), 56);
  EXPECT_EQ(GetWidestTextWidth(nullptr, ids, 2, 20), 140);

  ASSERT_TRUE(dialog.Create());
  vt::DialogTextContext context(dialog);
  vt::DeviceContext* dc = context.get();
  ASSERT_NE(dc, nullptr);
  // No texts: 0, whatever the margin and the context.
  for (vt::DeviceContext* on : {static_cast<vt::DeviceContext*>(nullptr), dc}) {
    EXPECT_EQ(GetWidestTextWidth(on, ids, 0, 20), 0);
    EXPECT_EQ(GetWidestTextWidth(on, nullptr, 2, 20), 0);
  }
  // On the window: the text's width in the font the dialogs' labels are drawn with, and the
  // window's own font selected again afterwards.
  const std::string windowFont(dc->CurrentFont().Log().FaceName());
  const int windowHeight = dc->CurrentFont().Log().height;
  auto* label = new CGLabel(g_rootMaster, 0, 0, 100, 20, 0, 1, 0x02000000, uint32_t(3205));  // the master's
  const vt::Font* old = dc->SelectFont(label->GetFont(0)->GetFont());
  const int drawn = dc->GetTextExtent("Status").cx, wide = dc->GetTextExtent(std::string(30, 'W')).cx;
  dc->SelectFont(old);
  EXPECT_EQ(MeasureTextWidth(dc, "Status", 20), drawn + 20);
  EXPECT_EQ(MeasureResourceTextWidth(ids[0], dc, 20), drawn + 20);
  EXPECT_EQ(MeasureTextWidth(dc, std::string(30, 'W'), 5), wide + 5);
  EXPECT_GT(wide, 30 * 6);  // capitals are wider than the guess
  EXPECT_EQ(dc->CurrentFont().Log().FaceName(), windowFont);
  EXPECT_EQ(dc->CurrentFont().Log().height, windowHeight);
}

}  // namespace
