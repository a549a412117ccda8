// The drop-down field and its skinned form (see CGComboBox.h).
#include "gadget/CGComboBox.h"

#include <algorithm>

#include "gadget/CGRootMaster.h"
#include "gadget/CGTextEdit.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GSkin.h"
#include "gadget/GText.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/StringTable.h"

namespace {
const vt::Font* FontOf(const CGFont* f) { return f ? f->GetFont() : nullptr; }
// Alignment codes 1 to 3 pass through; any other value, such as 0 or 7, is drawn as kAlignLeft.
int KnownAlignment(int a) { return a >= 1 && a <= 3 ? a : kAlignLeft; }
}  // namespace

CGComboBox::CGComboBox(CGCore* parent, int left, int top, int width, int height, int id, int style,
                       int itemCount, const uint32_t* itemIds, const int* itemValues)
    : CGPrimitive(parent, left, top, id, style, width, height), m_font(GetSharedFont(12, 0, 0)) {
  // The items come from SetResourceItems, so a null itemValues leaves item i with value i, and a
  // null itemIds gives itemCount empty texts.
  SetResourceItems(itemCount, itemIds, itemValues);
}

const SGClassInfo* CGComboBox::GetClassInfo() const { return GCLASS(CGComboBox); }

// ---- items ----

void CGComboBox::FreeItems() {
  m_itemTexts.clear();
  m_itemValues.clear();
  // With the capacity back at 0, the next SetItemCount above zero allocates afresh.
  m_capacity = 0;
}

void CGComboBox::SetItemCount(int count) {
  // Negative counts are treated as zero.
  count = std::max(count, 0);
  // Storage only grows. Shrinking from 5 items to 3 keeps all five texts and values and only
  // lowers m_itemCount, so growing back to 5 finds the old entries again.
  if (count > m_capacity) {
    // Growing past the capacity discards every earlier text and value. New items get empty texts
    // and a value equal to their index, so 4 items have the values 0, 1, 2 and 3.
    FreeItems();
    m_itemTexts.assign(size_t(count), std::string());
    m_itemValues.resize(size_t(count));
    for (int i = 0; i < count; ++i) m_itemValues[size_t(i)] = i;
    m_capacity = count;
  }
  m_itemCount = count;
}

void CGComboBox::SetResourceItems(int count, const uint32_t* ids) {
  SetItemCount(count);
  // Only the first m_itemCount ids are read, and each one is loaded as a string resource; a null
  // table blanks every text.
  for (int i = 0; i < m_itemCount; ++i) m_itemTexts[size_t(i)] = ids ? vt::LoadString(ids[i]) : std::string();
}

void CGComboBox::SetItems(int count, const std::string* texts) {
  SetItemCount(count);
  for (int i = 0; i < m_itemCount; ++i) m_itemTexts[size_t(i)] = texts ? texts[i] : std::string();
}

void CGComboBox::SetValues(int count, const int* values) {
  if (!values) return;
  // Values beyond the current item count are ignored: with count 5 and 3 items, only the first
  // three are copied.
  const int n = std::min(count, m_itemCount);
  for (int i = 0; i < n; ++i) m_itemValues[size_t(i)] = values[i];
}

void CGComboBox::SetResourceItems(int count, const uint32_t* ids, const int* values) {
  SetResourceItems(count, ids);
  SetValues(count, values);
}

void CGComboBox::SetItems(int count, const std::string* texts, const int* values) {
  SetItems(count, texts);
  SetValues(count, values);
}

// ---- value and text ----

void CGComboBox::SetValue(int v) {
  // With no value storage allocated, the value is taken as the selection index itself.
  if (m_itemValues.empty()) {
    m_selection = v;
    return;
  }
  // A value that no item carries leaves the selection at -1. GetValue reports that as 3, and
  // GetEditText as no text, so Draw shows none.
  m_selection = -1;
  for (int i = 0; i < m_itemCount; ++i)
    if (m_itemValues[size_t(i)] == v) {
      m_selection = i;
      return;
    }
}

int CGComboBox::GetValue(int* out) {
  if (m_itemValues.empty()) {
    *out = m_selection;
    return 0;
  }
  // A selection outside 0 to m_itemCount-1, such as -1 or an index left over after shrinking,
  // returns 3 without writing *out.
  if (m_selection < 0 || m_selection >= m_itemCount) return 3;
  *out = m_itemValues[size_t(m_selection)];
  return 0;
}

void CGComboBox::SetEditText(const std::string& text) {
  // The comparison is exact, so a text that differs only in case or spacing matches nothing.
  for (int i = 0; i < m_itemCount; ++i)
    if (m_itemTexts[size_t(i)] == text) {
      m_selection = i;
      return;
    }
}

void CGComboBox::GetEditText(std::string* out) {
  if (m_selection >= 0 && m_selection < m_itemCount) *out = m_itemTexts[size_t(m_selection)];
}

// ---- font ----

int CGComboBox::SetFontSize(int h) { return SetFieldFontSize(this, h, &m_fontHeight, &m_font); }

