// The cursor-control window, its root, its gadget and its two table classes (see
// CDlgCursorControl.h).
#include "document/ui/CDlgCursorControl.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "document/CGVantrelDoc.h"
#include "document/ui/CGVTTimeLabelVolume.h"
#include "document/ui/CursorTimesAnnouncement.h"
#include "document/ui/ToolWindowRepeater.h"
#include "document/ui/ToolWindowTableFit.h"
#include "gadget/CGLabel.h"
#include "gadget/CGRootMaster.h"
#include "gadget/CGScrollBar.h"
#include "gadget/GAccessible.h"
#include "gadget/GText.h"
#include "gadget/sheet/CGSkSheet.h"
#include "gadget/sheet/GSheetSkin.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/StringTable.h"
#include "platform/gui/VirtualKeys.h"
#include "recorder/RecorderStatus.h"

// Each record ties a class to its base for GCLASS and IsKindOfClass; Control and OnTimeChanged
// find the gadget through the third.
GADGET_DEFINE_RECORD(CGVTMinMaxChannelLine, CGSkSChannelLine)
GADGET_DEFINE_RECORD(CGVTSAlarmDigitals, CGSkSAlarmDigitals)
GADGET_DEFINE_RECORD(CGVTCursorControl, CGGroup)
GADGET_DEFINE_RECORD(CGVTCursorControlRoot, CGVTDialogRoot)

namespace {

constexpr int kWidth = 453, kHeight = 462;
constexpr vt::ColorRef kTableBack = 0x025E5E5E;
constexpr uint32_t kIdsMax = 3182, kIdsMin = 3183, kIdsValueA = 3184, kIdsValueB = 3185,
                   kIdsDifference = 3186;
constexpr uint32_t kIdsCursorA = 3187, kIdsCursorB = 3188, kIdsSpan = 3189, kIdsTitle = 3190, kIdsTime = 5001;
constexpr int kStripHeight = 4, kMarkColumn = 32;

// Kind 1 and kind 2 each have their own title for the line column; any other kind, 0 included,
// takes the third, which the constructor shows before any document is bound.
uint32_t LineTitleId(int nameKind) { return nameKind == 1 ? 1010 : nameKind == 2 ? 1011 : 1012; }

// Cursor and sample times come as ticks; the channel reads and the shown range work in whole
// seconds plus a fraction, so every time crosses over through here.
PreciseTime ToPrecise(TickTime t) {
  PreciseTime p;
  t.ToTime64(&p.seconds, &p.fraction);
  return p;
}

// A label without a font passes null on to the text routines instead of failing here.
const vt::Font* FontOf(const CGFont* f) { return f ? f->GetFont() : nullptr; }

// Hints that never bind the window to their data: those whose data is not the document but an
// item of it (a mark, a container, a record), and a rename or a damage found, which a graph
// window in the back sends as well (the title is then read again from the graph followed).
bool CarriesItem(int hint) {
  return hint == HINT_MARK_ADDED || hint == HINT_MARKS_DELETED || hint == HINT_MARK_CHANGED ||
         hint == HINT_RENAMED || hint == HINT_STORED_DAMAGE;
}

// The callback is registered on both time boxes with no context, so it climbs the parents to the
// first cursor-control gadget; the box with kTimeBId moves cursor B, any other id moves cursor A.
void OnTimeChanged(CGPrimitive* source, int, void*) {
  for (CGCore* c = source; c; c = c->GetParent())
    if (IsKindOfClass(c, GCLASS(CGVTCursorControl))) {
      static_cast<CGVTCursorControl*>(c)->MoveCursor(source->GetId() == CGVTCursorControl::kTimeBId);
      return;
    }
}

}  // namespace

// ---- CGVTMinMaxChannelLine ----

const SGClassInfo* CGVTMinMaxChannelLine::GetClassInfo() const { return GCLASS(CGVTMinMaxChannelLine); }

// The base keeps the sheet's line count; the unit and kind lists only have to reach the highest
// line ever used.
void CGVTMinMaxChannelLine::SetLineCount(int count) {
  CGSkSChannelLine::SetLineCount(count);
  // Grown with the count, never shrunk.
  if (size_t(count) > m_units.size()) {
    m_units.resize(size_t(count));
    // New lines count as single values until RebuildTable sets their kind, so drawing a line never
    // set shows no max/min marks.
    m_kinds.resize(size_t(count), DATA_SINGLE);
  }
}

// Lines outside the list are ignored here and read back as empty or single in LineKind and
// LineUnit.
void CGVTMinMaxChannelLine::SetLineUnit(int line, const std::string& unit) {
  if (line >= 0 && size_t(line) < m_units.size()) m_units[size_t(line)] = unit;
}

