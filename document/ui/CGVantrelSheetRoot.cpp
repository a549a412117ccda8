// CGVantrelSheetRoot: building the tab row, binding the sheet to the current group, the hint
// table and the trend sheet's hooks (see CGVantrelSheetRoot.h).
#include "document/ui/CGVantrelSheetRoot.h"

#include <memory>
#include <string>
#include <vector>

#include "document/CGVantrelMarkData.h"
#include "document/ui/CGVantrelGraphRoot.h"
#include "document/ui/CursorTimesAnnouncement.h"
#include "document/ui/GraphKeyboard.h"
#include "document/ui/GroupTabPages.h"
#include "document/ui/MarkEditor.h"
#include "document/ui/WholeCheckWait.h"
#include "gadget/CGSkPageController.h"
#include "platform/gui/Announcement.h"
#include "platform/gui/HostWindow.h"
#include "trend/CGNgSDigital.h"
#include "trend/CGNgSTimeLine.h"
#include "trend/NgHooks.h"

// The root's record is declared with CGSkRoot as its base, so IsKindOfClass checks on
// CGVantrelSheetRoot go through this record.
GADGET_DEFINE_RECORD(CGVantrelSheetRoot, CGSkRoot)

namespace {

// ShowCurrentGroup walks this many tab pages; an index with no page or no group is skipped.
constexpr int kGroupCount = 50;
// The style given to shown tab pages and to the sheet; style 0 is used for the ones kept hidden.
constexpr int kShown = 3;
constexpr int kMaxTabWidth = 256;
constexpr uint32_t kIdsTime = 5001;

// Splits the tick time into whole seconds and a fraction through ToTime64, the form the sheet's
// row lookup takes.
PreciseTime ToPrecise(TickTime t) {
  PreciseTime p;
  t.ToTime64(&p.seconds, &p.fraction);
  return p;
}

// The help text is the group name twice, on two lines.
void SetPageTitle(CGTabPage* page, const std::string& name) {
  page->m_title = name;
  page->SetHelpText((name + "\n" + name).c_str());
}

}  // namespace

// Gives null for a null gadget or for a root of another class, so every hook can return at once.
CGVantrelSheetRoot* SheetRootOf(CGCore* gadget) {
  CGCore* root = gadget ? gadget->GetRoot() : nullptr;
  return root && IsKindOfClass(root, GCLASS(CGVantrelSheetRoot)) ? static_cast<CGVantrelSheetRoot*>(root)
                                                                 : nullptr;
}

CGVantrelSheetRoot::CGVantrelSheetRoot(CGVantrelDoc* doc, vt::HostWindow* host)
    : CGSkRoot(doc, host, 1), doc_(doc) {
  // The root takes the host's size at once, before Build makes its children.
  SizeToHost();
}

const SGClassInfo* CGVantrelSheetRoot::GetClassInfo() const { return GCLASS(CGVantrelSheetRoot); }

// The sheet's skin, bitmaps, time title id and three hooks are set before the tab pages are built.
// A keyboard handler is made only when no focus exists, so a second call keeps the first one.
void CGVantrelSheetRoot::Build() {
  SetNgSheetSkin(DefaultNgSheetSkin());
  SetNgSheetBitmaps(DefaultNgSheetBitmaps());
  SetNgSheetTimeTitleIds(kIdsTime, 0);
  SetNgSheetMarkClickCallback(&OnMarkClickHook);
  SetNgSheetColumnSelectCallback(&OnColumnSelectHook);
  SetNgSheetRowSelectCallback(&OnRowSelectHook);

  controller_ = vt::BuildGroupTabPages(this, doc_, kMaxTabWidth);
  controller_->AddEventCallback(GEVENT_CHANGED, &OnTabChanged, nullptr, 0);
  if (!GetKeyFocus()) SetKeyFocus(std::make_unique<vt::GraphKeyboard>(this));
}

