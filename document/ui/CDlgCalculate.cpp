// The statistics window, its root and its gadget (see CDlgCalculate.h).
#include "document/ui/CDlgCalculate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/CGVantrelDoc.h"
#include "document/ui/CDlgProgressbar.h"
#include "document/ui/CGVTTimeLabelVolume.h"
#include "document/ui/ToolWindowRepeater.h"
#include "document/ui/ToolWindowTableFit.h"
#include "document/ui/WholeCheckWait.h"
#include "gadget/CGLabel.h"
#include "gadget/CGScrollBar.h"
#include "gadget/CGSkPushButton.h"
#include "gadget/GText.h"
#include "gadget/sheet/CGSkSDigitals.h"
#include "gadget/sheet/CGSkSLine.h"
#include "gadget/sheet/CGSkSheet.h"
#include "msgdesk/Msgdesk.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/PumpUntil.h"
#include "platform/gui/ScopedWaitCursor.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/VirtualKeys.h"

GADGET_DEFINE_RECORD(CGVTCalculate, CGGroup)
GADGET_DEFINE_RECORD(CGVTCalculateRoot, CGVTDialogRoot)

namespace {

constexpr int kWidth = 473, kHeight = 389;
constexpr vt::ColorRef kBackColor = 0x02ECEAE6;
constexpr uint32_t kIdsSection = 3191, kIdsRecalc = 3196, kIdsTitle = 3197, kIdsCopy = 3249;
constexpr uint32_t kIdsCalculating = 32790;
constexpr uint32_t kColumnTitles[4] = {3192, 3193, 3194, 3195};
constexpr int kMsgLongRange = 10016, kMsgFailed = 10220;

// Returns 0 when no graph window host exists. Callers pass the result as the owner of message
// boxes.
vt::WindowHandle MainWindow() {
  vt::GraphWindowHost* host = vt::GetGraphWindowHost();
  return host ? host->GetMainWindow() : 0;
}

// Walks up the parent chain from the gadget to the nearest CGVTCalculate. It returns null when
// there is none, so a stray click copies nothing.
CGVTCalculate* CalculateOf(CGPrimitive* gadget) {
  for (CGCore* c = gadget; c; c = c->GetParent())
    if (IsKindOfClass(c, GCLASS(CGVTCalculate))) return static_cast<CGVTCalculate*>(c);
  return nullptr;
}

// This does not recalculate directly. It forwards kCommandId through the dialog's commandSink.
// Nothing happens if the owning dialog is not a CDlgCalculate or no sink is set.
void OnRecalcClicked(CGPrimitive* source, int, void*) {
  if (auto* dialog = dynamic_cast<CDlgCalculate*>(DialogOf(source)))
    dialog->SendCommand(CDlgCalculate::kCommandId);
}

void OnCopyClicked(CGPrimitive* source, int, void*) {
  if (CGVTCalculate* calculate = CalculateOf(source)) calculate->CopyStatistics();
}

// The channel's owner while its figures are read: everything as the document says, and the
// pending events handled whenever the walk offers (at most every 20 ms).
class PumpingOwner : public vt::NgChannelOwner {
 public:
  // inner may be null. The owner then answers true for padding and 0 for name kind, and drops the
  // batch notices.
  explicit PumpingOwner(vt::NgChannelOwner* inner) : inner_(inner) {}
  bool PadsSheetCells() const override { return inner_ ? inner_->PadsSheetCells() : true; }
  int GetNameKind() const override { return inner_ ? inner_->GetNameKind() : 0; }
  void AddBatchInUse(const vt::Guid& batch) override {
    if (inner_) inner_->AddBatchInUse(batch);
  }
  // Instead of delegating, this pumps the message loop briefly, so the UI keeps answering during a
  // long statistics walk.
  void ProcessPendingEvents() override { vt::PumpBriefly(1); }