void CGVTMinMaxChannelLine::SetLineKind(int line, int kind) {
  if (line >= 0 && size_t(line) < m_kinds.size()) m_kinds[size_t(line)] = kind;
}

int CGVTMinMaxChannelLine::LineKind(int line) const {
  return line >= 0 && size_t(line) < m_kinds.size() ? m_kinds[size_t(line)] : DATA_SINGLE;
}

std::string CGVTMinMaxChannelLine::LineUnit(int line) const {
  return line >= 0 && size_t(line) < m_units.size() ? m_units[size_t(line)] : std::string();
}

void CGVTMinMaxChannelLine::GetLineText(int line, std::string* text) {
  text->clear();
  if (!InLines(line)) return;
  const int first = line - line % 2;
  *text = line % 2 ? LineUnit(first) : Label(first);
  if (LineKind(first) == DATA_PAIRS) *text += " " + vt::LoadString(line % 2 ? kIdsMin : kIdsMax);
}

void CGVTMinMaxChannelLine::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  // A channel owns two lines; each cell draws the whole pair, clipped to what is shown.
  const int first = line - line % 2;
  const int h = cell.Height();
  // Whichever line is asked, the rectangle becomes the pair's two lines: for an odd line it starts
  // one line height above the cell, for an even one it ends one height below, so both calls draw
  // the same picture.
  const vt::Rect pair{cell.left, line % 2 ? cell.top - h : cell.top, cell.right,
                      (line % 2 ? cell.top : cell.top + h) + h};
  // State, label and unit all come from the even line, since only that line of the pair is read
  // for them.
  const int state = GetEffectiveLineStyle(first);
  const std::string label = first < LineCount() ? Label(first) : std::string();
  const std::string unit = LineUnit(first);
  const vt::Rect body{pair.left, pair.top, pair.right - kMarkColumn, pair.bottom};
  DrawSheetCellFrame(dc, true, false, 1, body);
  // A coloured strip kStripHeight pixels high runs along the bottom of the body, inside its frame,
  // in the channel's line colour.
  dc->FillSolidRect(vt::Rect{body.left + 1, body.bottom - 1 - kStripHeight, body.right - 1, body.bottom - 1},
                    LineColor(first));
  const int middle = (pair.top + pair.bottom) / 2;
  CGFont* font = GetLabelFont(dc, label);
  // Active lines get plain aligned text; any other style draws embossed grey text, the same way
  // for label, unit and the max/min marks.
  auto text = [&](const vt::Rect& r, const std::string& s) {
    if (state == GSTYLE_ACTIVE)
      DrawAlignedText(dc, r, kAlignCenter, 0x02000000, FontOf(font), s);
    else
      DrawEmbossedText(dc, r, kAlignCenter, 0x00808080, FontOf(font), s);
  };
  text(vt::Rect{body.left + 2, body.top, body.right - 2, middle}, label);
  text(vt::Rect{body.left + 2, middle, body.right - 2, body.bottom - 1 - kStripHeight}, unit);
  // The right kMarkColumn pixels are split at the middle into an upper and a lower mark cell;
  // their frames are drawn for every channel, but only a channel of pairs gets the max and min
  // names.
  const vt::Rect upper{body.right, pair.top, pair.right, middle},
      lower{body.right, middle, pair.right, pair.bottom};
  DrawSheetCellFrame(dc, true, false, 1, upper);
  DrawSheetCellFrame(dc, false, false, 1, lower);
  if (LineKind(first) == DATA_PAIRS) {
    text(upper, vt::LoadString(kIdsMax));
    text(lower, vt::LoadString(kIdsMin));
  }
}

// ---- CGVTSAlarmDigitals ----

CGVTSAlarmDigitals::CGVTSAlarmDigitals(CGCore* parent, int id, uint32_t titleId)
    : CGSkSAlarmDigitals(parent, id, titleId) {}

const SGClassInfo* CGVTSAlarmDigitals::GetClassInfo() const { return GCLASS(CGVTSAlarmDigitals); }

// The mark flags grow with the line count and start at 0, so a new line draws no alarms until
// SetMarksShown turns it on.
void CGVTSAlarmDigitals::SetLineCount(int count) {
  CGSkSAlarmDigitals::SetLineCount(count);
  if (size_t(count) > m_marksShown.size()) m_marksShown.resize(size_t(count), 0);
}

void CGVTSAlarmDigitals::SetMarksShown(int line, bool shown) {
  if (line >= 0 && size_t(line) < m_marksShown.size()) m_marksShown[size_t(line)] = shown ? 1 : 0;
}

bool CGVTSAlarmDigitals::MarksShown(int line) const {
  return line >= 0 && size_t(line) < m_marksShown.size() && m_marksShown[size_t(line)] != 0;
}

