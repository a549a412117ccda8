// Marks and the mark manager: anchors on the time axis, flag shapes, records, visibility by the
// shown range, the mark lines of the plot, hit tests through notes, and printing.
#include "trend/CGNgMark.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "platform/base/Text.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Font.h"
#include "platform/gui/Geometry.h"
#include "platform/gui/TextMeasurer.h"
#include "trend/CGGraphCursor.h"
#include "trend/CGNgCursorValue.h"
#include "trend/CGNgGraph.h"
#include "trend/CGNgMarkNote.h"
#include "trend/NgDrawing.h"
#include "trend/NgHooks.h"

namespace {

constexpr uint32_t kShiftKey = 4;  // MK_SHIFT in the mouse flags

const vt::Font* FontOf(const CGFont* font) { return font ? font->GetFont() : nullptr; }

// Copies text into a fixed field, cut to size - 1 bytes without splitting a character.
void CopyField(char* field, size_t size, const std::string& text) {
  const std::string_view cut = vt::Utf8Truncate(text, size - 1);
  std::memset(field, 0, size);
  std::memcpy(field, cut.data(), cut.size());
}

std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

namespace vt {

CGNgTAxis* NgGraphTimeAxis(const CGCore* node) {
  const CGCore* graph = node->FindAncestorOfClass(GCLASS(CGGraph));
  return graph ? static_cast<CGNgTAxis*>(graph->GetFirstChildOfClass(GCLASS(CGNgTAxis))) : nullptr;
}

}  // namespace vt

// ---- mark ----

CGNgMark::CGNgMark(CGCore* parent, int id) : CGPrimitive(parent, 0, 0, id, 3, 100, 18) {
  m_font = GetSharedFont(14, 0, 0);
}

void CGNgMark::Release() {
  ReleaseChildren();
  m_noteCount = 0;
  m_crowded = false;
  m_entry = -1;
  // A pooled mark keeps its double-click handler; one that is deleted frees it.
  SGEventCallback* keep = m_callbacks;
  const bool pooled = g_rootMaster && g_rootMaster->GetStocker();
  if (pooled) m_callbacks = nullptr;
  CGPrimitive::Release();
  if (pooled) m_callbacks = keep;
}

bool CGNgMark::GetVisibleRect(vt::Rect* out) const {
  const CGPrimitive* p = ParentPrimitive();
  return p ? p->GetVisibleRect(out) : CGPrimitive::GetVisibleRect(out);
}

bool CGNgMark::GetVisiblePrintRect(vt::Rect* out) const {
  const CGPrimitive* p = ParentPrimitive();
  return p ? p->GetVisiblePrintRect(out) : CGPrimitive::GetVisiblePrintRect(out);
}

bool CGNgMark::GetAnchor(vt::Point* out) const {
  const CGNgTAxis* axis = vt::NgGraphTimeAxis(this);
  const CGPrimitive* manager = ParentPrimitive();
  if (!axis || !manager) return false;
  const int x = axis->TimeToX(m_time);
  vt::Point mo, o;
  manager->GetOrigin(&mo);
  GetOrigin(&o);
  *out = vt::Point{x + mo.x, o.y + m_rect.Height() - 1};
  return x >= axis->Rect().left && x <= axis->Rect().right;
}

bool CGNgMark::GetPrintAnchor(vt::Point* out) const {
  const CGNgTAxis* axis = vt::NgGraphTimeAxis(this);
  const CGPrimitive* manager = ParentPrimitive();
  if (!axis || !manager) return false;
  const int x = axis->TimeToPrintX(m_time);
  vt::Point mo, o;
  manager->GetPrintOrigin(&mo);
  GetPrintOrigin(&o);
  *out = vt::Point{x + mo.x, o.y + m_printRect.Height() - 1};
  return x >= axis->PrintRect().left && x <= axis->PrintRect().right;
}

bool CGNgMark::PlaceFor(vt::Point a, vt::Point o, int w, int h, vt::Point* out) const {
  const int y = a.y - h + 1 - o.y;
  switch (m_shape) {
    case MARK_FLAG_LEFT:
      *out = vt::Point{a.x - w + 1 - o.x, y};
      return true;
    case MARK_FLAG_RIGHT:
    case MARK_PENNANT:
      *out = vt::Point{a.x - o.x, y};
      return true;
    case MARK_FLAG_CENTRE:
      *out = vt::Point{a.x - w / 2 - o.x, y};
      return true;
    default:
      return false;
  }
}

void CGNgMark::Layout() {
  vt::Point a, o, p;
  GetAnchor(&a);
  GetOrigin(&o);
  if (vt::NgGraphTimeAxis(this) && PlaceFor(a, o, m_rect.Width(), m_rect.Height(), &p)) MoveTo(p.x, p.y);
}

void CGNgMark::ScalePrintRects(int scale) {
  m_printFont = GetSharedFont(12 * scale, 0, 0);
  vt::Point a, o, p;
  GetPrintAnchor(&a);
  GetPrintOrigin(&o);
  if (vt::NgGraphTimeAxis(this) && PlaceFor(a, o, m_printRect.Width(), m_printRect.Height(), &p))
    MovePrintRect(p.x, p.y);
  ScaleChildrenPrintSize(scale);
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->ScalePrintRects(scale);
}

void CGNgMark::DrawShape(vt::DeviceContext* dc, const vt::Font* font, int x, int y, int w, int h, int s) {
  vt::Point points[7];
  int n = 0;
  vt::Point label{x, y - s};
  uint32_t align = vt::kTaBottom;
  switch (m_shape) {
    case MARK_FLAG_LEFT: {
      const vt::Point p[] = {
          {x - w + 1, y - h + 1}, {x - w + 1, y - s}, {x - s, y - s}, {x, y}, {x, y - h + 1}};
      n = 5, std::copy(p, p + n, points), align |= vt::kTaRight;
      break;
    }
    case MARK_FLAG_RIGHT: {
      const vt::Point p[] = {
          {x, y - h + 1}, {x, y}, {x + s, y - s}, {x + w - 1, y - s}, {x + w - 1, y - h + 1}};
      n = 5, std::copy(p, p + n, points), label = vt::Point{x + s, y - s}, align |= vt::kTaLeft;
      break;
    }
    case MARK_FLAG_CENTRE: {
      const vt::Point p[] = {{x - w / 2, y - h + 1}, {x - w / 2, y - s}, {x - s, y - s},        {x, y},
                             {x + s, y - s},         {x + w / 2, y - s}, {x + w / 2, y - h + 1}};
      n = 7, std::copy(p, p + n, points), align |= vt::kTaCenter;
      break;
    }
    case MARK_PENNANT: {
      const vt::Point p[] = {
          {x, y - h + 1}, {x, y}, {x + w / 2, y - h / 2}, {x + w - 1, y - h / 2}, {x + w - 1, y - h + 1}};
      n = 5, std::copy(p, p + n, points);
      break;
    }
    default:
      return;
  }
  DrawFilledPolygon(dc, points, n, GetBackColor(), m_colour);
  if (m_shape != MARK_PENNANT) DrawTextAt(font, dc, label.x, label.y, align, m_colour, m_label);
}

vt::Size CGNgMark::MeasureLabel(vt::DeviceContext* dc, const vt::Font* font, LabelExtent* kept) const {
  if (!font) return vt::NgTextExtent(dc, font, m_label);  // the context's font: nothing to key on
  const void* measurer = &vt::CurrentTextMeasurer();
  if (kept->measurer == measurer && kept->text == m_label &&
      std::memcmp(&kept->font, &font->Log(), sizeof kept->font) == 0)
    return kept->size;
  kept->size = vt::NgTextExtent(dc, font, m_label);
  kept->text = m_label, kept->font = font->Log(), kept->measurer = measurer;
  return kept->size;
}

bool CGNgMark::MeasureFlag(vt::DeviceContext* dc, bool print, vt::Rect* out) {
  vt::Point a;
  int w = 0, h = 0;
  if (print) {
    // On paper the anchor is taken before the label sizes the flag (PrintSelf below), so the
    // flag is measured without being sized.
    const int s = GetPrintScale();
    if (!GetPrintAnchor(&a)) return false;
    const vt::Size extent = MeasureLabel(dc, FontOf(m_printFont), &printLabel_);
    w = extent.cx + 6 * s, h = extent.cy + 5 * s;
  } else {
    const vt::Size extent = MeasureLabel(dc, FontOf(m_font), &screenLabel_);
    SetSize(extent.cx + 6, extent.cy + 5);
    if (!GetAnchor(&a)) return false;
    w = m_rect.Width(), h = m_rect.Height();
    // A new size moves a flag that hangs left of its line or across it (a gadget from the pool
    // kept the size of its last label): the rectangle that takes the presses stays over the
    // flag drawn, not where a flag of the old size would hang.
    CGNgMark::Layout();
  }
  // The columns and rows DrawShape's polygon (and the label inside it) covers.
  int left = 0, right = 0;
  switch (m_shape) {
    case MARK_FLAG_LEFT:
      left = a.x - w + 1, right = a.x + 1;
      break;
    case MARK_FLAG_RIGHT:
    case MARK_PENNANT:
      left = a.x, right = a.x + w;
      break;
    case MARK_FLAG_CENTRE:
      left = a.x - w / 2, right = a.x + w / 2 + 1;
      break;
    default:
      return false;
  }
  *out = vt::Rect{left, a.y - h + 1, right, a.y + 1};
  return true;
}

void CGNgMark::Draw(vt::DeviceContext* dc) {
  vt::Rect flag;
  if (!MeasureFlag(dc, false, &flag) || m_crowded) return;
  vt::Point a;
  GetAnchor(&a);
  DrawShape(dc, FontOf(m_font), a.x, a.y, m_rect.Width(), m_rect.Height(), 3);
}

void CGNgMark::Paint(vt::DeviceContext* dc) { vt::NgPaintInVisibleRect(this, dc); }

void CGNgMark::PrintSelf(vt::DeviceContext* dc, int) {
  vt::Rect visible;
  if (!GetVisiblePrintRect(&visible) || visible.IsEmpty()) return;
  dc->SelectClipRect(&visible);
  vt::Point a;
  if (m_crowded || !GetPrintAnchor(&a)) return;
  const int s = GetPrintScale();
  const vt::Font* font = FontOf(m_printFont);
  const vt::Size extent = MeasureLabel(dc, font, &printLabel_);
  SetPrintSize(extent.cx + 6 * s, extent.cy + 5 * s);
  DrawShape(dc, font, a.x, a.y, m_printRect.Width(), m_printRect.Height(), 3 * s);
}

void CGNgMark::GetChildOffset(vt::Point* out) const {
  vt::Point o, a;
  GetOrigin(&o);
  GetAnchor(&a);
  *out = vt::Point{o.x - a.x, o.y - a.y};
}

bool CGNgMark::FlagContains(vt::Point p) const {
  if (!m_rect.Contains(p)) return false;
  if (!m_crowded) return true;
  // Where a flag is drawn, it takes the press; elsewhere the flag left out still does, so that
  // a Shift-click at the top of its line can bring it to the front.
  const CGCore* manager = GetParent();
  for (const CGCore* c = manager->GetFirstChild(); c; c = manager->NextChild(c)) {
    if (c == this || !IsKindOfClass(c, GCLASS(CGNgMark))) continue;
    const auto* other = static_cast<const CGNgMark*>(c);
    if (!other->m_crowded && (other->GetStyle() & GSTYLE_VISIBLE) && other->m_rect.Contains(p)) return false;
  }
  return true;
}

bool CGNgMark::HitTest(int x, int y, int mask) const {
  const bool style = (m_style & mask) == mask;
  if (FlagContains(vt::Point{x, y})) return style;
  if (m_noteCount <= 0) return false;
  const vt::Point p = ToChild(x, y);
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c))
    if (IsKindOfClass(c, GCLASS(CGNgMarkNote)) && !static_cast<CGNgMarkNote*>(c)->m_crowded &&
        static_cast<CGPrimitive*>(c)->Rect().Contains(p))
      return style;
  return false;
}