 private:
  vt::NgChannelOwner* inner_;
};

// True only when the user picks OK; Cancel gives false and the calculation is abandoned.
bool AskLongRange(vt::WindowHandle owner) {
  return DisplayMessage(owner, kMsgLongRange, vt::kMbOkCancel) == vt::kIdOk;
}

// Name kinds 1 and 2 get their own line title. Any other value, including -1 after ForgetDocument,
// gets the third.
uint32_t LineTitleId(int nameKind) { return nameKind == 1 ? 1010 : nameKind == 2 ? 1011 : 1012; }

// A channel named "Temp" with unit "C" gives "Temp[C]".
std::string ChannelLineText(CGVantrelNgChannel* c, int nameKind) {
  std::string name, unit;
  c->GetName(&name, nameKind);
  c->GetUnit(&unit);
  return name + "[" + unit + "]";
}

}  // namespace

// With a document the title becomes title[graph:group]. A missing current group leaves nothing
// after the colon.
std::string StatisticsTitle(const CGVantrelDoc* doc) {
  std::string title = vt::LoadString(kIdsTitle);
  if (!doc) return title;
  const CGVantrelGroupData* group = doc->GetCurrentGroup();
  return title + "[" + doc->m_graphName + ":" + (group ? group->GetName() : std::string()) + "]";
}

// ---- CGVTCalculate ----

CGVTCalculate::CGVTCalculate(CGCore* root) : CGGroup(root, 0, 0, 0, GSTYLE_ACTIVE, kWidth, kHeight) {
  // A function pointer so the long-range question can be replaced. Recalculate skips the question
  // when it is null.
  m_confirmLongRange = &AskLongRange;
  new CGLabel(this, 1, 1, 80, 45, 0, kAlignCenter, 0x02000000, kIdsSection);
  m_timeA = new CGVTTimeLabelVolume(this, 81, 1, 100, 45, kTimeAId, GSTYLE_VISIBLE);
  new CGLabel(this, 181, 1, 20, 45, 0, 0, 0, kAlignCenter, 0x02000000, 12, "-");
  m_timeB = new CGVTTimeLabelVolume(this, 201, 1, 100, 45, kTimeBId, GSTYLE_VISIBLE);
  auto* recalc = new CGSkPushButton(this, 311, 2, 150, 20, kRecalcId, GSTYLE_ACTIVE, kIdsRecalc);
  recalc->AddEventCallback(GEVENT_CLICKED, &OnRecalcClicked, nullptr, 0);
  auto* copy = new CGSkPushButton(this, 311, 25, 150, 20, kCopyId, GSTYLE_ACTIVE, kIdsCopy);
  copy->AddEventCallback(GEVENT_CLICKED, &OnCopyClicked, nullptr, 0);

  // The sheet starts at y 47, just under the 45-pixel section row, and takes the remaining kHeight
  // - 47 pixels.
  m_sheet = new CGSkSheet(this, 0, 47, kWidth, kHeight - 47, kSheetId, GSTYLE_ACTIVE, 1, 16, 0, kLineHeight);
  auto* vbar = new CGVScrollBar(m_sheet, 0, 0, 0, GSTYLE_ACTIVE, 16, 16, 18);
  vbar->Build(1);
  auto* body = new CGSkSheetScreen(m_sheet, 0, GSTYLE_ACTIVE);
  new CGSkSColumn(m_sheet, 0, GSTYLE_ACTIVE, kHeaderHeight);
  m_lines = new CGSkSChannelLine(m_sheet, 12);
  m_lines->SetText(vt::LoadString(LineTitleId(0)));
  const int ids[4] = {kMinId, kMaxId, kPeakId, kMeanId};
  // Column order matters: FillFigures writes min to [0], max to [1], max - min to [2] and mean to
  // [3].
  for (int i = 0; i < 4; ++i) m_columns[i] = new CGSkSDigitals(body, ids[i], 80, kColumnTitles[i]);
}

const SGClassInfo* CGVTCalculate::GetClassInfo() const { return GCLASS(CGVTCalculate); }

// A null argument forgets whatever is followed; a non-null one only if it is the followed
// document. m_nameKind becomes -1, so GetStatisticsText then omits the line title.
void CGVTCalculate::ForgetDocument(CGVantrelDoc* doc) {
  if (doc && doc != m_document) return;
  m_document = nullptr;
  m_nameKind = -1;
  m_lineCount = 0;
  m_timeA->SetText(std::string());
  m_timeB->SetText(std::string());
  m_sheet->SetLineCount(0);
  m_sheet->LayoutTree();
  FitWindow();
}

