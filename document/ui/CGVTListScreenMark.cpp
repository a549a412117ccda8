// The mark list screen (see CGVTListScreenMark.h).
#include "document/ui/CGVTListScreenMark.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "gadget/CGRoot.h"

GADGET_DEFINE_RECORD(CGVTListScreenMark, CGListScreen)

namespace {
constexpr vt::ColorRef kPrintText = 0x02000000;
// Fixed columns; the comment column after the title takes the owner's width.
constexpr int kTimeWidth = 182, kTitleWidth = 154, kUserWidth = 98, kGroupsWidth = 98, kOperationWidth = 182;
constexpr int kTitleFit = 150, kUserFit = 90, kGroupsFit = 90;
constexpr int kInset = 4;
constexpr int kNoFit = ListRowCells::kNoFit;
// The fixed columns plus 259 pixels of comment column.
constexpr int kMinimumWidth = 973;
}  // namespace

CGVTListScreenMark::CGVTListScreenMark(CGCore* parent) : CGListScreen(parent, 1133) {
  m_frameStyle = 1;
  // A load sorted as it goes keeps its latest marks last until they are in their place.
  m_items.HideFrom([this]() -> const CGCore* { return m_source ? m_source->FirstUnplacedMark() : nullptr; });
  // A sort in turns moving the marks to their places shows the order they had until its end.
  m_items.WalkWith([this](const std::function<void(CGVantrelMarkData*)>& take) {
    m_source->ForEachMarkInShownOrder(take);
  });
}

CGVTListScreenMark::~CGVTListScreenMark() = default;

const SGClassInfo* CGVTListScreenMark::GetClassInfo() const { return GCLASS(CGVTListScreenMark); }

void CGVTListScreenMark::TakeSource(CGVantrelDoc* doc) {
  // The marks made so far: a load still under way (a group added to the window) goes on in
  // turns of the event loop, and its marks come with the parts (TakeLoadedMarks).
  m_source = doc->GetLoadedMarks();
  m_items.SetSource(m_source);
  MarkRowsStale();
  doc->CompleteMarksLater();
}

void CGVTListScreenMark::MarkRowsStale() {
  m_items.MarkStale();
  m_orderSeen = m_source ? m_source->GetOrderChanges() : 0;
  m_reordered = false;
  m_timeRun = CGVantrelMarkDataManager::TimeRun::kNone;
  m_timeRunRows = 0;
  m_walk = LineWalk{};
  m_firstScreenWaits = false;
}

bool CGVTListScreenMark::TakeLoadedMarks(CGVantrelDoc* doc) {
  CGVantrelMarkDataManager* marks = doc->GetLoadedMarks();
  // Marks that moved since the rows were made are not where the rows would take them from; nor
  // are those a sort moves, linked after marks it has still to move.
  m_reordered = m_reordered || marks->GetOrderChanges() != m_orderSeen || marks->IsMovingSortedMarks();
  if (!m_reordered) m_items.TakeAppended();
  if (marks->HasPendingLoads()) return ShowFirstScreenDuringLoads(doc);
  if (m_reordered && marks->HasSortedOrder()) {
    // A sort in turns just ended: its order is at hand, and the rows become it.
    CGVantrelMarkDataManager::TimeRun run = CGVantrelMarkDataManager::TimeRun::kNone;
    std::deque<CGVantrelMarkData*> order = marks->TakeSortedOrder(&run);
    const int64_t sorted = int64_t(order.size());
    m_items.TakeInOrder(order);
    // The marks added since follow the sorted ones in no particular order.
    m_timeRun = run;
    m_timeRunRows = sorted;
    m_orderSeen = marks->GetOrderChanges();
    m_reordered = false;
  } else if (m_reordered) {
    MarkRowsStale();
  }
  m_items.ShowTaken();
  m_walk = LineWalk{};
  SelectByTime(doc->GetCursorATime(), doc->GetCursorBTime());
  return true;
}

bool CGVTListScreenMark::ShowFirstScreenDuringLoads(CGVantrelDoc* doc) {
  // The rows a paint at the top draws (GetVisibleRows): down to the one the bottom edge cuts, and
  // one more. A screen not laid out yet (a page behind another) counts as the tallest.
  const int h = GetRowHeight();
  const int screenRows = m_rect.Height() > 0 ? (m_rect.Height() + h - 1) / h + 2 : kTallestScreenRows;
  // Once the screen is full the later marks wait behind the rows for the load's end: no part
  // lays out and paints the list again for rows no one sees.
  if (m_reordered || m_firstScreenWaits || m_items.Count() >= screenRows || m_items.Held() == m_items.Count())
    return false;
  if (!FirstRowsStayDuringLoads(*doc->GetLoadedMarks(), screenRows)) {
    m_firstScreenWaits = true;
    return false;
  }
  m_items.ShowTaken();
  m_walk = LineWalk{};
  SelectByTime(doc->GetCursorATime(), doc->GetCursorBTime());
  return true;
}

