// Every gadget dialog worked with the keyboard alone, through key events on its host widget:
// Tab and Shift+Tab visit every control once, in order, and wrap, every control a screen reader
// reads is on the walk, in the order it reads them, the focused control is ringed on the
// window, Space presses the focused button, Enter and Escape end the dialog as its OK and Cancel
// do, a character typed on a field ringed with its editor closed goes into the field as typed;
// and the automatic-import folder dialog's every command (Create, the cells of its table,
// the line selection and Delete) is reached and worked without the mouse, its table walked by
// the one table keyboard and read cell by cell as the Control window's is.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AccessibleEventLog.h"
#include "GadgetDialogCases.h"
#include "TypedKeys.h"
#include "app/dialogs/CDlgDefaultCnf.h"
#include "app/dialogs/CDlgDstConfig.h"
#include "app/dialogs/CDlgFileConvert.h"
#include "app/dialogs/CDlgImportFolder.h"
#include "document/ui/CDlgDataConvert.h"
#include "document/ui/CDlgEditMark.h"
#include "document/ui/CDlgGraphColor.h"
#include "document/ui/CDlgGraphConfiguration.h"
#include "document/ui/CDlgGraphNameInput.h"
#include "document/ui/CDlgPrintConfig.h"
#include "document/ui/CDlgSelectGroup.h"
#include "document/ui/DocumentAccessProvider.h"
#include "document/ui/testing/DialogTestFixture.h"
#include "gadget/CGButton.h"
#include "gadget/CGComboBox.h"
#include "gadget/CGGroupBox.h"
#include "gadget/CGRoot.h"
#include "gadget/CGSkPageController.h"
#include "gadget/ClassRecords.h"
#include "gadget/GAccessible.h"
#include "gadget/sheet/CGSKeyGadget.h"
#include "gadget/sheet/CGSheetArray.h"
#include "gadget/sheet/DialogKeyboard.h"
#include "gadget/sheet/GSheetAccessible.h"
#include "platform/gui/DialogWindow.h"
#include "platform/gui/FocusRing.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/qt/HostAccessible.h"
#include "platform/gui/qt/HostWidget.h"
#include "platform/gui/testing/GuiTestSupport.h"
#include "platform/gui/testing/ScriptedCommonDialogs.h"

namespace {

using dialog_test::DialogsTest;
using dialog_test::GadgetOf;
using Stop = vt::DialogKeyboard::Stop;
using StopKind = vt::DialogKeyboard::StopKind;

constexpr QRgb kRing = 0xFF0050A0;  // the ring's colour on the window

CGRoot* RootOf(vt::DialogWindow& d) { return dynamic_cast<CGRoot*>(d.Host()->Client()); }

vt::DialogKeyboard* KeyboardOf(vt::DialogWindow& d) {
  CGRoot* root = RootOf(d);
  return root ? dynamic_cast<vt::DialogKeyboard*>(root->GetKeyFocus()) : nullptr;
}

// A key as the keyboard gives it: to whatever has the focus in the dialog (the host, or the
// in-place editor open over a field); then the posted end of an edit is let through, and what it
// posts in turn (never a fixed time, which a loaded machine may not give).
// Waits until the keyboard's focus is in the dialog. A dialog is activated through the event loop
// after it shows, and a field that opens typing (the graph name) gets the focus then: a key sent
// before would reach the window without it (on a slow machine, a sanitizer's build under load).
void AwaitFocusIn(vt::DialogWindow& d) {
  auto* host = dynamic_cast<QWidget*>(d.Host());
  vt::PumpUntil(
      [&] {
        QWidget* focus = QApplication::focusWidget();
        return !host || (focus && (focus == host || host->isAncestorOf(focus)));
      },
      30000);
}

// The dialog's keyboard once the keyboard has come to the dialog and landed there.
vt::DialogKeyboard* SettledKeyboard(vt::DialogWindow& d) {
  AwaitFocusIn(d);
  EXPECT_TRUE(vt::RunPostedCalls());
  return KeyboardOf(d);
}

// Ends the dialog with 3 as it goes, if it is still open: the dialog ends however the checks end.
using DialogEnd = std::unique_ptr<vt::DialogWindow, void (*)(vt::DialogWindow*)>;
DialogEnd EndsWith3(vt::DialogWindow& d) {
  return DialogEnd(&d, [](vt::DialogWindow* w) {
    if (w->IsWindowVisible()) w->EndDialog(3);
  });
}

void Key(vt::DialogWindow& d, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  auto* host = dynamic_cast<QWidget*>(d.Host());
  QWidget* focus = QApplication::focusWidget();
  QWidget* target = focus && host && (focus == host || host->isAncestorOf(focus)) ? focus : host;
  QTest::keyClick(target, key, mods);
  EXPECT_TRUE(vt::RunPostedCalls());
}

// Ring pixels inside a rectangle of the window.
int RingPixels(vt::DialogWindow& d, const vt::Rect& r) {
  const QImage& image = dynamic_cast<vt::HostWidget*>(d.Host())->FrontImage();
  int n = 0;
  for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x)
      n += image.pixel(x, y) == kRing ? 1 : 0;
  return n;
}

vt::Rect RectOf(CGPrimitive* p) {
  vt::Rect r;
  p->GetAbsoluteRect(&r);
  return r;
}

struct Case {
  const char* name;
  int templateId;
  std::function<int()> run;
  std::vector<int> mustReach;  // gadget ids the walk must visit
  int cancelId;                // the button that ends the dialog with 2
  int enterResult;             // what Enter on the dialog gives; -1: an editor open for typing takes
                               // Enter and Escape (the edit ends, Escape does nothing), the dialog stays
};