void CGVTCalculate::FitWindow() {
  // The section row, the column header, the lines (one at least) and the table's frame.
  vt::FitToolWindowToTable(*m_sheet, kWidth, kHeight, kHeaderHeight, 1);
}

void CGVTCalculate::OnUpdate(int hint, void* data) {
  auto* doc = static_cast<CGVantrelDoc*>(data);
  switch (hint) {
    case HINT_STATISTICS:
      Recalculate(doc);
      return;
    case HINT_REPEATERS:
      // Another graph window: its table comes with the next calculation, never the previous
      // window's figures under its title.
      if (doc != m_document) ForgetDocument(nullptr);
      // Set after forgetting, so the new document is followed with an empty table until the next
      // HINT_STATISTICS fills it.
      m_document = doc;
      return;
    case HINT_CURSOR_A:
    case HINT_CURSOR_B:
    case HINT_CURSORS:
      // Cursor moves in a graph that is not followed leave the shown figures alone.
      if (doc == m_document) ClearIfSectionChanged(doc);
      return;
    case HINT_STORED_DAMAGE:
      // Figures of a file found damaged since are not left standing.
      if (doc == m_document && m_lineCount > 0) EmptyFigures(m_lineCount);
      return;
    case HINT_DAYLIGHT_SAVING:
      // Each label is given back the time it already holds so its text is formed again. The tree
      // is then laid out because the text widths may change.
      m_timeA->SetTime(m_timeA->GetTime());
      m_timeB->SetTime(m_timeB->GetTime());
      LayoutTree();
      return;
    default:
      CGGroup::OnUpdate(hint, data);
  }
}

// Status 3 is the empty state, as FillFigures also uses it for peak and for a non-single mean. The
// inner bound on the column's LineCount keeps writes inside m_statuses when lines exceeds it.
void CGVTCalculate::EmptyFigures(int lines) {
  for (CGSDigitals* column : m_columns)
    for (int i = 0; i < lines && i < column->LineCount(); ++i) column->m_statuses[size_t(i)] = 3;
}

// Both cursor times are compared exactly, seconds and fraction. Any difference blanks the times
// and figures but keeps the channel names.
void CGVTCalculate::ClearIfSectionChanged(CGVantrelDoc* doc) {
  if (!doc) return;
  PreciseTime a, b;
  doc->GetCursorTimes(&a, &b);
  if (a.seconds == m_sectionA.seconds && a.fraction == m_sectionA.fraction &&
      b.seconds == m_sectionB.seconds && b.fraction == m_sectionB.fraction)
    return;
  m_timeA->SetText(std::string());
  m_timeB->SetText(std::string());
  const CGVantrelGroupData* group = doc->GetCurrentGroup();
  // Empties by the group's channel count rather than m_lineCount; EmptyFigures clamps it to each
  // column's lines.
  EmptyFigures(group ? group->GetChannelCount() : 0);
}