void CGNgMark::SetBackColor(vt::ColorRef c) {
  int n = m_noteCount;
  for (CGCore* child = GetFirstChild(); child && n > 0; child = NextChild(child), --n)
    if (IsPrimitive(child)) static_cast<CGPrimitive*>(child)->SetBackColor(c);
}

void CGNgMark::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  if (!(flags & kShiftKey)) {
    CGPrimitive::OnLButtonUp(flags, x, y);
    return;
  }
  if (NgMarkFrontHook) NgMarkFrontHook(this, 2, 0);
  // The stacking may have changed: the graph body lays out and redraws whether or not the
  // window took the mark to the front.
  if (auto* graph = static_cast<CGNgGraph*>(FindAncestorOfClass(GCLASS(CGNgGraph)))) {
    graph->LayoutTree();
    graph->Redraw();
    graph->Flush();
  }
}

void CGNgMark::OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) {
  if (m_rect.Contains(vt::Point{x, y})) {
    // The hook the mark was given when made comes first, then any callbacks registered since.
    if (m_chosenHook) m_chosenHook(this, GEVENT_ITEM_CHOSEN, 0);
    FireEvent(GEVENT_ITEM_CHOSEN);
  }
  CGPrimitive::OnLButtonDblClk(flags, x, y);
}

