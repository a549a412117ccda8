// The editable columns of a sheet (see CGSKeyGadget.h).
#include "gadget/sheet/CGSKeyGadget.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

#include "gadget/CGButton.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "gadget/sheet/CGSDigitals.h"
#include "gadget/sheet/SheetCellColors.h"
#include "platform/base/Numbers.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/StringTable.h"

using namespace vt::sheetcell;

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

// Scans the longest prefix of the form sign, digits, point, digits, and then an exponent that is
// taken only when at least one digit follows it. That substring goes to `vt::ParseDouble`.
// Example: " -1.5e3x" is read as "-1.5e3", giving -1500. "2e" is read as "2".
double ParseLeadingDouble(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;
  const size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && IsDigit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
  }
  // A sign or point without any digit, as in "-." or "+", gives 0.
  if (digits == 0) return 0.0;
  size_t end = i;
  bool positiveExponent = true;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    // The exponent's sign is kept to pick the result when the number is out of range.
    if (j < n && (text[j] == '+' || text[j] == '-')) positiveExponent = text[j++] == '+';
    if (j < n && IsDigit(text[j])) {
      while (j < n && IsDigit(text[j])) ++j;
      end = j;
    }
  }
  std::string number = text.substr(start, end - start);
  // The substring passed on has neither a leading '+' nor a trailing '.'. Example: "+5." becomes
  // "5".
  if (!number.empty() && number[0] == '+') number.erase(0, 1);
  if (!number.empty() && number.back() == '.') number.pop_back();
  double value = 0.0;
  if (vt::ParseDouble(number, value)) return value;
  // Out of range: too large gives infinity with the sign, too small 0.
  const bool negative = text[start] == '-';
  // A negative exponent that fails to parse gives a signed zero; any other failure gives signed
  // infinity.
  if (!positiveExponent) return negative ? -0.0 : 0.0;
  return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

// Only the first 10 characters count, so at most 10 digits enter the 64-bit sum, and it cannot
// overflow. Examples: "9999999999" clamps to 2147483647, and "12345678901" reads as 1234567890.
int ParseLeadingInt(const std::string& text) {
  const std::string head = text.substr(0, 10);
  size_t i = 0;
  while (i < head.size() && IsBlank(head[i])) ++i;
  bool negative = false;
  if (i < head.size() && (head[i] == '+' || head[i] == '-')) negative = head[i++] == '-';
  int64_t v = 0;
  while (i < head.size() && IsDigit(head[i])) v = v * 10 + (head[i++] - '0');
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int>(v);
}

// ---- CGSKeyGadget ----

int CGSKeyGadget::CanFocus() { return HasLineState(FocusLine(), GSTYLE_ACTIVE) ? 1 : 0; }

// Tab forward and Tab backward both land through `FocusField`, because `FocusLast` repeats
// `FocusFirst`.
int CGSKeyGadget::FocusFirst() { return FocusField(this); }

int CGSKeyGadget::FocusLast() { return FocusFirst(); }

void CGSKeyGadget::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  ArmLinePress(x, y);
}

void CGSKeyGadget::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  TrackLinePress(x, y);
}

void CGSKeyGadget::OpenOnRelease() {
  // The editor opens only when the press tracking left `g_pressedInside` set, that is, when the
  // release ends a press armed inside an editable line.
  if (!g_pressedInside) return;
  // The focus line is scrolled into view before the editor is placed over it.
  ScrollToLine(FocusLine());
  OpenEditor();
}

void CGSKeyGadget::DrawAllCells(vt::DeviceContext* dc) {
  ForVisibleLines([&](int line, const vt::Rect& r) { DrawCell(dc, line, r); });
}

void CGSKeyGadget::DrawOneCell(vt::DeviceContext* dc, int line) {
  ForOneLine(dc, line, [&](int l, const vt::Rect& r) { DrawCell(dc, l, r); });
}

// The face is filled even for invisible lines; only the text depends on visibility. The text is
// right-aligned 4 pixels in from the edge and centred by the font size. Example: a 20-pixel cell
// with a 12-pixel font puts the text 4 pixels below the top.
void CGSKeyGadget::DrawNumberCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  FillCellFace(dc, line, cell);
  const int state = GetEffectiveLineStyle(line);
  if (!(state & GSTYLE_VISIBLE)) return;
  std::string text;
  GetLineValueText(line, &text);
  DrawTextAt(CellFont(), dc, cell.right - 4, cell.top + (cell.Height() - m_fontSize) / 2,
             vt::kTaRight | vt::kTaTop, (state & GSTYLE_ENABLED) ? kTextActive : kTextInactive, text);
}

