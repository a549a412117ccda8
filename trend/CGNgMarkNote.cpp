// Mark notes: word wrap, layout from the mark's anchor, the balloon drawing with its rounded
// translucent outline, the toggle, the vertical drag and printing.
#include "trend/CGNgMarkNote.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "platform/base/Text.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapRegistry.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Font.h"
#include "platform/gui/Path.h"
#include "platform/gui/TextMeasurer.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgMark.h"
#include "trend/NgDrawing.h"

// Width of every expanded note, on screen and (times the print scale) on the page; the comment
// wraps to this minus 10, a margin of 5 on each side, and SetRecord subtracts it from stored
// positions of 0 or less.
int g_ngNoteWidth = 100;
// Used by index in Draw: [0] is the outline, [1] the fill at the note's top edge, [2] the fill at
// its bottom edge.
uint32_t g_ngNoteColours[3] = {0x50FAA050, 0x50FAA050, 0x50FAA050};

namespace {

// Screen font height and comment line pitch: Measure makes a note (lines + 1.5) * 14 high, so 3
// comment lines give 63.
constexpr int kNoteFontHeight = 14;
// Height of the title strip above the first comment line; printing multiplies it by the print
// scale.
constexpr int kTitleBand = 16;
// One skin for all notes, read by Layout, Draw and OnLButtonDown at each call; replacing it does
// not relayout any note by itself.
SGNgMarkNoteSkin g_noteSkin;

// An id of 0 gives no bitmap without a lookup; the default button mask is 0, so the button is
// blended with no mask.
const vt::Bitmap* SkinBitmap(int id) {
  const CGBitmap* b = id ? GetSharedBitmap(id) : nullptr;
  return b ? b->GetBitmap() : nullptr;
}

const vt::Font* FontOf(const CGFont* font) { return font ? font->GetFont() : nullptr; }

}  // namespace

void SetNgMarkNoteSkin(const SGNgMarkNoteSkin& skin) { g_noteSkin = skin; }
const SGNgMarkNoteSkin& GetNgMarkNoteSkin() { return g_noteSkin; }

// Registers all three pictures again when any one of them is missing.
void EnsureNgMarkNoteArt() {
  if (!vt::IsBitmapRegistered(12199) || !vt::IsBitmapRegistered(12200) || !vt::IsBitmapRegistered(12201))
    RegisterNgMarkNoteArt();
}

void RegisterNgMarkNoteArt() {
  // All three pictures are 9 by 9 with their centre at (4, 4); d is the squared distance from it.
  // Corner (0, 0) has d = 32, beyond the mask's 20, so it is masked out; (4, 0) has d = 16, inside
  // the mask and on the icon's ring, which starts at 12.
  constexpr int n = 9;
  auto button = vt::Bitmap::Create(n, n, 24);
  auto icon = vt::Bitmap::Create(n, n, 24);
  auto mask = vt::Bitmap::Create(n, n, 24);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const bool edge = x == 0 || y == 0 || x == n - 1 || y == n - 1;
      const bool minus = y == 4 && x >= 2 && x <= 6;
      button->SetPixel(x, y, edge ? 0x00606060 : minus ? 0x00000000 : 0x00D8D8D8);
      const int dx = x - 4, dy = y - 4, d = dx * dx + dy * dy;
      const bool plus = (y == 4 && x >= 2 && x <= 6) || (x == 4 && y >= 2 && y <= 6);
      icon->SetPixel(x, y, plus ? 0x00000000 : d >= 12 ? 0x00505050 : 0x00F0F0F0);
      mask->SetPixel(x, y, d <= 20 ? 0x00000000 : 0x00FFFFFF);
    }
  }
  // The ids match the skin defaults: button image 12199, icon mask 12200, icon image 12201.
  vt::RegisterBitmap(12199, std::move(button));
  vt::RegisterBitmap(12200, std::move(mask));
  vt::RegisterBitmap(12201, std::move(icon));
}