void CGNgMark::SetData(int id, int shape, uint32_t groupLow, uint32_t groupHigh, PreciseTime time,
                       const char* label, vt::ColorRef colour) {
  SetId(id);
  m_shape = shape;
  m_groupLow = groupLow, m_groupHigh = groupHigh;
  m_time = time;
  m_label = label ? label : "";
  m_colour = colour;
}

void CGNgMark::UpdateFromRecord(const SNgMarkData& r) {
  const std::string label = FieldText(r.label, sizeof r.label);
  SetData(r.id, r.markKind, uint32_t(r.groupMask), uint32_t(r.groupMask >> 32), r.time, label.c_str(),
          r.colour);
  UpdateNotes(r);
}

void CGNgMark::SetNotes(const SNgMarkData& r) {
  ReleaseChildren();
  m_noteCount = 0;
  for (int i = 0; i < std::min(r.noteCount, 1); ++i)
    if (CGNgMarkNote* note = AddNote(i)) note->SetRecord(r.note);
}

void CGNgMark::UpdateNotes(const SNgMarkData& r) {
  if (r.noteCount < 1) return;
  if (CGCore* first = GetFirstChild(); IsKindOfClass(first, GCLASS(CGNgMarkNote)))
    static_cast<CGNgMarkNote*>(first)->SetRecord(r.note);
}

CGNgMarkNote* CGNgMark::AddNote(int id) {
  auto* note = static_cast<CGNgMarkNote*>(TakeFromStocker(GCLASS(CGNgMarkNote), this));
  if (!note) {
    try {
      note = new CGNgMarkNote(this, id);
    } catch (const std::bad_alloc&) {
      ShowOutOfMemoryMessage("");
      return nullptr;
    }
    note->m_chosenHook = NgMarkNoteEventHook;
  }
  note->SetId(id);
  note->SetBackColor(GetBackColor());
  ++m_noteCount;
  return note;
}

void CGNgMark::DeleteNotes() {
  for (CGCore* c = GetLastChild(); c;) {
    CGCore* previous = PrevChild(c);
    if (IsKindOfClass(c, GCLASS(CGNgMarkNote))) {
      c->Release();
      --m_noteCount;
    }
    c = previous;
  }
}

void CGNgMark::GetRecord(SNgMarkData* r) const {
  *r = SNgMarkData{};
  r->id = GetId();
  r->markKind = m_shape;
  r->groupMask = uint64_t(m_groupLow) | (uint64_t(m_groupHigh) << 32);
  r->time = m_time;
  r->colour = m_colour;
  CopyField(r->label, sizeof r->label, m_label);
  r->noteCount = m_noteCount;
  if (CGCore* first = GetFirstChild(); IsKindOfClass(first, GCLASS(CGNgMarkNote))) {
    const auto* note = static_cast<const CGNgMarkNote*>(first);
    r->note.kind = int16_t(note->m_state);
    r->note.position = note->RecordPosition();
    r->note.value = note->m_value;
    CopyField(r->note.title, sizeof r->note.title, note->m_title);
    CopyField(r->note.comment, sizeof r->note.comment, note->m_comment);
  }
}

// ---- manager ----

namespace {

// The most gadgets one range gets. Past it (zoomed far out over a crowded recording) each pixel
// column of the time axis gets its frontmost marks, as many as the budget allows a column: the
// flags of marks in one column cover one another, so only the front one of them can show, and
// the lines are drawn from the entries, all of them.
constexpr size_t kGadgetBudget = 4096;

const char* NextText(const char* text) { return text + std::strlen(text) + 1; }

}  // namespace

CGNgMarkManager::CGNgMarkManager(CGCore* parent) : CGGroup(parent, 1, 1, 0, 3, 100, 18, 0, 1, 0x025E5E5E) {
  static_assert(sizeof(Entry) == 64, "a mark's entry stays one cache line");
}

const char* CGNgMarkManager::TextAt(uint32_t offset) const {
  assert((offset >> kTextBlockBits) < textBlocks_.size());
  return textBlocks_[offset >> kTextBlockBits].get() + (offset & ((1u << kTextBlockBits) - 1));
}