// The gadgets of the controls a screen reader finds in the dialog, in its reading order (first
// appearance; a sheet's column stands for its cells, a table walked by cells for all of them):
// what the keyboard must reach.
std::vector<CGPrimitive*> ReadControls(vt::DialogWindow& d) {
  std::vector<CGPrimitive*> out;
  std::set<CGPrimitive*> tables;
  if (vt::DialogKeyboard* keys = KeyboardOf(d))
    for (const Stop& s : keys->Stops())
      if (s.kind == StopKind::Table) tables.insert(s.gadget);
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
    if (!iface || !iface->isValid()) return;
    const QAccessible::State state = iface->state();
    auto* drawn = dynamic_cast<vt::DrawnAccessible*>(iface);
    const bool acts = iface->actionInterface() && !iface->actionInterface()->actionNames().isEmpty();
    // A control scrolled out of the view of a dialog larger than the screen offers its actions
    // once Tab has scrolled it in: it is read, and must be reached, all the same.
    if (drawn && (acts || state.offscreen) && state.focusable && !state.disabled) {
      auto* gadget = reinterpret_cast<CGPrimitive*>(drawn->Key().owner);
      if (QAccessibleTableCellInterface* cell = iface->tableCellInterface())
        if (auto* table = dynamic_cast<vt::DrawnAccessible*>(cell->table());
            table && tables.count(reinterpret_cast<CGPrimitive*>(table->Key().owner)))
          gadget = reinterpret_cast<CGPrimitive*>(table->Key().owner);
      if (std::find(out.begin(), out.end(), gadget) == out.end()) out.push_back(gadget);
    }
    for (int i = 0; i < iface->childCount(); ++i) walk(iface->child(i));
  };
  walk(QAccessible::queryAccessibleInterface(dynamic_cast<QWidget*>(d.Host())));
  return out;
}

struct Walk {
  std::vector<CGPrimitive*> read;
  std::vector<CGPrimitive*> visited;
  std::vector<CGPrimitive*> stops;
  std::vector<CGPrimitive*> clicked;  // the stops Space works as a click (fields take typing)
  std::vector<CGPrimitive*> backwards;
  std::set<int> reached;  // the ids of the controls visited (a dialog may delete its root when it ends)
  std::map<const CGPrimitive*, std::string> names;  // each stop's and read control's class and id
  bool ringOnButton = false, ringLeftButton = false, hasToggle = false, toggled = false;
};

// Tabs once round (and once more), checks the ring on the first push button, Shift+Tabs round,
// Space on the first check box or radio button that is off; then Tab to Cancel and Space.
Walk WalkDialog(vt::DialogWindow& d, int cancelId) {
  Walk w;
  vt::DialogKeyboard* keys = KeyboardOf(d);
  if (!keys) return w;
  // A field that opens typing (the graph name) holds the focus first: Tab out of it.
  for (const Stop& s : keys->Stops()) {
    w.stops.push_back(s.gadget);
    if (s.kind != StopKind::Field && s.kind != StopKind::CellField) w.clicked.push_back(s.gadget);
  }
  w.read = ReadControls(d);
  for (const auto* list : {&w.stops, &w.read})
    for (CGPrimitive* p : *list)
      w.names[p] = std::string(p->GetClassInfo()->name) + " " + std::to_string(p->GetId());
  const size_t n = w.stops.size();
  for (size_t i = 0; i <= n; ++i) {
    Key(d, Qt::Key_Tab);
    w.visited.push_back(keys->Focused());
    const auto& all = keys->Stops();
    const auto at =
        std::find_if(all.begin(), all.end(), [&](const Stop& s) { return s.gadget == keys->Focused(); });
    if (!w.ringOnButton && at != all.end() && at->kind == StopKind::Button) {
      CGPrimitive* button = keys->Focused();
      w.ringOnButton = RingPixels(d, RectOf(button)) > 0;
      Key(d, Qt::Key_Tab);
      w.visited.push_back(keys->Focused());
      ++i;
      w.ringLeftButton = RingPixels(d, RectOf(button)) == 0;
    }
  }
  for (CGPrimitive* p : w.visited)
    if (p) w.reached.insert(p->GetId());
  for (size_t i = 0; i < n; ++i) {
    Key(d, Qt::Key_Tab, Qt::ShiftModifier);
    w.backwards.push_back(keys->Focused());
  }
  for (const Stop& s : keys->Stops()) {
    int before = 0, after = 0;
    if (!IsKindOfClass(s.gadget, GCLASS(CGToggleButton)) || (s.gadget->GetValue(&before), before != 0))
      continue;
    w.hasToggle = true;
    for (size_t i = 0; i < n + 1 && keys->Focused() != s.gadget; ++i) Key(d, Qt::Key_Tab);
    Key(d, Qt::Key_Space);
    s.gadget->GetValue(&after);
    w.toggled = before != after;
    break;
  }
  CGPrimitive* cancel = GadgetOf(RootOf(d), cancelId);
  for (size_t i = 0; i < n + 1 && keys->Focused() != cancel; ++i) Key(d, Qt::Key_Tab);
  if (keys->Focused() == cancel) Key(d, Qt::Key_Space);
  return w;
}

// The controls as a failure shows them: each one's class and id.
std::vector<std::string> Named(const Walk& w, const std::vector<CGPrimitive*>& controls) {
  std::vector<std::string> out;
  for (CGPrimitive* p : controls) {
    const auto at = w.names.find(p);
    out.push_back(at != w.names.end() ? at->second : "none");
  }
  return out;
}