// The base draws alarms from m_showAlarms; for a line without marks it is set to 0 just for this
// call and put back afterwards, so the column's own setting is unchanged.
void CGVTSAlarmDigitals::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  const int shown = m_showAlarms;
  if (!MarksShown(line)) m_showAlarms = 0;
  CGSkSAlarmDigitals::DrawCell(dc, line, cell);
  m_showAlarms = shown;
}

// ---- CGVTCursorControl ----

CGVTCursorControl::CGVTCursorControl(CGCore* root)
    : CGGroup(root, 0, 0, 0, GSTYLE_ACTIVE, kWidth, kHeight, 0, 1, kTableBack) {
  // The header row: four captions side by side across the 453-pixel width; the first has no text
  // id and is emptied, leaving a blank corner above the time captions.
  struct Caption {
    int id, x, width;
    uint32_t text;
  };
  for (const Caption& c : {Caption{1112, 1, 136, 0}, Caption{1113, 137, 100, kIdsCursorA},
                           Caption{1114, 237, 100, kIdsCursorB}, Caption{1115, 337, 116, kIdsSpan}}) {
    auto* label = new CGSkButtonLabel(this, c.x, 1, c.width, 24, c.id, kAlignCenter, 0x02FFFFFF, c.text);
    if (!c.text) label->SetText(std::string());
  }
  // The second row holds the time caption, the two cursor time boxes and the span label, at the
  // same x positions and widths as the captions above them.
  new CGSkButtonLabel(this, 1, 25, 136, 30, 0, kAlignCenter, 0x02FFFFFF, kIdsTime);
  m_timeA = new CGVTTimeLabelVolume(this, 137, 25, 100, 30, kTimeAId, GSTYLE_ACTIVE);
  m_timeB = new CGVTTimeLabelVolume(this, 237, 25, 100, 30, kTimeBId, GSTYLE_ACTIVE);
  // The boxes take the cursor captions as well as showing them in the header above.
  m_timeA->m_caption = vt::LoadString(kIdsCursorA);
  m_timeB->m_caption = vt::LoadString(kIdsCursorB);
  m_span = new CGSpanLabel(this);
  m_span->SetBounds(337, 25, 116, 30);

  // The table fills the window below the two rows, 56 pixels down, with a vertical scroll bar and
  // a header of kHeaderHeight; each line is kLineHeight tall.
  m_sheet = new CGSkSheet(this, 0, 56, kWidth, kHeight - 56, kSheetId, GSTYLE_ACTIVE, 1, 16, 0, kLineHeight);
  auto* vbar = new CGVScrollBar(m_sheet, 0, 0, 0, GSTYLE_ACTIVE, 16, 16, 16);
  vbar->Build(1);
  auto* body = new CGSkSheetScreen(m_sheet, 0, GSTYLE_ACTIVE);
  new CGSkSColumn(m_sheet, 0, GSTYLE_ACTIVE, kHeaderHeight);
  m_lines = new CGVTMinMaxChannelLine(m_sheet, 12);
  m_lines->SetText(vt::LoadString(LineTitleId(0)));
  // The three value columns sit on the sheet's screen; the difference column never shows alarms,
  // since ShowCursorValues only changes the alarm setting of the two cursor columns.
  m_valueA = new CGVTSAlarmDigitals(body, kValueAId, kIdsValueA);
  m_valueB = new CGVTSAlarmDigitals(body, kValueBId, kIdsValueB);
  m_difference = new CGVTSAlarmDigitals(body, kDifferenceId, kIdsDifference);
  m_difference->SetShowAlarms(0);
  // Editing or stepping either time box ends in MoveCursor through OnTimeChanged.
  m_timeA->AddEventCallback(GEVENT_CHANGED, &OnTimeChanged, nullptr, 0);
  m_timeB->AddEventCallback(GEVENT_CHANGED, &OnTimeChanged, nullptr, 0);
}

const SGClassInfo* CGVTCursorControl::GetClassInfo() const { return GCLASS(CGVTCursorControl); }

void CGVTCursorControl::OnUpdate(int hint, void* data) {
  // Any hint not about an item of the document rebinds the window to its data, null included,
  // before it is handled.
  if (!CarriesItem(hint)) m_document = static_cast<CGVantrelDoc*>(data);
  switch (hint) {
    // These hints rebuild the whole table: lines, kinds, time ranges and steps, then times and
    // values.
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 16:
    case 18:
    case 22:
    case 24:
    case 27:
    case 28:
    case 29:
    case 31:
      RebuildTable();
      return;
    // A moved cursor changes only the times and the values at the cursors; the lines stay as they
    // are.
    case HINT_CURSOR_A:
    case HINT_CURSOR_B:
      ShowCursorTimes();
      ShowCursorValues();
      return;
    case HINT_STORED_DAMAGE:
      // The values at the cursors are read again from the window followed: a copy found damaged
      // since has none to show.
      if (data == m_document) ShowCursorValues();
      return;
    default:
      CGGroup::OnUpdate(hint, data);
  }
}

