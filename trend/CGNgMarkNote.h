// The note balloon of a mark: collapsed, a small plus icon on the mark line; expanded, a
// translucent rounded balloon with a title, a word-wrapped comment and a minus button, joined to
// the mark line by a connector. A click toggles it, a drag moves an expanded note up and down,
// and a double click opens the mark editor through the note's event. Notes are positioned from
// the mark's anchor and clipped to the plot area.
#pragma once
#include <string>
#include <vector>

#include "gadget/CGPrimitive.h"
#include "platform/gui/LogFont.h"
#include "trend/MarkRecords.h"
#include "trend/NgHooks.h"
#include "trend/TrendRecords.h"

class CGFont;
class CGNgMark;

namespace vt {
class Path;
}

// Width of an expanded note and the offset by which positions of 0 or less are stored.
extern int g_ngNoteWidth;

// The notes' skin: button image and mask ids, button size, collapsed-icon image and mask ids,
// collapsed size.
struct SGNgMarkNoteSkin {
  int32_t buttonImage = 12199, buttonMask = 0, buttonWidth = 9, buttonHeight = 9;
  int32_t iconImage = 12201, iconMask = 12200, iconWidth = 9, iconHeight = 9;
};
void SetNgMarkNoteSkin(const SGNgMarkNoteSkin& skin);
const SGNgMarkNoteSkin& GetNgMarkNoteSkin();
// The built-in pictures of the button (a grey box with a minus) and the collapsed icon (a
// circle with a plus, and its circular mask), registered under the skin's shipped ids.
void RegisterNgMarkNoteArt();
// The same, unless all three are registered already (a panel's skin set-up at every open).
void EnsureNgMarkNoteArt();
// Balloon colours (ARGB): outline, top fill, bottom fill.
extern uint32_t g_ngNoteColours[3];

namespace vt {

// Word wrap by pixel width: a line ends at most with the character at which its width first
// reaches width; a multi-byte character whose first half reaches it starts the next line
// instead. Where that stretch holds a blank after some word, the line ends with the last word
// before the blank and the next line starts at the following word (the blanks between them are
// dropped); a word wider than the width alone is cut where the width is reached. Every line
// takes at least one whole character; characters are never split.
void NgWrapText(vt::DeviceContext* dc, const vt::Font* font, int width, const std::string& text,
                std::vector<std::string>* lines);

// The rounded outline with its title separator, and the frame and gradient fill drawn from it.
void NgAddRoundedPath(int diameter, vt::Path* path, int scale, int x, int y, int w, int h);
void NgDrawRoundedFrame(int radius, vt::DeviceContext* dc, int scale, uint32_t argb, int frames, int x, int y,
                        int w, int h);
void NgFillRoundedGradient(vt::DeviceContext* dc, int scale, uint32_t top, uint32_t bottom, int radius, int x,
                           int y, int w, int h);

}  // namespace vt

class CGNgMarkNote : public CGPrimitive {
 public:
  CGNgMarkNote(CGCore* mark, int id);
  const SGClassInfo* GetClassInfo() const override { return GCLASS(CGNgMarkNote); }

  void Release() override;
  void Draw(vt::DeviceContext* dc) override;
  void Paint(vt::DeviceContext* dc) override;
  // A crowded note is neither drawn nor hit.
  bool HitTest(int x, int y, int mask) const override;
  bool GetVisibleRect(vt::Rect* out) const override;
  void GetOrigin(vt::Point* out) const override;
  void Layout() override;
  void SetBackColor(vt::ColorRef c) override;
  void OnLButtonDown(uint32_t flags, int32_t x, int32_t y) override;
  void OnLButtonUp(uint32_t flags, int32_t x, int32_t y) override;
  void OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) override;
  void OnMouseMove(uint32_t flags, int32_t x, int32_t y) override;
  bool GetVisiblePrintRect(vt::Rect* out) const override;
  void GetPrintOrigin(vt::Point* out) const override;
  void ScalePrintRects(int scale) override;
  void PrintSelf(vt::DeviceContext* dc, int page) override;

  void SetRecord(const SNgMarkNote& record);
  // The record position of the stored horizontal position.
  int RecordPosition() const { return m_position < 0 ? m_position + g_ngNoteWidth : m_position; }
  // The rectangle (graph body coordinates) of the plot area the note lies over.
  bool GetPlotRect(vt::Rect* out, bool print) const;
  // Wraps the comment and places the note as its next drawing will; false when its mark lies
  // outside the time axis (nothing is drawn then).
  bool Measure(vt::DeviceContext* dc);
  // The same for the page: wraps with the print font and places the print rectangle; false for
  // a collapsed note or one whose mark lies outside the printed time axis.
  bool MeasurePrint(vt::DeviceContext* dc);
  // Places the note at the smallest height a note has (a title and no comment line) without
  // wrapping its comment; false as Measure. A note that crowds another there crowds it at its
  // own height, which only adds rows above and below: its comment need not be wrapped.
  bool PlaceSmallest();

  int m_state = 0;
  int m_position = 0;
  double m_value = 0;
  double m_dragStartValue = 0;
  int m_dragStartY = 0;
  int m_expandedHeight = 0;
  std::string m_title;
  std::string m_comment;
  vt::ColorRef m_textColour = 0x02FFFFFF;
  CGFont* m_font = nullptr;
  std::vector<std::string> m_lines;
  CGFont* m_printFont = nullptr;
  // Set by the mark manager at each paint and print: an expanded note that would cover a
  // cursor's value box or a note in front of it is left out until the crowd clears.
  bool m_crowded = false;
  // The double-click (event 13) handler: NgMarkNoteEventHook as it was when the note was first
  // made; kept in the pool (see CGNgMark::m_chosenHook).
  NgHook m_chosenHook = nullptr;

 private:
  CGNgMark* Mark() const;
  void Relayout();
  // Moves the print rectangle to the stored position at the height the expanded height gives.
  void PlaceForPrint(int scale);
  // The wrapped comment for a font and width, kept until one of them, the measurer or the
  // comment changes; wraps of other notes (and of gadgets made again for the same mark as the
  // range moves) are kept too, so that a crowded range does not wrap its comments at every paint.
  // print: the page's wraps, kept apart from the screen's.
  void Wrap(vt::DeviceContext* dc, const vt::Font* font, int width, bool print);
  void DrawConnector(vt::DeviceContext* dc, vt::Point anchor, const vt::Rect& r);
  void DrawTexts(vt::DeviceContext* dc, const vt::Font* font, int fontHeight, const vt::Rect& r, int margin,
                 int band, int titleRight);
  vt::LogFont wrapFont_;
  const void* wrapMeasurer_ = nullptr;
  int wrapWidth_ = -1;
  std::string wrapText_;
};