TEST_F(DialogsTest, EveryDialogIsWorkedByKeyboard) {
  // What a screen reader reads of each dialog is what the keyboard must reach.
  InstallGadgetAccessible();
  InstallSheetAccessible();
  SDisplayDefaults defaults{};
  SDstRule rule{};
  vt::SPrintSettings print;
  SImportFolderEntry folders[8];
  folders[0] = SImportFolderEntry{true, false, "/srv/in", 0};
  SDataConvertOption option;
  option.outputPath = "/srv/vantrel/CONVERT/Line 1.txt";
  SGraphConfiguration record;
  record.groups.resize(1);  // a group with one tag has a page
  record.groups[0].SetName("Group 1");
  record.groups[0].tags.resize(1);
  record.groups[0].tags[0].bytes[0] = 1;
  const Case cases[] = {
      {"display defaults",
       CDlgDefaultCnf::kTemplateId,
       [&] { return CDlgDefaultCnf(0, &defaults).DoModal(); },
       {CGVTDefaultConfigRoot::kGridColorId, CGVTDefaultConfigRoot::kBackColorId,
        CGVTDefaultConfigRoot::kOkId},
       CGVTDefaultConfigRoot::kCancelId,
       1},
      {"daylight saving",
       CDlgDstConfig::kTemplateId,
       [&] { return CDlgDstConfig(0, &rule).DoModal(); },
       {CGVTDstConfigRoot::kOkId},
       CGVTDstConfigRoot::kCancelId,
       1},
      {"file conversion",
       CDlgFileConvert::kTemplateId,
       [&] {
         CDlgFileConvert d(0);
         d.m_folder = "/srv/vantrel/CONVERT";
         return d.DoModal();
       },
       {CGVTFileConvertRoot::kBrowseId, CGVTFileConvertRoot::kOkId},
       CGVTFileConvertRoot::kCancelId,
       1},
      {"graph colours",
       CDlgGraphColor::kTemplateId,
       [&] { return CDlgGraphColor(0).DoModal(); },
       {CGVTGraphColorRoot::kGridId, CGVTGraphColorRoot::kBackId, CGVTGraphColorRoot::kOkId},
       CGVTGraphColorRoot::kCancelId,
       1},
      {"mark",
       CDlgEditMark::kTemplateId,
       [&] { return CDlgEditMark(nullptr, 0).DoModal(); },
       {CGVTEditMarkRoot::kTitleId, CGVTEditMarkRoot::kCommentId, CGVTEditMarkRoot::kOkId},
       CGVTEditMarkRoot::kCancelId,
       1},
      {"print settings",
       CDlgPrintConfig::kTemplateId,
       [&] { return CDlgPrintConfig(0, print).DoModal(); },
       {CGVTPrintConfigRoot::kOkId},
       CGVTPrintConfigRoot::kCancelId,
       1},
      {"graph name",
       CDlgGraphNameInput::kTemplateId,
       [&] { return CDlgGraphNameInput(0).DoModal(); },
       {CGVTGraphNameInputRoot::kNameId, CGVTGraphNameInputRoot::kOkId},
       CGVTGraphNameInputRoot::kCancelId,
       -1},
      {"import folders",
       CDlgImportFolder::kTemplateId,
       [&] { return CDlgImportFolder(0, folders, 1).DoModal(); },
       {CGVTImportFolderRoot::kIntervalId, CGVTImportFolderRoot::kSheetId, CGVTImportFolderRoot::kCreateId,
        CGVTImportFolderRoot::kOkId},
       CGVTImportFolderRoot::kCancelId,
       1},
      {"trend conversion",
       CDlgDataConvert::kTemplateId,
       [&] {
         CDlgDataConvert d(0);
         d.SetOption(option);
         return d.DoModal();
       },
       {CGVTDataConvertRoot::kGroupFromId, CGVTDataConvertRoot::kGroupToId, CGVTDataConvertRoot::kCellId,
        CGVTDataConvertRoot::kBrowseId, CGVTDataConvertRoot::kOkId},
       CGVTDataConvertRoot::kCancelId,
       1},
      {"display settings",
       CDlgGraphConfiguration::kTemplateId,
       [&] { return CDlgGraphConfiguration(&record).DoModal(); },
       {CGVTGraphConfigurationRoot::kGroupNameId, CGVTGraphConfigurationRoot::kShownId,
        CGVTGraphConfigurationRoot::kScaleMinId, CGVTGraphConfigurationRoot::kScaleMaxId,
        CGVTGraphConfigurationRoot::kOkId},
       CGVTGraphConfigurationRoot::kCancelId,
       1},
      {"message group",
       CDlgSelectGroup::kTemplateId,
       [&] { return CDlgSelectGroup(0).DoModal(); },
       {CGVTSelectGroupRoot::kOkId},
       CGVTSelectGroupRoot::kCancelId,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Walk walk;
    vt::OnNextDialog(c.templateId, [&](vt::DialogWindow& d) {
      ASSERT_NE(KeyboardOf(d), nullptr);
      AwaitFocusIn(d);
      walk = WalkDialog(d, c.cancelId);
      if (d.IsWindowVisible()) d.EndDialog(3);  // Space on Cancel did not end it
    });
    EXPECT_EQ(c.run(), 2);  // Space on Cancel
    ASSERT_FALSE(walk.stops.empty());
    // Tab visits every control once, in the walk's order from the one after the focus, and
    // wraps to the first; the round is the order a screen reader reads the controls in, and a
    // control it reads that the walk leaves out fails it.
    ASSERT_GT(walk.visited.size(), walk.stops.size());
    ASSERT_FALSE(walk.read.empty());
    std::vector<CGPrimitive*> round(walk.visited.begin(), walk.visited.begin() + long(walk.stops.size()));
    const auto first = std::find(walk.stops.begin(), walk.stops.end(), round.front());
    ASSERT_NE(first, walk.stops.end());
    std::vector<CGPrimitive*> inOrder(first, walk.stops.end());
    inOrder.insert(inOrder.end(), walk.stops.begin(), first);
    EXPECT_EQ(Named(walk, round), Named(walk, inOrder));
    EXPECT_EQ(walk.visited[walk.stops.size()], walk.visited[0]);
    std::vector<CGPrimitive*> readInRound;
    for (CGPrimitive* p : inOrder)
      if (std::find(walk.read.begin(), walk.read.end(), p) != walk.read.end()) readInRound.push_back(p);
    for (CGPrimitive* p : walk.read)
      EXPECT_NE(std::find(round.begin(), round.end(), p), round.end())
          << "a control read but not reached: " << Named(walk, {p}).front();
    // And every stop Tab makes is read as a control a reader can work (a choice cell read as
    // plain text, a radio choice read as a frame, fails it).
    for (CGPrimitive* p : walk.clicked)
      EXPECT_NE(std::find(walk.read.begin(), walk.read.end(), p), walk.read.end())
          << "a control reached but not read as one: " << Named(walk, {p}).front();
    std::vector<CGPrimitive*> readRotated = walk.read;
    if (!readInRound.empty()) {
      const auto start = std::find(readRotated.begin(), readRotated.end(), readInRound.front());
      if (start != readRotated.end()) std::rotate(readRotated.begin(), start, readRotated.end());
    }
    EXPECT_EQ(Named(walk, readInRound), Named(walk, readRotated));
    for (int id : c.mustReach) EXPECT_TRUE(walk.reached.count(id)) << "gadget " << id;
    // Shift+Tab walks the same round backwards, stop by stop from where the Tabs ended.
    const int n = int(walk.stops.size());
    const int at =
        int(std::find(walk.stops.begin(), walk.stops.end(), walk.visited.back()) - walk.stops.begin());
    std::vector<CGPrimitive*> expectedBack;
    for (int k = 0; k < n; ++k) expectedBack.push_back(walk.stops[size_t(((at - 1 - k) % n + n) % n)]);
    EXPECT_EQ(Named(walk, walk.backwards), Named(walk, expectedBack));
    EXPECT_TRUE(walk.ringOnButton);
    EXPECT_TRUE(walk.ringLeftButton);
    EXPECT_EQ(walk.toggled, walk.hasToggle);
  }
  // Enter and Escape on each dialog as its OK and Cancel.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
      vt::OnNextDialog(c.templateId, [&](vt::DialogWindow& d) {
        // An editor open for typing takes Enter itself (it ends the edit); the dialog then gets it.
        AwaitFocusIn(d);
        Key(d, key);
        if (c.enterResult < 0) Key(d, key);
        if (d.IsWindowVisible()) d.EndDialog(3);
      });
      const int result = c.run();
      if (c.enterResult < 0)
        EXPECT_EQ(result, 3);
      else
        EXPECT_EQ(result, key == Qt::Key_Escape ? 2 : c.enterResult);
    }
  }
}

