// Cursor value boxes: texts, placement beside the line, the translucent box and its printout.
#include "trend/CGNgCursorValue.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "platform/base/Numbers.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Path.h"
#include "trend/CGNgChannel.h"
#include "trend/NgDrawing.h"

// Colours of every value box: gradient start, gradient end and outline, as Draw uses them;
// SetCursorValueOpacity rewrites the top byte of each and keeps the lower 24 bits.
uint32_t g_cursorValueColours[3] = {0x5080C8C8, 0x5080C8C8, 0x5080C8C8};

// The percent is clamped to 0..100 and alpha is (1 - percent/100) x 255, truncated: 40 gives 153,
// 100 gives 0 and 0 gives 255.
void SetCursorValueOpacity(int percent) {
  percent = std::clamp(percent, 0, 100);
  const uint32_t alpha = uint32_t((1.0 - percent / 100.0) * 255.0);
  for (uint32_t& c : g_cursorValueColours) c = (c & 0x00FFFFFF) | (alpha << 24);
}

// State 7 reads "-OVER" and any other nonzero state "+OVER"; only state 0 formats the number, and
// negative decimals count as 0.
std::string FormatCursorValue(int state, double value, int decimals, int exponent) {
  if (state == 7) return "-OVER";
  if (state != 0) return "+OVER";
  // '.' whatever the process locale: one number form in the whole graph window.
  std::string out = exponent ? vt::FormatC("%.*e", std::max(decimals, 0), value)
                             : vt::FormatC("%.*f", std::max(decimals, 0), value);
  if (exponent) TrimExponentText(&out);
  return out;
}

namespace {

// The top nearest box's own at which it covers none of taken (a gap around each) and lies
// within plot's height; box's own top may stick out as the value puts it. False when none.
bool NearestClearTop(const vt::Rect& box, const std::vector<vt::Rect>& taken, const vt::Rect& plot, int gap,
                     int* top) {
  // An empty box has no place.
  if (box.IsEmpty()) return false;
  const int h = box.Height();
  // Only taken boxes that overlap the box horizontally, widened by the gap, can block a top.
  const auto across = [&](const vt::Rect& t) { return t.left < box.right + gap && box.left < t.right + gap; };
  const auto clear = [&](int y) {
    // A top outside the plot is allowed only when it is the box's own top.
    if (y != box.top && (y < plot.top || y + h > plot.bottom)) return false;
    for (const vt::Rect& t : taken)
      if (across(t) && y < t.bottom + gap && t.top < y + h + gap) return false;
    return true;
  };
  // The nearest clear top is the box's own or touches an edge of the plot or of a taken box.
  std::vector<int> tops{box.top, plot.top, plot.bottom - h};
  for (const vt::Rect& t : taken)
    if (across(t)) tops.insert(tops.end(), {t.top - gap - h, t.bottom + gap});
  bool found = false;
  int64_t least = 0;
  // The smallest move wins, and a tie goes to the higher top: box top 100, height 30, gap 4, one
  // taken box at 100..130 gives candidates 66 and 134, both 34 away, so 66 is kept if clear.
  for (int y : tops) {
    const int64_t move = std::abs(int64_t(y) - box.top);
    if (found && (move > least || (move == least && y >= *top))) continue;
    if (clear(y)) *top = y, least = move, found = true;
  }
  return found;
}

}  // namespace

vt::Rect ClearValueBoxPlace(const vt::Rect& box, const vt::Rect& mirror, const std::vector<vt::Rect>& taken,
                            const vt::Rect& plot, int gap) {
  int top = 0;
  // The box as given is tried first, then mirror; if neither has a clear top the box is returned
  // unmoved.
  if (NearestClearTop(box, taken, plot, gap, &top)) return vt::OffsetRect(box, 0, top - box.top);
  if (NearestClearTop(mirror, taken, plot, gap, &top)) return vt::OffsetRect(mirror, 0, top - mirror.top);
  return box;
}

