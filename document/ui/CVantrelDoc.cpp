// CVantrelDoc: the graph document's ownership, the save prompt and the document's commands.
#include "document/ui/CVantrelDoc.h"

#include <algorithm>

#include "document/ui/CDlgEditMark.h"
#include "document/ui/CDlgGraphConfiguration.h"
#include "document/ui/CDlgGraphNameInput.h"
#include "document/ui/CVantrelFromToRange.h"
#include "document/ui/CVantrelViewBase.h"
#include "document/ui/MarkEditor.h"
#include "document/ui/ToolWindowRepeater.h"
#include "document/ui/TrendConversionCommand.h"
#include "document/ui/WindowEntryPlacement.h"
#include "gadget/CGRootMaster.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/StringTable.h"

using namespace vt_ui;

namespace {

// CVantrelDoc owns the graph document, which its constructor creates with itself as owner, and
// fills two replaceable hooks, saveAs and editDisplaySettings, with the real dialogs. Menu
// commands pass through OnCommand in a fixed order: the cursor-search table, then the trend
// conversions, then File > Close, then a switch that mostly calls the graph document.
// OnUpdateCommand follows the same order to set enabled and checked states. SaveModified and
// CloseDocument share closeAnswered_, so a close started from the menu asks its save question once
// and the last view then closes without a second prompt.
vt::WindowHandle MainWindowHandle() {
  vt::GraphWindowHost* host = vt::GetGraphWindowHost();
  return host ? host->GetMainWindow() : 0;
}

// Does nothing without a host; it is called only after a save-as hook reported that something was
// saved.
void NotifySavedGraphLists() {
  if (vt::GraphWindowHost* host = vt::GetGraphWindowHost())
    host->NotifyListDocument(vt::kListNotifySavedGraphs);
}

// Maps a view to its kind by dynamic type and returns 0 for any other class, so CloseViewsExcept
// closes such a view unless the list holds 0.
int ViewKind(const vt::View* view) {
  if (dynamic_cast<const CVantrelGraphView*>(view)) return kGraphViewKind;
  if (dynamic_cast<const CVantrelListView*>(view)) return kListViewKind;
  if (dynamic_cast<const CVantrelSheetView*>(view)) return kSheetViewKind;
  return 0;
}

}  // namespace

// The tool-window repeaters are added here, before any view exists, so hints reach those windows
// from the first update on.
CVantrelDoc::CVantrelDoc() : gadgetDoc_(std::make_unique<CGVantrelDoc>(g_rootMaster, this)) {
  // The graph window's own mark dialog, unless another editor (a test's) stands in.
  if (!vt_ui::GetMarkEditor()) vt_ui::SetMarkEditor(&vt_ui::DialogMarkEditor::Instance());
  // Its hints reach the cursor-control and statistics windows through these.
  vt::AddToolWindowRepeaters(gadgetDoc_.get());
  // False without a graph document; the name dialog is owned by the main window, or by 0 when
  // there is no host.
  saveAs = [this] {
    return gadgetDoc_ && gadgetDoc_->SaveGraphAs(
                             [](std::string* name) { return vt_ui::AskGraphName(MainWindowHandle(), name); });
  };
  // Any DoModal result other than 1 returns false and leaves both reports untouched. StoreValues
  // copies the controls into the record before the reports are read. Without a dialog root the
  // reports are false and 0.
  editDisplaySettings = [](SGraphConfiguration& record, bool* messageGroupsChanged, uint64_t* removedGroups) {
    CDlgGraphConfiguration dialog(&record);
    if (dialog.DoModal() != 1) return false;
    dialog.StoreValues();
    *messageGroupsChanged = dialog.m_root && dialog.m_root->m_messageGroupsChanged;
    *removedGroups = dialog.m_root ? dialog.m_root->m_removedGroups : 0;
    return true;
  };
}

