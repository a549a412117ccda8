// Field drawing, editing through the root's in-place editors, text limits and number parsing.
#include "gadget/CGTextEdit.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <limits>

#include "gadget/CGRoot.h"
#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GSkin.h"
#include "gadget/GText.h"
#include "platform/base/Text.h"
#include "platform/gui/DeviceContext.h"

namespace {

const vt::Font* FontOf(const CGFont* f) { return f ? f->GetFont() : nullptr; }
// Null while there is no root master, which leaves a field without a font and so drawn without
// text.
CGFont* Pool(int h) { return g_rootMaster ? g_rootMaster->GetFont(h, 0, 0) : nullptr; }
// Only alignments 1 to 3 are passed on; any other stored value draws left-aligned.
int KnownAlignment(int a) { return a >= 1 && a <= 3 ? a : kAlignLeft; }

// The skin's colours of a field: fill, frame, text for active or not active.
void SkinColours(SkinReceiver receiver, bool active, vt::ColorRef* fill, vt::ColorRef* frame,
                 vt::ColorRef* text) {
  const vt::SGSkinBlock& skin = SkinBlock(receiver);
  *fill = skin.Colour(active ? 0 : 4);
  *frame = skin.Colour(active ? 8 : 12);
  *text = skin.Colour(active ? 16 : 20);
}

}  // namespace

// Examples: "  +12" gives 12, "-7x" gives -7, "" or "abc" gives 0, "-9223372036854775808" gives
// the lowest value and "9223372036854775808" the highest.
int64_t ParseInt64(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Accumulated as a negative number, which reaches the lowest value exactly.
  int64_t v = 0;
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  bool overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int d = text[i] - '0';
    // The test is v*10-d < kMin without overflowing: for v = -922337203685477580 and d = 8 the
    // bound is equal and v becomes kMin, for d = 9 it is -922337203685477579 and overflow is set;
    // later digits are read but no longer change v.
    if (v < (kMin + d) / 10) overflow = true;
    if (!overflow) v = v * 10 - d;
  }
  if (overflow) return negative ? kMin : std::numeric_limits<int64_t>::max();
  // Only a positive text of exactly kMin's magnitude reaches v == kMin, whose negation would
  // overflow.
  if (!negative) return v == kMin ? std::numeric_limits<int64_t>::max() : -v;
  return v;
}

// ---- CGTextEdit ----

CGTextEdit::CGTextEdit(CGCore* parent, int left, int top, int width, int height, int id, int style,
                       vt::ColorRef textColor, vt::ColorRef backColor)
    : CGPrimitive(parent, left, top, id, style, width, height),
      m_font(Pool(12)),
      m_textColor(textColor),
      m_backColor(backColor) {
  // Draw puts the dark edge top-left and the light edge bottom-right, which gives the sunken
  // frame.
  const BevelColors b = GetBevelColors(backColor);
  m_lightEdge = b.highlight;
  m_darkEdge = b.shadow;
}

const SGClassInfo* CGTextEdit::GetClassInfo() const { return GCLASS(CGTextEdit); }

CGFont* FittedFieldFont(int width, int height, int n) {
  int h = 14;
  // Sized from the width per byte, doubled, and the height: width 100, height 20 and 5 bytes give
  // min(40, 20) = 20; width 10 and 10 bytes give 2, raised to 4.
  if (n > 0) h = std::clamp(std::min((width / n) * 2, height), 4, 96);
  return Pool(h);
}

int CGTextEdit::FocusFirst() { return FocusField(this); }

std::string CGTextEdit::ShownText() {
  std::string text;
  GetEditText(&text);
  // Counts bytes, so a masked multi-byte UTF-8 character shows several stars.
  if (m_style & GSTYLE_MASKED) return std::string(text.size(), '*');
  return text;
}

void CGTextEdit::DrawField(vt::DeviceContext* dc, vt::ColorRef fill, vt::ColorRef frameTL,
                           vt::ColorRef frameBR, vt::ColorRef text) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  FillBevelRect(dc, r, m_frameWidth, fill, frameTL, frameBR);
  const std::string shown = ShownText();
  // The frame and fill are still drawn when there is no text or no font.
  if (shown.empty() || !FontOf(m_font)) return;
  const int inset = TextInset();
  DrawAlignedText(dc, vt::Rect{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset},
                  KnownAlignment(m_alignment), text, FontOf(m_font), shown);
}

void CGTextEdit::Draw(vt::DeviceContext* dc) {
  DrawField(dc, m_backColor, m_darkEdge, m_lightEdge,
            HasEffectiveStyle(GSTYLE_ACTIVE) ? m_textColor : m_disabledTextColor);
}

void CGTextEdit::FitFontToRect() {
  std::string text;
  GetEditText(&text);
  m_font = FittedFieldFont(m_rect.Width(), m_rect.Height(), int(text.size()));
}