// ---- CGSValues ----

CGSValues::CGSValues(CGCore* parent, int id, uint32_t titleId, double lower, double upper)
    : CGSKeyGadget(parent, id, 0, 90, 1, 12, titleId), m_lower(lower), m_upper(upper) {
  InitValues();
}

CGSValues::CGSValues(CGCore* parent, int width, int lineStatesOn, int fontSize, double lower, double upper)
    : CGSKeyGadget(parent, 0, GSTYLE_ACTIVE, lineStatesOn, width, 0, fontSize, nullptr),
      m_lower(lower),
      m_upper(upper) {
  InitValues();
}

// Every stored line starts as 0.0 with 3 decimals in fixed form.
void CGSValues::InitValues() {
  const auto n = static_cast<size_t>(m_capacity);
  m_values.assign(n, 0.0);
  m_decimals.assign(n, 3);
  m_exponents.assign(n, 0);
}

void CGSValues::SetRange(double lower, double upper) {
  m_lower = lower;
  m_upper = upper;
}

void CGSValues::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  (void)flags, (void)x, (void)y;
  OpenOnRelease();
}

// For a line outside the count, `*text` is left unchanged.
void CGSValues::GetLineValueText(int line, std::string* text) {
  if (!InLines(line)) return;
  const auto i = static_cast<size_t>(line);
  *text = SheetNumberText(m_values[i], m_decimals[i], m_exponents[i]);
}

void CGSValues::SetLineDecimals(int line, int n) {
  if (InLines(line)) m_decimals[static_cast<size_t>(line)] = n;
}

void CGSValues::SetLineExponent(int line, int flag) {
  if (InLines(line)) m_exponents[static_cast<size_t>(line)] = flag;
}

void CGSValues::SetLineValue(int line, double value) {
  if (InLines(line)) m_values[static_cast<size_t>(line)] = value;
}

// Only edited text is converted from full-width digits and clamped; `SetLineValue` stores its
// value as given. Example: with the range 0..100, "150abc" stores 100.
void CGSValues::SetLineValueText(int line, const std::string& text) {
  if (!InLines(line)) return;
  double v = ParseLeadingDouble(ToHalfWidthNumber(text));
  if (v > m_upper) v = m_upper;
  if (v < m_lower) v = m_lower;
  m_values[static_cast<size_t>(line)] = v;
}

void CGSValues::GetLineValue(int line, double* value) {
  if (InLines(line)) *value = m_values[static_cast<size_t>(line)];
}

void CGSValues::InsertLines(int at, int count) {
  // Entries are inserted only for a positive count at or before the end of the lines. Inserted
  // lines get 0 decimals, while lines added by `SetLineCount` get 3. The base is told in every
  // case.
  if (count > 0 && at <= m_lineCount) {
    InsertLineEntries(&m_values, m_lineCount, at, count, 0.0);
    InsertLineEntries(&m_decimals, m_lineCount, at, count, 0);
    InsertLineEntries(&m_exponents, m_lineCount, at, count, 0);
  }
  CGSKeyGadget::InsertLines(at, count);
}

void CGSValues::DeleteLines(int at, int count) {
  DeleteLineEntries(&m_values, m_lineCount, at, count);
  DeleteLineEntries(&m_decimals, m_lineCount, at, count);
  DeleteLineEntries(&m_exponents, m_lineCount, at, count);
  CGSKeyGadget::DeleteLines(at, count);
}

void CGSValues::SetLineCount(int count) {
  // Lines added by growth start with 3 decimals in fixed form, matching `InitValues`.
  GrowLineEntries(&m_values, count, 0.0);
  GrowLineEntries(&m_decimals, count, 3);
  GrowLineEntries(&m_exponents, count, 0);
  CGSKeyGadget::SetLineCount(count);
}

// ---- CGSIntValues ----

CGSIntValues::CGSIntValues(CGCore* parent, int id, uint32_t titleId)
    : CGSKeyGadget(parent, id, 0, 40, 1, 12, titleId) {
  m_values.assign(static_cast<size_t>(m_capacity), 0);
}

