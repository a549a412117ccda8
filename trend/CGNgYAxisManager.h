// The Y-axis strip, the left part of the trend panel: a horizontally scrollable column of the
// 100 Y axes. The scroll manager (CGNgYAxisScrlMgr) holds a body (CGNgYAxisScreen) with one
// manager (CGNgYAxisManager), which holds the axes and decides where each visible axis stands:
// vertically inside the band that matches the plot area, by the arrangement (NG_AXIS_LAYOUT),
// and horizontally in columns, so that axes overlapping vertically stand side by side and
// column 0 lies next to the plot. The manager also applies and reads back the axis records,
// marks the selected axis, and routes the mouse so that a hovered axis shadows its neighbours.
#pragma once
#include <vector>

#include "gadget/CGRowColumn.h"
#include "gadget/CGScroll.h"
#include "trend/CGYAxis.h"
#include "trend/TrendRecords.h"

enum NG_AXIS_LAYOUT : int { AXIS_FULL = 1, AXIS_SLIDING = 2, AXIS_AUTO = 3, AXIS_FREE = 4 };

constexpr int kNgAxisCount = 100;

namespace vt {

// The selection marker under the selected axis (9 x 5, blended through a grey mask).
struct SGNgYAxisManagerSkin {
  int imageId = 12231;
  int maskId = 12232;
  int width = 9;
  int height = 5;
};

}  // namespace vt
void SetNgYAxisManagerSkin(const vt::SGNgYAxisManagerSkin& skin);

class CGNgYAxisManager : public CGRowColumn {
 public:
  explicit CGNgYAxisManager(CGCore* screen);
  const SGClassInfo* GetClassInfo() const override { return GCLASS(CGNgYAxisManager); }

  void Draw(vt::DeviceContext* dc) override;
  void Paint(vt::DeviceContext* dc) override;
  void Layout() override { LayoutColumns(); }
  CGPrimitive* ChildFromPoint(int x, int y, int mask) const override;
  void SetBackColor(vt::ColorRef c) override;
  void OnLButtonDown(uint32_t flags, int32_t x, int32_t y) override;
  void OnLButtonUp(uint32_t flags, int32_t x, int32_t y) override;
  void OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) override;
  void OnMouseHover(int32_t x, int32_t y) override;
  void OnMouseMove(uint32_t flags, int32_t x, int32_t y) override;
  void ScalePrintRects(int scale) override;
  void PrintSelf(vt::DeviceContext* dc, int page) override;

  // The 100 axes, each with its buttons and zoom gadget, hidden.
  void CreateAxes();
  // Clears the hover, stores the arrangement and sets the axes' fractions and drag modes (the
  // caller lays out afterwards); a value outside 1-4 is stored and changes nothing else.
  void SetLayout(int layout);
  void SetClip(int flag);
  void SetAxes(const SNgAxisSetting* records, int count);
  void GetAxes(SNgAxisSetting* records, int count) const;
  // Lays out; then the right edge of a column-0 axis + 5 (5 without one).
  int GetContentWidth();
  // The widest view of the strip, ending at the right end of content width N, that shows whole
  // columns and is at most room wide: the columns next to the plot come first, the others stay
  // reachable by scrolling. room itself when not even column 0 fits. From the current layout.
  int WholeColumnsWidth(int N, int room) const;
  // A view of the strip this wide, ending at the right end of content width N, widened where it
  // would cut the title of the column at its left edge: that column is then shown whole. A title
  // stands left of its labels, so it is the first part of a column to leave the view, and an axis
  // without it is nameless (a printed page shows whole columns too). narrower, when given, gets
  // the view that leaves that column out instead (width itself when no title is cut). From the
  // current layout.
  int ViewWidthShowingTitles(int N, int width, int* narrower = nullptr) const;
  // True when every shown axis of the current layout is at least one pixel high: only then do
  // overlapping axes stand in columns of their own, and the content width is the strip's own.
  bool AxesStandInColumns() const;
  // Runs the print layout; width: the print right of the last column-0 axis + 5 (0 without);
  // limitRight: the print right of the last axis in the column of the print column limit.
  void GetPrintExtent(int scale, int* width, int* limitRight);
  // On paper, after GetPrintExtent: the whole columns that keep the strip at most room wide, the
  // ones next to the plot first and at least column 0, within the print column limit. full is
  // the strip's width with every column (the width above plus the gap to the graph); limitRight
  // as GetPrintExtent gave it. Returns the print right of the first column left out (0 when
  // all print) and counts the shown axes left out in m_printOmitted.
  int FitPrintColumns(int full, int limitRight, int room);
  void SetPrintLineWidth(int width);
  bool HasHoveredAxis() const { return HoveredAxis() != nullptr; }
  void ClearHover();

  CGNgYAxis* GetAxis(int index) const;
  int GetAxisCount() const { return CountChildrenOfClass(GCLASS(CGNgYAxis)); }
  CGNgYAxis* HoveredAxis() const;
  void LayoutColumns();
  void AssignColumns(bool print);

  int m_bandTop = 0;
  int m_bandHeight = 0;
  int m_layout = AXIS_FULL;
  int m_selectedAxis = 0;
  int m_printBandTop = 0;
  int m_printBandHeight = 0;
  int m_printColumnLimit = 10;
  int m_printOmitted = 0;  // shown axes that the page has no room for (see FitPrintColumns)

 private:
  void Press(MouseHandler handler, uint32_t flags, int32_t x, int32_t y);
  // The axes in child order, found in one walk. GetAxis walks the children on each call, so
  // the passes over all axes (some nested three deep) work on this list instead.
  std::vector<CGNgYAxis*> Axes() const;
  // True while axes is still the manager's list (the passes never add or remove axes).
  bool InStep(const std::vector<CGNgYAxis*>& axes) const;
  void AssignColumns(const std::vector<CGNgYAxis*>& axes, bool print);
  // Widths per column from the highest to column 0; place(axis, x, g) puts one axis.
  template <class Place>
  void PlaceColumns(const std::vector<CGNgYAxis*>& axes, int* x, bool print, int scale, Place place);
};

class CGNgYAxisScreen : public CGScroll {
 public:
  explicit CGNgYAxisScreen(CGCore* strip);
  const SGClassInfo* GetClassInfo() const override { return GCLASS(CGNgYAxisScreen); }

  void Draw(vt::DeviceContext* dc) override;
  // Keeps the right end of the content in place when the content or the view changes width.
  void Layout() override;
  void SetForeColor(vt::ColorRef c) override;
  void SetBackColor(vt::ColorRef c) override;
  void ScalePrintRects(int scale) override;

  CGNgYAxisManager* m_manager = nullptr;
  int m_previousContentWidth = 0;
  int m_previousViewWidth = 0;
};

class CGNgYAxisScrlMgr : public CGScrollManager {
 public:
  CGNgYAxisScrlMgr(CGCore* panel, int height);
  const SGClassInfo* GetClassInfo() const override { return GCLASS(CGNgYAxisScrlMgr); }

  void Draw(vt::DeviceContext* dc) override { (void)dc; }
  void Layout() override;
  void SetForeColor(vt::ColorRef c) override;
  void SetBackColor(vt::ColorRef c) override;
  void ScalePrintRects(int scale) override;

  // The screen with its manager and axes, and the scroll bar with its parts.
  void BuildParts();
  CGNgYAxisScreen* Screen() const;
  CGNgYAxisManager* Manager() const;
};

// The Y-axis manager of the panel around a gadget (null outside a panel or without a strip).
CGNgYAxisManager* FindNgYAxisManager(const CGCore* gadget);