// The table is rebuilt from the bound document's current group; with no document or no group it is
// left with no lines.
void CGVTCursorControl::RebuildTable() {
  CGVantrelDoc* doc = m_document;
  CGVantrelGroupData* group = doc ? doc->GetCurrentGroup() : nullptr;
  m_mixed = false;
  int lines = 0;
  if (doc) {
    m_lines->SetText(vt::LoadString(LineTitleId(doc->GetTagMode())));
    // Each shown channel takes two lines, so ten shown channels give 20 lines; the cap of
    // kMaxLines keeps at most 100 channels in the table.
    for (int slot = 0; group && slot < GROUP_CHANNEL_LIMIT; ++slot)
      if (CGVantrelNgChannel* c = group->GetChannel(slot); c && c->IsShown()) lines += 2;
  }
  lines = std::min(lines, kMaxLines);
  m_sheet->SetLineCount(lines);
  // Every line starts with status 3 in all three columns, which ShowCursorValues then overwrites
  // line by line where it has values.
  for (CGVTSAlarmDigitals* column : {m_valueA, m_valueB, m_difference})
    for (int i = 0; i < lines; ++i) column->m_statuses[size_t(i)] = 3;

  TickTime spanStart, spanEnd;
  bool first = true, anyChannel = false;
  int rank = 0;
  vt::Guid batch;
  // Every channel of the group, hidden ones too, widens the time range and takes part in the batch
  // check; the first channel sets both ends of the range and the batch.
  for (int slot = 0; group && slot < GROUP_CHANNEL_LIMIT; ++slot) {
    CGVantrelNgChannel* c = group->GetChannel(slot);
    if (!c) continue;
    if (!anyChannel)
      batch = c->GetBatchGuid();
    else if (!(c->GetBatchGuid() == batch))
      m_mixed = true;
    anyChannel = true;
    if (first || c->GetStartTicks() < spanStart) spanStart = c->GetStartTicks();
    if (first || c->GetEndTicks() > spanEnd) spanEnd = c->GetEndTicks();
    first = false;
    if (slot == group->GetSelectedChannelIndex()) {
      // The step is the selected channel's sample interval times 1000, truncated: an interval of
      // 0.5 gives 500; with no channel selected the boxes keep their earlier step.
      const auto step = int64_t(c->GetSampleInterval() * 1000.0);
      m_timeA->SetStep(step);
      m_timeB->SetStep(step);
    }
    if (!c->IsShown() || 2 * rank + 1 >= lines) continue;
    const int i = 2 * rank++;
    const int kind = c->GetDataKind();
    std::string name, unit;
    c->GetName(&name, doc->GetTagMode());
    c->GetUnit(&unit);
    // Both lines of the pair get the same kind, colour, name and bracketed unit, and all three
    // columns get the channel's decimals and exponent form for both.
    for (int l : {i, i + 1}) {
      m_lines->SetLineKind(l, kind);
      m_lines->SetLineColor(l, c->GetColour());
      m_lines->SetLineText(l, name);
      m_lines->SetLineUnit(l, "[" + unit + "]");
      for (CGVTSAlarmDigitals* column : {m_valueA, m_valueB, m_difference}) {
        column->SetLineDecimals(l, c->GetDecimals());
        column->SetLineExponent(l, c->IsExponent());
      }
    }
    // A channel of pairs shows alarms on both lines of the cursor columns; a channel of single
    // values has no value on its upper line, so it shows them only on the lower one.
    for (CGVTSAlarmDigitals* column : {m_valueA, m_valueB}) {
      column->SetMarksShown(i, kind == DATA_PAIRS);
      column->SetMarksShown(i + 1, true);
    }
  }
  // Both time boxes accept times from the earliest start to the latest end found above.
  m_timeA->SetRange(spanStart.ticks, spanEnd.ticks);
  m_timeB->SetRange(spanStart.ticks, spanEnd.ticks);
  for (CGVTTimeLabelVolume* t : {m_timeA, m_timeB}) {
    const int style = m_mixed ? GSTYLE_VISIBLE : GSTYLE_ACTIVE;
    if (t->TimeDownButton()) t->TimeDownButton()->SetStyle(style);
    if (t->TimeUpButton()) t->TimeUpButton()->SetStyle(style);
  }
  // The sheet is laid out for its new line count before the window is fitted to it, then the times
  // and values are filled in.
  m_sheet->LayoutTree();
  FitWindow();
  ShowCursorTimes();
  ShowCursorValues();
}

