// The mark list screen of a graph window's list view: one row per mark (message) of the
// document's mark manager (time, title, comment, user name, groups, operation time). The time
// selection follows the graph's cursors A and B and, unlike the alarm list, shows its edges as
// marker lines: the first line on cursor A's side.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "document/CGVantrelDoc.h"
#include "document/ui/ListItemCache.h"
#include "gadget/sheet/CGList.h"

GADGET_DECLARE_RECORD(CGVTListScreenMark)

class CGVTListScreenMark : public CGListScreen {
 public:
  explicit CGVTListScreenMark(CGCore* parent);
  ~CGVTListScreenMark() override;
  const SGClassInfo* GetClassInfo() const override;

  // The document's broadcast; data is the CGVantrelDoc.
  void OnUpdate(int hint, void* data) override;
  // A part of the document's marks' load came: its marks are taken behind the rows, which show
  // them with the rest at the load's end. Until the rows fill the screen they show the marks taken
  // at once, when those rows stand as they will after the whole load. True when the rows changed:
  // the caller lays the list out and paints it again (once: the screen paints nothing itself).
  bool TakeLoadedMarks(CGVantrelDoc* doc);
  // Whether the first rows marks held, in their order, stand as they will once the pending loads
  // have ended: the loads link their marks last (no sort asked during them) and give none of
  // those marks a further group. True with no load pending.
  static bool FirstRowsStayDuringLoads(const CGVantrelMarkDataManager& marks, int rows);
  // The rows a screen of the list shows at most, however tall: what a list opened during a load
  // checks before it shows the marks held.
  static constexpr int kTallestScreenRows = 256;
  // How many marks the rows have taken from the document in all.
  int64_t GetMarksTaken() const { return m_items.Taken(); }
  // How many rows the selections by time have looked at in all.
  int64_t GetRowsLookedAt() const { return m_rowsLookedAt; }
  // Keeps the two times in their order and puts the marker lines around the rows between
  // them; a negative time clears the lines.
  void SelectByTime(TickTime first, TickTime second) override;
  TickTime GetSelectedBeginTime() override { return m_firstTime; }
  TickTime GetSelectedEndTime() override { return m_secondTime; }
  void SelectRange(int a, int b) override;
  void DrawRow(vt::DeviceContext* dc, const vt::Rect& rect, int row, bool selected) override;
  std::vector<std::string> GetRowTexts(int row) override;
  // The row's time lies between the two times, both ends included.
  bool IsRowSelected(int row) override;
  int32_t GetContentWidth() override;
  int32_t GetRowHeight() override { return 18; }
  int32_t GetRowCount() override { return m_items.Count(); }
  void BuildPrintRows() override;
  void GetPageRows(int page, int* first, int* last) override { SplitPrintPage(page, first, last); }
  void PrintRow(vt::DeviceContext* dc, const vt::Rect& rect, int printRow, int flags) override;
  int32_t GetPrintRowCount() override { return int32_t(m_printRows.size()); }
  int32_t GetItemCount() override { return m_items.Count(); }

  CGVantrelMarkDataManager* m_source = nullptr;
  TickTime m_firstTime;
  TickTime m_secondTime;
  int32_t m_commentWidth = 0;
  int32_t m_printCommentWidth = 0;
  // Time, title, comment, user name, groups, operation time.
  std::vector<std::array<std::string, 6>> m_printRows;

 private:
  void TakeSource(CGVantrelDoc* doc);
  // The rows are made afresh from the source at their next use.
  void MarkRowsStale();
  // During a load: the marks taken show at once while the rows shown do not fill the screen and
  // the rows stay as they will after the load (true then).
  bool ShowFirstScreenDuringLoads(CGVantrelDoc* doc);
  // The first screen's rows would change before the load's end (a later message gives one of
  // them a further group): they show at its end, and no part asks again.
  bool m_firstScreenWaits = false;
  vt::ListItemCache<CGVantrelMarkData> m_items;
  // The source's order changes when the rows were last made: a load sorted as it goes moves
  // the marks the rows took behind them, which are then made afresh at the load's end.
  uint64_t m_orderSeen = 0;
  bool m_reordered = false;
  // The first m_timeRunRows rows stand in the run of times the sort that gave them found
  // (CGVantrelMarkDataManager::TimeRun); rows made afresh claim none until walks over them find
  // them rising from the first (FirstRowNotBefore).
  CGVantrelMarkDataManager::TimeRun m_timeRun = CGVantrelMarkDataManager::TimeRun::kNone;
  int64_t m_timeRunRows = 0;
  // The first row at or after from whose time before does not hold; before holds for a row's
  // time only if it holds for every time earlier than it (rows past the last: the row count).
  template <typename Before>
  int FirstRowNotBefore(int from, Before before);
  // Where the walks of the last selection by time stopped, while the rows stand as they were
  // (forgotten whenever they are made afresh or take marks): the first row not before the
  // earlier time, and the first row after it past the later time. A cursor moved on starts its
  // walk there instead of at the first row.
  struct LineWalk {
    bool known = false;
    TickTime lo, hi;
    int notBeforeLo = 0, pastHi = 0;
  };
  LineWalk m_walk;
  int64_t m_rowsLookedAt = 0;
  // The marker lines moved over rows that stand as they were: the list is painted again, and
  // laid out only when its rows are not those it was laid out with.
  void ShowMovedLines();
};