void CGVTCalculate::Recalculate(CGVantrelDoc* doc) {
  // Guards against re-entry: pumped events and the modal question can deliver another
  // HINT_STATISTICS, and that nested call returns at once.
  if (m_busy) return;
  m_busy = true;
  vt::ScopedWaitCursor wait;
  m_document = doc;
  // Without a document the previous name kind stays.
  if (doc) m_nameKind = doc->GetTagMode();

  // Lines: one per shown channel of the current group.
  m_lines->SetText(vt::LoadString(LineTitleId(m_nameKind)));
  CGVantrelGroupData* group = doc ? doc->GetCurrentGroup() : nullptr;
  int shown = 0;
  // Two passes: this one counts shown channels to size the sheet, capped at kMaxLines. The next
  // names them in the same slot order and stops at the cap.
  for (int slot = 0; group && slot < GROUP_CHANNEL_LIMIT; ++slot)
    if (CGVantrelNgChannel* c = group->GetChannel(slot); c && c->IsShown()) ++shown;
  shown = std::min(shown, kMaxLines);
  m_sheet->SetLineCount(shown);
  m_lineCount = shown;
  int line = 0;
  for (int slot = 0; group && slot < GROUP_CHANNEL_LIMIT && line < shown; ++slot) {
    CGVantrelNgChannel* c = group->GetChannel(slot);
    if (!c || !c->IsShown()) continue;
    m_lines->SetLineText(line, ChannelLineText(c, m_nameKind));
    m_lines->SetLineColor(line, c->GetColour());
    ++line;
  }
  // Figures are emptied before any early return, so a null document or group, a refused long range
  // or an unsound file leaves empty cells rather than older figures.
  EmptyFigures(shown);
  m_sheet->LayoutTree();
  FitWindow();
  if (!doc || !group) {
    m_busy = false;
    return;
  }

  // Section: the cursors, else the union of the shown channels' data.
  m_timeA->SetText(std::string());
  m_timeB->SetText(std::string());
  // Without cursors the section spans the earliest start and latest end among shown channels. If
  // none is shown, m_sectionA and m_sectionB keep their previous values.
  if (doc->HasCursor()) {
    doc->GetCursorTimes(&m_sectionA, &m_sectionB);
  } else {
    bool first = true;
    for (int slot = 0; slot < GROUP_CHANNEL_LIMIT; ++slot) {
      CGVantrelNgChannel* c = group->GetChannel(slot);
      if (!c || !c->IsShown()) continue;
      PreciseTime t0, t1;
      c->GetDataRange(&t0, &t1);
      if (first || t0 < m_sectionA) m_sectionA = t0;
      if (first || t1 > m_sectionB) m_sectionB = t1;
      first = false;
    }
  }
  if (group->GetChannelCount() > 0) {
    // Each label's range is set to its own single tick, pinning it to that time.
    const TickTime a = TickTime::FromPreciseTime(m_sectionA), b = TickTime::FromPreciseTime(m_sectionB);
    m_timeA->SetRange(a.ticks, a.ticks);
    m_timeA->SetTime(a);
    m_timeB->SetRange(b.ticks, b.ticks);
    m_timeB->SetTime(b);
  }

  if (doc->IsLongRange(group) && m_confirmLongRange) {
    vt::DialogWindow* dialog = DialogOf(this);
    // The parent stays disabled while the question is open and is re-enabled whatever the answer.
    if (dialog) dialog->EnableParent(false);
    const bool go = m_confirmLongRange(MainWindow());
    if (dialog) dialog->EnableParent(true);
    if (!go) {
      m_busy = false;
      return;
    }
  }
  // No figure of a stored file before it is known sound: the figures stay empty.
  if (!vt_ui::ValuesMayLeave(doc)) {
    m_busy = false;
    return;
  }

  // A progress window is made only when there is a dialog; FillFigures accepts a null progress.
  vt::DialogWindow* dialog = DialogOf(this);
  std::unique_ptr<CDlgProgressbar> progress;
  if (dialog) {
    dialog->EnableParent(false);
    progress = std::make_unique<CDlgProgressbar>(dialog->GetSafeHwnd(), 0);
    progress->ShowProgressPercent(kIdsCalculating);
  }
  FillFigures(doc, progress.get());
  if (progress) {
    progress->EnableParent(true);
    progress->ShowWindow(false);
    progress.reset();
  }
  if (dialog) dialog->EnableParent(true);
  m_busy = false;
}