void CGVTCursorControl::FitWindow() {
  // The rows above the table, its column header and its lines (one channel's two at least) and
  // the table's frame.
  vt::FitToolWindowToTable(*m_sheet, kWidth, kHeight, kHeaderHeight, 2);
}

// All three time cells start empty and masked, which is what stays when there is no group or the
// group has no channels.
void CGVTCursorControl::ShowCursorTimes() {
  m_timeA->SetText(std::string());
  m_timeB->SetText(std::string());
  m_span->SetText(std::string());
  m_timeA->SetStyle(GSTYLE_VISIBLE | GSTYLE_MASKED);
  m_timeB->SetStyle(GSTYLE_VISIBLE | GSTYLE_MASKED);
  m_span->SetStyle(GSTYLE_ACTIVE | GSTYLE_MASKED);
  CGVantrelDoc* doc = m_document;
  const CGVantrelGroupData* group = doc ? doc->GetCurrentGroup() : nullptr;
  if (!group || group->GetChannelCount() == 0) return;
  if (!doc->HasCursor()) {
    // No time to show, but the step buttons stay at work: they set the cursors (MoveCursor).
    m_timeA->SetStyle(GSTYLE_ACTIVE | GSTYLE_MASKED);
    m_timeB->SetStyle(GSTYLE_ACTIVE | GSTYLE_MASKED);
    return;
  }
  m_timeA->SetStyle(GSTYLE_ACTIVE);
  m_timeB->SetStyle(GSTYLE_ACTIVE);
  m_span->SetStyle(GSTYLE_ACTIVE);
  const TickTime a = doc->GetCursorATime(), b = doc->GetCursorBTime();
  m_timeA->SetTime(a);
  m_timeB->SetTime(b);
  const TickTime early = a < b ? a : b, late = a < b ? b : a;
  // The span is the absolute distance between the cursors, whichever is earlier: for 2,345 ms it
  // shows 2 seconds and a fraction of 0.345.
  const int64_t ms = late.DiffMilliseconds(early);
  const int64_t seconds = ms / 1000;
  m_span->SetSpan(double(ms % 1000) / 1000.0, &seconds);
}

void CGVTCursorControl::ShowCursorValues() {
  CGVantrelDoc* doc = m_document;
  CGVantrelGroupData* group = doc ? doc->GetCurrentGroup() : nullptr;
  if (!group) return;
  // The document's alarm setting decides only the two cursor columns; the difference column stays
  // as the constructor left it.
  const int alarms = doc->AreAlarmsShown() ? 1 : 0;
  m_valueA->SetShowAlarms(alarms);
  m_valueB->SetShowAlarms(alarms);
  const PreciseTime a = ToPrecise(doc->GetCursorATime()), b = ToPrecise(doc->GetCursorBTime());
  // The line count comes from the sheet itself, so channels beyond the lines RebuildTable laid out
  // are left alone.
  const int lines = m_sheet->m_lineCount;
  int rank = 0;
  auto put = [](CGVTSAlarmDigitals* column, int line, double value, int state, int alarmBits) {
    column->SetLineValue(line, value);
    column->m_statuses[size_t(line)] = state;
    if (alarmBits >= 0) column->SetLineAlarms(line, alarmBits);
  };
  for (int slot = 0; slot < GROUP_CHANNEL_LIMIT; ++slot) {
    CGVantrelNgChannel* c = group->GetChannel(slot);
    if (!c || !c->IsShown()) continue;
    // Ranks are counted as in RebuildTable, over shown channels in slot order, so each channel
    // writes into the lines it was given there.
    const int i = 2 * rank++;
    if (i + 1 >= lines) break;
    if (c->GetDataKind() == DATA_PAIRS) {
      double lowA = 0, highA = 0, lowB = 0, highB = 0;
      uint16_t sa = 0, sb = 0;
      c->ReadMinMaxAt(a, &lowA, &highA, &sa);
      c->ReadMinMaxAt(b, &lowB, &highB, &sb);
      // The status word carries the alarm bits in its lowest four bits, the high value's state in
      // bits 8 to 11 and the low value's state in bits 12 to 15.
      const int highStateA = (sa >> 8) & 0xF, highStateB = (sb >> 8) & 0xF;
      const int lowStateA = (sa >> 12) & 0xF, lowStateB = (sb >> 12) & 0xF;
      // For pairs the high value goes on the upper line and the low on the lower; the difference
      // is B minus A with a status made from both states, and passing -1 leaves the difference
      // column's alarms unset.
      put(m_valueA, i, highA, highStateA, sa & 0xF);
      put(m_valueB, i, highB, highStateB, sb & 0xF);
      put(m_difference, i, highB - highA, GetDifferenceStatus(highStateB, highStateA), -1);
      put(m_valueA, i + 1, lowA, lowStateA, sa & 0xF);
      put(m_valueB, i + 1, lowB, lowStateB, sb & 0xF);
      put(m_difference, i + 1, lowB - lowA, GetDifferenceStatus(lowStateB, lowStateA), -1);
    } else if (c->GetDataKind() == DATA_SINGLE) {
      double va = 0, vb = 0;
      uint16_t sa = 0, sb = 0;
      c->ReadValueAt(a, &va, &sa);
      c->ReadValueAt(b, &vb, &sb);
      // A single value has nothing for the upper line, which goes back to status 3 in every
      // column; the value, its state from bits 12 to 15 and the B minus A difference go on the
      // lower line.
      for (CGVTSAlarmDigitals* column : {m_valueA, m_valueB, m_difference}) column->m_statuses[size_t(i)] = 3;
      const int stateA = (sa >> 12) & 0xF, stateB = (sb >> 12) & 0xF;
      put(m_valueA, i + 1, va, stateA, sa & 0xF);
      put(m_valueB, i + 1, vb, stateB, sb & 0xF);
      put(m_difference, i + 1, vb - va, GetDifferenceStatus(stateB, stateA), -1);
    }
  }
}