// Every gadget dialog opens with the keyboard on its first control, as a dialog box does, and not
// on the bare window, which a screen reader tells by its title alone: the control is ringed on the
// window and a reader hears the focus come to it. A field is ringed with its editor closed, so
// Escape still cancels the dialog; a dialog that opens typing in a name field keeps its editor
// open there (the editor then takes Escape, as before).
TEST_F(DialogsTest, EveryDialogOpensWithTheKeyboardOnItsFirstControl) {
  InstallGadgetAccessible();
  InstallSheetAccessible();
  const vt_test::GadgetDialogCases cases;
  for (const vt_test::GadgetDialogCase& c : cases.All()) {
    SCOPED_TRACE(c.name);
    vt_test::AccessibleEventLog log;
    bool typing = false;
    vt::OnNextDialog(c.templateId, [&](vt::DialogWindow& d) {
      const DialogEnd end = EndsWith3(d);
      vt::DialogKeyboard* keys = SettledKeyboard(d);
      ASSERT_NE(keys, nullptr);
      auto* host = dynamic_cast<QWidget*>(d.Host());
      QWidget* focus = QApplication::focusWidget();
      ASSERT_NE(focus, nullptr);
      typing = focus != host;
      const std::vector<Stop> stops = keys->Stops();
      ASSERT_FALSE(stops.empty());
      ASSERT_NE(keys->Focused(), nullptr);
      if (!typing) {
        EXPECT_EQ(keys->Focused(), stops.front().gadget)
            << keys->Focused()->GetClassInfo()->name << " " << keys->Focused()->GetId();
        EXPECT_TRUE(keys->RingShown());
        EXPECT_GT(RingPixels(d, keys->FocusRect()), 0);
        // A radio group box's title stands on its frame: the ring goes round its words and
        // strikes through none of them (its top may lie on the line's blank lead, the box
        // beginning there).
        if (auto* box = dynamic_cast<CGSkRadioGroupBox*>(keys->Focused())) {
          vt::MemoryDc dc;
          const vt::Rect words = box->TitleTextRect(&dc);
          EXPECT_EQ(
              RingPixels(d, vt::Rect{words.left, words.top + vt::kFocusRingWidth, words.right, words.bottom}),
              0);
          EXPECT_GT(RingPixels(d, vt::Rect{words.left - 3, words.top, words.right + 3, words.bottom + 3}), 0);
        }
      }
      // What a reader heard last is the control with the focus (the editor open for typing).
      QAccessibleInterface* focused = typing ? QAccessible::queryAccessibleInterface(focus)
                                             : QAccessible::queryAccessibleInterface(host)->focusChild();
      ASSERT_NE(focused, nullptr);
      const auto heard = log.Of(QAccessible::Focus);
      ASSERT_FALSE(heard.empty()) << log.Text();
      EXPECT_EQ(heard.back().object, focused) << log.Text();
      if (!typing) {
        EXPECT_FALSE(heard.back().name.trimmed().isEmpty()) << log.Text();
      }
      if (!typing) Key(d, Qt::Key_Escape);
    });
    const int result = c.run();
    EXPECT_EQ(result, typing ? 3 : 2);
  }
}