namespace vt {

void NgWrapText(vt::DeviceContext* dc, const vt::Font* font, int width, const std::string& text,
                std::vector<std::string>* lines) {
  // The given font is selected only for the wrap and restored at the end; with no font the
  // context's current font measures.
  const vt::Font* old = font ? dc->SelectFont(font) : nullptr;
  std::string_view rest = text;
  while (!rest.empty()) {
    // Strictly narrower than the width: a rest exactly as wide as the width is still broken.
    if (dc->GetTextExtent(rest).cx < width) {
      lines->emplace_back(rest);
      break;
    }
    size_t cut = rest.size();
    int before = 0;
    // Measures growing prefixes one UTF-8 character at a time; before keeps the width without the
    // current character.
    for (size_t i = 0; i < rest.size();) {
      const size_t next = vt::Utf8Next(rest, i);
      const int w = dc->GetTextExtent(rest.substr(0, next)).cx;
      if (w >= width) {
        // A character of several bytes whose first half already reaches the width starts the
        // next line, unless it would leave this one empty.
        const bool wide = next - i > 1 && i > 0 && (before + w) / 2 >= width;
        // The character's midpoint is (before + w) / 2. With width 100 and before 90, w 112 gives
        // 101 and the character moves down; w 108 gives 99 and it stays.
        cut = wide ? i : next;
        break;
      }
      before = w;
      i = next;
    }
    // A line that has a blank breaks after its last word that fits: the line ends before the
    // blank (the blank at the cut counts, the word before it fits whole); only a word wider
    // than the note on its own is cut inside.
    constexpr auto npos = std::string_view::npos;
    // cut is the index just past the line, so a blank sitting at cut is found too. For "ab cd"
    // with the width reached at 'c', cut is 4, the blank is at 2, the line is "ab" and the next
    // starts at "cd".
    const size_t blank = rest.find_last_of(' ', cut < rest.size() ? cut : cut - 1);
    // Leading blanks only (such as " abcdef") give no word before the blank, so the line is cut
    // hard at cut.
    const size_t last = blank == npos ? npos : rest.find_last_not_of(' ', blank);
    if (last != npos) {
      lines->emplace_back(rest.substr(0, last + 1));
      const size_t next = rest.find_first_not_of(' ', blank);
      // When only blanks follow, the rest is dropped and no empty line is added.
      rest.remove_prefix(next == npos ? rest.size() : next);
      continue;
    }
    // Because i > 0 is required for the wide case, cut is past at least one character, so every
    // pass shortens rest.
    lines->emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  if (font) dc->SelectFont(old);
}

void NgAddRoundedPath(int d, vt::Path* path, int s, int x, int y, int w, int h) {
  // d is the corner diameter, clamped so that it never exceeds the width or the height.
  d = std::min({d, w, h});
  *path = vt::Path();
  // The corners run clockwise from the top-left: arcs start at 180, 270, 0 and 90 degrees, each
  // sweeping 90.
  path->AddArc(float(x), float(y), float(d), float(d), 180, 90);
  const bool twenty = d == 20;
  // A diameter of exactly 20 draws the other three corners 21 across and pulls the right and
  // bottom edges in by one pixel.
  const int e = twenty ? 21 : d, w2 = twenty ? w - 1 : w, h2 = twenty ? h - 1 : h;
  path->AddArc(float(x + w2 - d - 1), float(y), float(e), float(e), 270, 90);
  path->AddArc(float(x + w2 - d - 1), float(y + h2 - d - 1), float(e), float(e), 0, 90);
  path->AddArc(float(x), float(y + h2 - d - 1), float(e), float(e), 90, 90);
  path->CloseFigure();
  // A second, open figure holds the title separator, inset 4*s on the left and 5*s on the right;
  // at scale 1 it lies 16 pixels below the top.
  path->StartFigure();
  path->AddLine(float(x + 4 * s), float(y + 14 * s + 2), float(x + w2 - 5 * s), float(y + 14 * s + 2));
}

void NgDrawRoundedFrame(int radius, vt::DeviceContext* dc, int scale, uint32_t argb, int frames, int x, int y,
                        int w, int h) {
  vt::Path path;
  NgAddRoundedPath(2 * radius, &path, scale, x, y, w, h);
  dc->DrawPath(path, argb, 1.0f);
  // Each extra frame first narrows the outline by one pixel per side, then shortens it the same
  // way. With frames 3 and w 100 the widths drawn are 100, 98, 98, 96, 96; frames of 1 or less
  // draw the outline once.
  for (int i = 1; i < frames; ++i) {
    x += 1, w -= 2;
    NgAddRoundedPath(2 * radius, &path, scale, x, y, w, h);
    dc->DrawPath(path, argb, 1.0f);
    y += 1, h -= 2;
    NgAddRoundedPath(2 * radius, &path, scale, x, y, w, h);
    dc->DrawPath(path, argb, 1.0f);
  }
}

void NgFillRoundedGradient(vt::DeviceContext* dc, int scale, uint32_t top, uint32_t bottom, int radius, int x,
                           int y, int w, int h) {
  vt::Path path;
  NgAddRoundedPath(2 * radius, &path, scale, x, y, w, h);
  // A vertical gradient from the note's top edge to its bottom edge.
  dc->FillPathGradient(path, vt::Point{x, y}, top, vt::Point{x, y + h}, bottom);
}

}  // namespace vt

// ---- note ----

CGNgMarkNote::CGNgMarkNote(CGCore* mark, int id) : CGPrimitive(mark, 0, 0, id, 3, 0, 0) {
  // The screen font comes from the shared pool at kNoteFontHeight; the print font is fetched
  // separately in ScalePrintRects.
  m_font = GetSharedFont(kNoteFontHeight, 0, 0);
}

void CGNgMarkNote::Release() {
  // A pooled note keeps its double-click handler; one that is deleted frees it.
  SGEventCallback* keep = m_callbacks;
  // m_callbacks is hidden only while the base Release runs and is put back afterwards.
  const bool pooled = g_rootMaster && g_rootMaster->GetStocker();
  if (pooled) m_callbacks = nullptr;
  CGPrimitive::Release();
  if (pooled) m_callbacks = keep;
}

CGNgMark* CGNgMarkNote::Mark() const {
  // Null when the parent is not a mark; every caller checks for null or runs after a check that
  // passed.
  return IsKindOfClass(GetParent(), GCLASS(CGNgMark)) ? static_cast<CGNgMark*>(GetParent()) : nullptr;
}

namespace {

// The plot area: the first scrolling body of the scroll manager above the note's group.
const CGPrimitive* PlotOf(const CGCore* note) {
  const CGCore* group = note->FindAncestorOfClass(GCLASS(CGGroup));
  const CGCore* manager = group ? group->FindAncestorOfClass(GCLASS(CGScrollManager)) : nullptr;
  const CGCore* plot = manager ? manager->GetFirstChildOfClass(GCLASS(CGScroll)) : nullptr;
  return IsPrimitive(plot) ? static_cast<const CGPrimitive*>(plot) : nullptr;
}

}  // namespace

bool CGNgMarkNote::GetPlotRect(vt::Rect* out, bool print) const {
  const CGPrimitive* plot = PlotOf(this);
  if (!plot) return false;
  *out = print ? plot->PrintRect() : plot->Rect();
  return true;
}

bool CGNgMarkNote::GetVisibleRect(vt::Rect* out) const {
  const CGPrimitive* plot = PlotOf(this);
  return plot ? plot->GetVisibleRect(out) : CGPrimitive::GetVisibleRect(out);
}

bool CGNgMarkNote::GetVisiblePrintRect(vt::Rect* out) const {
  const CGPrimitive* plot = PlotOf(this);
  return plot ? plot->GetVisiblePrintRect(out) : CGPrimitive::GetVisiblePrintRect(out);
}

void CGNgMarkNote::GetOrigin(vt::Point* out) const {
  // On the time axis the mark's anchor is the origin, so m_position and Layout's x are offsets
  // from the mark line; Layout's collapsed x of -(9 / 2) = -4 centres the icon on it.
  if (const CGNgMark* mark = Mark(); mark && vt::NgGraphTimeAxis(mark)) {
    mark->GetAnchor(out);
    return;
  }
  CGPrimitive::GetOrigin(out);
}

void CGNgMarkNote::GetPrintOrigin(vt::Point* out) const {
  if (const CGNgMark* mark = Mark(); mark && vt::NgGraphTimeAxis(mark)) {
    mark->GetPrintAnchor(out);
    return;
  }
  CGPrimitive::GetPrintOrigin(out);
}

void CGNgMarkNote::SetRecord(const SNgMarkNote& r) {
  m_state = r.kind;
  // A record of 0 is stored as -100, which puts the note's right edge on the anchor; -20 becomes
  // -120. RecordPosition undoes this only for negative stored values.
  m_position = r.position > 0 ? r.position : r.position - g_ngNoteWidth;
  // The drag start is reset as well, so the first drag moves from the record's value.
  m_value = m_dragStartValue = r.value;
  // strnlen stops at the array size, so a title or comment that fills its array without a
  // terminator is still read safely.
  m_title.assign(r.title, strnlen(r.title, sizeof r.title));
  m_comment.assign(r.comment, strnlen(r.comment, sizeof r.comment));
}

void CGNgMarkNote::SetBackColor(vt::ColorRef c) { m_textColour = vt::NgContrastText(c); }

void CGNgMarkNote::Layout() {
  vt::Rect plot;
  if (!GetPlotRect(&plot, false)) return;
  // A value of 1 is the plot's top and 0 its bottom: with height 200 and value 0.75 the centre is
  // top + 50. The expanded height must first be set by Measure or PlaceSmallest.
  const int centre = plot.top + int((1 - m_value) * plot.Height());
  if (m_state != 0)
    SetBounds(m_position, centre - m_expandedHeight / 2, g_ngNoteWidth, m_expandedHeight);
  else
    SetBounds(-(g_noteSkin.iconWidth / 2), centre - g_noteSkin.iconHeight / 2, g_noteSkin.iconWidth,
              g_noteSkin.iconHeight);
}

void CGNgMarkNote::ScalePrintRects(int scale) {
  // Print font height and line pitch are 12 * scale.
  m_printFont = GetSharedFont(12 * scale, 0, 0);
  PlaceForPrint(scale);
}

void CGNgMarkNote::PlaceForPrint(int scale) {
  vt::Rect plot;
  // Collapsed notes get no print placement; x is the stored position times the scale.
  if (m_state == 0 || !GetPlotRect(&plot, true)) return;
  MovePrintRect(scale * m_position, plot.top + int((1 - m_value) * plot.Height()) - m_expandedHeight / 2);
}

namespace {

// The comments wrapped for one font, width and measurer, shared by every note: a comment's lines
// are worked out by measuring it a character at a time, so a range of many notes whose gadgets
// come and go as the range moves (or as a load adds marks) would wrap them again and again.
// Dropped when the font, the width or the measurer changes, and when it holds many.
class WrapCache {
 public:
  const std::vector<std::string>* Find(const vt::LogFont& font, int width, const void* measurer,
                                       const std::string& text) {
    // Compares the whole LogFont bytewise; any change in the key clears every kept wrap.
    if (std::memcmp(&font, &font_, sizeof font) != 0 || width != width_ || measurer != measurer_) {
      lines_.clear();
      font_ = font, width_ = width, measurer_ = measurer;
    }
    const auto it = lines_.find(text);
    return it == lines_.end() ? nullptr : &it->second;
  }
  // After Find for the same font, width and measurer.
  void Keep(const std::string& text, const std::vector<std::string>& lines) {
    // When full, all entries are dropped at once rather than one being evicted.
    if (lines_.size() >= kMostKept) lines_.clear();
    lines_.emplace(text, lines);
  }