// The views to close are collected first and closed afterwards. Example: graph and list views with
// kinds {graph} close the list; with kinds {} both are collected, then pop_back keeps the list
// view open.
void CVantrelDoc::CloseViewsExcept(const std::vector<int>& kinds) {
  std::vector<vt::View*> closing;
  for (vt::View* v : GetViews())
    if (std::find(kinds.begin(), kinds.end(), ViewKind(v)) == kinds.end()) closing.push_back(v);
  // The window's last view stays, whatever the record says.
  if (closing.size() == GetViews().size() && !closing.empty()) closing.pop_back();
  // A view without a frame is skipped and stays open.
  for (vt::View* v : closing)
    if (vt::ViewFrame* frame = v->GetFrame()) frame->Close();
}

// The saved-graph lists are told only when the hook exists and reports a save.
void CVantrelDoc::SaveGraphAs() {
  if (saveAs && saveAs()) NotifySavedGraphLists();
}

void CVantrelDoc::EditDisplaySettings() {
  CGVantrelDoc* d = gadgetDoc_.get();
  if (!d || !editDisplaySettings) return;
  // The view's state goes into the graph document first, so that the record filled next starts
  // from what is currently shown.
  if (vt::GraphViewLink* view = d->GetGraphView()) view->StoreViewState();
  SGraphConfiguration record;
  d->FillGroupEntries(record);
  bool messageGroupsChanged = false;
  uint64_t removedGroups = 0;
  // Cancel leaves the graph document unchanged; only OK applies the record together with the
  // dialog's two reports.
  if (!editDisplaySettings(record, &messageGroupsChanged, &removedGroups)) return;
  d->ApplyDisplaySettings(record, messageGroupsChanged, removedGroups);
}

CVantrelDoc::~CVantrelDoc() = default;

// The second argument is ignored, and the title becomes the full path.
void CVantrelDoc::SetPathName(const std::string& path, bool) {
  path_ = path;
  SetTitle(path);
}

bool CVantrelDoc::SaveModified() {
  if (closeAnswered_) return true;
  // The layout check runs before IsModified, so a changed set of views can make the document count
  // as modified.
  if (gadgetDoc_) gadgetDoc_->CheckWindowLayout();
  if (!IsModified()) return true;
  std::string text = vt::LoadString(61699);
  // Only the first "%1" is replaced by the title.
  if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, GetTitle());
  vt::WindowHandle owner = 0;
  if (vt::GraphWindowHost* host = vt::GetGraphWindowHost()) owner = host->GetMainWindow();
  switch (vt::MessageBox(owner, text, "", vt::kMbYesNoCancel | vt::kMbIconWarning)) {
    case vt::kIdNo:
      return true;
    case vt::kIdYes:
      if (!saveAs || !saveAs()) return false;
      NotifySavedGraphLists();
      return true;
    // Cancel, or any other answer, keeps the window open.
    default:
      return false;
  }
}

void CVantrelDoc::CloseDocument() {
  if (!SaveModified()) return;
  // The other views go first without a question (none is the last); the last one then closes
  // the document, which is gone once it did.
  std::vector<vt::View*> views = GetViews();
  // With no views left, nothing more happens after the question has been answered.
  if (views.empty()) return;
  vt::View* last = views.back();
  views.pop_back();
  for (vt::View* v : views)
    if (vt::ViewFrame* frame = v->GetFrame()) frame->Close();
  vt::ViewFrame* lastFrame = last->GetFrame();
  if (!lastFrame) return;
  // Set before the last Close, so the SaveModified that this close triggers returns true without
  // asking again.
  closeAnswered_ = true;
  // After a successful Close the document may no longer exist, so members are touched only when
  // Close failed.
  if (!lastFrame->Close()) closeAnswered_ = false;  // still open: later closes ask again
}

void CVantrelDoc::OnCloseDocument() {
  // A running trend conversion is cancelled and joined before the views go.
  if (gadgetDoc_) vt::CloseTrendConversion(*gadgetDoc_);
}