bool CGVTListScreenMark::FirstRowsStayDuringLoads(const CGVantrelMarkDataManager& marks, int rows) {
  if (!marks.HasPendingLoads()) return true;
  // A sort asked during the loads puts their marks among those held, before them as well.
  if (!marks.CopiesRangesDuringLoads()) return false;
  // The loads link their marks after those held; they may still give one of these a group bit
  // (a message shown in two groups), which the group column would show.
  std::vector<const CGVantrelMarkData*> first;
  TickTime lo, hi;
  for (const CGCore* c = marks.GetFirstChild(); c && int(first.size()) < rows; c = marks.NextChild(c)) {
    const auto* m = static_cast<const CGVantrelMarkData*>(c);
    if (first.empty() || m->m_time < lo) lo = m->m_time;
    if (first.empty() || hi < m->m_time) hi = m->m_time;
    first.push_back(m);
  }
  if (first.empty()) return true;
  std::sort(first.begin(), first.end(), std::less<const CGVantrelMarkData*>());
  // Copies of the marks of their span as the loads will leave them; only the key (what a
  // message merges by) and the group bits are copied.
  std::vector<std::unique_ptr<CGVantrelMarkData>> copies;
  std::vector<std::pair<const CGVantrelMarkData*, const CGVantrelMarkData*>> heldCopies;
  const bool copied = marks.CopyMarksInRange(lo, hi, [&](const CGVantrelMarkData& mark) {
    auto copy = std::make_unique<CGVantrelMarkData>(nullptr);
    copy->m_source = mark.m_source;
    copy->SetBatchNumber(mark.BatchNumber());
    copy->m_time = mark.m_time;
    copy->m_writeGroupMask = mark.m_writeGroupMask;
    copy->m_comment = mark.m_comment;
    copy->m_groupMask = mark.m_groupMask;
    copies.push_back(std::move(copy));
    if (std::binary_search(first.begin(), first.end(), &mark, std::less<const CGVantrelMarkData*>()))
      heldCopies.emplace_back(&mark, copies.back().get());
    return copies.back().get();
  });
  if (!copied) return false;
  const bool regrouped = std::any_of(heldCopies.begin(), heldCopies.end(), [](const auto& held) {
    return held.first->m_groupMask != held.second->m_groupMask;
  });
  return !regrouped;
}

void CGVTListScreenMark::OnUpdate(int hint, void* data) {
  auto* doc = static_cast<CGVantrelDoc*>(data);
  switch (hint) {
    case 8:
    case 9:
    case 22:
    case 29:
      // A cursor moved or the range shown changed. The marks are as they were (whatever
      // changes them is told with a hint of its own), so the rows stay: a million marks are
      // not taken again for a cursor's step, only the marker lines move.
      if (doc) SelectByTime(doc->GetCursorATime(), doc->GetCursorBTime());
      ShowMovedLines();
      CGListScreen::OnUpdate(hint, data);
      return;
    default:
      break;
  }
  // Every other broadcast may follow a change of the ring.
  MarkRowsStale();
  switch (hint) {
    case 4:
    case 10:
    case 15:
    case 16:
      if (doc) {
        TakeSource(doc);
        SelectByTime(doc->GetCursorATime(), doc->GetCursorBTime());
      }
      RelayoutList();
      CGListScreen::OnUpdate(hint, data);
      break;
    default:
      CGListScreen::OnUpdate(hint, data);
      break;
  }
}

void CGVTListScreenMark::ShowMovedLines() {
  if (m_contentHeight != GetRowCount() * GetRowHeight()) {
    RelayoutList();
    return;
  }
  if (CGRoot* root = GetRootGadget(); root && (GetEffectiveStyle() & GSTYLE_VISIBLE))
    root->RedrawPrimitive(this);
}

void CGVTListScreenMark::SelectByTime(TickTime first, TickTime second) {
  m_firstTime = first;
  m_secondTime = second;
  if (first.ticks < 0 || second.ticks < 0) {
    m_firstLine = m_secondLine = -1;
    return;
  }
  const TickTime lo = std::min(first, second), hi = std::max(first, second);
  // The first row not before lo, and the first after it that is past hi. Every row before the
  // last walk's first row is before its lo, hence before a lo no earlier; and every row before
  // where its second walk stopped is not past its hi (the first walk's rows are before its lo),
  // hence not past a hi no earlier: a walk starts there instead of at the first row.
  const int from1 = m_walk.known && !(lo < m_walk.lo) ? m_walk.notBeforeLo : 0;
  const int i1 = FirstRowNotBefore(from1, [&](TickTime t) { return t < lo; });
  const int from2 = m_walk.known && !(hi < m_walk.hi) ? std::max(i1, m_walk.pastHi) : i1;
  const int i2 = FirstRowNotBefore(from2, [&](TickTime t) { return !(hi < t); });
  m_walk = LineWalk{true, lo, hi, i1, i2};
  if (first < second) {
    m_firstLine = i1;
    m_secondLine = i2;
  } else {
    m_firstLine = i2;
    m_secondLine = i1;
  }
  ClampLinesToRowCount();
}

