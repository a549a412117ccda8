// The time box and its two step buttons (see CGVTTimeLabelVolume.h).
#include "document/ui/CGVTTimeLabelVolume.h"

#include <cstdio>

#include "gadget/CGRoot.h"
#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GSkin.h"
#include "gadget/GText.h"
#include "platform/gui/DeviceContext.h"
#include "recorder/SharedTimeZone.h"

// The time box swaps the base's step buttons for its own pair, made only when the box is active,
// and each click sends the button's signed millisecond step to the parent's StepBy. SetTime keeps
// the time and rebuilds the two-line text. StepBy repaints and fires the changed event only when
// the time really moved. Draw and PrintSelf both hand the text to DrawLines, which cuts it into a
// date half and a time half.
GADGET_DEFINE_RECORD(CGVTTimeLabelVolume, CGSkDigitalVolume64)
GADGET_DEFINE_RECORD(CGVTVolumeDownButton, CGSkVolumeDownButton)
GADGET_DEFINE_RECORD(CGVTVolumeUpButton, CGSkVolumeUpButton)

namespace {

// Lengths of the "yyyy/mm/dd" and "hh:mm:ss.fff" parts of FormatTimeBoxText's text; DrawLines cuts
// them from the front and the back.
constexpr size_t kDateChars = 10, kTimeChars = 12;

// A button whose parent is not a time box does nothing when clicked.
void StepParent(CGPrimitive* button, int64_t deltaMs) {
  CGCore* parent = button->GetParent();
  if (IsKindOfClass(parent, GCLASS(CGVTTimeLabelVolume)))
    static_cast<CGVTTimeLabelVolume*>(parent)->StepBy(deltaMs);
}

}  // namespace

const SGClassInfo* CGVTVolumeDownButton::GetClassInfo() const { return GCLASS(CGVTVolumeDownButton); }
const SGClassInfo* CGVTVolumeUpButton::GetClassInfo() const { return GCLASS(CGVTVolumeUpButton); }
// The down button sends its step negated; with a step of 0 the time stays and StepBy fires
// nothing.
void CGVTVolumeDownButton::OnClick() { StepParent(this, -m_step); }
void CGVTVolumeUpButton::OnClick() { StepParent(this, m_step); }

std::string FormatTimeBoxText(TickTime time) {
  const vt::FileTime utc = vt::TicksToFileTime(time.ticks);
  vt::FileTime local{};
  // The ticks are UTC; the calendar fields come from the display time zone, and a failed split
  // gives "", which SetTime ignores.
  UtcToDisplayFileTime(&utc, &local);
  vt::SystemTime st;
  if (!vt::FileTimeToSystemTime(local, &st)) return std::string();
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d\n%02d:%02d:%02d.%03d", st.wYear, st.wMonth, st.wDay,
                st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
  return buffer;
}

CGVTTimeLabelVolume::CGVTTimeLabelVolume(CGCore* parent, int left, int top, int width, int height, int id,
                                         int style)
    : CGSkDigitalVolume64(parent, left, top, height, id, style) {
  m_rect.right = m_rect.left + width;
  // The base's buttons are replaced by these types so that the static casts in TimeDownButton and
  // TimeUpButton hold; an inactive box keeps both null.
  delete m_downButton;
  delete m_upButton;
  m_downButton = nullptr;
  m_upButton = nullptr;
  if ((style & GSTYLE_ACTIVE) == GSTYLE_ACTIVE) {
    m_downButton = new CGVTVolumeDownButton(this);
    m_upButton = new CGVTVolumeUpButton(this);
  }
}

const SGClassInfo* CGVTTimeLabelVolume::GetClassInfo() const { return GCLASS(CGVTTimeLabelVolume); }

CGVTVolumeDownButton* CGVTTimeLabelVolume::TimeDownButton() const {
  return static_cast<CGVTVolumeDownButton*>(m_downButton);
}
CGVTVolumeUpButton* CGVTTimeLabelVolume::TimeUpButton() const {
  return static_cast<CGVTVolumeUpButton*>(m_upButton);
}

void CGVTTimeLabelVolume::SetTime(TickTime time) {
  m_time = time;
  // A time that cannot be formatted still becomes m_time; only the text stays as it was.
  if (std::string text = FormatTimeBoxText(time); !text.empty()) m_text = std::move(text);
}

void CGVTTimeLabelVolume::SetStep(int64_t ms) {
  if (CGVTVolumeDownButton* down = TimeDownButton()) down->m_step = ms;
  if (CGVTVolumeUpButton* up = TimeUpButton()) up->m_step = ms;
}

// Only the up button is read; SetStep gives both the same step.
int64_t CGVTTimeLabelVolume::GetStep() const { return TimeUpButton() ? TimeUpButton()->m_step : 0; }

void CGVTTimeLabelVolume::StepBy(int64_t deltaMs) {
  const TickTime before = m_time;
  SetTime(m_time.PlusMilliseconds(deltaMs));
  if (m_time == before) return;
  // Paints into the root's back buffer and flushes at once rather than waiting for the next paint.
  if (CGRoot* root = GetRootGadget(); root && root->GetBackDCPtr()) {
    Paint(root->GetBackDCPtr());
    Flush();
  }
  FireEvent(GEVENT_CHANGED);
}

void CGVTTimeLabelVolume::DrawLines(vt::DeviceContext* dc, const vt::Rect& r, vt::ColorRef colour,
                                    CGFont* font) {
  if (m_text.empty() || !font) return;
  const std::string date = m_text.substr(0, kDateChars);
  // A text of 12 characters or fewer goes whole on the lower line.
  const std::string time = m_text.size() > kTimeChars ? m_text.substr(m_text.size() - kTimeChars) : m_text;
  // For example, top 10 and bottom 50 put the dividing line at 30.
  const int middle = (r.top + r.bottom) / 2;
  DrawAlignedText(dc, vt::Rect{r.left, r.top, r.right, middle}, kAlignCenter, colour, font->GetFont(), date);
  DrawAlignedText(dc, vt::Rect{r.left, middle, r.right, r.bottom}, kAlignCenter, colour, font->GetFont(),
                  time);
}

void CGVTTimeLabelVolume::Draw(vt::DeviceContext* dc) {
  const vt::SGSkinBlock& skin = SkinBlock(SkinReceiver::DigitalVolume64);
  const bool active = HasEffectiveStyle(GSTYLE_ACTIVE);
  vt::Rect r;
  GetAbsoluteRect(&r);
  const vt::ColorRef frame = skin.Colour(active ? 8 : 12);
  FillBevelRect(dc, r, 1, skin.Colour(active ? 0 : 4), frame, frame);
  if (m_style & GSTYLE_MASKED) return;
  // The up button's rect is relative to the box, so the text ends 2 pixels before it.
  const int right = m_upButton ? r.left + m_upButton->Rect().left - 2 : r.right;
  DrawLines(dc, vt::Rect{r.left, r.top, right, r.bottom}, skin.Colour(active ? 16 : 20), m_font);
}

void CGVTTimeLabelVolume::PrintSelf(vt::DeviceContext* dc, int page) {
  (void)page;
  vt::Rect r;
  GetAbsolutePrintRect(&r);
  if (r.IsEmpty()) return;
  DrawBevelLines(dc, 1, 0x02000000, 0x02000000, r.left, r.top, r.right, r.bottom);
  // The font is scaled to the printer; without a root master no font is found and only the frame
  // prints.
  CGFont* font = g_rootMaster ? g_rootMaster->GetFont(m_fontHeight * GetPrintScale(), 0, 0) : nullptr;
  DrawLines(dc, r, 0x02000000, font);
}
