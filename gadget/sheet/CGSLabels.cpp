// The label and colour columns of a sheet (see CGSLabels.h).
#include "gadget/sheet/CGSLabels.h"

#include "gadget/CGButton.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "gadget/sheet/SheetCellColors.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/StringTable.h"

using namespace vt::sheetcell;

// ---- CGSLabels ----

CGSLabels::CGSLabels(CGCore* parent, int id, uint32_t titleId, int width, int alignment)
    : CGSheetArray(parent, id, 0, width, 1, 12, titleId), m_alignment(alignment) {
  // One text slot is made for each line up to m_capacity, so that any line InLines accepts can
  // index m_texts directly. InsertLines, DeleteLines and SetLineCount keep the vector in step
  // after that.
  m_texts.assign(static_cast<size_t>(m_capacity), std::string());
}

// This only stores the value. The next Draw or PrintSelf applies it to every cell. It returns 1
// whatever alignment is passed.
int CGSLabels::SetAlignment(int alignment) {
  m_alignment = alignment;
  return 1;
}

// A line that InLines rejects is ignored, and the stored texts stay as they were.
void CGSLabels::SetLineText(int line, const std::string& text) {
  if (InLines(line)) m_texts[static_cast<size_t>(line)] = text;
}

// For a line that InLines rejects, *text is left untouched, so callers should preset it.
void CGSLabels::GetLineText(int line, std::string* text) {
  if (InLines(line)) *text = m_texts[static_cast<size_t>(line)];
}

// The texts are shifted while m_lineCount still holds the old count, which is why this runs before
// the base call. A non-positive count, or an insertion point past the line count, leaves the texts
// alone but still reaches the base class.
void CGSLabels::InsertLines(int at, int count) {
  if (count > 0 && at <= m_lineCount) InsertLineEntries(&m_texts, m_lineCount, at, count, std::string());
  CGSheetArray::InsertLines(at, count);
}

// This follows the same order as InsertLines: entries are removed using the count from before the
// deletion, and only then does the base class change it.
void CGSLabels::DeleteLines(int at, int count) {
  DeleteLineEntries(&m_texts, m_lineCount, at, count);
  CGSheetArray::DeleteLines(at, count);
}

// The vector grows with empty strings before the base changes the count, so Text(line) stays
// indexable for the new lines.
void CGSLabels::SetLineCount(int count) {
  GrowLineEntries(&m_texts, count, std::string());
  CGSheetArray::SetLineCount(count);
}

void CGSLabels::Draw(vt::DeviceContext* dc) {
  // Every visible line goes through DrawCell, the same path DrawLine uses, so full and single-line
  // repaints look alike.
  ForVisibleLines([&](int line, const vt::Rect& r) { DrawCell(dc, line, r); });
}

void CGSLabels::DrawLine(vt::DeviceContext* dc, int line) {
  ForOneLine(dc, line, [&](int l, const vt::Rect& r) { DrawCell(dc, l, r); });
}

// The text colour comes from the GSTYLE_ENABLED bit of the line's own style (GetLineStyle), not
// its effective style. The text margin is 4.
void CGSLabels::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  FillCellFace(dc, line, cell);
  DrawTextInRect(cell, m_alignment, 0, 0, (GetLineStyle(line) & GSTYLE_ENABLED) ? kTextActive : kTextInactive,
                 CellFont(), Text(line), 4, dc);
}

// The page is ignored, because ForPrintLines supplies the lines and rectangles. The margin grows
// with the print scale, so a scale of 3 gives 15. Without a print font, a null font is passed.
void CGSLabels::PrintSelf(vt::DeviceContext* dc, int page) {
  (void)page;
  ForPrintLines([&](int line, const vt::Rect& r) {
    DrawRectSides(dc, 2 | 8, kBlack, r.left, r.top, r.right, r.bottom);
    DrawTextInRect(r, m_alignment, 0, 0, kBlack, m_printFont ? m_printFont->GetFont() : nullptr, Text(line),
                   5 * GetPrintScale(), dc);
  });
}

// ---- CGSCyclicLabels ----

