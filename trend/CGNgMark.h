// The marks of the trend graph: labelled flags set at points in time. Every mark whose time lies
// in the shown range shows as a flag in the strip above the plot and as a line of its colour
// across the plot; a mark may carry a note balloon (CGNgMarkNote.h) positioned from the point where
// the flag meets the line. The mark manager holds the marks, takes and gives the exchange
// records, and draws the mark lines for the plot area. Marks and notes go back to the object
// pool when released and keep the double-click handler they were first given.
//
// A recording may carry a million messages, and a gadget with its note costs several hundred
// bytes, so the manager keeps every mark as a compact entry ordered by time and stacking, and
// makes gadgets (flag and note) only for the marks of the shown (or printed) range, taking them
// again from the pool as the range scrolls or zooms. A gadget is the mark while it lives: what the
// user changes on it (a note dragged or toggled, a label, its stacking) goes back to its entry
// before it is released and whenever the records are asked for.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gadget/CGGroup.h"
#include "platform/gui/LogFont.h"
#include "trend/MarkFields.h"
#include "trend/MarkRecords.h"
#include "trend/NgHooks.h"
#include "trend/TrendRecords.h"

class CGFont;
class CGNgMarkNote;
class CGNgTAxis;

class CGNgMark : public CGPrimitive {
 public:
  CGNgMark(CGCore* parent, int id);
  const SGClassInfo* GetClassInfo() const override { return GCLASS(CGNgMark); }

  void Release() override;
  void Draw(vt::DeviceContext* dc) override;
  void Paint(vt::DeviceContext* dc) override;
  bool GetVisibleRect(vt::Rect* out) const override;
  void Layout() override;
  bool HitTest(int x, int y, int mask) const override;
  void GetChildOffset(vt::Point* out) const override;
  void SetBackColor(vt::ColorRef c) override;
  void SetText(const std::string& text) override { m_label = text; }
  void GetText(std::string* out) override { *out = m_label; }
  void OnLButtonUp(uint32_t flags, int32_t x, int32_t y) override;
  void OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) override;
  bool GetVisiblePrintRect(vt::Rect* out) const override;
  void ScalePrintRects(int scale) override;
  void PrintSelf(vt::DeviceContext* dc, int page) override;

  void SetData(int id, int shape, uint32_t groupLow, uint32_t groupHigh, PreciseTime time, const char* label,
               vt::ColorRef colour);
  void UpdateFromRecord(const SNgMarkData& record);
  void SetNotes(const SNgMarkData& record);
  void UpdateNotes(const SNgMarkData& record);
  CGNgMarkNote* AddNote(int id);
  void DeleteNotes();
  void GetRecord(SNgMarkData* record) const;
  // The point where the flag meets the mark line, in root coordinates; false when the mark's
  // time lies outside the time axis.
  bool GetAnchor(vt::Point* out) const;
  bool GetPrintAnchor(vt::Point* out) const;
  // The rectangle the flag's shape and label will take when next drawn (print true: printed),
  // in root (print: page) coordinates, measured with dc; on screen the flag is sized for its
  // label as Draw sizes it. False when the mark lies outside the time axis or has no shape, so
  // that nothing would be drawn.
  bool MeasureFlag(vt::DeviceContext* dc, bool print, vt::Rect* out);
  // Whether a point (the manager's coordinates) hits the flag: a flag left out is hit only
  // where no drawn flag lies.
  bool FlagContains(vt::Point p) const;

  PreciseTime m_time;
  vt::ColorRef m_colour = 0;
  int m_shape = 0;
  uint32_t m_groupLow = 0, m_groupHigh = 0;
  int m_noteCount = 0;
  std::string m_label;
  CGFont* m_font = nullptr;
  CGFont* m_printFont = nullptr;
  // Set by the mark manager at each paint and print: a flag that would cover a flag in front
  // of it, or stick out of the plot at its left or right edge, is left out (not drawn) until
  // there is room; its line still shows.
  bool m_crowded = false;
  // The double-click (event 13) handler: NgMarkEventHook as it was when the mark was first made;
  // kept in the pool. A member rather than a registered callback, which would cost a million
  // marks 64 bytes each.
  NgHook m_chosenHook = nullptr;
  // The manager's entry this gadget shows; -1 for a gadget the manager did not make.
  int m_entry = -1;

 private:
  // A label's extent as last measured: the text, the font and the measurer it was measured
  // with. A crowded range arranges its flags at every paint, a paint in every turn of a load.
  struct LabelExtent {
    std::string text;
    vt::LogFont font;
    const void* measurer = nullptr;
    vt::Size size;
  };
  // The label's extent in font (the screen's or the page's), measured again only when the
  // label, the font or the measurer differs from the last measurement's.
  vt::Size MeasureLabel(vt::DeviceContext* dc, const vt::Font* font, LabelExtent* kept) const;
  // The polygon and label of a shape at anchor (x, y) for size (w, h) and notch s.
  void DrawShape(vt::DeviceContext* dc, const vt::Font* font, int x, int y, int w, int h, int s);
  // The top-left for the shape at anchor a, in the coordinates of origin o; false for no shape.
  bool PlaceFor(vt::Point a, vt::Point o, int w, int h, vt::Point* out) const;

  mutable LabelExtent screenLabel_, printLabel_;
};

