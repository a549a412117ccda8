// The load-progress overlay (see CGNgProgress.h).
#include "trend/CGNgProgress.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <new>

#include "gadget/CGRoot.h"
#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GSkinCell.h"
#include "gadget/GText.h"
#include "platform/base/Numbers.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/Path.h"
#include "platform/gui/StringTable.h"

// Read only by the constructor, so changing an entry affects only overlays built afterwards. An id
// of 0 gives an empty text through TextOf.
uint32_t NgProgressTextIds[3] = {3235, 3236, 0};
// ShowNow calls it at every show and treats a negative answer as 0.
int64_t (*NgProgressDelayHook)() = nullptr;

namespace {
// Shared by every overlay. Draw and its helpers read it at each paint, so a new skin shows from
// the next paint on.
SGNgProgressSkin g_progressSkin;
// PaintNow skips a non-final paint that comes sooner than this after m_lastPaint. With the last
// paint at 1000 ms, a call at 1010 is skipped and one at 1016 paints.
constexpr int64_t kMinPaintInterval = 16;
constexpr int kWidth = 330, kHeight = 98;

// A steady clock cannot go backwards, so the intervals compared against the delay and against
// kMinPaintInterval never turn negative.
int64_t SteadyMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string TextOf(uint32_t id) { return id ? vt::LoadString(id) : std::string(); }

// Returns the size-14 font of the given style, or null when there is no root master or no such
// font. Draw asks for style 1 for the title and style 0 for the bar lines.
const vt::Font* FontOf(int style) {
  CGFont* f = g_rootMaster ? g_rootMaster->GetFont(14, style, 0) : nullptr;
  return f ? f->GetFont() : nullptr;
}
}  // namespace

// Preloads the frame, tile and title bitmaps that the overlay draws with.
void SetNgProgressSkin(const SGNgProgressSkin& skin) {
  g_progressSkin = skin;
  PreloadSkinBitmap(skin.barFrameId);
  PreloadSkinBitmap(skin.tileId);
  PreloadSkinBitmap(skin.titleId);
}

// The spaces shrink as the number gains digits, so the number's end lines up: 5 gives "x   5%", 50
// gives "x  50%", 100 gives "x 100%". A negative percent takes the first branch.
std::string FormatProgressLine(const std::string& text, int percent) {
  if (percent <= 9) return vt::FormatC("%s   %d%%", text.c_str(), percent);
  if (percent <= 99) return vt::FormatC("%s  %d%%", text.c_str(), percent);
  return vt::FormatC("%s %d%%", text.c_str(), percent);
}

CGNgProgress::CGNgProgress(CGCore* panel)
    : CGPrimitive(panel, 0, 0, 0, 0, kWidth, kHeight),
      m_title(TextOf(NgProgressTextIds[0])),
      m_totalLabel(TextOf(NgProgressTextIds[1])),
      m_channelText(TextOf(NgProgressTextIds[2])),
      m_clock(SteadyMilliseconds) {}

// m_savedBitmap is declared after m_savedDC, so it is destroyed first. Deselecting it here keeps
// the memory DC from still holding a destroyed bitmap.
CGNgProgress::~CGNgProgress() {
  if (m_savedDC) m_savedDC->SelectBitmap(nullptr);
}

// Only stores the values; nothing is painted until PaintNow. The values are not clamped: Draw
// truncates them to int for the text and scales the bar fill by them.
void CGNgProgress::SetPercents(double channelPercent, double totalPercent) {
  m_channelPercent = channelPercent;
  m_totalPercent = totalPercent;
}

// Starts a show. Clearing m_firstPainted makes the next paint take a fresh copy of the window.
// With a delay, PaintNow makes the first paint once that many milliseconds have passed since
// m_shownAt.
void CGNgProgress::ShowNow() {
  m_shownAt = m_clock();
  m_firstPainted = false;
  m_delay = NgProgressDelayHook ? std::max<int64_t>(NgProgressDelayHook(), 0) : 0;
  if (m_delay == 0) PaintFirstOnWindow();  // else the first paint waits for the delay
}