template <typename Before>
int CGVTListScreenMark::FirstRowNotBefore(int from, Before before) {
  const int n = GetRowCount();
  auto timeAt = [&](int row) {
    ++m_rowsLookedAt;
    return m_items.At(row)->GetTime();
  };
  auto beforeAt = [&](int row) { return before(timeAt(row)); };
  // After a sort of a million marks the rows lie all over memory: a walk to the cursor's row
  // would reach each of them. In a run of times the answer is found by halving (rising) or at
  // the run's first row (falling: once a row is before, so is every one after it).
  const int run = int(std::min<int64_t>(n, m_timeRunRows));
  int row = from;
  if (row < run && m_timeRun == CGVantrelMarkDataManager::TimeRun::kRising) {
    int count = run - row;
    while (count > 0) {
      const int half = count / 2;
      if (beforeAt(row + half)) {
        row += half + 1;
        count -= half + 1;
      } else {
        count = half;
      }
    }
  } else if (row < run && m_timeRun == CGVantrelMarkDataManager::TimeRun::kFalling) {
    if (beforeAt(row)) row = run;
  }
  // Rows made afresh claim no run, but a walk that enters where the known rising rows end learns
  // how much farther they rise: the marks of a load come in time order, so a later walk over
  // them, a cursor's move back among a million of them, halves instead.
  const bool learn = m_timeRun != CGVantrelMarkDataManager::TimeRun::kFalling;
  while (row < n) {
    const TickTime t = timeAt(row);
    if (learn && row == m_timeRunRows && (row == 0 || !(t < timeAt(row - 1)))) {
      ++m_timeRunRows;
      m_timeRun = CGVantrelMarkDataManager::TimeRun::kRising;
    }
    if (!before(t)) break;
    ++row;
  }
  return row;
}

void CGVTListScreenMark::SelectRange(int a, int b) { vt::SelectRowsByTime(this, &m_items, a, b); }

bool CGVTListScreenMark::IsRowSelected(int row) {
  const CGVantrelMarkData* item = m_items.At(row);
  if (!item) return false;
  const TickTime t = item->GetTime();
  const TickTime lo = std::min(m_firstTime, m_secondTime), hi = std::max(m_firstTime, m_secondTime);
  return !(t < lo) && !(hi < t);
}

int32_t CGVTListScreenMark::GetContentWidth() { return std::max(m_rect.Width(), kMinimumWidth); }

void CGVTListScreenMark::DrawRow(vt::DeviceContext* dc, const vt::Rect& rect, int row, bool selected) {
  const CGVantrelMarkData* item = m_items.At(row);
  if (!item) return;
  // Entries 4 and 5 in an active list, 6 and 7 otherwise.
  const int colour = (m_style == GSTYLE_ACTIVE ? 4 : 6) + (selected ? 1 : 0);
  ListRowCells cells(dc, rect, g_listColors[colour], ListFont());
  cells.Text(kTimeWidth, kInset, kNoFit, item->GetTimeText());
  cells.Text(kTitleWidth, 0, kTitleFit, item->GetTitle());
  cells.Text(m_commentWidth, 0, m_commentWidth - kInset, item->GetComment());
  cells.Text(kUserWidth, kInset, kUserFit, item->GetUserName());
  cells.Text(kGroupsWidth, kInset, kGroupsFit, item->GetGroupText());
  cells.Text(kOperationWidth, kInset, kNoFit, item->GetOperationTimeText());
}

std::vector<std::string> CGVTListScreenMark::GetRowTexts(int row) {
  const CGVantrelMarkData* item = m_items.At(row);
  if (!item) return {};
  return {item->GetTimeText(), item->GetTitle(),     item->GetComment(),
          item->GetUserName(), item->GetGroupText(), item->GetOperationTimeText()};
}

void CGVTListScreenMark::BuildPrintRows() {
  m_printRows.clear();
  const int n = GetRowCount();
  for (int i = 0; i < n; ++i) {
    if (m_printSelection && !IsRowSelected(i)) continue;
    const CGVantrelMarkData* item = m_items.At(i);
    m_printRows.push_back({item->GetTimeText(), item->GetTitle(), item->GetComment(), item->GetUserName(),
                           item->GetGroupText(), item->GetOperationTimeText()});
  }
}

void CGVTListScreenMark::PrintRow(vt::DeviceContext* dc, const vt::Rect& rect, int printRow, int flags) {
  (void)flags;
  if (printRow < 0 || printRow >= GetPrintRowCount()) return;
  const std::array<std::string, 6>& texts = m_printRows[std::size_t(printRow)];
  const int s = GetPrintScale();
  ListRowCells cells(dc, rect, kPrintText, PrintFont());
  cells.Text(kTimeWidth * s, kInset * s, kNoFit, texts[0]);
  cells.Text(kTitleWidth * s, 0, kTitleFit * s, texts[1]);
  cells.Text(m_printCommentWidth, 0, m_printCommentWidth - kInset * s, texts[2]);
  cells.Text(kUserWidth * s, kInset * s, kUserFit * s, texts[3]);
  cells.Text(kGroupsWidth * s, kInset * s, kGroupsFit * s, texts[4]);
  cells.Text(kOperationWidth * s, kInset * s, kNoFit, texts[5]);
}