void CGVTCursorControl::MoveCursor(bool cursorB) {
  CGVantrelDoc* doc = m_document;
  CGVantrelGroupData* group = doc ? doc->GetCurrentGroup() : nullptr;
  // Without a selected channel there is no grid to step on (its step may be an old one).
  CGVantrelNgChannel* c =
      group && group->GetSelectedChannelIndex() >= 0 ? group->GetSelectedChannel() : nullptr;
  if (!c) return;
  const CGVTTimeLabelVolume* box = cursorB ? m_timeB : m_timeA;
  // Without cursors the box shows no time to step from: both cursors go to the first sample the
  // graph shows (else of the channel), rather than one of them to the box's empty time.
  const bool placing = !doc->HasCursor();
  // The box's time is the cursor it shows; each step reads from it for the next sample of the
  // selected channel.
  PreciseTime from = ToPrecise(box->GetTime());
  if (placing) {
    PreciseTime end;
    // When no cursor is set, the search starts at the start of the shown range, moved up to the
    // channel's first sample if the range starts before it.
    doc->GetShownRange(&from, &end);
    if (const PreciseTime first = ToPrecise(c->GetStartTicks()); from < first) from = first;
  }
  PreciseTime read = from;
  double low = 0, high = 0;
  uint16_t status = 0;
  // The read reports the time of the sample it found in read; that time, not the start of the
  // search, becomes the cursor.
  c->ReadMinMaxFrom(from, &read, &low, &high, &status);
  const TickTime t = TickTime::FromPreciseTime(read);
  const TickTime wasA = doc->GetCursorATime(), wasB = doc->GetCursorBTime();
  // Placing sets both cursors to the same sample; otherwise only the cursor of the box pressed
  // moves and the other keeps its time.
  if (placing)
    doc->SetCursors(t, t);
  else if (cursorB)
    doc->SetCursors(doc->GetCursorATime(), t);
  else
    doc->SetCursors(t, doc->GetCursorBTime());
  // Moving a cursor marks the graph document modified, then every view of it is told which cursor
  // moved, this window included.
  if (auto* owner = dynamic_cast<vt::GraphDocumentOwner*>(doc->GetDocument())) owner->SetModifiedFlag(true);
  doc->UpdateAll(cursorB ? HINT_CURSOR_B : HINT_CURSOR_A, doc);
  // The button pressed keeps the focus and its name: where the cursor went is told (both when
  // the press placed them), and nothing when the step found no other sample.
  vt::AnnounceCursorsMoved(*doc, !placing, wasA, wasB);
}

// ---- CGVTCursorControlRoot ----

CGVTCursorControlRoot::CGVTCursorControlRoot() : vt::CGVTDialogRoot(kWidth, kHeight) {
  // Keyboard focus arriving from outside goes to the table first.
  m_keyboardLandsOnTable = true;
}

const SGClassInfo* CGVTCursorControlRoot::GetClassInfo() const { return GCLASS(CGVTCursorControlRoot); }