// wanted holds (top, height) pairs. The result is empty when nothing is wanted or the heights plus
// the gaps between them exceed bottom - top.
std::vector<int> StackValueBoxTops(const std::vector<std::pair<int, int>>& wanted, int top, int bottom,
                                   int gap) {
  const size_t n = wanted.size();
  int64_t need = 0;
  for (const auto& [t, h] : wanted) need += h;
  if (n == 0 || need + int64_t(gap) * int64_t(n - 1) > int64_t(bottom) - top) return {};
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // A stable sort, so boxes wanting the same top stay in input order.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return wanted[a].first < wanted[b].first; });
  std::vector<int> tops(n);
  // Down from the top, each below the one before; then up from the bottom, each above the one
  // after: the first pass keeps every box at or below its wanted top, the second pulls back in
  // what the first pushed out of the height.
  int floor = top;
  for (size_t k = 0; k < n; ++k) {
    const auto& [t, h] = wanted[order[k]];
    // Example over 0..100 with gap 2, wanted (10,30), (20,30), (90,30): the first pass gives 10,
    // 42, 74, whose last box ends at 104; the second pass pulls them up to 70, 38, 6.
    tops[order[k]] = std::max(std::min(t, bottom - h), floor);
    floor = tops[order[k]] + h + gap;
  }
  int ceiling = bottom;
  for (size_t k = n; k-- > 0;) {
    const int h = wanted[order[k]].second;
    tops[order[k]] = std::min(tops[order[k]], ceiling - h);
    ceiling = tops[order[k]] - gap;
  }
  // The first pass starts at top, and the fit check above leaves the second pass room to keep it
  // there.
  assert(tops[order[0]] >= top);
  return tops;
}

namespace {
const vt::Font* FontOf(const CGFont* font) { return font ? font->GetFont() : nullptr; }
}  // namespace

CGNgCursorValue::CGNgCursorValue(CGCore* cursor, int top) : CGPrimitive(cursor, 20, top, 0, 0, 90, 45) {
  m_font = GetSharedFont(14, 0, 0);
}

// A box without a channel counts as single.
bool CGNgCursorValue::IsPair() const { return m_channel && m_channel->GetDataKind() == DATA_PAIRS; }

bool CGNgCursorValue::GetVisiblePrintRect(vt::Rect* out) const {
  const CGPrimitive* p = ParentPrimitive();
  return p ? p->GetVisiblePrintRect(out) : CGPrimitive::GetVisiblePrintRect(out);
}

void CGNgCursorValue::SetAnchor(int x, int y, int side) {
  // Lift and shift are reset, so offsets from an earlier placing never carry over; the name is
  // reread, empty without a channel.
  m_anchorX = x, m_anchorY = y, m_side = side, m_lift = 0, m_shift = 0;
  m_name.clear();
  if (m_channel) m_channel->GetName(&m_name, m_nameKind);
}

void CGNgCursorValue::SetValue(int state, double value, int x, int y, int side) {
  SetAnchor(x, y, side);
  // Without a channel the value is shown with no decimals and not in exponent form.
  const int decimals = m_channel ? m_channel->GetDecimals() : 0;
  const int exponent = m_channel ? m_channel->IsExponent() : 0;
  m_first = FormatCursorValue(state, value, decimals, exponent);
}

void CGNgCursorValue::SetPair(int firstState, int secondState, double min, double max, int x, int y,
                              int side) {
  SetAnchor(x, y, side);
  const int decimals = m_channel ? m_channel->GetDecimals() : 0;
  const int exponent = m_channel ? m_channel->IsExponent() : 0;
  m_first = FormatCursorValue(firstState, min, decimals, exponent);
  m_second = FormatCursorValue(secondState, max, decimals, exponent);
}

bool CGNgCursorValue::IsDrawn() const {
  vt::Rect visible;
  // Drawn only when the visible flag is set and the visible rectangle is not empty.
  return (VisibleState(&visible) & GSTYLE_VISIBLE) && !visible.IsEmpty();
}