class CGNgMarkManager : public CGGroup {
 public:
  explicit CGNgMarkManager(CGCore* parent);
  const SGClassInfo* GetClassInfo() const override { return GCLASS(CGNgMarkManager); }

  void Draw(vt::DeviceContext* dc) override { (void)dc; }
  // Makes the gadgets of the shown range when it changed since the layout, decides which flags
  // and expanded notes have room (Arrange), then paints the marks.
  void Paint(vt::DeviceContext* dc) override;
  // The same decision for the page, before the marks print.
  void PrintSelf(vt::DeviceContext* dc, int page) override;
  // Makes the gadgets of the shown range and shows those from its start to its end.
  void Layout() override;
  bool HitTest(int x, int y, int mask) const override;
  void SetBackColor(vt::ColorRef c) override;
  // Makes the gadgets of the printed range, then scales them.
  void ScalePrintRects(int scale) override;
  virtual void DrawMarkLines(vt::DeviceContext* dc, int top, int bottom);
  virtual void PrintMarkLines(vt::DeviceContext* dc, int top, int bottom);

  // A new mark in front of none (behind the others) with its gadget, whatever its time, as a
  // mark the user just set is drawn at once; the next layout keeps the gadget only when the
  // mark lies in the shown range. Null when the gadget could not be made (the mark is kept).
  CGNgMark* AddMark(int id, int shape, uint32_t groupLow, uint32_t groupHigh, const char* label,
                    vt::ColorRef colour, PreciseTime time);
  void SetMarks(int count, const SNgMarkData* records);
  // One mark with its notes from a record, as SetMarks takes each: a caller that makes its
  // records one at a time clears the marks (SetMarks with none) and adds them so, without an
  // array of them all. No gadget is made: the next layout makes those of the shown range.
  void AddMarkFromRecord(const SNgMarkData& record);
  // The same from the mark's fields, its texts where the caller holds them: no record is made.
  void AddMarkFromFields(const vt::MarkFields& fields);
  // Writes at most capacity records (the marks from the front to the back) and answers how
  // many it wrote; *count gets the number of marks.
  int GetMarks(int* count, SNgMarkData* records, int capacity);
  // Calls take with the record of every mark, in no particular order.
  void ForEachMark(const std::function<void(const SNgMarkData&)>& take);
  // The gadget of mark id, made for it when it has none (laid out, visible only in the shown
  // range); it lives until the next layout of another range. Null for an unknown id.
  CGNgMark* FindMark(int id);
  void DeleteMark(int id);
  // Puts mark id behind every other mark (its gadget last), unless it was brought to the front
  // since it was set.
  void SendToBack(int id);
  void UpdateMark(int id, const SNgMarkData& record);
  // The gadgets the manager holds now (marks in the shown range, or a bounded sample of them).
  int GetGadgetCount() const { return CountChildrenOfClass(GCLASS(CGNgMark)); }

  int m_markCount = 0;