void CGNgProgress::PaintFirstOnWindow() {
  CGRoot* root = GetRootGadget();
  if (!root) return;
  vt::DeviceContext* window = root->BorrowWindowDC();
  if (window) PaintFirst(window);
  // Called even when the borrow returned null, so every borrow is paired with a return.
  root->ReturnWindowDC();
}

void CGNgProgress::PaintNow() {
  const int64_t now = m_clock();
  if (!m_firstPainted) {
    // A refill that ends within the delay never needed the overlay: its final state is not
    // painted either.
    if (HasEffectiveStyle(GSTYLE_ACTIVE) && now - m_shownAt >= m_delay) PaintFirstOnWindow();
    return;
  }
  // The completed state is exempt from the skip, so the full bars are not lost when they arrive
  // within 16 ms of the previous update.
  const bool final = m_channelPercent >= 100 && m_totalPercent >= 100;
  if (!final && now - m_lastPaint < kMinPaintInterval) return;
  vt::DeviceContext* back = GetBackDC();
  if (!back) return;
  CGRoot* root = GetRootGadget();
  // The window DC is held for the whole paint, though Paint itself draws on the back DC.
  root->BorrowWindowDC();
  Paint(back);
  root->ReturnWindowDC();
}

// Puts back the pixels copied at the show's first paint. The translucent gradient is then drawn
// over the same background each time instead of over its own earlier paint. Does nothing before
// the first copy exists.
void CGNgProgress::RestoreBackground(vt::DeviceContext* back, const vt::Rect& a) {
  if (m_savedDC) back->BitBlt(a.left, a.top, a.Width(), a.Height(), *m_savedDC, 0, 0, vt::RasterOp::SrcCopy);
}

void CGNgProgress::PaintFirst(vt::DeviceContext* windowDC) {
  vt::Rect a;
  GetAbsoluteRect(&a);
  vt::DeviceContext* back = GetBackDC();
  if (!HasEffectiveStyle(GSTYLE_ACTIVE) || a.IsEmpty() || !back) return;
  // The saved bitmap is recreated only when the overlay's size has changed. The old bitmap is
  // deselected first, so the DC never holds a bitmap that is being freed.
  if (!m_savedBitmap || m_savedBitmap->Width() != a.Width() || m_savedBitmap->Height() != a.Height()) {
    if (m_savedDC) m_savedDC->SelectBitmap(nullptr);
    m_savedBitmap = vt::Bitmap::Create(a.Width(), a.Height(), 24);
    if (!m_savedDC) m_savedDC = std::make_unique<vt::MemoryDc>();
    m_savedDC->SelectBitmap(m_savedBitmap.get());
  }
  // Taken at every show: each show sits on what the window shows now.
  m_savedDC->BitBlt(0, 0, a.Width(), a.Height(), *windowDC, a.left, a.top, vt::RasterOp::SrcCopy);
  back->SelectClipRect(&a);
  RestoreBackground(back, a);
  Draw(back);
  FlushRect(a);
  m_lastPaint = m_clock();
  m_firstPainted = true;
  ++m_paints;
}

// Checks GSTYLE_VISIBLE, while PaintFirst and Draw check GSTYLE_ACTIVE; Draw returns without
// drawing when the overlay is not active.
void CGNgProgress::Paint(vt::DeviceContext* dc) {
  vt::Rect a;
  GetAbsoluteRect(&a);
  if (!(GetStyle() & GSTYLE_VISIBLE) || a.IsEmpty()) return;
  dc->SelectClipRect(&a);
  RestoreBackground(dc, a);
  Draw(dc);
  FlushRect(a);
  m_lastPaint = m_clock();
  ++m_paints;
}