void CGNgCursorValue::Layout() {
  // A pair needs three rows, 45 high, and a single value two, 30. Side 1 puts the box 20 right of
  // the anchor; otherwise it ends 20 left of it, so anchor x 300 and width 90 give 190..280. It is
  // centred on the anchor row, plus lift.
  const int h = IsPair() ? 45 : 30, w = m_rect.Width();
  SetBounds((m_side == 1 ? m_anchorX + 20 : m_anchorX - (w + 20)) + m_shift, m_anchorY - h / 2 + m_lift, w,
            h);
}

void CGNgCursorValue::ScalePrintRects(int s) {
  m_printFont = GetSharedFont(14 * s, 0, 0);
  // Height, width and the 20 gap scale by s; shift and lift are added unscaled.
  const int h = (IsPair() ? 45 : 30) * s, w = m_rect.Width();
  SetPrintBounds((m_side == 1 ? m_anchorX + 20 * s : m_anchorX - s * (w + 20)) + m_shift,
                 m_anchorY - h / 2 + m_lift, s * w, h);
}

void CGNgCursorValue::DrawRows(vt::DeviceContext* dc, const vt::Font* font, const vt::Rect& r, int s) {
  const int L = r.left, T = r.top, R = r.right;
  // The second fill is inset by one pixel, so the channel's colour swatch keeps a one-pixel frame.
  dc->FillSolidRect(vt::Rect{L + 3 * s, T + 3 * s, L + 13 * s, T + 13 * s}, 0x02000000);
  dc->FillSolidRect(vt::Rect{L + 3 * s + 1, T + 3 * s + 1, L + 13 * s - 1, T + 13 * s - 1}, m_colour);
  const vt::Size name = vt::NgTextExtent(dc, font, m_name);
  const int nameLeft = L + 16 * s, band = 16 * s;
  // A name wider than the room to the right edge is cut with an ellipsis, the right margin growing
  // with the font height.
  if (name.cx > R - nameLeft)
    DrawTextWithEllipsis(dc, vt::Rect{nameLeft, T, R - 6 * name.cy / 14, T + band}, font, 0x02000000, m_name);
  else
    DrawTextAt(font, dc, nameLeft, (T + T + band) / 2 - name.cy / 2, vt::kTaLeft | vt::kTaTop, 0x02000000,
               m_name);
  const uint32_t left = vt::kTaLeft | vt::kTaTop, right = vt::kTaRight | vt::kTaTop;
  if (!IsPair()) {
    DrawTextAt(font, dc, L + 3 * s, T + band, left, 0x02000000, "Val:");
    DrawTextAt(font, dc, R - 3 * s, T + band, right, 0x02000000, m_first);
    return;
  }
  // Max comes from m_second, on the upper row; Min, from m_first, goes on the row below.
  DrawTextAt(font, dc, L + 3 * s, T + band, left, 0x02000000, "Max:");
  DrawTextAt(font, dc, R - 3 * s, T + band, right, 0x02000000, m_second);
  DrawTextAt(font, dc, L + 3 * s, T + 32 * s, left, 0x02000000, "Min:");
  DrawTextAt(font, dc, R - 3 * s, T + 32 * s, right, 0x02000000, m_first);
}

void CGNgCursorValue::Draw(vt::DeviceContext* dc) {
  if (!(m_style & GSTYLE_VISIBLE)) return;
  vt::Rect r;
  GetAbsoluteRect(&r);
  // The screen box is a translucent gradient with a 2-wide outline, while the printout in
  // PrintSelf uses a solid frame instead.
  dc->FillGradientRect(r, g_cursorValueColours[0], g_cursorValueColours[1]);
  vt::Path outline;
  outline.AddRectangle(r);
  dc->DrawPath(outline, g_cursorValueColours[2], 2.0f);
  DrawRows(dc, FontOf(m_font), r, 1);
}

void CGNgCursorValue::PrintSelf(vt::DeviceContext* dc, int) {
  vt::Rect r;
  GetAbsolutePrintRect(&r);
  DrawSolidFrame(dc, r, 2, 1, 0x02000000, 0x02FFFFFF);
  DrawRows(dc, FontOf(m_printFont), r, GetPrintScale());
}