uint32_t CGNgMarkManager::StoreText(std::string_view first, std::string_view second, uint32_t* last) {
  // Messages of one recording often repeat the texts of the message before them.
  if (*last != kNoText) {
    const char* one = TextAt(*last);
    if (first == one && (second.data() == nullptr || second == NextText(one))) return *last;
  }
  // The texts go into blocks that never move, filled one after the other: a growing string
  // would hold twice the texts at its peak and up to twice them after it.
  constexpr size_t kBlock = size_t(1) << kTextBlockBits;
  const size_t need = first.size() + 1 + (second.data() ? second.size() + 1 : 0);
  assert(need <= kBlock);
  if (textBlocks_.empty() || textUsed_ + need > kBlock) {
    assert(textBlocks_.size() < (size_t(1) << (32 - kTextBlockBits)));
    textBlocks_.emplace_back(new char[kBlock]);
    textUsed_ = 0;
  }
  char* at = textBlocks_.back().get() + textUsed_;
  *last = uint32_t(((textBlocks_.size() - 1) << kTextBlockBits) | textUsed_);
  std::memcpy(at, first.data(), first.size());
  at[first.size()] = '\0';
  if (second.data()) {
    at += first.size() + 1;
    std::memcpy(at, second.data(), second.size());
    at[second.size()] = '\0';
  }
  textUsed_ += need;
  return *last;
}

void CGNgMarkManager::StoreTexts(Entry* e, std::string_view label, std::string_view title,
                                 std::string_view comment) {
  // A string_view without data stands for no second text: the title is always given as one.
  static const char kEmpty[] = "";
  const auto given = [](std::string_view text) { return text.data() ? text : std::string_view(kEmpty, 0); };
  e->text = StoreText(given(label), given(title), &lastHead_);
  e->comment = StoreText(given(comment), {}, &lastComment_);
}

void CGNgMarkManager::FromFields(Entry* e, const vt::MarkFields& f) {
  e->id = f.id;
  e->shape = f.markKind;
  e->groupMask = f.groupMask;
  e->time = f.time;
  e->colour = f.colour;
  e->noteCount = uint8_t(std::clamp(f.noteCount, 0, 1));
  const bool note = e->noteCount > 0;
  e->noteKind = note ? f.noteKind : int16_t(0);
  e->notePosition = note ? f.notePosition : 0;
  e->noteValue = note ? f.noteValue : 0;
  // The texts come as the record's fields hold them (MarkFields.h): they are not cut again.
  StoreTexts(e, f.label, note ? f.title : std::string_view(), note ? f.comment : std::string_view());
}

void CGNgMarkManager::ToRecord(const Entry& e, SNgMarkData* r) const {
  *r = SNgMarkData{};
  r->id = e.id;
  r->markKind = e.shape;
  r->groupMask = e.groupMask;
  r->time = e.time;
  r->colour = e.colour;
  const char* label = TextAt(e.text);
  CopyField(r->label, sizeof r->label, label);
  r->noteCount = e.noteCount;
  if (e.noteCount == 0) return;
  r->note.kind = e.noteKind;
  r->note.position = e.notePosition;
  r->note.value = e.noteValue;
  const char* title = NextText(label);
  CopyField(r->note.title, sizeof r->note.title, title);
  CopyField(r->note.comment, sizeof r->note.comment, TextAt(e.comment));
}

int CGNgMarkManager::NewEntry(const vt::MarkFields& record, bool single) {
  Entry e;
  FromFields(&e, record);
  e.rank = backRank_++;
  if (!entries_.empty() && e.id < entries_.back().id) idsAscending_ = false;
  idOrderValid_ = false;
  entries_.push_back(e);
  const uint32_t index = uint32_t(entries_.size() - 1);
  // A mark that comes before the last in time goes to its place while that moves few entries:
  // a load that brings its marks behind a mark the user set later in time, or one the user sets
  // among a million. The marks of a load out of order (a second recording's messages among the
  // first's) wait behind the ordered ones and are merged in when next drawn: placing each would
  // move the order over and over, and sorting every mark at each paint of the load would take
  // the load's turns longer the more marks there are.
  constexpr size_t kCheapMoves = 4096;
  if (timeOrderValid_ && !byTime_.empty() && record.time < entries_[byTime_.back()].time) {
    auto at = std::upper_bound(byTime_.begin(), byTime_.end(), record.time,
                               [&](PreciseTime t, uint32_t i) { return t < entries_[i].time; });
    if (single || byTime_.size() < 65536 || size_t(byTime_.end() - at) <= kCheapMoves) {
      byTime_.insert(at, index);
    } else {
      timeOrderValid_ = false;
      orderedCount_ = byTime_.size();
      byTime_.push_back(index);
    }
  } else {
    byTime_.push_back(index);
  }
  ++m_markCount;
  synced_ = false;
  return int(index);
}

void CGNgMarkManager::SortByTime() {
  if (timeOrderValid_) return;
  // The marks behind the ordered ones are sorted and merged in: equal times keep the order they
  // were added in, as a sort of them all would.
  const auto earlier = [&](uint32_t a, uint32_t b) { return entries_[a].time < entries_[b].time; };
  const auto behind = byTime_.begin() + std::ptrdiff_t(std::min(orderedCount_, byTime_.size()));
  std::stable_sort(behind, byTime_.end(), earlier);
  std::inplace_merge(byTime_.begin(), behind, byTime_.end(), earlier);
  timeOrderValid_ = true;
}

void CGNgMarkManager::EntriesInRange(PreciseTime start, PreciseTime end, size_t* first, size_t* last) {
  SortByTime();
  auto lo = std::lower_bound(byTime_.begin(), byTime_.end(), start,
                             [&](uint32_t i, PreciseTime t) { return entries_[i].time < t; });
  auto hi = std::upper_bound(lo, byTime_.end(), end,
                             [&](PreciseTime t, uint32_t i) { return t < entries_[i].time; });
  *first = size_t(lo - byTime_.begin());
  *last = size_t(hi - byTime_.begin());
}

