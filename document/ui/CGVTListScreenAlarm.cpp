// The alarm list screen (see CGVTListScreenAlarm.h).
#include "document/ui/CGVTListScreenAlarm.h"

#include <algorithm>

#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "platform/gui/Bitmap.h"

GADGET_DEFINE_RECORD(CGVTListScreenAlarm, CGListScreen)

namespace {
constexpr vt::ColorRef kText = 0x02000000;
constexpr vt::ColorRef kSelectedText = 0x02FFFFFF;
// Fixed columns; the channel column between status and level takes the owner's width.
constexpr int kStatusWidth = 84, kLevelWidth = 70, kTypeWidth = 112, kIconWidth = 16, kTimeWidth = 182;
// The printed type column also takes the icon's place.
constexpr int kPrintTypeWidth = kTypeWidth + kIconWidth;
constexpr int kInset = 4;
constexpr int kNoFit = ListRowCells::kNoFit;
// The fixed columns plus 203 pixels of channel column.
constexpr int kMinimumWidth = 667;
}  // namespace

CGVTListScreenAlarm::CGVTListScreenAlarm(CGCore* parent) : CGListScreen(parent, 1132) {
  m_frameStyle = 1;
  if (g_rootMaster) {
    // Without a root master both bitmaps stay null, and DrawRow then draws no icons.
    m_iconImage = g_rootMaster->GetBitmap(kAlarmTypeIconsId);
    m_iconMask = g_rootMaster->GetBitmap(kAlarmTypeIconsMaskId);
  }
}

CGVTListScreenAlarm::~CGVTListScreenAlarm() = default;

const SGClassInfo* CGVTListScreenAlarm::GetClassInfo() const { return GCLASS(CGVTListScreenAlarm); }

void CGVTListScreenAlarm::SelectCursorRange(CGVantrelDoc* doc) {
  PreciseTime a{-1, 0.0}, b{-1, 0.0};
  doc->GetCursorTimes(&a, &b);
  SelectByTime(TickTime::FromPreciseTime(a), TickTime::FromPreciseTime(b));
}

void CGVTListScreenAlarm::OnUpdate(int hint, void* data) {
  // Every broadcast may follow a change of the ring.
  m_items.MarkStale();
  auto* doc = static_cast<CGVantrelDoc*>(data);
  switch (hint) {
    // Binds the list to the document's alarm manager, then selects the rows between cursors A and
    // B. The layout is redone after the base class has handled the update.
    case 4:
      if (doc) {
        m_source = doc->GetAlarmDataManager();
        m_items.SetSource(m_source);
        SelectCursorRange(doc);
      }
      CGListScreen::OnUpdate(hint, data);
      RelayoutList();
      break;
    case 5:
    case 6:
    case 7:
    case 18:  // the tag display mode changes the channel column
      CGListScreen::OnUpdate(hint, data);
      RelayoutList();
      break;
    // These hints reselect the rows between the cursors before the base update and the relayout.
    // Hints not listed get only the base update, with no relayout.
    case 8:
    case 9:
    case 22:
    case 29:
      if (doc) SelectCursorRange(doc);
      CGListScreen::OnUpdate(hint, data);
      RelayoutList();
      break;
    default:
      CGListScreen::OnUpdate(hint, data);
      break;
  }
}

void CGVTListScreenAlarm::SelectByTime(TickTime first, TickTime second) {
  // Orders the two times with operator< alone. Equal times give a begin equal to the end, which
  // selects only rows at that exact time.
  m_selBeginTime = second < first ? second : first;
  m_selEndTime = second < first ? first : second;
  m_firstLine = m_secondLine = -1;
}

void CGVTListScreenAlarm::SelectRange(int a, int b) { vt::SelectRowsByTime(this, &m_items, a, b); }

bool CGVTListScreenAlarm::IsRowSelected(int row) {
  const CGVantrelAlarmData* item = m_items.At(row);
  if (!item) return false;
  const TickTime t = item->GetTime();
  // Both ends are included. With a begin of 10 and an end of 20, a row at 20 is selected and a row
  // at 21 is not. A row with no item is never selected.
  return !(t < m_selBeginTime) && !(m_selEndTime < t);
}