void CGVantrelSheetRoot::Layout() {
  // Only the first child is laid out, at the root's full width and height; any later children keep
  // their bounds.
  if (CGPrimitive* first = static_cast<CGPrimitive*>(GetFirstChild()))
    first->SetBounds(0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
}

CGNgSDigital* CGVantrelSheetRoot::FindSheet() const {
  return static_cast<CGNgSDigital*>(FindByClass(GCLASS(CGNgSDigital)));
}

void CGVantrelSheetRoot::MarkModified() {
  if (auto* owner = static_cast<vt::GraphDocumentOwner*>(doc_->GetDocument())) owner->SetModifiedFlag(true);
}

void CGVantrelSheetRoot::ScrollToTime(PreciseTime t) {
  CGNgSDigital* sheet = FindSheet();
  // A seconds value of -1 means no time. A time with no matching row (FindRow below 0) leaves the
  // scroll where it is.
  if (!sheet || !sheet->m_timeSource || t.seconds == -1) return;
  const int row = sheet->m_timeSource->FindRow(t);
  if (row >= 0) sheet->ScrollToLine(row);
}

void CGVantrelSheetRoot::ApplyCursors(bool toCursorB) {
  CGNgSDigital* sheet = FindSheet();
  if (!sheet) return;
  PreciseTime a, b;
  // A result of -1 means no cursors: the selection is cleared with the same -1 marker that
  // ScrollToTime ignores.
  if (doc_->GetCursorTimes(&a, &b) == -1) {
    sheet->SetSelectionTimes(PreciseTime{-1, 0.0}, PreciseTime{-1, 0.0});
    return;
  }
  sheet->SetSelectionTimes(a, b);
  const TickTime on = toCursorB ? doc_->GetCursorBTime() : doc_->GetCursorATime();
  // A cursor with zero ticks is treated as unset, so the sheet does not scroll for it.
  if (on.ticks != 0) ScrollToTime(ToPrecise(on));
}

void CGVantrelSheetRoot::ShowCurrentGroup(bool toTimePosition) {
  if (!controller_) return;
  for (int i = 0; i < kGroupCount; ++i) {
    CGTabPage* page = controller_->PageAt(i);
    CGVantrelGroupData* g = doc_->GetGroup(i);
    if (!page || !g) continue;
    // Pages of groups without channels get style 0, which hides their tabs.
    page->SetStyle(g->GetChannelCount() > 0 ? kShown : 0);
    SetPageTitle(page, g->GetName());
  }
  const int current = doc_->GetCurrentGroupIndex();
  controller_->SetValue(current);
  CGVantrelGroupData* g = doc_->GetCurrentGroup();
  CGTabPage* page = controller_->PageAt(current);
  CGNgSDigital* sheet = FindSheet();
  // With no current group or page, only the controller value has changed; the sheet stays where it
  // was.
  if (!g || !page) return;
  if (g->GetChannelCount() == 0) {
    // The sheet is released only when it sits in the current page; a sheet in another page is left
    // alone.
    if (sheet && sheet->GetParent() == page) sheet->Release();
    Repaint();
    return;
  }
  if (!sheet) {
    // The first call makes the sheet inside the current page; later calls move the one sheet from
    // its old page.
    sheet = new CGNgSDigital(page, 0, 0, 0, 0, current, kShown, 1, 16, 0, 18);
    sheet->Build();
  } else {
    sheet->Detach();
    sheet->LinkAsLastChild(page);
    sheet->SetStyle(kShown);
  }
  sheet->SetId(current);

  // The vector is refilled before SetChannels, so the pointer the sheet keeps is taken from the
  // new contents.
  channels_.clear();
  for (int i = 0; i < g->GetChannelCount(); ++i) channels_.push_back(g->GetChannel(i));
  sheet->SetChannels(int(channels_.size()), channels_.data());
  sheet->SelectColumn(g->GetSelectedChannelIndex());
  // EnsureRowTime gives the group's row source, making it if needed. The line count is read only
  // after the marks are handed over.
  CGVantrelNgTime& rows = g->EnsureRowTime();
  sheet->SetTimeSource(&rows);
  // The marks made so far: a load still under way (a group added to the window) goes on in
  // turns of the event loop, and the rows take its marks part by part (HINT_MARKS_LOADED).
  g->SetRowMarks(doc_->GetLoadedMarks());
  doc_->CompleteMarksLater();
  sheet->SetLineCount(rows.GetRowCount());
  sheet->ResetSelection(1);
  sheet->ShowAlarms(doc_->m_alarmsShown);
  sheet->SetPadding(doc_->m_sheetPadding);
  sheet->SetNameKind(doc_->m_tagMode);
  PreciseTime a, b;
  // Without cursors both ends become -1, so the selection is cleared, as in ApplyCursors.
  if (doc_->GetCursorTimes(&a, &b) == -1) a = b = PreciseTime{-1, 0.0};
  sheet->SetSelectionTimes(a, b);
  doc_->ShowSelectedChannelProperties();
  LayoutTree();
  // A reload (false) scrolls to cursor B; a time-position change (true) scrolls to the time
  // position. Zero ticks means no scroll.
  const TickTime to = toTimePosition ? doc_->GetTimePosition() : doc_->GetCursorBTime();
  if (to.ticks != 0) ScrollToTime(ToPrecise(to));
  RedrawPrimitive(this);
}

void CGVantrelSheetRoot::OnUpdate(int hint, void* data) {
  // The sheet and group are looked up once for every hint, before the switch.
  CGNgSDigital* sheet = FindSheet();
  CGVantrelGroupData* g = doc_->GetCurrentGroup();
  switch (hint) {
    case HINT_CURSOR_A:
      // Cursor A scrolls to A's row; cursor B and both cursors scroll to B's row.
      ApplyCursors(false);
      Repaint();
      break;
    case HINT_CURSOR_B:
    case HINT_CURSORS:
      ApplyCursors(true);
      Repaint();
      break;
    case HINT_RELOADED:
      // These rebuilds run only when data is non-null; OnTabChanged passes the document as data.
      if (data) ShowCurrentGroup(false);
      break;
    case HINT_TIME_POSITION:
      if (data) ShowCurrentGroup(true);
      break;
    case HINT_MARK_ADDED:
    case HINT_MARKS_DELETED:
    case HINT_MARK_CHANGED:
      // The marks held: a load under way goes on in turns, its later parts taken as they come.
      if (g) g->SetRowMarks(doc_->GetLoadedMarks());
      Repaint();
      break;
    case HINT_MARKS_LOADED:
      // The rows show every mark: a part's marks are taken beside them, and shown with the
      // rest of the load's at its end.
      if (!g) break;
      g->TakeLoadedRowMarks(doc_->GetLoadedMarks());
      // While parts are still pending, the taken marks wait: they are shown and repainted only
      // after the last part arrives.
      if (doc_->GetLoadedMarks()->HasPendingLoads()) break;
      g->ShowTakenRowMarks();
      Repaint();
      break;
    case HINT_TAG_MODE:
      if (sheet) sheet->SetNameKind(doc_->m_tagMode);
      Repaint();
      break;
    case HINT_ALARMS_SHOWN:
      if (sheet) sheet->ShowAlarms(doc_->m_alarmsShown);
      Repaint();
      break;
    case HINT_DAYLIGHT_SAVING:
    case HINT_STORED_DAMAGE:
      // Rows are read at each paint: a copy found damaged shows its rows without values.
      Repaint();
      break;
    case HINT_CHANNEL_SELECTED:
      // A channel change redraws only the sheet, not the whole root.
      if (sheet && g) {
        sheet->SelectColumn(g->GetSelectedChannelIndex());
        sheet->LayoutTree();
        RedrawPrimitive(sheet);
      }
      break;
    default:
      // Hints not handled here go to CGSkRoot.
      CGSkRoot::OnUpdate(hint, data);
      break;
  }
}

void CGVantrelSheetRoot::OnSize(int32_t cx, int32_t cy) {
  CGSkRoot::OnSize(cx, cy);
  // The base class handles the resize first, then the tree is laid out again at the new size.
  LayoutTree();
}

void CGVantrelSheetRoot::OnPaint(vt::DeviceContext& dc, const vt::Rect& area) {
  CGSkRoot::OnPaint(dc, area);
  // Every paint asks the document for a later check of the shown files.
  doc_->CheckShownFilesLater();
}

void CGVantrelSheetRoot::Copy() {
  // Nothing is copied unless ValuesMayLeave agrees.
  if (vt_ui::ValuesMayLeave(doc_)) doc_->CopyCursorRangeToClipboard();
}

void CGVantrelSheetRoot::ActivateWindow() { BringOwnerToFront(); }

void CGVantrelSheetRoot::SetPadding(int mode) {
  CGNgSDigital* sheet = FindSheet();
  // Without a sheet, the document's padding setting and modified flag stay as they are.
  if (!sheet) return;
  // The mode is stored narrowed to uint8_t and marks the document as modified.
  doc_->m_sheetPadding = uint8_t(mode);
  MarkModified();
  sheet->SetPadding(mode);
  Repaint();
}

void CGVantrelSheetRoot::StepTabRow() {
  const int current = doc_->GetCurrentGroupIndex();
  controller_->SetValue(current);
  if (CGTabPage* page = controller_->PageAt(current)) {
    // With no current group, the page gets an empty title and help text.
    SetPageTitle(page, doc_->GetCurrentGroup() ? doc_->GetCurrentGroup()->GetName() : std::string());
    page->SetStyle(kShown);
  }
}

void CGVantrelSheetRoot::AppendGroup() {
  const int first = doc_->FirstEmptyGroup();
  // A negative result means no group is empty, and group 0 becomes current.
  doc_->SetCurrentGroup(first < 0 ? 0 : first);
  StepTabRow();
  Repaint();
  // The graph view's tab row takes the same step; its panel stays as it is.
  for (CGCore* c = doc_->GetFirstChild(); c; c = doc_->NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGVantrelGraphRoot))) {
      auto* graph = static_cast<CGVantrelGraphRoot*>(c);
      CGSkPageController* tabs = graph->GetPageController();
      if (!tabs) continue;
      tabs->SetValue(doc_->GetCurrentGroupIndex());
      if (CGTabPage* page = tabs->PageAt(doc_->GetCurrentGroupIndex())) {
        SetPageTitle(page, doc_->GetCurrentGroup() ? doc_->GetCurrentGroup()->GetName() : std::string());
        page->SetStyle(kShown);
      }
      graph->Repaint();
    }
}