void CGNgMarkManager::FlushGadgets() {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    if (!IsKindOfClass(c, GCLASS(CGNgMark))) continue;
    const auto* mark = static_cast<const CGNgMark*>(c);
    if (mark->m_entry < 0) continue;
    assert(size_t(mark->m_entry) < entries_.size());
    SetEntryId(mark->m_entry, mark->GetId());
    Entry& e = entries_[size_t(mark->m_entry)];
    e.shape = mark->m_shape;
    e.groupMask = uint64_t(mark->m_groupLow) | (uint64_t(mark->m_groupHigh) << 32);
    e.time = mark->m_time;
    e.colour = mark->m_colour;
    e.noteCount = uint8_t(std::clamp(mark->m_noteCount, 0, 1));
    const char* label = TextAt(e.text);
    const char* title = NextText(label);
    const char* comment = TextAt(e.comment);
    std::string noteTitle = title, noteComment = comment;
    if (CGCore* first = mark->GetFirstChild(); IsKindOfClass(first, GCLASS(CGNgMarkNote))) {
      const auto* note = static_cast<const CGNgMarkNote*>(first);
      e.noteKind = int16_t(note->m_state);
      e.notePosition = note->RecordPosition();
      e.noteValue = note->m_value;
      noteTitle = note->m_title, noteComment = note->m_comment;
    }
    if (mark->m_label != label || noteTitle != title || noteComment != comment)
      StoreTexts(&e, mark->m_label, noteTitle, noteComment);
  }
}

void CGNgMarkManager::AdoptChildOrder() {
  int32_t behind = INT32_MAX;
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c)) {
    if (!IsKindOfClass(c, GCLASS(CGNgMark))) continue;
    const int entry = static_cast<CGNgMark*>(c)->m_entry;
    if (entry < 0) continue;
    Entry& e = entries_[size_t(entry)];
    if (e.rank >= behind) e.rank = --frontRank_;
    behind = e.rank;
  }
}

CGNgMark* CGNgMarkManager::MakeGadget(int entry) {
  Entry& e = entries_[size_t(entry)];
  auto* mark = static_cast<CGNgMark*>(TakeFromStocker(GCLASS(CGNgMark), this));
  if (!mark) {
    try {
      mark = new CGNgMark(this, e.id);
    } catch (const std::bad_alloc&) {
      ShowOutOfMemoryMessage("");
      return nullptr;
    }
    mark->m_chosenHook = NgMarkEventHook;
  }
  const char* label = TextAt(e.text);
  mark->SetData(e.id, e.shape, uint32_t(e.groupMask), uint32_t(e.groupMask >> 32), e.time, label, e.colour);
  mark->SetStyle(3);
  mark->m_entry = entry;
  e.flags |= kLive;
  if (e.noteCount > 0)
    if (CGNgMarkNote* note = mark->AddNote(0)) {
      SNgMarkNote record;
      record.kind = e.noteKind;
      record.position = e.notePosition;
      record.value = e.noteValue;
      const char* title = NextText(label);
      CopyField(record.title, sizeof record.title, title);
      CopyField(record.comment, sizeof record.comment, TextAt(e.comment));
      note->SetRecord(record);
      // The texts as stored, which a note's editing may have made longer than the record's.
      note->m_title = title, note->m_comment = TextAt(e.comment);
    }
  return mark;
}

void CGNgMarkManager::ReleaseGadget(CGNgMark* mark) {
  if (mark->m_entry >= 0) entries_[size_t(mark->m_entry)].flags &= uint8_t(~kLive);
  mark->m_entry = -1;
  mark->Release();
}

bool CGNgMarkManager::SyncGadgets() {
  const CGNgTAxis* axis = vt::NgGraphTimeAxis(this);
  if (!axis) return false;
  PreciseTime start, end;
  axis->GetShownRange(&start, &end);
  if (synced_ && start == syncedStart_ && end == syncedEnd_) return false;
  AdoptChildOrder();
  FlushGadgets();
  size_t first = 0, last = 0;
  EntriesInRange(start, end, &first, &last);
  if (last - first <= kGadgetBudget) {
    for (size_t p = first; p < last; ++p) entries_[byTime_[p]].flags |= kWanted;
  } else {
    const vt::Rect ar = axis->Rect();
    const size_t columns = size_t(std::max(ar.Width() + 1, 1));
    const size_t per = std::max<size_t>(1, kGadgetBudget / columns);
    std::vector<int32_t> best(columns * per, -1);
    for (size_t p = first; p < last; ++p) {
      const uint32_t i = byTime_[p];
      if (entries_[i].flags & kDeleted) continue;
      const int x = std::clamp(axis->TimeToX(entries_[i].time) - ar.left, 0, int(columns) - 1);
      int32_t* slot = &best[size_t(x) * per];
      size_t k = 0;
      while (k < per && slot[k] >= 0 && entries_[size_t(slot[k])].rank <= entries_[i].rank) ++k;
      if (k == per) continue;
      std::copy_backward(slot + k, slot + per - 1, slot + per);
      slot[k] = int32_t(i);
    }
    for (int32_t i : best)
      if (i >= 0) entries_[size_t(i)].flags |= kWanted;
  }
  // Gadgets of marks no longer wanted go back to the pool before the new ones take from it.
  for (CGCore* c = GetFirstChild(); c;) {
    CGCore* next = NextChild(c);
    if (IsKindOfClass(c, GCLASS(CGNgMark))) {
      auto* mark = static_cast<CGNgMark*>(c);
      if (mark->m_entry >= 0 && !(entries_[size_t(mark->m_entry)].flags & kWanted)) ReleaseGadget(mark);
    }
    c = next;
  }
  bool made = false;
  for (size_t p = first; p < last; ++p) {
    Entry& e = entries_[byTime_[p]];
    if ((e.flags & (kWanted | kLive | kDeleted)) == kWanted) made = MakeGadget(int(byTime_[p])) || made;
    e.flags &= uint8_t(~kWanted);
  }
  // The gadgets from the front to the back, as the group paints and hits them.
  std::vector<CGNgMark*> gadgets;
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGNgMark)) && static_cast<CGNgMark*>(c)->m_entry >= 0)
      gadgets.push_back(static_cast<CGNgMark*>(c));
  std::stable_sort(gadgets.begin(), gadgets.end(), [&](const CGNgMark* a, const CGNgMark* b) {
    return entries_[size_t(a->m_entry)].rank < entries_[size_t(b->m_entry)].rank;
  });
  for (CGNgMark* mark : gadgets) {
    mark->Detach();
    mark->LinkAsLastChild(this);
  }
  synced_ = true;
  syncedStart_ = start, syncedEnd_ = end;
  return made;
}