int SetFieldFontSize(CGPrimitive* field, int h, int* fontHeight, CGFont** font) {
  // An equal height returns 0 without refitting, so setting 0 again after a resize keeps the old
  // fitted font.
  if (h == *fontHeight) return 0;
  *fontHeight = h;
  // Below 1 the field fits its own font through its FitFontToRect, which for a text field writes
  // the same m_font that font points at.
  if (h < 1)
    field->FitFontToRect();
  else
    *font = Pool(h);
  return 1;
}

int CGTextEdit::SetFontSize(int h) { return SetFieldFontSize(this, h, &m_fontHeight, &m_font); }

void CGTextEdit::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  // Only the release opens the editor; presses, double clicks and moves are ignored by the
  // overrides in the header.
  if (HitTest(x, y, GSTYLE_VISIBLE)) BeginEdit();
}

int CGTextEdit::EndEdit(int closeCode) {
  // Redraw, flush and the end event happen only while the field hangs under a root; the editor is
  // carried on either way.
  if (GetRootGadget()) {
    Redraw();
    Flush();
    FireEvent(GEVENT_EDIT_END);
  }
  CarryEditOn(this, closeCode);
  return 0;
}

// ---- CGText ----

CGText::CGText(CGCore* parent, int left, int top, int width, int height, int id, vt::ColorRef textColor,
               vt::ColorRef backColor, int maxLength)
    : CGTextEdit(parent, left, top, width, height, id, GSTYLE_ACTIVE, textColor, backColor),
      m_maxLength(maxLength) {}

const SGClassInfo* CGText::GetClassInfo() const { return GCLASS(CGText); }

void CGText::SetEditText(const std::string& text) {
  // The editor refuses typing past the limits, so only a text set from elsewhere is cut here,
  // and never inside a character.
  m_text = vt::Utf8Prefix(text, std::size_t(std::max(m_maxLength, 0)), std::size_t(m_maxBytes));
}

void CGText::SetByteLimit(int bytes) {
  assert(bytes >= 0);
  m_maxBytes = std::max(bytes, 0);
  // Reapplies both limits to the current text, so a lowered byte limit cuts it at once.
  SetEditText(std::string(m_text));
}

// ---- CGIntValue ----

CGIntValue::CGIntValue(CGCore* parent, int left, int top, int width, int height, int id, int style,
                       vt::ColorRef textColor, vt::ColorRef backColor, int minimum, int maximum, int value,
                       int digits)
    : CGTextEdit(parent, left, top, width, height, id, style, textColor, backColor),
      m_minimum(minimum),
      m_maximum(maximum),
      m_value(value),
      m_digits(digits) {}

const SGClassInfo* CGIntValue::GetClassInfo() const { return GCLASS(CGIntValue); }

void CGIntValue::SetValue(int v) {
  // The clamp is applied only for a proper range: with minimum equal to or above maximum any value
  // is kept, and std::clamp never gets a reversed range.
  if (m_minimum < m_maximum) v = std::clamp(v, m_minimum, m_maximum);
  m_value = v;
}

void CGIntValue::GetEditText(std::string* out) {
  char buffer[48];
  // Zero-padded to m_digits width, limited to 32: 3 digits and 7 give "007", and -7 gives "-07".
  std::snprintf(buffer, sizeof buffer, "%0*d", std::clamp(m_digits, 0, 32), m_value);
  *out = buffer;
}

void CGIntValue::SetEditText(const std::string& text) {
  std::string number = ToHalfWidthNumber(text);
  TrimNumberText(&number);
  // At most 10 characters are parsed, the sign included; "99999999999" becomes 9999999999, then
  // the int clamp gives 2147483647 before SetValue applies the range.
  if (number.size() > 10) number.resize(10);
  const int64_t v = std::clamp<int64_t>(ParseInt64(number), std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max());
  SetValue(int(v));
}

// ---- skinned ----

const SGClassInfo* CGSkText::GetClassInfo() const { return GCLASS(CGSkText); }

void CGSkText::Draw(vt::DeviceContext* dc) {
  vt::ColorRef fill, frame, text;
  SkinColours(SkinReceiver::Text, HasEffectiveStyle(GSTYLE_ACTIVE), &fill, &frame, &text);
  // The skin's one frame colour is used for both edges, so the skinned field has a flat frame.
  DrawField(dc, fill, frame, frame, text);
}

const SGClassInfo* CGSkIntValue::GetClassInfo() const { return GCLASS(CGSkIntValue); }

void CGSkIntValue::Draw(vt::DeviceContext* dc) {
  vt::ColorRef fill, frame, text;
  SkinColours(SkinReceiver::IntValue, HasEffectiveStyle(GSTYLE_ACTIVE), &fill, &frame, &text);
  DrawField(dc, fill, frame, frame, text);
}