void CGVantrelSheetRoot::FollowAppendedGroup() {
  if (!controller_) return;
  StepTabRow();
  if (CGTabPage* page = controller_->PageAt(doc_->GetCurrentGroupIndex()))
    if (auto* sheet = static_cast<CGPrimitive*>(page->FindByClass(GCLASS(CGNgSDigital)))) sheet->SetStyle(0);
  Repaint();
}

bool CGVantrelSheetRoot::CanPrint() {
  CGVantrelGroupData* g = doc_->GetCurrentGroup();
  // EnsureRowTime may build the row source just to count its rows. Up to 5242880 rows can be
  // printed.
  return g && g->GetChannelCount() > 0 && g->EnsureRowTime().GetRowCount() <= kPrintRowLimit;
}

// ---- hooks ----

void CGVantrelSheetRoot::OnMarkClickHook(CGPrimitive* source, int, int) {
  CGVantrelSheetRoot* root = SheetRootOf(source);
  CGNgSDigital* sheet = root ? root->FindSheet() : nullptr;
  CGVantrelGroupData* g = root ? root->doc_->GetCurrentGroup() : nullptr;
  // The hook acts only when the sheet reads the current group's rows; a sheet bound to another
  // source is ignored.
  if (!sheet || !g || sheet->m_timeSource != &g->GetRowTime()) return;
  CGVantrelNgTime::RowMark row;
  // Only the first mark on the first selected row is looked at; a row without a mark does nothing.
  if (!g->GetRowTime().GetRowFirstMark(sheet->m_selectionFirst, &row)) return;
  // The rows keep the mark's id only: its record is the document's, as it stands now.
  const CGVantrelMarkDataManager* marks = root->doc_->GetMarkDataManager();
  // The first mark record with a matching id is opened in the editor; if no id matches, nothing
  // happens.
  for (CGCore* c = marks->GetFirstChild(); c; c = marks->NextChild(c))
    if (c->GetId() == row.id) {
      SNgMarkData record;
      static_cast<const CGVantrelMarkData*>(c)->ToNgMarkData(&record);
      vt_ui::EditDocumentMark(root->doc_, root->GetHostWindow(), record);
      return;
    }
}