void CGNgMarkManager::SyncAndLayOut() {
  if (SyncGadgets())
    for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
      if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->LayoutTree();
}

void CGNgMarkManager::Compact() {
  // Deleted entries are dropped once they are half of them; the gadgets' entries move.
  FlushGadgets();
  std::vector<int> moved(entries_.size(), -1);
  std::deque<Entry> kept;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!(entries_[i].flags & kDeleted)) moved[i] = int(kept.size()), kept.push_back(entries_[i]);
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGNgMark)) && static_cast<CGNgMark*>(c)->m_entry >= 0)
      static_cast<CGNgMark*>(c)->m_entry = moved[size_t(static_cast<CGNgMark*>(c)->m_entry)];
  std::deque<uint32_t> order;
  size_t ordered = 0;  // of the entries in time order at the front
  for (size_t p = 0; p < byTime_.size(); ++p)
    if (const int i = moved[byTime_[p]]; i >= 0) {
      order.push_back(uint32_t(i));
      if (p < orderedCount_) ++ordered;
    }
  orderedCount_ = ordered;
  entries_ = std::move(kept);
  byTime_ = std::move(order);
  idOrderValid_ = false;
  deleted_ = 0;
}

CGNgMark* CGNgMarkManager::AddMark(int id, int shape, uint32_t groupLow, uint32_t groupHigh,
                                   const char* label, vt::ColorRef colour, PreciseTime time) {
  vt::MarkFields r;
  r.id = id, r.markKind = shape, r.groupMask = uint64_t(groupLow) | (uint64_t(groupHigh) << 32);
  r.time = time, r.colour = colour;
  const int entry = NewEntry(r, true);
  // The label as given, not cut to the record's field.
  const std::string text = label ? label : "";
  StoreTexts(&entries_[size_t(entry)], text, "", "");
  CGNgMark* mark = MakeGadget(entry);
  if (mark) AdoptChildOrder();
  return mark;
}

void CGNgMarkManager::SetMarks(int count, const SNgMarkData* records) {
  ReleaseChildren();
  m_markCount = 0;
  entries_ = {};
  textBlocks_.clear();
  textBlocks_.shrink_to_fit();
  textUsed_ = 0;
  byTime_ = std::deque<uint32_t>();
  timeOrderValid_ = true;
  deleted_ = 0;
  frontRank_ = backRank_ = 0;
  lastHead_ = lastComment_ = kNoText;
  byId_.clear();
  byId_.shrink_to_fit();
  idsAscending_ = true, idOrderValid_ = false;
  synced_ = false;
  for (int i = 0; i < count; ++i) AddMarkFromRecord(records[i]);
}

void CGNgMarkManager::AddMarkFromRecord(const SNgMarkData& r) { NewEntry(vt::MarkFieldsOf(r), false); }

void CGNgMarkManager::AddMarkFromFields(const vt::MarkFields& fields) { NewEntry(fields, false); }

int CGNgMarkManager::GetMarks(int* count, SNgMarkData* records, int capacity) {
  AdoptChildOrder();
  FlushGadgets();
  *count = m_markCount;
  std::vector<uint32_t> order;
  order.reserve(size_t(m_markCount));
  for (uint32_t i = 0; i < entries_.size(); ++i)
    if (!(entries_[i].flags & kDeleted)) order.push_back(i);
  const size_t n = std::min(order.size(), size_t(std::max(capacity, 0)));
  std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(n), order.end(),
                    [&](uint32_t a, uint32_t b) { return entries_[a].rank < entries_[b].rank; });
  for (size_t k = 0; k < n; ++k) ToRecord(entries_[order[k]], &records[k]);
  return int(n);
}

void CGNgMarkManager::ForEachMark(const std::function<void(const SNgMarkData&)>& take) {
  FlushGadgets();
  SNgMarkData record;
  for (const Entry& e : entries_) {
    if (e.flags & kDeleted) continue;
    ToRecord(e, &record);
    take(record);
  }
}

int CGNgMarkManager::FindEntry(int id) {
  // The document numbers its marks in the order it gives them: the entries are then in id order
  // and need no index of their own.
  if (idsAscending_) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, int wanted) { return e.id < wanted; });
    for (; it != entries_.end() && it->id == id; ++it)
      if (!(it->flags & kDeleted)) return int(it - entries_.begin());
    return -1;
  }
  if (!idOrderValid_) {
    byId_.clear();
    for (uint32_t i = 0; i < entries_.size(); ++i)
      if (!(entries_[i].flags & kDeleted)) byId_.push_back(i);
    std::stable_sort(byId_.begin(), byId_.end(),
                     [&](uint32_t x, uint32_t y) { return entries_[x].id < entries_[y].id; });
    idOrderValid_ = true;
  }
  auto it = std::lower_bound(byId_.begin(), byId_.end(), id,
                             [&](uint32_t i, int wanted) { return entries_[i].id < wanted; });
  for (; it != byId_.end() && entries_[*it].id == id; ++it)
    if (!(entries_[*it].flags & kDeleted)) return int(*it);
  return -1;
}

CGNgMark* CGNgMarkManager::GadgetOf(int entry) const {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGNgMark)) && static_cast<CGNgMark*>(c)->m_entry == entry)
      return static_cast<CGNgMark*>(c);
  return nullptr;
}