CGSCyclicLabels::CGSCyclicLabels(CGCore* parent, int id, uint32_t titleId, int width,
                                 const uint32_t labelIds[2])
    : CGSheetArray(parent, id, 0, width, 0, 12, titleId) {
  // One string is loaded per label id, reading labelIds[0] to labelIds[m_labelCount - 1]. With
  // null labelIds, the labels are empty strings. There are still m_labelCount entries, so LabelOf
  // can always index them.
  for (int i = 0; i < m_labelCount; ++i)
    m_labels.push_back(labelIds ? vt::LoadString(labelIds[i]) : std::string());
  // Every line starts at index 0, so it shows the first label.
  m_indexes.assign(static_cast<size_t>(m_capacity), 0);
}

const std::string* CGSCyclicLabels::LabelOf(int index) const {
  // Callers store 0 and 1; a negative index shows no label.
  if (index < 0 || m_labelCount <= 0) return nullptr;
  // The index wraps modulo the label count. For example, an index of 3 with two labels shows label
  // 1.
  return &m_labels[static_cast<size_t>(index % m_labelCount)];
}

// An out-of-range line, or an index with no label (negative), leaves *text unchanged.
void CGSCyclicLabels::GetLineValueText(int line, std::string* text) {
  if (!InLines(line)) return;
  if (const std::string* label = LabelOf(Index(line))) *text = *label;
}

void CGSCyclicLabels::SetLineIntValue(int line, int value) {
  // The value is stored as given, with no check against the label count. Drawing wraps it through
  // LabelOf.
  if (InLines(line)) m_indexes[static_cast<size_t>(line)] = value;
}

void CGSCyclicLabels::GetLineIntValue(int line, int* value) {
  // This returns the raw stored index, not the wrapped one that is drawn.
  if (InLines(line)) *value = Index(line);
}

void CGSCyclicLabels::SetLineValueText(int line, const std::string& text) {
  if (!InLines(line)) return;
  // The search runs from the last label to the first, so if two labels are equal the higher index
  // wins. A text matching no label leaves the index unchanged.
  for (int i = m_labelCount - 1; i >= 0; --i)
    if (m_labels[static_cast<size_t>(i)] == text) {
      m_indexes[static_cast<size_t>(line)] = i;
      return;
    }
}

void CGSCyclicLabels::InsertLines(int at, int count) {
  // New lines get index 0. As in CGSLabels, the old count is used before the base call changes it.
  if (count > 0 && at <= m_lineCount) InsertLineEntries(&m_indexes, m_lineCount, at, count, 0);
  CGSheetArray::InsertLines(at, count);
}

void CGSCyclicLabels::DeleteLines(int at, int count) {
  DeleteLineEntries(&m_indexes, m_lineCount, at, count);
  CGSheetArray::DeleteLines(at, count);
}

void CGSCyclicLabels::SetLineCount(int count) {
  GrowLineEntries(&m_indexes, count, 0);
  CGSheetArray::SetLineCount(count);
}

// The glyph is skipped when the line's effective style lacks GSTYLE_VISIBLE. The label is skipped
// when LabelOf gives null.
void CGSCyclicLabels::DrawGlyphAndLabel(vt::DeviceContext* dc, int line, const vt::Rect& cell, int index) {
  if (!(GetEffectiveLineStyle(line) & GSTYLE_VISIBLE)) return;
  const bool enabled = GetEffectiveLineStyle(line) & GSTYLE_ENABLED;
  const int t = cell.top, b = cell.bottom, r = cell.right, h = b - t;
  // The glyph scales with the cell height. For h = 16: f = 12, g = top + 2, half = 6 and x0 =
  // right - 10. The five points are (x0+6, g), (x0, g+6), (x0+3, g+6), (x0+3, bottom-2) and (x0+6,
  // bottom-2).
  const int f = h - 4, g = t + 2, half = f / 2, x0 = r - h / 2 - 2;
  const vt::Point glyph[5] = {
      {x0 + half, g}, {x0, g + half}, {x0 + f / 4, g + half}, {x0 + f / 4, b - 2}, {x0 + half, b - 2}};
  DrawFilledPolygon(dc, glyph, 5, enabled ? 0x02FFB4B4 : kTextInactive, kBlack);
  const std::string* label = LabelOf(index);
  if (!label) return;
  // The cell font is selected only to read its height, and the old font is restored at once, so
  // the context is handed back unchanged.
  const vt::Font* old = dc->SelectFont(CellFont());
  const int th = dc->GetTextMetrics().height;
  dc->SelectFont(old);
  // The label sits 2 px from the left. It is centred vertically by starting half a text height
  // above the cell's midline.
  DrawTextAt(CellFont(), dc, cell.left + 2, (t + b) / 2 - th / 2, vt::kTaLeft | vt::kTaTop,
             enabled ? kTextActive : kTextInactive, *label);
}