// index (k) counts every present channel for progress; line counts only shown ones. Both walk the
// slots in ascending order with the same filter as Recalculate, so line l matches its name. With n
// = 3 and channel k = 1 after max, step 6 reports 6 / 12 * 100 = 50%.
void CGVTCalculate::FillFigures(CGVantrelDoc* doc, CDlgProgressbar* progress) {
  CGVantrelGroupData* group = doc->GetCurrentGroup();
  PreciseTime t0 = m_sectionA, t1 = m_sectionB;
  // The cursors may be in either order, so the section is ordered before testing overlap.
  if (t1 < t0) std::swap(t0, t1);
  const int n = group->GetChannelCount();
  int index = 0, line = 0;
  auto report = [&](int step) {
    if (progress && n > 0) progress->SetProgressPercent(double(step) / double(4 * n) * 100.0);
  };
  for (int slot = 0; slot < GROUP_CHANNEL_LIMIT && index < n; ++slot) {
    CGVantrelNgChannel* c = group->GetChannel(slot);
    if (!c) continue;
    const int k = index++;
    if (!c->IsShown()) {
      report(4 * k + 4);
      continue;
    }
    const int l = line++;
    // Shown channels beyond the capped line count are not computed.
    if (l >= m_lineCount) break;
    PreciseTime d0, d1;
    c->GetDataRange(&d0, &d1);
    // The channel is used when a section end lies inside its data or its data lies wholly inside
    // the section. For example, data [10, 20] and section [5, 25] pass by the third clause.
    const bool overlaps = (t0 >= d0 && t0 <= d1) || (t1 >= d0 && t1 <= d1) || (d0 >= t0 && d1 <= t1);
    if (!overlaps) {
      report(4 * k + 4);
      continue;
    }
    for (CGSDigitals* column : m_columns) {
      column->SetLineDecimals(l, c->GetDecimals());
      column->SetLineExponent(l, c->IsExponent());
    }
    // One walk gives all three figures; the events handled meanwhile go through the owner.
    double min = 0, max = 0, mean = 0;
    uint16_t status = 0;
    vt::NgChannelOwner* owner = c->GetOwner();
    // The wrapper lives on the stack, so the original owner must be restored right after the walk
    // and before it goes out of scope.
    PumpingOwner pumping(owner);
    c->SetOwner(&pumping);
    c->GetStatisticsOver(t0, t1, &min, &max, &mean, &status);
    c->SetOwner(owner);
    // The top four bits of the walk's status give the cell state used for every figure of the
    // line.
    const int state = (status >> 12) & 0xF;
    m_columns[0]->SetLineValue(l, min);
    m_columns[0]->m_statuses[size_t(l)] = state;
    report(4 * k + 1);
    m_columns[1]->SetLineValue(l, max);
    m_columns[1]->m_statuses[size_t(l)] = state;
    report(4 * k + 2);
    m_columns[2]->SetLineValue(l, max - min);
    // Peak is derived from two figures, so any nonzero state empties it rather than passing the
    // state on.
    m_columns[2]->m_statuses[size_t(l)] = state != 0 ? 3 : 0;
    report(4 * k + 3);
    // Mean is shown only for DATA_SINGLE channels; other kinds leave it empty.
    if (c->GetDataKind() == DATA_SINGLE) {
      m_columns[3]->SetLineValue(l, mean);
      m_columns[3]->m_statuses[size_t(l)] = state;
    } else {
      m_columns[3]->m_statuses[size_t(l)] = 3;
    }
    report(4 * k + 4);
  }
}

// Builds tab-separated text with CRLF rows: section and time A, then time B, then the header and
// one row per line. Line breaks inside the time labels become spaces, and each header and data row
// ends with a tab.
std::string CGVTCalculate::GetStatisticsText() {
  auto timeText = [](CGVTTimeLabelVolume* t) {
    std::string s = t->m_text;
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
  };
  std::string text = vt::LoadString(kIdsSection) + "\t" + timeText(m_timeA) + "\r\n";
  text += "\t\t" + timeText(m_timeB) + "\r\n";
  if (m_nameKind >= 0 && m_nameKind <= 2) text += vt::LoadString(LineTitleId(m_nameKind));
  for (uint32_t id : kColumnTitles) text += "\t" + vt::LoadString(id);
  text += "\t\r\n";
  for (int i = 0; i < m_lineCount; ++i) {
    std::string cell;
    m_lines->GetLineText(i, &cell);
    text += cell;
    for (CGSDigitals* column : m_columns) {
      column->GetLineValueText(i, &cell);
      text += "\t" + cell;
    }
    text += "\t\r\n";
  }
  return text;
}

void CGVTCalculate::CopyStatistics() {
  // If the clipboard cannot take the text, the user gets the failure message.
  if (!vt::CurrentDesktop().SetClipboardText(GetStatisticsText()))
    DisplayMessage(MainWindow(), kMsgFailed, vt::kMbOk);
}

// ---- CGVTCalculateRoot ----

CGVTCalculateRoot::CGVTCalculateRoot() : vt::CGVTDialogRoot(kWidth, kHeight, kBackColor) {
  m_keyboardLandsOnTable = true;
}