CGNgMark* CGNgMarkManager::FindMark(int id) {
  // The gadgets of the shown range first, so that what is done to this one (brought to the
  // front) is done among them.
  SyncAndLayOut();
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGNgMark)) && c->GetId() == id) return static_cast<CGNgMark*>(c);
  const int i = FindEntry(id);
  if (i < 0) return nullptr;
  const Entry& e = entries_[size_t(i)];
  if (e.flags & kLive) return GadgetOf(i);
  CGNgMark* mark = MakeGadget(i);
  if (!mark) return nullptr;
  // In its place in the stacking, laid out and shown as a layout would show it.
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (c != mark && IsKindOfClass(c, GCLASS(CGNgMark)) && static_cast<CGNgMark*>(c)->m_entry >= 0 &&
        entries_[size_t(static_cast<CGNgMark*>(c)->m_entry)].rank > e.rank) {
      mark->Detach();
      mark->LinkBefore(c);
      break;
    }
  if (const CGNgTAxis* axis = vt::NgGraphTimeAxis(this)) {
    PreciseTime start, end;
    axis->GetShownRange(&start, &end);
    const bool shown = start <= e.time && e.time <= end;
    mark->LayoutTree();
    mark->SetStyle(shown ? 3 : 0);
    // A gadget made outside the shown range goes at the next layout.
    if (!shown) synced_ = false;
  }
  return mark;
}

void CGNgMarkManager::DeleteMark(int id) {
  const int i = FindEntry(id);
  if (i < 0) return;
  if (CGNgMark* mark = (entries_[size_t(i)].flags & kLive) ? GadgetOf(i) : nullptr) {
    mark->DeleteNotes();
    ReleaseGadget(mark);
  }
  entries_[size_t(i)].flags |= kDeleted;
  ++deleted_;
  --m_markCount;
  if (deleted_ > 1024 && size_t(deleted_) * 2 > entries_.size()) Compact();
}

void CGNgMarkManager::SendToBack(int id) {
  AdoptChildOrder();
  const int i = FindEntry(id);
  if (i < 0) return;
  Entry& e = entries_[size_t(i)];
  // A rank below none of the marks set in order: the mark was brought to the front.
  if (e.rank < 0 || e.rank == backRank_ - 1) return;
  e.rank = backRank_++;
  if (CGNgMark* mark = (e.flags & kLive) ? GadgetOf(i) : nullptr) {
    mark->Detach();
    mark->LinkAsLastChild(this);
  }
}

void CGNgMarkManager::UpdateMark(int id, const SNgMarkData& record) {
  const int i = FindEntry(id);
  if (i < 0) return;
  Entry& e = entries_[size_t(i)];
  const bool moved = !(e.time == record.time);
  if (CGNgMark* mark = (e.flags & kLive) ? GadgetOf(i) : nullptr) {
    mark->UpdateFromRecord(record);
    FlushGadgets();
  } else {
    // As a gadget takes a record: the mark's fields, and the note's where both have one.
    const char* label = TextAt(e.text);
    std::string title = NextText(label), comment = TextAt(e.comment);
    e.shape = record.markKind;
    e.groupMask = record.groupMask;
    e.time = record.time;
    e.colour = record.colour;
    if (record.noteCount >= 1 && e.noteCount >= 1) {
      e.noteKind = record.note.kind;
      e.notePosition = record.note.position;
      e.noteValue = record.note.value;
      title = FieldText(record.note.title, sizeof record.note.title);
      comment = FieldText(record.note.comment, sizeof record.note.comment);
    }
    StoreTexts(&e, FieldText(record.label, sizeof record.label), title, comment);
    SetEntryId(i, record.id);
  }
  if (moved) timeOrderValid_ = false, orderedCount_ = 0, synced_ = false;
}

void CGNgMarkManager::SetEntryId(int entry, int id) {
  Entry& e = entries_[size_t(entry)];
  if (e.id == id) return;
  e.id = id;
  idsAscending_ = false, idOrderValid_ = false;
}

void CGNgMarkManager::Layout() {
  const CGNgTAxis* axis = vt::NgGraphTimeAxis(this);
  if (!axis) return;
  SyncGadgets();
  if (!GetFirstChild()) return;
  PreciseTime start, end;
  axis->GetShownRange(&start, &end);
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    if (!IsKindOfClass(c, GCLASS(CGNgMark))) continue;
    auto* mark = static_cast<CGNgMark*>(c);
    mark->SetStyle(start <= mark->m_time && mark->m_time <= end ? 3 : 0);
  }
}