void CGSCyclicLabels::DrawLineNormal(vt::DeviceContext* dc, int line) {
  vt::Rect cell;
  GetLineRect(line, &cell);
  // The fill is inset by 1 px so the frame drawn next does not cover it. The frame is drawn only
  // when m_cellFrameWidth is positive.
  dc->FillSolidRect(InflateRect(cell, -1, -1), IsLineSelected(line) ? kCellSelected : kCell);
  if (m_cellFrameWidth > 0)
    DrawBevelLines(dc, m_cellFrameWidth, kBlack, kBevelDark, cell.left, cell.top, cell.right, cell.bottom);
  DrawGlyphAndLabel(dc, line, cell, Index(line));
}

// This draws a drum caught half-way. The current label is shifted up half a cell, and the next
// label is shifted down by the rest of the height. For h = 15, the offsets are -7 and +8, so the
// two halves together cover exactly h. The clip cuts off whatever spills outside the inset cell.
// It is left selected, and ShowLine clears it.
void CGSCyclicLabels::DrawLinePressed(vt::DeviceContext* dc, int line) {
  vt::Rect cell, flush;
  GetLineRect(line, &cell);
  GetFlushRect(line, &flush);
  const vt::Rect clip = vt::IntersectRects(InflateRect(cell, -1, -1), flush);
  dc->SelectClipRect(&clip);
  dc->FillSolidRect(cell, IsLineSelected(line) ? kCellSelected : kCell);
  const int h = cell.Height();
  const int index = Index(line);
  DrawGlyphAndLabel(dc, line, OffsetRect(cell, 0, -h / 2), index);
  // A negative index stays negative, so no second label appears. Otherwise the next index wraps:
  // with two labels, 1 is followed by 0.
  DrawGlyphAndLabel(dc, line, OffsetRect(cell, 0, h - h / 2), index < 0 ? index : (index + 1) % m_labelCount);
}

void CGSCyclicLabels::Draw(vt::DeviceContext* dc) {
  // This uses the unpressed look for every visible line.
  ForVisibleLines([&](int line, const vt::Rect&) { DrawLineNormal(dc, line); });
}

void CGSCyclicLabels::DrawLine(vt::DeviceContext* dc, int line) {
  if (!InLines(line)) return;
  // This leaves a clip selected on dc. ShowLine resets it after drawing.
  ClipToVisibleRect(dc);
  DrawLineNormal(dc, line);
}

// Both drawing paths select a clip, so the clip is cleared before the line is flushed. FlushLine
// runs even when there is no back buffer.
void CGSCyclicLabels::ShowLine(int line, bool pressed) {
  if (vt::DeviceContext* back = GetBackDC()) {
    if (pressed)
      DrawLinePressed(back, line);
    else
      DrawLine(back, line);
    back->SelectClipRect(nullptr);
  }
  FlushLine(line);
}

void CGSCyclicLabels::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  // ArmLinePress decides whether a press starts. Only then is the focus line shown pressed.
  if (ArmLinePress(x, y)) ShowLine(FocusLine(), true);
}

void CGSCyclicLabels::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  // The shared g_pressedInside flag switches the look between pressed and normal as the pointer
  // leaves and re-enters the pressed line.
  if (TrackLinePress(x, y)) ShowLine(FocusLine(), g_pressedInside != 0);
}