// A field ringed with its editor closed (where a dialog opens, or where Enter closed it) takes
// typing at once: a character typed there opens the editor and goes into it, exactly as Space and then the
// same key would have done (whatever the editor does with the text it opens with, such as replacing it when
// it opens selected), and a reader hears the editor under the field's name. Space only opens the editor, and
// a key held with Ctrl types nothing. Each dialog runs from its opening for each way: typed at once, and
// Space first, which is what typing at once must match.
TEST_F(DialogsTest, ARingedFieldTakesTypingAtOnce) {
  InstallGadgetAccessible();
  InstallSheetAccessible();
  const vt_test::GadgetDialogCases cases;
  struct Typed {
    bool onField = false;   // a field that edits as text was reached
    bool openedOn = false;  // the dialog opened ringing it
    std::string text;       // what the editor holds after the key
    std::string before;     // the field's text before the keys
    QString fieldName;      // the ringed field, as a reader heard it
    QString heardName;      // the last focus a reader heard after the key
    bool heardEditor = false;
  };
  // Opens the dialog, then presses keys on it and reads what became of them.
  auto run = [&](const vt_test::GadgetDialogCase& c,
                 const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>& keys) {
    Typed t;
    vt::OnNextDialog(c.templateId, [&](vt::DialogWindow& d) {
      const DialogEnd end = EndsWith3(d);
      vt::DialogKeyboard* board = SettledKeyboard(d);
      ASSERT_NE(board, nullptr);
      auto* host = dynamic_cast<QWidget*>(d.Host());
      if (QApplication::focusWidget() != host || !board->RingShown()) return;  // opened typing
      // The first field that edits as text; the walk's Tab opens its editor and Enter closes it
      // again, leaving it ringed, as where the dialog opens on it.
      const std::vector<Stop> stops = board->Stops();
      const auto first = std::find_if(stops.begin(), stops.end(), [](const Stop& stop) {
        return (stop.kind == StopKind::Field || stop.kind == StopKind::CellField) &&
               !IsKindOfClass(stop.gadget, GCLASS(CGComboBox)) &&
               !IsKindOfClass(stop.gadget, GCLASS(CGSComboBoxs));
      });
      if (first == stops.end()) return;
      CGPrimitive* field = first->gadget;
      t.openedOn = first == stops.begin();
      if (!t.openedOn) {
        for (auto it = stops.begin(); it != first; ++it) Key(d, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), host);
        Key(d, Qt::Key_Return);
      }
      ASSERT_EQ(QApplication::focusWidget(), host);
      ASSERT_EQ(board->Focused(), field);
      ASSERT_TRUE(board->RingShown());
      t.onField = true;
      t.fieldName = QAccessible::queryAccessibleInterface(host)->focusChild()->text(QAccessible::Name);
      field->GetEditText(&t.before);
      vt_test::AccessibleEventLog log;
      QLineEdit* editor = nullptr;
      for (const auto& [key, mods] : keys) {
        Key(d, key, mods);
        editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      }
      if (!editor) return;
      EXPECT_EQ(editor->parentWidget(), host);
      EXPECT_EQ(board->Focused(), field);
      t.text = editor->text().toStdString();
      const auto heard = log.Of(QAccessible::Focus);
      if (heard.empty()) return;
      t.heardName = heard.back().name;
      t.heardEditor = heard.back().object == QAccessible::queryAccessibleInterface(editor);
    });
    EXPECT_EQ(c.run(), 3);
    return t;
  };
  std::set<std::string> typedIn, openedOnField;
  for (const vt_test::GadgetDialogCase& c : cases.All()) {
    SCOPED_TRACE(c.name);
    const Typed typed = run(c, {{Qt::Key_7, Qt::NoModifier}});
    if (!typed.onField) continue;
    typedIn.insert(c.name);
    if (typed.openedOn) openedOnField.insert(c.name);
    const Typed spaced = run(c, {{Qt::Key_Space, Qt::NoModifier}, {Qt::Key_7, Qt::NoModifier}});
    ASSERT_TRUE(spaced.onField);
    EXPECT_NE(typed.text.find('7'), std::string::npos) << typed.text;
    EXPECT_EQ(typed.text, spaced.text);
    EXPECT_TRUE(typed.heardEditor);
    EXPECT_EQ(typed.heardName, typed.fieldName);
    EXPECT_FALSE(typed.fieldName.trimmed().isEmpty());
    // Space opened the editor and typed nothing.
    const Typed space = run(c, {{Qt::Key_Space, Qt::NoModifier}});
    EXPECT_EQ(space.text, space.before);
    // A command key is no typing: the field stays closed.
    const Typed command = run(c, {{Qt::Key_7, Qt::ControlModifier}});
    EXPECT_EQ(command.text, "");
    EXPECT_FALSE(command.heardEditor);
  }
  for (const char* name : {"trend conversion", "print settings", "display settings"})
    EXPECT_EQ(typedIn.count(name), 1u) << name;
  EXPECT_EQ(openedOnField.count("trend conversion"), 1u);
}