namespace {

enum class Search { Alarm, Mark, Data };

struct SearchCommand {
  int id;
  Search kind;
  bool forward;
  bool cursorB;
};

// Each id gives a kind, a direction and a cursor. Example: ID_MARK_LEFT_B is Mark, backward,
// cursor B, which ends in SearchMarkBackward(true).
constexpr SearchCommand kSearches[] = {
    {ID_ALARM_RIGHT_A, Search::Alarm, true, false}, {ID_ALARM_LEFT_A, Search::Alarm, false, false},
    {ID_ALARM_RIGHT_B, Search::Alarm, true, true},  {ID_ALARM_LEFT_B, Search::Alarm, false, true},
    {ID_MARK_RIGHT_A, Search::Mark, true, false},   {ID_MARK_LEFT_A, Search::Mark, false, false},
    {ID_MARK_RIGHT_B, Search::Mark, true, true},    {ID_MARK_LEFT_B, Search::Mark, false, true},
    {ID_DATA_RIGHT_A, Search::Data, true, false},   {ID_DATA_LEFT_A, Search::Data, false, false},
    {ID_DATA_RIGHT_B, Search::Data, true, true},    {ID_DATA_LEFT_B, Search::Data, false, true},
};

// A linear scan of the twelve entries; nullptr for an id that is not a search.
const SearchCommand* FindSearch(int id) {
  for (const SearchCommand& s : kSearches)
    if (s.id == id) return &s;
  return nullptr;
}

}  // namespace

bool CVantrelDoc::OnSearchCommand(int id) {
  const SearchCommand* s = FindSearch(id);
  CGVantrelDoc* d = gadgetDoc_.get();
  if (!s) return false;
  // A search id counts as handled even without a graph document, so it never falls through to the
  // other handlers.
  if (!d) return true;
  switch (s->kind) {
    case Search::Alarm:
      s->forward ? d->SearchAlarmForward(s->cursorB) : d->SearchAlarmBackward(s->cursorB);
      break;
    case Search::Mark:
      s->forward ? d->SearchMarkForward(s->cursorB) : d->SearchMarkBackward(s->cursorB);
      break;
    case Search::Data:
      // For data, forward moves to the end of the data and backward to its start.
      s->forward ? d->SearchDataEnd(s->cursorB) : d->SearchDataStart(s->cursorB);
      break;
  }
  return true;
}

bool CVantrelDoc::UpdateSearchCommand(int id, vt::CommandStatus& status) const {
  const SearchCommand* s = FindSearch(id);
  const CGVantrelDoc* d = gadgetDoc_.get();
  if (!s) return false;
  // Without a cursor all twelve searches are disabled. For other ids false is returned and status
  // is left as it was.
  const bool cursor = d && d->HasCursor();
  switch (s->kind) {
    case Search::Alarm:
      status.enabled = cursor && d->AreAlarmsShown();
      break;
    case Search::Mark:
      status.enabled = cursor && d->HasMarks();
      break;
    case Search::Data:
      status.enabled = cursor && d->CountGroupsWithData() > 0;
      break;
  }
  return true;
}

void CVantrelDoc::AppendMarkAtCursor() {
  CGVantrelDoc* d = gadgetDoc_.get();
  vt_ui::MarkEditor* editor = vt_ui::GetMarkEditor();
  PreciseTime a, b;
  // Only cursor A's time is used; a result of -1 from GetCursorTimes means there is no cursor to
  // mark.
  if (!d || !editor || d->GetCursorTimes(&a, &b) == -1) return;
  SNgMarkData record;
  // The mark joins the document only when the editor reports kMarkEditOk.
  if (editor->Append(a, d->GetCurrentGroupIndex(), &record) == vt_ui::kMarkEditOk) d->AppendMark(record);
}

void CVantrelDoc::ShowRangeFromTo() {
  CGVantrelDoc* d = gadgetDoc_.get();
  vt_ui::FromToPicker* picker = vt_ui::GetFromToPicker();
  if (!d || !picker) return;
  PreciseTime start, end;
  d->GetShownRange(&start, &end);
  // The picker starts from the shown range in whole seconds, and Accept puts the two ends in order
  // before they are shown.
  vt_ui::CVantrelFromToRange range(start.seconds, end.seconds);
  if (!picker->Run(range)) return;
  range.Accept();
  d->ShowTimeRange(range.From(), range.To());
}