void CGComboBox::FitFontToRect() {
  std::string text;
  // The fit uses the selected item's text length; with nothing selected the text stays empty and
  // the length is 0.
  GetEditText(&text);
  // The arrow button takes about the field's height of its width.
  m_font = FittedFieldFont(m_rect.Width() - m_rect.Height(), m_rect.Height(), int(text.size()));
}

// ---- editing ----

int CGComboBox::FocusFirst() { return FocusField(this); }

void CGComboBox::OpenDropDown(int byMouse) {
  // Listeners receive GEVENT_EDIT_BEGIN before the root's list appears.
  FireEvent(GEVENT_EDIT_BEGIN);
  vt::Rect r;
  GetAbsoluteRect(&r);
  // The list covers the field's absolute rectangle with m_listHeight as its height and the current
  // selection marked. A null text table is passed when no items were ever allocated.
  EditWithCombo(r.left, r.top, r.right, r.bottom, m_listHeight, FontOf(m_font), m_itemCount,
                m_itemTexts.empty() ? nullptr : m_itemTexts.data(), nullptr, m_selection, byMouse);
}

void CGComboBox::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  (void)flags;
  // Only a release inside the visible gadget opens the list; the press itself does nothing.
  if (HitTest(x, y, GSTYLE_VISIBLE)) OpenDropDown(1);
}

int CGComboBox::EndEdit(int closeCode) {
  // The field is redrawn and flushed with its new selection before CarryEditOn passes closeCode
  // on.
  Redraw();
  Flush();
  CarryEditOn(this, closeCode);
  return 0;
}

// ---- drawing ----

vt::Rect CGComboBox::TextRect(int buttonWidth) const {
  vt::Rect r;
  GetAbsoluteRect(&r);
  // For a field 100 wide at left 0 with buttonWidth 15, the text spans x 4 to 81.
  return vt::Rect{r.left + 4, r.top + 4, r.right - buttonWidth - 4, r.bottom - 4};
}

void CGComboBox::Draw(vt::DeviceContext* dc) {
  vt::Rect r;
  GetAbsoluteRect(&r);
  FillBevelRect(dc, r, 1, m_fillColor, m_topLeftEdge, m_bottomRightEdge);
  const bool enabled = HasEffectiveStyle(GSTYLE_ENABLED);
  const vt::Rect in{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  // The 15-pixel arrow button sits inside the 2-pixel inset at the field's right end, matching
  // TextRect(15) below.
  DrawComboArrowButton(dc, enabled ? GSTYLE_ENABLED : 0, in.right - 15, in.top, in.right, in.bottom);
  std::string text;
  GetEditText(&text);
  // An empty text or a missing font ends drawing after the field and the button.
  if (text.empty() || !FontOf(m_font)) return;
  DrawAlignedText(dc, TextRect(15), KnownAlignment(m_alignment), enabled ? m_textColor : 0x02C0C0C0,
                  FontOf(m_font), text);
}

// ---- CGSkComboBox ----

const SGClassInfo* CGSkComboBox::GetClassInfo() const { return GCLASS(CGSkComboBox); }

void CGSkComboBox::Draw(vt::DeviceContext* dc) {
  const vt::SGSkinBlock& skin = SkinBlock(SkinReceiver::ComboBox);
  const bool enabled = HasEffectiveStyle(GSTYLE_ENABLED);
  // The disabled look reads each skin colour 4 entries further on, for example the fill from 52
  // instead of 48.
  const int off = enabled ? 0 : 4;
  vt::Rect r;
  GetAbsoluteRect(&r);
  const vt::ColorRef frame = skin.Colour(56 + off);
  FillBevelRect(dc, r, 1, skin.Colour(48 + off), frame, frame);
  // The skinned button is 16 wide and inset by 2 on the right, top and bottom; TextRect(16) below
  // matches it.
  const vt::Rect button{r.right - 2 - 16, r.top + 2, r.right - 2, r.bottom - 2};
  // Image cell 0 serves the enabled state and cell 1 the disabled one, for both the face and the
  // glyph.
  const int cell = enabled ? 0 : 1;
  if (const vt::Bitmap* face = skin.Image(0))
    DrawNineSliceCell(dc, face, skin.Image(1), cell, skin.Int(8), skin.Int(12), skin.Int(16), skin.Int(20),
                      skin.Int(24), skin.Int(28), button);
  // The glyph is drawn only when the skin gives its cell a positive width and height.
  if (const vt::Bitmap* glyph = skin.Image(2); glyph && skin.Int(40) > 0 && skin.Int(44) > 0)
    DrawBitmapCellBlended(dc, button, glyph, skin.Image(3), cell, skin.Int(40), skin.Int(44));
  std::string text;
  GetEditText(&text);
  if (text.empty() || !FontOf(m_font)) return;
  DrawAlignedText(dc, TextRect(16), KnownAlignment(m_alignment), skin.Colour(64 + off), FontOf(m_font), text);
}