// Shift+Tab out of a field's open editor goes back to the control before the field, Tab on to the
// one after it, by the key's own modifiers, whatever the keyboard holds when the key is handled.
// Before, the editor asked the keyboard whether Shift was down: Shift let go right after the key
// made Shift+Tab act as Tab (Append Mark's Title went on to OK). Under a window system (the xvfb
// run) the keyboard holds no Shift while the key says it does.
TEST_F(DialogsTest, TabOutOfAnOpenEditorGoesByTheKeysOwnShift) {
  InstallGadgetAccessible();
  InstallSheetAccessible();
  const vt_test::GadgetDialogCases cases;
  std::set<std::string> tried;
  for (const vt_test::GadgetDialogCase& c : cases.All()) {
    SCOPED_TRACE(c.name);
    for (const Qt::KeyboardModifiers held :
         {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers()}) {
      vt::OnNextDialog(c.templateId, [&](vt::DialogWindow& d) {
        const DialogEnd end = EndsWith3(d);
        vt::DialogKeyboard* board = SettledKeyboard(d);
        ASSERT_NE(board, nullptr);
        auto* host = dynamic_cast<QWidget*>(d.Host());
        const std::vector<Stop> stops = board->Stops();
        const size_t n = stops.size();
        if (n < 3) return;
        size_t at = 0;
        if (QApplication::focusWidget() == host) {
          // The first field that edits as text; Tab to it opens its editor.
          while (at < n &&
                 !(stops[at].kind == StopKind::Field && !IsKindOfClass(stops[at].gadget, GCLASS(CGComboBox))))
            ++at;
          if (at == n) return;
          for (size_t i = 0; i < at; ++i) Key(d, Qt::Key_Tab);
        } else {  // opened typing in its first field
          const auto focused = std::find_if(
              stops.begin(), stops.end(), [&](const Stop& stop) { return stop.gadget == board->Focused(); });
          ASSERT_NE(focused, stops.end());
          at = size_t(focused - stops.begin());
        }
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor || board->Focused() != stops[at].gadget) return;  // the field opens no editor on Tab
        tried.insert(c.name);
        const bool differed = typed_keys::KeyWithModifiersLetGo(
            editor, held == Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, held);
        EXPECT_TRUE(vt::RunPostedCalls());
        if (QGuiApplication::platformName() == QStringLiteral("xcb") && held != Qt::NoModifier) {
          EXPECT_TRUE(differed);
        }
        // Round the dialog's stops, as Tab and Shift+Tab go.
        EXPECT_EQ(board->Focused(), stops[(held == Qt::ShiftModifier ? at + n - 1 : at + 1) % n].gadget)
            << (held == Qt::ShiftModifier ? "Shift+Tab" : "Tab");
      });
      EXPECT_EQ(c.run(), 3);
    }
  }
  EXPECT_EQ(tried.count("mark"), 1u);
}

// Whether gadget lies on page.
bool OnPage(const CGCore* gadget, const CGCore* page) {
  for (const CGCore* c = gadget; c; c = c->GetParent())
    if (c == page) return true;
  return false;
}

// The display settings' pages, one a group, are one stop: the current page's tab, ringed; Right
// and Left change the page as a click on its tab does (and stop at either end), and Tab goes on
// into the page shown.
TEST_F(DialogsTest, TheDisplaySettingsPagesAreChangedFromTheirTab) {
  InstallGadgetAccessible();
  InstallSheetAccessible();
  SGraphConfiguration record;
  record.groups.resize(2);
  for (int g = 0; g < 2; ++g) {
    record.groups[size_t(g)].SetName("Group " + std::to_string(g + 1));
    record.groups[size_t(g)].tags.resize(1);
    record.groups[size_t(g)].tags[0].bytes[0] = 1;
  }
  CDlgGraphConfiguration dialog(&record);
  std::vector<int> pages;  // the current page after each key
  vt::OnNextDialog(CDlgGraphConfiguration::kTemplateId, [&](vt::DialogWindow& d) {
    // The dialog ends however the checks end.
    const std::unique_ptr<vt::DialogWindow, void (*)(vt::DialogWindow*)> end(&d, [](vt::DialogWindow* w) {
      if (w->IsWindowVisible()) w->EndDialog(2);
    });
    CGVTGraphConfigurationRoot* root = dialog.m_root;
    vt::DialogKeyboard* keys = KeyboardOf(d);
    ASSERT_NE(keys, nullptr);
    AwaitFocusIn(d);
    auto* controller = dynamic_cast<CGSkPageController*>(root->Gadget(CGVTGraphConfigurationRoot::kPagesId));
    ASSERT_NE(controller, nullptr);
    for (int i = 0; i < 40 && keys->Focused() != root->Page(0); ++i) Key(d, Qt::Key_Tab);
    ASSERT_EQ(keys->Focused(), root->Page(0));
    EXPECT_GT(RingPixels(d, root->Page(0)->TabRect()), 0);
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Left, Qt::Key_Right}) {
      Key(d, key);
      pages.push_back(controller->m_current);
    }
    EXPECT_EQ(keys->Focused(), root->Page(1));
    EXPECT_GT(RingPixels(d, root->Page(1)->TabRect()), 0);
    // A reader hears the tab the keyboard stands on.
    QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(dynamic_cast<QWidget*>(d.Host()));
    while (focus && focus->focusChild()) focus = focus->focusChild();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->role(), QAccessible::PageTab);
    EXPECT_EQ(focus->text(QAccessible::Name).toStdString(), "Group 2");
    EXPECT_EQ(RingPixels(d, root->Page(0)->TabRect()), 0);
    Key(d, Qt::Key_Tab);
    EXPECT_TRUE(OnPage(keys->Focused(), root->Page(1)));
    Key(d, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(keys->Focused(), root->Page(1));
  });
  EXPECT_EQ(dialog.DoModal(), 2);
  EXPECT_EQ(pages, (std::vector<int>{1, 1, 0, 0, 1}));
}