bool CVantrelDoc::OnCommand(int id) {
  CGVantrelDoc* d = gadgetDoc_.get();
  // Without a graph document every id, File > Close included, is reported as unhandled.
  if (!d) return false;
  if (OnSearchCommand(id) || vt::RunTrendConversionCommand(*d, id)) return true;
  if (id == ID_FILE_CLOSE) {
    CloseDocument();  // the document may be gone now
    return true;
  }
  switch (id) {
    case ID_APPEND_MARK:
      AppendMarkAtCursor();
      return true;
    case ID_TIME_FROM_TO:
      ShowRangeFromTo();
      return true;
    case ID_SAVE_GRAPH:
      d->SaveGraph();
      return true;
    case ID_SAVE_GRAPH_AS:
      SaveGraphAs();
      return true;
    case ID_DISPLAY_SETTINGS:
      EditDisplaySettings();
      return true;
    case ID_ERASE_CURSOR:
      d->EraseCursors();
      return true;
    case ID_PRINT_SETTINGS:
      EditPrintSettings();
      return true;
    case ID_GRAPH_COLOURS:
      EditGraphColours();
      return true;
    case ID_VIEW_ALARM:
      d->SetAlarmsShown(!d->AreAlarmsShown());
      return true;
    case ID_VIEW_LEGEND:
      d->SetLegendShown(!d->IsLegendShown());
      return true;
    case ID_TAG_CHANNEL:
      // Tag modes 0, 1 and 2 stand for channel, name and number; OnUpdateCommand checks the item
      // with the same mapping.
      d->SetTagMode(0);
      return true;
    case ID_TAG_NAME:
      d->SetTagMode(1);
      return true;
    case ID_TAG_NUMBER:
      d->SetTagMode(2);
      return true;
    case ID_DELETE_MARK:
      d->DeleteMarksInCursorRange();
      return true;
    default:
      return false;
  }
}

bool CVantrelDoc::OnUpdateCommand(int id, vt::CommandStatus& status) {
  CGVantrelDoc* d = gadgetDoc_.get();
  const int groups = d ? d->CountGroupsWithData() : 0;
  const bool cursor = d && d->HasCursor();
  // Search ids are settled first, with their own cursor rules.
  if (UpdateSearchCommand(id, status)) return true;
  if (id == ID_FILE_CLOSE) {
    status.enabled = true;
    return true;
  }
  switch (id) {
    case ID_SAVE_GRAPH:
    case ID_SAVE_GRAPH_AS:
    case ID_PRINT_SETTINGS:
    case ID_TIME_FROM_TO:
    case ID_DISPLAY_SETTINGS:
      // These commands need at least one group with data.
      status.enabled = groups > 0;
      return true;
    case ID_CONVERT_EXCEL:
    case ID_CONVERT_TEXT:
      // focus_ is 1 only while a view of this document has the keyboard focus (see SetFocusFlag).
      status.enabled = groups > 0 && focus_ == 1;
      return true;
    case ID_ERASE_CURSOR:
    case ID_DELETE_MARK:
      status.enabled = cursor;
      return true;
    case ID_APPEND_MARK:
      // Enabled only for a single set cursor point. Example: A = B = 1000 ticks enables it; A =
      // 1000 and B = 2000, or A = 0, disable it.
      status.enabled =
          d && d->GetCursorATime().ticks != 0 && d->GetCursorATime().ticks == d->GetCursorBTime().ticks;
      return true;
    case ID_GRAPH_COLOURS:
      status.enabled = d != nullptr;
      return true;
    case ID_VIEW_ALARM:
      status.checked = d && d->AreAlarmsShown();
      return true;
    case ID_VIEW_LEGEND:
      status.checked = d && d->IsLegendShown();
      return true;
    case ID_TAG_CHANNEL:
    case ID_TAG_NAME:
    case ID_TAG_NUMBER:
      // Example: ID_TAG_NAME maps to 1, so the item is checked when GetTagMode() returns 1.
      status.checked = d && d->GetTagMode() == (id == ID_TAG_CHANNEL ? 0 : id == ID_TAG_NAME ? 1 : 2);
      return true;
    default:
      return false;
  }
}
