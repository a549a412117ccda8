// The cursor value box: a small translucent box beside a graph cursor's line for one trace,
// with the channel's colour, its name and the value at the cursor ("Val:"), or both values of a
// min/max channel ("Max:" over "Min:"). The graph cursor owns two per trace, places and fills
// them; the three colours of all boxes are process-wide and follow the user's opacity.
//
// Each box stands at its trace's value, so traces whose values lie close together would put
// their boxes over one another (a "Val:" under the next box's name). The cursor places them one
// after the other, and a box that would cover one placed before it moves as little as it must:
// up or down beside the line, else to the line's other side, inside the plot; a value is never
// hidden for want of room. A box stands whole inside the plot, where its value shows (one centred
// on a value at the plot's edge would lose its value row), and only for a value whose point the
// plot shows: on the plot, or held at its edge by the clip setting; a value off the plot without
// it gets no box.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "gadget/CGPrimitive.h"
#include "trend/TrendRecords.h"

class CGNgChannel;
class CGFont;

// Gradient top, gradient bottom, outline (ARGB).
extern uint32_t g_cursorValueColours[3];
// Transparency in percent, limited to 0 (opaque) .. 100 (invisible); every colour keeps its
// red, green and blue.
void SetCursorValueOpacity(int percent);
// The value text: fixed or exponent notation for state 0, "-OVER" for 7, "+OVER" otherwise.
std::string FormatCursorValue(int state, double value, int decimals, int exponent);

// Where a box goes that its value puts at box, clear of each of taken by gap: box moved up or
// down as little as it can, inside plot's height (unless it stays where it is); failing that,
// mirror (the same box on the line's other side; empty when that side lies outside plot) moved
// so; failing that, box as it is.
vt::Rect ClearValueBoxPlace(const vt::Rect& box, const vt::Rect& mirror, const std::vector<vt::Rect>& taken,
                            const vt::Rect& plot, int gap);

// The tops of boxes of one column (wanted: each one's top where its value puts it, and its
// height) stacked inside top..bottom in the order of their wanted tops, gap apart, each as near
// its wanted top as the others leave it. Used where placing one box at a time left two covering
// each other though the column has room for all. Empty when they do not fit the height.
std::vector<int> StackValueBoxTops(const std::vector<std::pair<int, int>>& wanted, int top, int bottom,
                                   int gap);

class CGNgCursorValue : public CGPrimitive {
 public:
  CGNgCursorValue(CGCore* cursor, int top);
  const SGClassInfo* GetClassInfo() const override { return GCLASS(CGNgCursorValue); }

  void Draw(vt::DeviceContext* dc) override;
  void Layout() override;
  bool GetVisiblePrintRect(vt::Rect* out) const override;
  void ScalePrintRects(int scale) override;
  void PrintSelf(vt::DeviceContext* dc, int page) override;

  void SetValue(int state, double value, int x, int y, int side);
  void SetPair(int firstState, int secondState, double min, double max, int x, int y, int side);
  // Whether the box is on the screen: placed (a value on its trace's scale) and with some part in
  // its plot's shown area. The cursor paints a box only where this holds, and the plot's reader
  // reads a value only where it does, so that both tell the same.
  bool IsDrawn() const;

  CGNgChannel* m_channel = nullptr;
  int m_nameKind = 0;
  vt::ColorRef m_colour = 0;
  int m_side = 1;
  int m_anchorX = 0, m_anchorY = 0;
  // How far the box stands below the place its value gives it, to keep clear of other boxes
  // (ClearValueBoxPlace); reset with each new value.
  int m_lift = 0;
  // How far the box stands right (negative: left) of its side's place, to stand whole inside a
  // plot that has room for it on neither side of the line; reset with each new value.
  int m_shift = 0;
  std::string m_name, m_first, m_second;
  CGFont* m_font = nullptr;
  CGFont* m_printFont = nullptr;

 private:
  bool IsPair() const;
  void SetAnchor(int x, int y, int side);
  void DrawRows(vt::DeviceContext* dc, const vt::Font* font, const vt::Rect& r, int s);
};