void CGNgMarkManager::Arrange(vt::DeviceContext* dc, bool print) {
  std::vector<vt::Rect> flags, notes;
  auto crowds = [](const std::vector<vt::Rect>& taken, const vt::Rect& r) {
    return std::any_of(taken.begin(), taken.end(), [&](const vt::Rect& t) { return vt::RectsOverlap(r, t); });
  };
  const auto* graph = static_cast<const CGNgGraph*>(FindAncestorOfClass(GCLASS(CGNgGraph)));
  if (graph && graph->m_screen && graph->m_screen->m_cursor) {
    const CGNgGraphCursor* cursor = graph->m_screen->m_cursor;
    for (CGCore* c = cursor->GetFirstChild(); c; c = cursor->NextChild(c)) {
      if (!IsKindOfClass(c, GCLASS(CGNgCursorValue))) continue;
      const auto* box = static_cast<const CGPrimitive*>(c);
      if (!box->HasEffectiveStyle(GSTYLE_VISIBLE)) continue;
      vt::Rect r;
      print ? box->GetAbsolutePrintRect(&r) : box->GetAbsoluteRect(&r);
      notes.push_back(r);
    }
  }
  // A flag or note that would stick out of the plot at either side is left out too: cut at the
  // plot's edge its text would read as another text ("essage").
  vt::Rect plot;
  const bool bounded = print ? GetVisiblePrintRect(&plot) : GetVisibleRect(&plot);
  auto sticksOut = [&](const vt::Rect& r) { return bounded && (r.left < plot.left || r.right > plot.right); };
  // Notes open inside the graph screen, which clips them; its rectangle may end before this
  // manager's own (the flags' strip).
  vt::Rect screen;
  const bool screenBounded =
      graph && graph->m_screen &&
      (print ? graph->m_screen->GetVisiblePrintRect(&screen) : graph->m_screen->GetVisibleRect(&screen));
  auto noteSticksOut = [&](const vt::Rect& r) {
    return sticksOut(r) || (screenBounded && (r.left < screen.left || r.right > screen.right));
  };
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c)) {
    if (!IsKindOfClass(c, GCLASS(CGNgMark))) continue;
    auto* mark = static_cast<CGNgMark*>(c);
    const bool shown = mark->HasEffectiveStyle(GSTYLE_VISIBLE);
    mark->m_crowded = false;
    vt::Rect flag;
    if (shown && mark->MeasureFlag(dc, print, &flag)) {
      mark->m_crowded = sticksOut(flag) || crowds(flags, flag);
      if (!mark->m_crowded) flags.push_back(flag);
    }
    for (CGCore* n = mark->GetFirstChild(); n; n = mark->NextChild(n)) {
      if (!IsKindOfClass(n, GCLASS(CGNgMarkNote))) continue;
      auto* note = static_cast<CGNgMarkNote*>(n);
      note->m_crowded = false;
      if (!shown || note->m_state == 0 || !note->HasEffectiveStyle(GSTYLE_VISIBLE)) continue;
      vt::Rect r;
      // Of a crowded column's notes only those in front can be drawn: a note crowded at the
      // smallest height a note has is left out before its comment is wrapped.
      if (!print) {
        if (!note->PlaceSmallest()) continue;
        note->GetAbsoluteRect(&r);
        if (noteSticksOut(r) || crowds(notes, r)) {
          note->m_crowded = true;
          continue;
        }
      }
      if (!(print ? note->MeasurePrint(dc) : note->Measure(dc))) continue;
      print ? note->GetAbsolutePrintRect(&r) : note->GetAbsoluteRect(&r);
      note->m_crowded = noteSticksOut(r) || crowds(notes, r);
      if (!note->m_crowded) notes.push_back(r);
    }
  }
}

void CGNgMarkManager::Paint(vt::DeviceContext* dc) {
  // The range may have changed without a layout of the manager.
  SyncAndLayOut();
  Arrange(dc, false);
  CGGroup::Paint(dc);
}

void CGNgMarkManager::PrintSelf(vt::DeviceContext* dc, int page) {
  CGGroup::PrintSelf(dc, page);
  Arrange(dc, true);
}

void CGNgMarkManager::ScalePrintRects(int scale) {
  // The page shows the range on screen: its gadgets, laid out, before they are scaled.
  SyncAndLayOut();
  ScaleChildrenPrintSize(scale);  // the marks' print sizes before they are placed
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsPrimitive(c)) static_cast<CGPrimitive*>(c)->ScalePrintRects(scale);
}

bool CGNgMarkManager::HitTest(int x, int y, int mask) const {
  const vt::Point p = ToChild(x, y);
  const bool style = (m_style & mask) == mask;
  bool answer = false;
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c)) {
    if (!IsKindOfClass(c, GCLASS(CGNgMark))) continue;
    const auto* mark = static_cast<const CGNgMark*>(c);
    if (mark->FlagContains(p)) return style;
    if (mark->m_noteCount > 0 && mark->HitTest(p.x, p.y, 0)) answer = style;
  }
  return answer;
}

void CGNgMarkManager::SetBackColor(vt::ColorRef c) {
  CGGroup::SetBackColor(c);
  for (CGCore* child = GetFirstChild(); child; child = NextChild(child))
    if (IsPrimitive(child)) static_cast<CGPrimitive*>(child)->SetBackColor(c);
}

void CGNgMarkManager::DrawMarkLines(vt::DeviceContext* dc, int top, int bottom) {
  DrawLines(dc, top, bottom, false);
}

void CGNgMarkManager::PrintMarkLines(vt::DeviceContext* dc, int top, int bottom) {
  DrawLines(dc, top, bottom, true);
}

void CGNgMarkManager::DrawLines(vt::DeviceContext* dc, int top, int bottom, bool print) {
  const CGNgTAxis* axis = vt::NgGraphTimeAxis(this);
  if (m_markCount == 0 || !axis) return;
  AdoptChildOrder();
  PreciseTime start, end;
  print ? axis->GetPrintRange(&start, &end) : axis->GetShownRange(&start, &end);
  size_t first = 0, last = 0;
  EntriesInRange(start, end, &first, &last);
  if (first == last) return;
  // Lines of marks in one pixel column lie over each other: the column takes the colour of its
  // frontmost mark, and each column is drawn once, however many marks it holds.
  const vt::Rect ar = print ? axis->PrintRect() : axis->Rect();
  if (ar.right < ar.left) return;
  std::vector<int32_t> front(size_t(ar.right - ar.left + 1), -1);
  for (size_t p = first; p < last; ++p) {
    const uint32_t i = byTime_[p];
    const Entry& e = entries_[i];
    if (e.flags & kDeleted) continue;
    const int x = print ? axis->TimeToPrintX(e.time) : axis->TimeToX(e.time);
    if (x < ar.left || x > ar.right) continue;
    int32_t& slot = front[size_t(x - ar.left)];
    if (slot < 0 || e.rank < entries_[size_t(slot)].rank) slot = int32_t(i);
  }
  // From the back to the front, as the gadgets paint.
  std::vector<std::pair<int32_t, int>> drawn;  // (rank, column)
  for (size_t k = 0; k < front.size(); ++k)
    if (front[k] >= 0) drawn.emplace_back(entries_[size_t(front[k])].rank, int(k));
  std::sort(drawn.begin(), drawn.end(), std::greater<>());
  vt::Point mo;
  print ? GetPrintOrigin(&mo) : GetOrigin(&mo);
  for (const auto& [rank, k] : drawn) {
    const int x = ar.left + k + mo.x;
    const vt::Pen old = dc->SelectPen(vt::SolidPen(entries_[size_t(front[size_t(k)])].colour, 1));
    dc->MoveTo(x, top);
    dc->LineTo(x, bottom);
    dc->SelectPen(old);
  }
}