void CGSCyclicLabels::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  (void)flags, (void)x, (void)y;
  const int focus = FocusLine();
  // Nothing changes unless the focus line is active and the release is still inside. The button
  // coordinates are not consulted.
  if (!HasLineState(focus, GSTYLE_ACTIVE) || !g_pressedInside) return;
  int& index = m_indexes[static_cast<size_t>(focus)];
  // A negative index becomes 0. Any other index advances and wraps, so with two labels 1 becomes
  // 0.
  index = index < 0 ? 0 : (index + 1) % m_labelCount;
  ShowLine(focus, false);
  FireEvent(GEVENT_CHANGED);
}

// ---- CGSColors ----

CGSColors::CGSColors(CGCore* parent, int width) : CGSheetArray(parent, 1094, 0, width, 1, 12, 3129) {
  // Each line's colour starts at 0.
  m_colors.assign(static_cast<size_t>(m_capacity), 0);
}

void CGSColors::SetLineIntValue(int line, int value) {
  // The int is cast straight to a colour with no check. GetLineIntValue casts it back, so a stored
  // value round-trips.
  if (InLines(line)) m_colors[static_cast<size_t>(line)] = static_cast<vt::ColorRef>(value);
}

void CGSColors::GetLineIntValue(int line, int* value) {
  if (InLines(line)) *value = static_cast<int>(m_colors[static_cast<size_t>(line)]);
}

void CGSColors::InsertLines(int at, int count) {
  // Inserted lines get colour 0. The old count is used before the base call changes it.
  if (count > 0 && at <= m_lineCount) InsertLineEntries(&m_colors, m_lineCount, at, count, vt::ColorRef{0});
  CGSheetArray::InsertLines(at, count);
}

void CGSColors::DeleteLines(int at, int count) {
  DeleteLineEntries(&m_colors, m_lineCount, at, count);
  CGSheetArray::DeleteLines(at, count);
}

void CGSColors::SetLineCount(int count) {
  GrowLineEntries(&m_colors, count, vt::ColorRef{0});
  CGSheetArray::SetLineCount(count);
}

void CGSColors::DrawLinePressed(vt::DeviceContext* dc, int line, int pressed) {
  // Nothing is drawn for an out-of-range line, or when the column's own m_style lacks
  // GSTYLE_VISIBLE. While pressed, the cell shows kCell instead of its colour.
  if (!InLines(line) || !(m_style & GSTYLE_VISIBLE)) return;
  vt::Rect cell;
  GetLineRect(line, &cell);
  FillBevelRect(dc, cell, m_cellFrameWidth, pressed ? kCell : m_colors[static_cast<size_t>(line)], kBlack,
                kBevelDark);
}

void CGSColors::Draw(vt::DeviceContext* dc) {
  ForVisibleLines([&](int line, const vt::Rect&) { DrawLinePressed(dc, line, 0); });
}

void CGSColors::ShowLine(int line, int pressed) {
  // Unlike the cyclic labels, this drawing sets no clip, so there is none to reset.
  if (vt::DeviceContext* back = GetBackDC()) DrawLinePressed(back, line, pressed);
  FlushLine(line);
}

void CGSColors::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  if (ArmLinePress(x, y)) ShowLine(FocusLine(), 1);
}

void CGSColors::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  if (TrackLinePress(x, y)) ShowLine(FocusLine(), g_pressedInside);
}

void CGSColors::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  (void)flags, (void)x, (void)y;
  const int focus = FocusLine();
  // The line is redrawn unpressed before the dialog opens. The dialog is seeded with the current
  // colour and owned by the host window, or by an empty handle when there is no host.
  if (HasLineState(focus, GSTYLE_ACTIVE)) {
    ShowLine(focus, 0);
    if (g_pressedInside) {
      vt::HostWindow* host = GetHostWindow();
      const std::optional<vt::ColorRef> chosen = vt::CurrentDesktop().ChooseColor(
          host ? host->Handle() : vt::WindowHandle{}, m_colors[size_t(focus)]);
      // A dialog that returns no colour changes nothing and fires no event.
      if (chosen) {
        m_colors[static_cast<size_t>(focus)] = *chosen;
        ShowLine(focus, 0);
        FireEvent(GEVENT_CHANGED);
      }
    }
  }
  // The shared press flag is cleared on every release, even on an inactive line, so later moves do
  // not show a stale press.
  g_pressedInside = 0;
}