void CGVantrelSheetRoot::OnColumnSelectHook(CGPrimitive* source, int, int) {
  CGVantrelSheetRoot* root = SheetRootOf(source);
  CGNgSDigital* sheet = root ? root->FindSheet() : nullptr;
  CGVantrelGroupData* g = root ? root->doc_->GetCurrentGroup() : nullptr;
  // Clicking the already selected column changes nothing and leaves the modified flag alone.
  if (!sheet || !g || sheet->GetSelectedColumn() == g->GetSelectedChannelIndex()) return;
  root->MarkModified();
  g->SetSelectedChannelIndex(sheet->GetSelectedColumn());
  root->doc_->ShowSelectedChannelProperties();
  // Other windows hear HINT_CHANNEL_SELECTED; this window already shows the new column.
  root->doc_->UpdateAllExceptWindow(root->GetHostWindow(), HINT_CHANNEL_SELECTED, root->doc_);
}

void CGVantrelSheetRoot::OnRowSelectHook(CGPrimitive* source, int, int) {
  CGVantrelSheetRoot* root = SheetRootOf(source);
  CGNgSDigital* sheet = root ? root->FindSheet() : nullptr;
  if (!sheet) return;
  PreciseTime first{-1, 0.0}, last{-1, 0.0};
  sheet->GetSelectionTimes(&first, &last);
  // If the document rejects the times, nothing is marked, broadcast or announced.
  if (!root->doc_->SetCursorsFromTimes(first, last)) return;
  root->MarkModified();
  root->doc_->UpdateAllExceptWindow(root->GetHostWindow(), HINT_CURSORS, root->doc_);
  // The selection's rows are the cursors: a reader on the table hears only the cell it stands
  // on, so where the cursors went is told, once per change, with the rows' times as shown.
  vt::Announce(vt::CursorTimesText(*root->doc_, true, true));
}

void CGVantrelSheetRoot::OnTabChanged(CGPrimitive* source, int, void*) {
  CGVantrelSheetRoot* root = SheetRootOf(source);
  if (!root) return;
  CGVantrelDoc* doc = root->doc_;
  int index = 0;
  root->controller_->GetValue(&index);
  // Choosing the current tab again does nothing.
  if (index == doc->GetCurrentGroupIndex()) return;
  doc->SetCurrentGroup(index);
  root->MarkModified();
  // With the document as data, HINT_RELOADED in each sheet root's OnUpdate passes the non-null
  // check and rebuilds its sheet on the new group.
  doc->UpdateAll(HINT_RELOADED, doc);
  root->MarkModified();
}