void CGSIntValues::SetRange(int lower, int upper) {
  m_lower = lower;
  m_upper = upper;
}

void CGSIntValues::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  (void)flags, (void)x, (void)y;
  OpenOnRelease();
}

void CGSIntValues::GetLineValueText(int line, std::string* text) {
  if (InLines(line)) *text = std::to_string(m_values[static_cast<size_t>(line)]);
}

void CGSIntValues::SetLineIntValue(int line, int value) {
  if (InLines(line)) m_values[static_cast<size_t>(line)] = value;
}

void CGSIntValues::SetLineValueText(int line, const std::string& text) {
  if (!InLines(line)) return;
  // Parsed text is clamped to `m_lower`..`m_upper`. Example: "250" with the default 0..100 stores
  // 100.
  int v = ParseLeadingInt(ToHalfWidthNumber(text));
  if (v > m_upper) v = m_upper;
  if (v < m_lower) v = m_lower;
  m_values[static_cast<size_t>(line)] = v;
}

void CGSIntValues::GetLineIntValue(int line, int* value) {
  if (InLines(line)) *value = m_values[static_cast<size_t>(line)];
}

void CGSIntValues::InsertLines(int at, int count) {
  if (count > 0 && at <= m_lineCount) InsertLineEntries(&m_values, m_lineCount, at, count, 0);
  CGSKeyGadget::InsertLines(at, count);
}

void CGSIntValues::DeleteLines(int at, int count) {
  DeleteLineEntries(&m_values, m_lineCount, at, count);
  CGSKeyGadget::DeleteLines(at, count);
}

void CGSIntValues::SetLineCount(int count) {
  GrowLineEntries(&m_values, count, 0);
  CGSKeyGadget::SetLineCount(count);
}

// ---- CGSComboBoxs ----

CGSComboBoxs::CGSComboBoxs(CGCore* parent, int id, uint32_t titleId, int width, int itemCount,
                           const uint32_t* itemIds, const int* keys)
    : CGSKeyGadget(parent, id, 0, width, 1, 12, titleId) {
  // Keys default to the item positions (set by `SetItemCount`) unless `keys` is given. `keys` must
  // hold `itemCount` entries.
  LoadItems(itemCount, itemIds);
  if (keys)
    for (int i = 0; i < itemCount; ++i) m_keys[static_cast<size_t>(i)] = keys[i];
  m_selections.assign(static_cast<size_t>(m_capacity), 0);
}

// Storage is rebuilt only when the count exceeds the capacity, and then all texts reset to empty
// and all keys to their positions. A smaller count only lowers `m_itemCount` and keeps the old
// items and keys.
void CGSComboBoxs::SetItemCount(int count) {
  if (m_itemCapacity < count) {
    FreeItems();
    m_items.assign(static_cast<size_t>(count), std::string());
    m_keys.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) m_keys[static_cast<size_t>(i)] = i;
    m_itemCapacity = count;
  }
  m_itemCount = count;
}

void CGSComboBoxs::FreeItems() {
  m_items.clear();
  m_keys.clear();
  m_itemCapacity = 0;
}

void CGSComboBoxs::LoadItems(int count, const uint32_t* ids) {
  SetItemCount(count);
  // With null `ids` the items stay empty texts.
  for (int i = 0; i < count && ids; ++i) m_items[static_cast<size_t>(i)] = vt::LoadString(ids[i]);
}

bool CGSComboBoxs::ItemText(int line, std::string* text) const {
  if (!InLines(line) || m_itemCount <= 0) return false;
  const int sel = m_selections[static_cast<size_t>(line)];
  if (sel < 0) return false;
  *text = m_items[static_cast<size_t>(sel % m_itemCount)];
  return true;
}

void CGSComboBoxs::GetLineValueText(int line, std::string* text) { ItemText(line, text); }

void CGSComboBoxs::SetLineValueText(int line, const std::string& text) {
  if (!InLines(line)) return;
  // The search runs from the last item, so with duplicate texts the highest index wins. An unknown
  // text leaves the selection unchanged.
  for (int i = m_itemCount - 1; i >= 0; --i)
    if (m_items[static_cast<size_t>(i)] == text) {
      m_selections[static_cast<size_t>(line)] = i;
      return;
    }
}