 private:
  // One mark as the manager keeps it: 64 bytes, its texts in the shared text blocks.
  struct Entry {
    PreciseTime time;
    uint64_t groupMask = 0;
    double noteValue = 0;
    int32_t id = 0;
    int32_t shape = 0;
    uint32_t colour = 0;
    int32_t rank = 0;  // stacking: a lower rank lies in front
    int32_t notePosition = 0;
    uint32_t text = 0;     // offset of the label and the title, each ended by NUL
    uint32_t comment = 0;  // offset of the note's comment, ended by NUL
    int16_t noteKind = 0;
    uint8_t noteCount = 0;
    uint8_t flags = 0;  // kDeleted, kLive, kWanted
  };
  static constexpr uint8_t kDeleted = 1, kLive = 2, kWanted = 4;

  void DrawLines(vt::DeviceContext* dc, int top, int bottom, bool print);
  // From the front (the first child, where a mark brought to the front is linked) to the back,
  // a flag that would overlap a flag in front of it, and an expanded note that would overlap
  // a shown value box of the cursors or a note in front of it, is marked crowded and left out;
  // the others are drawn whole. Zoomed out, flags and notes of marks close in time thus never
  // lie over each other, on screen (print false) and on paper alike.
  // This departs from the standard marks, which draw every flag in the shown range, each over
  // the ones behind it, so that crowded labels cover one another and none can be read; leaving
  // a crowded flag out keeps the front one whole, and its mark line still shows the time.
  void Arrange(vt::DeviceContext* dc, bool print);

  // A new entry, in its place in the time order. single: one mark the user set, which goes to
  // its place however many marks are held; a load's marks keep the order only while that is cheap.
  int NewEntry(const vt::MarkFields& fields, bool single);
  void ToRecord(const Entry& e, SNgMarkData* out) const;
  void FromFields(Entry* e, const vt::MarkFields& fields);
  // The text at an offset (a label is followed by its title, after the NUL).
  const char* TextAt(uint32_t offset) const;
  // Stores first (and second after it, unless second has no data) and answers the offset; the
  // texts stored last (*last) are taken again when they are the same.
  uint32_t StoreText(std::string_view first, std::string_view second, uint32_t* last);
  void StoreTexts(Entry* e, std::string_view label, std::string_view title, std::string_view comment);
  // The gadgets' state back into their entries.
  void FlushGadgets();
  // Takes the children's order as the stacking: a gadget linked before one of a lower rank
  // (brought to the front) gets a rank in front of every mark.
  void AdoptChildOrder();
  CGNgMark* MakeGadget(int entry);
  void ReleaseGadget(CGNgMark* mark);
  // Makes the gadgets of [start, end] and releases the others; true when it made any (they
  // still need their layout). Nothing when the range is the one last made.
  bool SyncGadgets();
  // SyncGadgets, then the layout of the gadgets it made.
  void SyncAndLayOut();
  // The range of byTime_ (positions) from start to end.
  void EntriesInRange(PreciseTime start, PreciseTime end, size_t* first, size_t* last);
  void SortByTime();
  void Compact();
  // The entry of mark id (not deleted), or -1.
  int FindEntry(int id);
  CGNgMark* GadgetOf(int entry) const;
  void SetEntryId(int entry, int id);

  std::deque<Entry> entries_;  // in blocks: no copy of them all as they grow
  static constexpr int kTextBlockBits = 20;
  std::vector<std::unique_ptr<char[]>> textBlocks_;
  size_t textUsed_ = 0;  // in the last block
  static constexpr uint32_t kNoText = UINT32_MAX;
  uint32_t lastHead_ = kNoText, lastComment_ = kNoText;  // the texts stored last
  // Entry indexes by time (equal times in entry order), in blocks: a load of a million marks
  // never copies the whole order into fresh memory within one of its parts.
  std::deque<uint32_t> byTime_;
  bool timeOrderValid_ = true;
  // While the order is not valid, the entries in time order at its front.
  size_t orderedCount_ = 0;
  // Entries in id order need no index; otherwise byId_ holds their indexes by id once asked.
  bool idsAscending_ = true, idOrderValid_ = false;
  std::vector<uint32_t> byId_;
  int deleted_ = 0;
  int32_t frontRank_ = 0, backRank_ = 0;
  // The range the gadgets were made for; a change of marks invalidates it.
  bool synced_ = false;
  PreciseTime syncedStart_, syncedEnd_;
};

namespace vt {

// The time axis of the graph body above node (its first child of that class), or null.
CGNgTAxis* NgGraphTimeAxis(const CGCore* node);

}  // namespace vt