// The access tree lists one row per sheet line; here the two lines of each channel are merged into
// one row, so a reader moves by channel.
void CGVTCursorControlRoot::FinishAccessTree(vt::AccessNode* tree) {
  CGVTCursorControl* control = Control();
  if (!tree || !control || !control->m_sheet || !control->m_lines) return;
  auto* table = const_cast<vt::AccessNode*>(vt::FindAccessNode(*tree, AccessKeyOf(control->m_sheet)));
  if (!table || table->role != vt::AccessRole::Table) return;
  CGVTMinMaxChannelLine* lines = control->m_lines;
  // The cells of each line by column; the titles stay first, as they are.
  std::vector<vt::AccessNode> rows;
  // Cells are keyed by line and column; a second node with the same key replaces the first.
  std::map<std::pair<int, int>, vt::AccessNode> cells;
  std::map<int, std::string> titles;
  for (vt::AccessNode& c : table->children)
    if (c.row < 0) {
      if (c.role == vt::AccessRole::ColumnHeader) titles[c.column] = c.name;
      rows.push_back(std::move(c));
    } else {
      cells[{c.row, c.column}] = std::move(c);
    }
  // A value cell's help is its column's title, then its alarms: the title goes into its name.
  const auto alarmsOnly = [](const std::string& said, const std::string& title) {
    // A description that is just the column title leaves no alarms; one starting with the title
    // and a comma keeps only the rest, so "T, x" under title "T" gives "x".
    if (said == title) return std::string();
    return said.rfind(title + ", ", 0) == 0 ? said.substr(title.size() + 2) : said;
  };
  // Lines are rounded up to channels: five lines give three rows.
  const int channels = (table->rowCount + 1) / 2;
  for (int channel = 0; channel < channels; ++channel) {
    const int first = 2 * channel;
    const bool pairs = lines->LineKind(first) == DATA_PAIRS;
    for (int column = 0; column < table->columnCount; ++column) {
      auto upper = cells.find({first, column}), lower = cells.find({first + 1, column});
      const vt::AccessNode* u = upper != cells.end() ? &upper->second : nullptr;
      const vt::AccessNode* l = lower != cells.end() ? &lower->second : nullptr;
      if (!u && !l) continue;
      // Keyed by the line the focus is on, else the upper: the focus moving to the other line
      // of the pair is still told.
      vt::AccessNode cell = l && (l->state & vt::kAccessFocused) ? *l : u ? *u : *l;
      // A merged cell is offscreen only when both its lines are, and carries every other state
      // flag either line has.
      const uint32_t both = (u ? u->state : ~0u) & (l ? l->state : ~0u);
      const uint32_t either = (u ? u->state : 0u) | (l ? l->state : 0u);
      cell.state = (either & ~vt::kAccessOffscreen) | (both & vt::kAccessOffscreen);
      if (u && l) cell.bounds = vt::UnionRects(u->bounds, l->bounds);
      cell.row = channel;
      if (column == table->rowHeaderColumn) {
        cell.name = lines->LineLabel(first);
        // A channel without a unit draws empty brackets, which say nothing.
        if (const std::string unit = lines->LineUnit(first); unit.size() > 2) cell.name += " " + unit;
      } else {
        const std::string& title = titles[column];
        std::string value, upperAlarms = u ? alarmsOnly(u->description, title) : std::string(),
                           lowerAlarms = l ? alarmsOnly(l->description, title) : std::string();
        if (pairs) {
          if (u && !u->name.empty()) value = vt::LoadString(kIdsMax) + " " + u->name;
          if (l && !l->name.empty())
            value += (value.empty() ? "" : ", ") + vt::LoadString(kIdsMin) + " " + l->name;
          // The alarms of both lines are joined with a semicolon only when both are present and
          // differ; otherwise the one present, or the shared one, is kept.
          cell.description = upperAlarms.empty() || upperAlarms == lowerAlarms ? lowerAlarms
                             : lowerAlarms.empty()                             ? upperAlarms
                                                   : upperAlarms + "; " + lowerAlarms;
        } else {
          // A channel of single values shows them on its lower line.
          value = l ? l->name : std::string();
          cell.description = lowerAlarms;
        }
        // The column title leads the name, with a space only when both title and value are
        // non-empty.
        cell.name = value.empty() || title.empty() ? title + value : title + " " + value;
      }
      rows.push_back(std::move(cell));
    }
  }
  table->children = std::move(rows);
  table->rowCount = channels;
  std::vector<int> selected;
  for (int line : table->selectedRows)
    if (selected.empty() || selected.back() != line / 2) selected.push_back(line / 2);
  table->selectedRows = std::move(selected);
}

CGVTCursorControl* CGVTCursorControlRoot::Control() const {
  // The gadget is looked up as the root's first child, which CreateCursorControlRoot makes it.
  CGCore* c = GetFirstChild();
  return IsKindOfClass(c, GCLASS(CGVTCursorControl)) ? static_cast<CGVTCursorControl*>(c) : nullptr;
}