const SGClassInfo* CGVTCalculateRoot::GetClassInfo() const { return GCLASS(CGVTCalculateRoot); }

// Only the first child is checked, so the calculate group must be created first under the root.
CGVTCalculate* CGVTCalculateRoot::Calculate() const {
  CGCore* c = GetFirstChild();
  return IsKindOfClass(c, GCLASS(CGVTCalculate)) ? static_cast<CGVTCalculate*>(c) : nullptr;
}

void CGVTCalculateRoot::OnUpdate(int hint, void* data) {
  vt::HostWindow* host = GetHostWindow();
  const bool shown = host && host->IsVisible();
  // While hidden, hints are ignored and nothing is recalculated, including a SetDocument call.
  if (!shown) {
    // Hidden, it does no work; but a document that detaches is never kept.
    if (hint == HINT_REPEATERS && Calculate()) Calculate()->ForgetDocument(nullptr);
    return;
  }
  // The title names the graph followed and its current group as they are now: a graph window
  // made while the window is shown is followed before it is named and loaded, and a graph may
  // be renamed or go to another group; a hint of a graph in the back changes nothing.
  CGVantrelDoc* followed = Calculate() ? Calculate()->GetDocument() : nullptr;
  if (hint == HINT_REPEATERS || (data && data == followed))
    if (vt::DialogWindow* dialog = DialogOf(this))
      dialog->SetWindowText(StatisticsTitle(static_cast<CGVantrelDoc*>(data)));
  vt::CGVTDialogRoot::OnUpdate(hint, data);
  Redraw();
  // The window shows what was redrawn, not the figures of the graph it followed before.
  host->Invalidate(nullptr);
}

void CGVTCalculateRoot::OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
  // repeat < 2 keeps a held Ctrl+C from copying again and again, and Shift excludes Ctrl+Shift+C.
  // The key is still passed to the base handler.
  if (repeat < 2 && (vk & 0xFF) == 'C' && vt::CurrentDesktop().IsKeyDown(vt::kVkControl) &&
      !vt::CurrentDesktop().IsKeyDown(vt::kVkShift))
    if (CGVTCalculate* calculate = Calculate()) calculate->CopyStatistics();
  vt::CGVTDialogRoot::OnKeyDown(vk, repeat, flags);
}

CGVTCalculateRoot* CreateCalculateRoot() {
  auto* root = new CGVTCalculateRoot;
  // The calculate group becomes the root's first child, which Calculate() depends on. The layout
  // runs once it exists.
  new CGVTCalculate(root);
  root->LayoutTree();
  return root;
}

// ---- CDlgCalculate ----

CDlgCalculate::CDlgCalculate(vt::WindowHandle parent) : vt::DialogWindow(kTemplateId, parent, Kind::Tool) {
  Create();
}

CDlgCalculate::~CDlgCalculate() {
  // The dialog gives up its root when destroyed; m_root is nulled after release.
  if (m_root) m_root->Release();
  m_root = nullptr;
}

bool CDlgCalculate::OnInitDialog() {
  // A root taken from the pool is preferred; a new one is built only when none is available.
  if (!m_root) m_root = static_cast<CGVTCalculateRoot*>(TakePooledRoot(GCLASS(CGVTCalculateRoot)));
  if (!m_root) m_root = CreateCalculateRoot();
  SetWindowText(StatisticsTitle(nullptr));
  AttachRootToDialog(*this, m_root);
  return true;
}

void CDlgCalculate::SetDocument(CGVantrelDoc* doc) {
  if (!m_root) return;
  // The title is set here even if the hidden root then ignores the hint.
  SetWindowText(StatisticsTitle(doc));
  m_root->OnUpdate(HINT_STATISTICS, doc);
}

void CDlgCalculate::SendCommand(int id) {
  if (commandSink) commandSink(id);
}

vt::LResult CDlgCalculate::WindowProc(uint32_t message, vt::WParam wParam, vt::LParam lParam) {
  // Answers the tool-root query with the root as a CGRoot pointer; all other messages go to the
  // base.
  if (message == WM_VT_TOOLROOT) return reinterpret_cast<vt::LResult>(static_cast<CGRoot*>(m_root));
  return vt::DialogWindow::WindowProc(message, wParam, lParam);
}
