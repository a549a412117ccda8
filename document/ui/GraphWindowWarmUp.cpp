// The graph window's fonts readied at idle moments (see GraphWindowWarmUp.h).
#include "document/ui/GraphWindowWarmUp.h"

#include <cstdint>
#include <memory>
#include <string>

#include "gadget/CGRootMaster.h"
#include "gadget/GPools.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/GuiWarmUp.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/StringTable.h"

namespace vt_ui {

namespace {

// The fonts of the graph window's gadgets, as they ask the root master for them (face Arial,
// plain): height and escapement. The tabs, legend, cursor values and time axis use the upright
// ones; the Y axes' titles and the trip labels the turned ones.
struct FontAsked {
  int height;
  int escapement;
};
constexpr FontAsked kFonts[] = {{14, 0}, {14, 900}, {13, 0}, {12, 0}, {11, 900}};
constexpr int kFontCount = int(sizeof kFonts / sizeof kFonts[0]);

// A text of the window (the legend's title): any look-up reads the whole table.
constexpr uint32_t kWindowTitleText = 5002;

int g_next = 0;          // the next font to ready; kFontCount: the frame's title
bool g_started = false;  // Start ran in this process

// Every printable character: axis labels, times, channel and group names, units.
std::string PrintableCharacters() {
  std::string text;
  for (char c = ' '; c <= '~'; ++c) text += c;
  return text;
}

void Ready(const FontAsked& asked) {
  CGFont* font = g_rootMaster->GetFont(asked.height, 0, asked.escapement);
  if (!font || !font->GetFont()) return;
  // Drawn on a surface of the kind the windows' back buffers are, so that the glyph images are
  // the ones their paints take from.
  std::unique_ptr<vt::Bitmap> surface = vt::Bitmap::Create(64, 64, 32);
  if (!surface) return;
  vt::MemoryDc dc;
  dc.SelectBitmap(surface.get());
  const vt::Font* old = dc.SelectFont(font->GetFont());
  dc.SetBkMode(vt::BkMode::Transparent);
  dc.TextOut(0, 32, PrintableCharacters());
  dc.SelectFont(old);
  dc.SelectBitmap(nullptr);
}

}  // namespace

bool GraphWindowWarmUp::Step() {
  if (g_next > kFontCount || !g_rootMaster) return false;
  if (g_next == kFontCount) {
    vt::ReadyFrameTitles();  // the window's frame, last
  } else {
    // The window's texts come from the string table, which its first look-up reads whole.
    if (g_next == 0) (void)vt::LoadString(kWindowTitleText);
    Ready(kFonts[g_next]);
  }
  ++g_next;
  return true;
}

bool GraphWindowWarmUp::Done() { return g_next > kFontCount; }

int GraphWindowWarmUp::FontCount() { return kFontCount; }

void GraphWindowWarmUp::Start() {
  if (g_started || !g_rootMaster) return;
  g_started = true;
  vt::Application::SetIdleHook([] {
    if (!Step()) vt::Application::SetIdleHook({});
  });
}

}  // namespace vt_ui