void CGVTCursorControlRoot::OnUpdate(int hint, void* data) {
  vt::HostWindow* host = GetHostWindow();
  CGVTCursorControl* control = Control();
  // While hidden no hint is shown; a repeater change still clears the bound document, so the
  // gadget never points at one that has gone.
  if (!host || !host->IsVisible()) {
    // Hidden, the table waits for the next attach; but a document is never kept past its
    // detaching, nor one that another has replaced.
    if (hint == HINT_REPEATERS && control) control->SetDocument(nullptr);
    return;
  }
  // For item hints the data is not a document, so the title uses the document already bound.
  CGVantrelDoc* doc =
      CarriesItem(hint) ? (control ? control->GetDocument() : nullptr) : static_cast<CGVantrelDoc*>(data);
  if (auto* dialog = dynamic_cast<CDlgCursorControl*>(DialogOf(this))) {
    const CGVantrelGroupData* group = doc ? doc->GetCurrentGroup() : nullptr;
    dialog->SetTitle(doc ? doc->m_graphName : std::string(), group ? group->GetName() : std::string());
  }
  // The base passes the hint to the gadget, which rebinds and rebuilds before the redraw.
  vt::CGVTDialogRoot::OnUpdate(hint, data);
  Redraw();
  // The window shows what was redrawn, not the table of the graph it followed before.
  host->Invalidate(nullptr);
}

// ---- CursorControlKeyboard ----

CursorControlKeyboard::CursorControlKeyboard(CGVTCursorControlRoot* root) : vt::DialogKeyboard(root) {
  // Keyboard walking covers the cells of the table.
  if (CGVTCursorControl* control = Control()) WalkCellsOf(control->m_sheet);
}

CGVTCursorControl* CursorControlKeyboard::Control() const {
  auto* root = dynamic_cast<CGVTCursorControlRoot*>(root_);
  return root ? root->Control() : nullptr;
}

int CursorControlKeyboard::LinesPerRow(const CGSheetArray* column) const {
  CGVTCursorControl* control = Control();
  // The table's columns move two lines per step, one channel's pair; any other column moves one
  // line.
  return control && column && column->GetSheet() == control->m_sheet ? 2 : 1;
}

bool CursorControlKeyboard::OnKeyDown(uint32_t vk, bool shift) {
  CGVTCursorControl* control = Control();
  // Space on the table is taken here and only shows the focus ring again, rather than going on to
  // the base keyboard.
  if (vk == vt::kVkSpace && control && Focused() == control->m_sheet && FocusedKind() == StopKind::Table) {
    // The table's lines select nothing; a press there would only move its focus line.
    ShowRingAgain();
    return true;
  }
  return vt::DialogKeyboard::OnKeyDown(vk, shift);
}

CGVTCursorControlRoot* CreateCursorControlRoot() {
  // The order matters: the gadget must be the root's first child before the keyboard and Control
  // find it, and the tree is laid out before the first rebuild, which shows an empty table since
  // no document is bound yet.
  auto* root = new CGVTCursorControlRoot;
  new CGVTCursorControl(root);
  root->SetKeyFocus(std::make_unique<CursorControlKeyboard>(root));
  root->LayoutTree();
  if (CGVTCursorControl* control = root->Control()) control->RebuildTable();
  return root;
}

// ---- CDlgCursorControl ----

CDlgCursorControl::CDlgCursorControl(vt::WindowHandle parent)
    : vt::DialogWindow(kTemplateId, parent, Kind::Tool) {
  // The window is made as soon as it is constructed.
  Create();
}

CDlgCursorControl::~CDlgCursorControl() {
  // The root is released, not deleted, and the pointer cleared so it is not released twice.
  if (m_root) m_root->Release();
  m_root = nullptr;
}

bool CDlgCursorControl::OnInitDialog() {
  // A root kept from an earlier window of this class is taken first; only without one is a new
  // root built.
  if (!m_root) m_root = static_cast<CGVTCursorControlRoot*>(TakePooledRoot(GCLASS(CGVTCursorControlRoot)));
  if (!m_root) m_root = CreateCursorControlRoot();
  // With no graph the title is the base string alone until a document is bound.
  SetTitle(std::string(), std::string());
  AttachRootToDialog(*this, m_root);
  return true;
}

void CDlgCursorControl::SetTitle(const std::string& graphName, const std::string& groupName) {
  std::string title = vt::LoadString(kIdsTitle);
  // A graph adds "[graph]" to the title, or "[graph:group]" when the group has a name.
  if (!graphName.empty()) title += "[" + graphName + (groupName.empty() ? "" : ":" + groupName) + "]";
  SetWindowText(title);
}

vt::LResult CDlgCursorControl::WindowProc(uint32_t message, vt::WParam wParam, vt::LParam lParam) {
  // This message hands out the window's root, as a CGRoot pointer, to whoever asks for it.
  if (message == WM_VT_TOOLROOT) return reinterpret_cast<vt::LResult>(static_cast<CGRoot*>(m_root));
  return vt::DialogWindow::WindowProc(message, wParam, lParam);
}