// The content is never narrower than 667 pixels, so a 500-pixel screen reports 667.
int32_t CGVTListScreenAlarm::GetContentWidth() { return std::max(m_rect.Width(), kMinimumWidth); }

int CGVTListScreenAlarm::GetIconIndex(int32_t alarmType) {
  // Off (0), none (-1) and any unknown type give 0, which means no icon.
  return alarmType >= kAlarmTypeHigh && alarmType <= kAlarmTypeDelayLow ? alarmType : 0;
}

void CGVTListScreenAlarm::DrawRow(vt::DeviceContext* dc, const vt::Rect& rect, int row, bool selected) {
  const CGVantrelAlarmData* item = m_items.At(row);
  if (!item) return;
  ListRowCells cells(dc, rect, selected ? kSelectedText : kText, ListFont());
  cells.Text(kStatusWidth, kInset, kNoFit, item->GetStatusText());
  // Only the channel text is fitted, to its width minus the inset on both sides. The other columns
  // are drawn without fitting.
  cells.Text(m_channelWidth, kInset, m_channelWidth - 2 * kInset, item->GetChannelLabel());
  cells.Text(kLevelWidth, kInset, kNoFit, item->GetLevelText());
  cells.Text(kTypeWidth, kInset, kNoFit, item->GetTypeText());
  // The icon cell is taken even when no icon is drawn, so the time column stays in place.
  const vt::Rect iconCell = cells.Next(kIconWidth);
  if (const int icon = GetIconIndex(item->GetAlarmType()); icon != 0 && m_iconImage)
    DrawBitmapCellTransparent(dc, iconCell, m_iconImage->GetBitmap(),
                              m_iconMask ? m_iconMask->GetBitmap() : nullptr, icon, kAlarmTypeIconSize,
                              kAlarmTypeIconSize);
  cells.Text(kTimeWidth, 0, kNoFit, item->GetTimeText());
}

std::vector<std::string> CGVTListScreenAlarm::GetRowTexts(int row) {
  const CGVantrelAlarmData* item = m_items.At(row);
  if (!item) return {};
  return {item->GetStatusText(), item->GetChannelLabel(), item->GetLevelText(), item->GetTypeText(),
          item->GetTimeText()};
}

void CGVTListScreenAlarm::BuildPrintRows() {
  // Rebuilt from empty on every call. When printing the selection, only rows within the time
  // selection are kept.
  m_printRows.clear();
  const int n = GetRowCount();
  for (int i = 0; i < n; ++i) {
    if (m_printSelection && !IsRowSelected(i)) continue;
    const CGVantrelAlarmData* item = m_items.At(i);
    // The second text is the channel number, not the label shown on screen, whatever the tag
    // display mode.
    m_printRows.push_back({item->GetStatusText(), item->GetChannelNumberText(), item->GetLevelText(),
                           item->GetTypeText(), item->GetTimeText()});
  }
}

void CGVTListScreenAlarm::GetPageRows(int page, int* first, int* last) { SplitPrintPage(page, first, last); }

void CGVTListScreenAlarm::PrintRow(vt::DeviceContext* dc, const vt::Rect& rect, int printRow, int flags) {
  (void)flags;
  // A print row outside the built rows draws nothing.
  if (printRow < 0 || printRow >= GetPrintRowCount()) return;
  const std::array<std::string, 5>& texts = m_printRows[std::size_t(printRow)];
  const int s = GetPrintScale();
  ListRowCells cells(dc, rect, kText, PrintFont());
  // The fixed widths and insets are multiplied by the print scale. With scale 4, the status column
  // is 336 pixels with an inset of 16. The channel width is used as it is.
  cells.Text(kStatusWidth * s, kInset * s, kNoFit, texts[0]);
  cells.Text(m_printChannelWidth, kInset * s, m_printChannelWidth - 2 * kInset * s, texts[1]);
  cells.Text(kLevelWidth * s, kInset * s, kNoFit, texts[2]);
  // The type column also takes the 16-pixel icon column's width, because no icon is printed.
  cells.Text(kPrintTypeWidth * s, kInset * s, kNoFit, texts[3]);
  cells.Text(kTimeWidth * s, 0, kNoFit, texts[4]);
}