TEST_F(DialogsTest, ImportFolderCommandsAreReachedWithoutTheMouse) {
  // The keyboard walks what a reader reads of the dialog, as in the program.
  InstallGadgetAccessible();
  InstallSheetAccessible();
  SImportFolderEntry table[8];
  table[0] = SImportFolderEntry{true, false, "/f/0", 0};
  table[1] = SImportFolderEntry{false, true, "/f/1", 2};
  vt::ScriptedCommonDialogs script;
  script.QueueFolder("/f/new", false);
  CDlgImportFolder dialog(0, table, 2);
  vt::OnNextDialog(CDlgImportFolder::kTemplateId, [&](vt::DialogWindow& d) {
    const DialogEnd end = EndsWith3(d);  // a failed check ends the dialog
    CGVTImportFolderRoot* root = dialog.m_root;
    vt::DialogKeyboard* keys = KeyboardOf(d);
    ASSERT_NE(keys, nullptr);
    auto tabTo = [&](CGPrimitive* p) {
      for (int i = 0; i < 30 && keys->Focused() != p; ++i) Key(d, Qt::Key_Tab);
      return keys->Focused() == p;
    };
    // Create: the folder picker, then a new line.
    ASSERT_TRUE(tabTo(root->Gadget(CGVTImportFolderRoot::kCreateId)));
    Key(d, Qt::Key_Space);
    EXPECT_EQ(root->LineCount(), 3);
    // The Use cell of line 1: in the table, Down and Right to it, Space turns it on.
    ASSERT_TRUE(tabTo(root->Sheet()));
    Key(d, Qt::Key_Down);
    Key(d, Qt::Key_Right);
    EXPECT_EQ(keys->FocusedGadget(), root->Column(CGVTImportFolderRoot::kUseId));
    EXPECT_EQ(root->Column(CGVTImportFolderRoot::kUseId)->FocusLine(), 1);
    int use = 0;
    root->Column(CGVTImportFolderRoot::kUseId)->GetLineIntValue(1, &use);
    EXPECT_EQ(use, 0);
    Key(d, Qt::Key_Space);
    root->Column(CGVTImportFolderRoot::kUseId)->GetLineIntValue(1, &use);
    EXPECT_EQ(use, 1);
    EXPECT_GT(RingPixels(d,
                         [&] {
                           vt::Rect cell;
                           root->Column(CGVTImportFolderRoot::kUseId)->GetLineRect(1, &cell);
                           return cell;
                         }()),
              0);
    // Line 0 selected through the line header, then Delete.
    ASSERT_TRUE(tabTo(root->Sheet()));
    Key(d, Qt::Key_Up);
    Key(d, Qt::Key_Home);
    EXPECT_EQ(keys->FocusedGadget(), root->Sheet()->m_lineHeader);
    Key(d, Qt::Key_Space);
    EXPECT_EQ(root->SelectedLine(), 0);
    ASSERT_TRUE(tabTo(root->Gadget(CGVTImportFolderRoot::kDeleteId)));
    Key(d, Qt::Key_Space);
    EXPECT_EQ(root->LineCount(), 2);
    ASSERT_TRUE(tabTo(root->Gadget(CGVTImportFolderRoot::kOkId)));
    Key(d, Qt::Key_Space);
  });
  ASSERT_EQ(dialog.DoModal(), 1);
  SImportFolderEntry stored[8];
  int32_t interval = 0;
  dialog.m_root->StoreValues(stored, &interval);
  EXPECT_EQ(stored[0].folderPath, "/f/1");
  EXPECT_TRUE(stored[0].inUse);  // turned on by Space
  EXPECT_EQ(stored[1].folderPath, "/f/new");
  EXPECT_EQ(stored[2].folderPath, "");
}