void CGSComboBoxs::SetLineIntValue(int line, int value) {
  if (!InLines(line)) return;
  int found = -1;
  // The first item with the key is chosen. When no item has the key, the selection becomes -1 and
  // the cell shows nothing.
  for (int i = 0; i < m_itemCount && found < 0; ++i)
    if (m_keys[static_cast<size_t>(i)] == value) found = i;
  m_selections[static_cast<size_t>(line)] = found;
}

void CGSComboBoxs::GetLineIntValue(int line, int* value) {
  if (!InLines(line)) return;
  const int sel = m_selections[static_cast<size_t>(line)];
  // A selection outside the items leaves `*value` unchanged.
  if (sel >= 0 && sel < m_itemCount) *value = m_keys[static_cast<size_t>(sel)];
}

void CGSComboBoxs::GetLineSelection(int line, int* index) {
  if (InLines(line)) *index = m_selections[static_cast<size_t>(line)];
}

void CGSComboBoxs::SetLineSelection(int line, int index) {
  if (InLines(line)) m_selections[static_cast<size_t>(line)] = index;
}

void CGSComboBoxs::SetSelectedIndex(int index) { SetLineSelection(FocusLine(), index); }

void CGSComboBoxs::InsertLines(int at, int count) {
  if (count > 0 && at <= m_lineCount) InsertLineEntries(&m_selections, m_lineCount, at, count, 0);
  CGSKeyGadget::InsertLines(at, count);
}

void CGSComboBoxs::DeleteLines(int at, int count) {
  DeleteLineEntries(&m_selections, m_lineCount, at, count);
  CGSKeyGadget::DeleteLines(at, count);
}

void CGSComboBoxs::SetLineCount(int count) {
  GrowLineEntries(&m_selections, count, 0);
  CGSKeyGadget::SetLineCount(count);
}

// `BeginEdit` opens the combo with the list closed (0), and a click release through `OpenEditor`
// opens it dropped (1). The current selection is -1 when the focus line lies outside the count.
void CGSComboBoxs::OpenDropDown(int dropped) {
  FireEvent(GEVENT_EDIT_BEGIN);
  const int line = FocusLine();
  vt::Rect r;
  GetLineRect(line, &r);
  const int current = InLines(line) ? m_selections[static_cast<size_t>(line)] : -1;
  EditWithCombo(r.left, r.top, r.right, r.bottom, m_listHeight, CellFont(), m_itemCount, m_items.data(),
                nullptr, current, dropped);
}

// The cell is repainted and flushed before focus moves on according to the close code.
int CGSComboBoxs::EndEdit(int closeCode) {
  Redraw();
  Flush();
  NavigateAfterEdit(closeCode);
  return 0;
}

void CGSComboBoxs::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  (void)flags, (void)x, (void)y;
  OpenOnRelease();
}

void CGSComboBoxs::DrawCell(vt::DeviceContext* dc, int line, const vt::Rect& cell) {
  // The fill is inset by 1 pixel so the bevel frame, when the frame width is positive, draws on
  // the cell's edge.
  dc->FillSolidRect(InflateRect(cell, -1, -1), IsLineSelected(line) ? kCellSelected : kCell);
  if (m_cellFrameWidth > 0)
    DrawBevelLines(dc, m_cellFrameWidth, kBlack, kBevelDark, cell.left, cell.top, cell.right, cell.bottom);
  const int state = GetEffectiveLineStyle(line);
  if (!(state & GSTYLE_VISIBLE)) return;
  const vt::Rect inner = InflateRect(cell, -2, -2);
  // The arrow button takes the right 15 pixels of the inner cell and is drawn even when the cell
  // has no item text.
  DrawComboArrowButton(dc, state, inner.right - 15, inner.top, inner.right, inner.bottom);
  std::string text;
  if (!ItemText(line, &text)) return;
  // The cell font is selected only to measure its height and is then restored, so the text is
  // centred by the measured height.
  const vt::Font* old = dc->SelectFont(CellFont());
  const int h = dc->GetTextMetrics().height;
  dc->SelectFont(old);
  DrawTextAt(CellFont(), dc, inner.left, (inner.top + inner.bottom) / 2 - h / 2, vt::kTaLeft | vt::kTaTop,
             (state & GSTYLE_ENABLED) ? kTextActive : kTextInactive, text);
}