void CGNgProgress::Draw(vt::DeviceContext* dc) {
  if ((GetStyle() & GSTYLE_ACTIVE) != GSTYLE_ACTIVE) return;
  vt::Rect a;
  GetAbsoluteRect(&a);
  DrawBox(dc, a);
  // The title strip spans titleHeight rows from the top, inset by one pixel. Each bar line is 31
  // pixels high and inset 10 pixels left and right. With the default titleHeight of 18, the second
  // line ends 86 pixels down, inside the 98-pixel box.
  DrawTitle(dc, vt::Rect{a.left + 1, a.top + 1, a.right - 1, a.top + g_progressSkin.titleHeight});
  const int h = g_progressSkin.titleHeight;
  DrawLine(dc, FormatProgressLine(m_channelText, int(m_channelPercent)), a.left + 10, a.top + h + 2,
           a.right - 10, a.top + h + 33, m_channelPercent);
  DrawLine(dc, FormatProgressLine(m_totalLabel, int(m_totalPercent)), a.left + 10, a.top + h + 37,
           a.right - 10, a.top + h + 68, m_totalPercent);
}

void CGNgProgress::DrawBox(vt::DeviceContext* dc, const vt::Rect& r) {
  vt::Path outline;
  outline.AddRectangle(r);
  dc->DrawPath(outline, g_progressSkin.outline, 2.0f);
  dc->FillGradientRect(r, g_progressSkin.gradientStart, g_progressSkin.gradientEnd, true);
}

// Stretches a titleStripWidth-wide slice of the title bitmap across the whole title rectangle,
// then centres the title in colours[8].
void CGNgProgress::DrawTitle(vt::DeviceContext* dc, const vt::Rect& r) {
  const SGNgProgressSkin& s = g_progressSkin;
  if (const vt::Bitmap* bar = PooledSkinBitmap(s.titleId))
    StretchBitmap(dc, bar, 0, 0, s.titleStripWidth, s.titleHeight, r.left, r.top, r.right, r.bottom);
  DrawAlignedText(dc, r, kAlignCenter, s.colours[8], FontOf(1), m_title);
}

void CGNgProgress::DrawLine(vt::DeviceContext* dc, const std::string& text, int l, int t, int r, int b,
                            double percent) {
  const SGNgProgressSkin& s = g_progressSkin;
  // The text takes the line's top 16 pixels, indented 10 pixels further. The frame runs from 18
  // pixels down to the line's bottom.
  DrawAlignedText(dc, vt::Rect{l + 10, t, r, t + 16}, kAlignLeft, 0x02000000, FontOf(0), text);
  if (const vt::Bitmap* frame = PooledSkinBitmap(s.barFrameId))
    DrawNineSliceCell(dc, frame, PooledSkinBitmap(s.barFrameMaskId), 0, s.barCellWidth, s.barCellHeight,
                      s.barLeft, s.barTop, s.barRight, s.barBottom, vt::Rect{l, t + 18, r, b});
  const vt::Bitmap* tile = PooledSkinBitmap(s.tileId);
  const int w = s.tileWidth;
  // A tile width below 1 would never advance the loop. A non-finite percent cannot be converted to
  // int in a defined way.
  if (!tile || w < 1 || !std::isfinite(percent)) return;
  // The fill's width in pixels, inside the frame's 3-pixel inset on each side. For a 310-pixel
  // line at 33%, 304 × 33 / 100 gives 100, drawn as five 19-pixel tiles and one 5-pixel tile.
  const int F = int((r - l - 6) * percent / 100);
  const int top = t + 21, height = b - t - 24;
  for (int x = 0; x < F; x += w) {
    const int cw = std::min(w, F - x);
    StretchBitmap(dc, tile, 0, 0, cw, s.tileHeight, l + 3 + x, top, l + 3 + x + cw, top + height);
  }
}

// Walks up to the nearest CGNgWaveform ancestor and returns that panel's first CGNgProgress child.
CGNgProgress* FindNgProgress(const CGCore* gadget) {
  CGCore* panel = gadget ? gadget->FindAncestorOfClass(GCLASS(CGNgWaveform)) : nullptr;
  return panel ? static_cast<CGNgProgress*>(panel->GetFirstChildOfClass(GCLASS(CGNgProgress))) : nullptr;
}