// The automatic-import folder table is walked as the Control window's table is, by the same
// table keyboard: Tab reaches it as one stop, on its first cell; Down goes a folder at a time and
// Left / Right / Home / End along the row's cells, staying at the edges. Each cell reached is
// ringed and is what a client is told has the focus, once, read with its column's title (also
// given as its column header) and a switch with its state; a row read whole (as a reader reads
// it on Down) names the folder and the state of each switch. Space on a switch flips it, and the
// cell then reads its new state.
TEST_F(DialogsTest, TheImportFolderTableIsWalkedByCellsEachReadWithItsTitleAndState) {
  InstallGadgetAccessible();
  InstallSheetAccessible();
  vt::InstallDocumentAccessible();
  SImportFolderEntry folders[8];
  folders[0] = SImportFolderEntry{true, false, "/f/0", 0};
  folders[1] = SImportFolderEntry{false, true, "/f/1", 2};
  folders[2] = SImportFolderEntry{true, true, "/f/2", 1};
  CDlgImportFolder dialog(0, folders, 2);
  vt::OnNextDialog(CDlgImportFolder::kTemplateId, [&](vt::DialogWindow& d) {
    const DialogEnd end = EndsWith3(d);
    vt_test::AccessibleEventLog log;
    CGVTImportFolderRoot* root = dialog.m_root;
    vt::DialogKeyboard* keys = SettledKeyboard(d);
    ASSERT_NE(keys, nullptr);
    auto* host = dynamic_cast<QWidget*>(d.Host());
    const auto focusedCell = [&]() -> QAccessibleInterface* {
      QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(host)->focusChild();
      return focus && focus->tableCellInterface() ? focus : nullptr;
    };
    for (int i = 0; i < 12 && keys->Focused() != root->Sheet(); ++i) Key(d, Qt::Key_Tab);
    ASSERT_EQ(keys->Focused(), root->Sheet());
    QAccessibleInterface* cell = focusedCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->tableCellInterface()->rowIndex(), 0);
    EXPECT_EQ(cell->tableCellInterface()->columnIndex(), 0);
    EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("01"));

    struct Step {
      Qt::Key key;
      int row, column;
      const char* name;
    };
    const std::vector<Step> steps = {
        {Qt::Key_Right, 0, 1, "Yes checked"},
        {Qt::Key_Down, 1, 1, "Yes not checked"},
        {Qt::Key_Right, 1, 2, "Folder /f/1"},
        {Qt::Key_Right, 1, 3, "Subfolder checked"},
        {Qt::Key_Up, 0, 3, "Subfolder not checked"},
        {Qt::Key_Up, 0, 3, "Subfolder not checked"},
        {Qt::Key_Right, 0, 4, "Reference"},
        {Qt::Key_End, 0, 5, "Conversion No"},
        {Qt::Key_Right, 0, 5, "Conversion No"},
        {Qt::Key_Down, 1, 5, "Conversion To Text"},
        {Qt::Key_Down, 2, 5, "Conversion To Excel"},
        {Qt::Key_Down, 2, 5, "Conversion To Excel"},
        {Qt::Key_Home, 2, 0, "03"},
        {Qt::Key_Left, 2, 0, "03"},
    };
    std::pair<int, int> was{0, 0};
    for (const Step& s : steps) {
      SCOPED_TRACE(testing::Message()
                   << "key " << std::hex << s.key << std::dec << " to " << s.row << "," << s.column);
      log.Clear();
      Key(d, s.key);
      EXPECT_EQ(keys->Focused(), root->Sheet());
      cell = focusedCell();
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->tableCellInterface()->rowIndex(), s.row);
      EXPECT_EQ(cell->tableCellInterface()->columnIndex(), s.column);
      EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), s.name);
      EXPECT_GT(RingPixels(d, keys->FocusRect()), 0);
      // Heard once where it moved (the cell itself, valid and named), not at all at an edge.
      const bool moved = was != std::pair<int, int>{s.row, s.column};
      int heard = 0;
      for (const auto& h : log.Of(QAccessible::Focus)) heard += h.object == cell && !h.name.isEmpty() ? 1 : 0;
      EXPECT_EQ(heard, moved ? 1 : 0) << log.Text();
      EXPECT_EQ(log.Of(QAccessible::Focus).size(), moved ? 1u : 0u) << log.Text();
      was = {s.row, s.column};
    }

    // Each cell heads its column's title; a row read whole says the folder and each switch's state.
    QAccessibleInterface* table = cell->tableCellInterface()->table();
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface* t = table->tableInterface();
    ASSERT_EQ(t->rowCount(), 3);
    ASSERT_EQ(t->columnCount(), 6);
    QStringList row1;
    for (int column = 0; column < t->columnCount(); ++column) {
      QAccessibleInterface* c = t->cellAt(1, column);
      ASSERT_NE(c, nullptr) << column;
      EXPECT_EQ(c->role(), QAccessible::Cell) << column;
      row1 << c->text(QAccessible::Name);
      const QList<QAccessibleInterface*> titles = c->tableCellInterface()->columnHeaderCells();
      ASSERT_EQ(titles.size(), 1) << column;
      const QString title = titles.front()->text(QAccessible::Name);
      if (column > 0) {
        EXPECT_TRUE(c->text(QAccessible::Name).startsWith(title)) << column;
      }
    }
    EXPECT_EQ(row1.join(" | ").toStdString(),
              "02 | Yes not checked | Folder /f/1 | Subfolder checked | Reference | Conversion To Text");
    // The switches keep their checkable state and their toggle.
    QAccessibleInterface* sub = t->cellAt(1, 3);
    EXPECT_TRUE(sub->state().checkable);
    EXPECT_TRUE(sub->state().checked);
    EXPECT_EQ(sub->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});

    // Space on a switch flips it; the cell reads its new state.
    Key(d, Qt::Key_Up);
    Key(d, Qt::Key_Right);
    Key(d, Qt::Key_Right);
    Key(d, Qt::Key_Right);
    cell = focusedCell();
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->text(QAccessible::Name).toStdString(), "Subfolder checked");
    Key(d, Qt::Key_Space);
    int sub1 = -1;
    root->Column(CGVTImportFolderRoot::kSubfolderId)->GetLineIntValue(1, &sub1);
    EXPECT_EQ(sub1, 0);
    cell = focusedCell();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name).toStdString(), "Subfolder not checked");
    EXPECT_FALSE(cell->state().checked);
    // What the window shows, ringed on that switch, when VT_SCREENSHOT_DIR names a folder for it.
    if (const char* dir = std::getenv("VT_SCREENSHOT_DIR"); dir && *dir)
      dynamic_cast<vt::HostWidget*>(d.Host())->FrontImage().save(
          QString::fromLocal8Bit(dir) + "/import-folder-table-ring.png", "PNG");
    // Space on the Conversion cell opens its drop-down's editor over it.
    Key(d, Qt::Key_End);
    Key(d, Qt::Key_Space);
    EXPECT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_NE(QApplication::focusWidget(), host);
  });
  EXPECT_EQ(dialog.DoModal(), 3);
}

}  // namespace