 private:
  static constexpr size_t kMostKept = 8192;
  vt::LogFont font_;
  int width_ = -1;
  const void* measurer_ = nullptr;
  std::unordered_map<std::string, std::vector<std::string>> lines_;
};

// Notes are wrapped on the user-interface thread only: the screen's wraps and the page's.
WrapCache& SharedWraps() {
  // Screen and page wraps are kept in separate caches; one shared cache would be cleared each time
  // the key switched between the screen and print fonts.
  static WrapCache screen;
  return screen;
}
WrapCache& SharedPrintWraps() {
  static WrapCache page;
  return page;
}

}  // namespace

void CGNgMarkNote::Wrap(vt::DeviceContext* dc, const vt::Font* font, int width, bool print) {
  // The measurer is identified only by its address.
  const void* measurer = &vt::CurrentTextMeasurer();
  const vt::LogFont log = font ? font->Log() : dc->CurrentFont().Log();
  // The note's own key skips both the cache lookup and the copy when nothing has changed since its
  // last wrap.
  if (std::memcmp(&log, &wrapFont_, sizeof log) == 0 && measurer == wrapMeasurer_ && width == wrapWidth_ &&
      m_comment == wrapText_)
    return;
  WrapCache& cache = print ? SharedPrintWraps() : SharedWraps();
  if (const std::vector<std::string>* known = cache.Find(log, width, measurer, m_comment)) {
    m_lines = *known;
  } else {
    m_lines.clear();
    vt::NgWrapText(dc, font, width, m_comment, &m_lines);
    cache.Keep(m_comment, m_lines);
  }
  // The key is recorded only after m_lines holds the lines that match it.
  wrapFont_ = log, wrapMeasurer_ = measurer, wrapWidth_ = width, wrapText_ = m_comment;
}

void CGNgMarkNote::DrawTexts(vt::DeviceContext* dc, const vt::Font* font, int fontHeight, const vt::Rect& r,
                             int margin, int band, int titleRight) {
  const vt::Size title = vt::NgTextExtent(dc, font, m_title);
  // A title wider than the space from the margin to titleRight is cut with an ellipsis, and its
  // right edge is pulled in by 6 * cy / 14, which is 6 pixels at a height of 14. Otherwise the
  // title is centred in the band: with top 100, band 16 and cy 14 it is drawn at y = 101.
  if (title.cx > titleRight - (r.left + margin))
    DrawTextWithEllipsis(dc, vt::Rect{r.left + margin, r.top, titleRight - 6 * title.cy / 14, r.top + band},
                         font, m_textColour, m_title);
  else
    DrawTextAt(font, dc, r.left + margin, (r.top + r.top + band) / 2 - title.cy / 2, vt::kTaLeft | vt::kTaTop,
               m_textColour, m_title);
  for (size_t k = 0; k < m_lines.size(); ++k)
    DrawTextAt(font, dc, r.left + margin, r.top + band + int(k) * fontHeight, vt::kTaLeft | vt::kTaTop,
               m_textColour, m_lines[k]);
}

void CGNgMarkNote::DrawConnector(vt::DeviceContext* dc, vt::Point a, const vt::Rect& r) {
  // The connector runs at the note's middle height from the anchor to the nearer note edge.
  if (!(r.right < a.x || a.x < r.left)) return;  // the mark line crosses the note
  const int middle = (r.top + r.bottom) / 2;
  // The previous pen is restored after the line is drawn.
  const vt::Pen old = dc->SelectPen(vt::SolidPen(m_textColour, 1));
  dc->MoveTo(a.x, middle);
  dc->LineTo(r.right < a.x ? r.right : r.left, middle);
  dc->SelectPen(old);
}

bool CGNgMarkNote::Measure(vt::DeviceContext* dc) {
  const CGNgMark* mark = Mark();
  vt::Point a;
  if (!mark || !mark->GetAnchor(&a)) return false;
  Wrap(dc, FontOf(m_font), g_ngNoteWidth - 10, false);
  // The 1.5 font heights hold the title band; 2 lines give 3.5 * 14 = 49.
  m_expandedHeight = int((double(m_lines.size()) + 1.5) * kNoteFontHeight);
  Layout();
  return true;
}

bool CGNgMarkNote::PlaceSmallest() {
  const CGNgMark* mark = Mark();
  vt::Point a;
  if (!mark || !mark->GetAnchor(&a)) return false;
  // The title-only height, 21; for a collapsed note Layout ignores it.
  m_expandedHeight = int(1.5 * kNoteFontHeight);
  Layout();
  return true;
}

void CGNgMarkNote::Draw(vt::DeviceContext* dc) {
  // Measure runs at every draw, so the wrap and bounds follow the current comment and value; a
  // true result also ensures Mark() is not null below.
  if (m_crowded || !Measure(dc)) return;
  vt::Point a;
  Mark()->GetAnchor(&a);
  const vt::Font* font = FontOf(m_font);
  vt::Rect r;
  GetAbsoluteRect(&r);
  const SGNgMarkNoteSkin& skin = g_noteSkin;
  if (m_state == 0) {
    StretchBlendBitmap(dc, SkinBitmap(skin.iconImage), SkinBitmap(skin.iconMask),
                       vt::Rect{0, 0, skin.iconWidth, skin.iconHeight}, r);
    return;
  }
  // Texts go first, then the frame, the gradient fill, the connector and the button; the title
  // stops 5 pixels left of the button.
  DrawTexts(dc, font, kNoteFontHeight, r, 5, kTitleBand, r.right - skin.buttonWidth - 5);
  vt::NgDrawRoundedFrame(4, dc, 1, g_ngNoteColours[0], 1, r.left, r.top, r.Width(), r.Height());
  vt::NgFillRoundedGradient(dc, 1, g_ngNoteColours[1], g_ngNoteColours[2], 4, r.left, r.top, r.Width(),
                            r.Height());
  DrawConnector(dc, a, r);
  StretchBlendBitmap(
      dc, SkinBitmap(skin.buttonImage), SkinBitmap(skin.buttonMask),
      vt::Rect{0, 0, skin.buttonWidth, skin.buttonHeight},
      vt::Rect{r.right - skin.buttonWidth - 5, r.top + 3, r.right - 5, r.top + skin.buttonHeight + 3});
}

void CGNgMarkNote::Paint(vt::DeviceContext* dc) {
  // The note lies outside its mark's flag, so the plot area's visible part decides.
  vt::Rect visible;
  // Clipping to the plot's visible part lets a note drawn outside its mark still show.
  if (!HasEffectiveStyle(GSTYLE_VISIBLE) || !GetVisibleRect(&visible)) return;
  dc->SelectClipRect(&visible);
  Draw(dc);
}

bool CGNgMarkNote::HitTest(int x, int y, int mask) const {
  return !m_crowded && CGPrimitive::HitTest(x, y, mask);
}

bool CGNgMarkNote::MeasurePrint(vt::DeviceContext* dc) {
  const CGNgMark* mark = Mark();
  vt::Point a;
  if (m_state == 0 || !mark || !mark->GetPrintAnchor(&a)) return false;
  const int s = GetPrintScale();
  Wrap(dc, FontOf(m_printFont), (g_ngNoteWidth - 10) * s, true);
  // With s = 2 and 2 lines the height is 3.5 * 24 = 84.
  m_expandedHeight = int((double(m_lines.size()) + 1.5) * (12 * s));
  SetPrintSize(g_ngNoteWidth * s, m_expandedHeight);
  PlaceForPrint(s);  // centred on its own printed height
  return true;
}

void CGNgMarkNote::PrintSelf(vt::DeviceContext* dc, int) {
  if (m_crowded || !MeasurePrint(dc)) return;
  vt::Point a;
  Mark()->GetPrintAnchor(&a);
  const int s = GetPrintScale();
  const vt::Font* font = FontOf(m_printFont);
  const int fontHeight = 12 * s;
  vt::Rect visible;
  // Nothing is printed when the plot has no visible printed part.
  if (!GetVisiblePrintRect(&visible) || visible.IsEmpty()) return;
  dc->SelectClipRect(&visible);
  vt::Rect r;
  GetAbsolutePrintRect(&r);
  // Three frames give five nested outlines; the printed note has no button, so the title runs to
  // r.right - 5*s.
  vt::NgDrawRoundedFrame(4 * s, dc, s, 0xFF000000, 3, r.left, r.top, r.Width(), r.Height());
  vt::NgFillRoundedGradient(dc, s, 0x00FFFFFF, 0x00FFFFFF, 4 * s, r.left, r.top, r.Width(), r.Height());
  DrawTexts(dc, font, fontHeight, r, 5 * s, kTitleBand * s, r.right - 5 * s);
  DrawConnector(dc, a, r);
}

void CGNgMarkNote::Relayout() {
  // With no graph above the note, nothing is relaid out or redrawn.
  if (auto* graph = static_cast<CGNgGraph*>(FindAncestorOfClass(GCLASS(CGNgGraph)))) {
    graph->LayoutTree();
    graph->Redraw();
    graph->Flush();
  }
}

void CGNgMarkNote::OnLButtonDown(uint32_t, int32_t x, int32_t y) {
  const SGNgMarkNoteSkin& skin = g_noteSkin;
  bool toggle = false;
  // A rectangle taller than the icon marks an expanded note; there only the button area, slightly
  // wider than the drawn button, toggles, while a collapsed note toggles on any click.
  if (m_rect.Height() > skin.iconHeight) {
    const vt::Rect& r = m_rect;
    toggle = x >= r.right - skin.buttonWidth - 8 && x <= r.right && y >= r.top &&
             y <= r.top + skin.buttonHeight + 4;
  } else {
    toggle = true;
  }
  if (toggle) {
    // Any nonzero state becomes 0, and 0 becomes 1.
    m_state = m_state ? 0 : 1;
    Relayout();
  }
  // Recorded on every press, including toggles, so that a drag starts from this point.
  m_dragStartY = y;
}

void CGNgMarkNote::OnMouseMove(uint32_t, int32_t, int32_t y) {
  vt::Rect plot;
  if (m_state == 0 || !GetPlotRect(&plot, false) || plot.Height() <= 0) return;
  const double H = plot.Height();
  // Moving down by the full plot height lowers the value by 1.
  double v = m_dragStartValue - double(y - m_dragStartY) / H;
  // The upper limit keeps the centre at the plot's top; the lower one keeps it 45 pixels above the
  // bottom (with H = 300, v is at least 0.15).
  v = std::max(std::min(v, 1.0), 45.0 / H);
  // An unchanged value skips the whole-graph relayout.
  if (v == m_value) return;
  m_value = v;
  Relayout();
}

// Commits the dragged value so that the next drag starts from it.
void CGNgMarkNote::OnLButtonUp(uint32_t, int32_t, int32_t) { m_dragStartValue = m_value; }

void CGNgMarkNote::OnLButtonDblClk(uint32_t, int32_t, int32_t) {
  // The hook the note was given when made comes first, then any callbacks registered since.
  if (m_chosenHook) m_chosenHook(this, GEVENT_ITEM_CHOSEN, 0);
  FireEvent(GEVENT_ITEM_CHOSEN);
}
