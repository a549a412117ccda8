// Marks and the mark manager: anchors on the time axis, flag shapes, records, visibility by the
// shown range, the mark lines of the plot, hit tests through notes, and printing.
#include "trend/CGNgMark.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "gadget/CGRootMaster.h"
#include "gadget/GDraw.h"
#include "gadget/GPools.h"
#include "gadget/GText.h"
#include "platform/base/Text.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/Geometry.h"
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

bool CGNgMark::MeasureFlag(vt::DeviceContext* dc, bool print, vt::Rect* out) {
  vt::Point a;
  int w = 0, h = 0;
  if (print) {
    // On paper the anchor is taken before the label sizes the flag (PrintSelf below), so the
    // flag is measured without being sized.
    const int s = GetPrintScale();
    if (!GetPrintAnchor(&a)) return false;
    const vt::Size extent = vt::NgTextExtent(dc, FontOf(m_printFont), m_label);
    w = extent.cx + 6 * s, h = extent.cy + 5 * s;
  } else {
    const vt::Size extent = vt::NgTextExtent(dc, FontOf(m_font), m_label);
    SetSize(extent.cx + 6, extent.cy + 5);
    if (!GetAnchor(&a)) return false;
    w = m_rect.Width(), h = m_rect.Height();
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
  const vt::Size extent = vt::NgTextExtent(dc, font, m_label);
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

CGNgMarkManager::CGNgMarkManager(CGCore* parent) : CGGroup(parent, 1, 1, 0, 3, 100, 18, 0, 1, 0x025E5E5E) {}

CGNgMark* CGNgMarkManager::AddMark(int id, int shape, uint32_t groupLow, uint32_t groupHigh,
                                   const char* label, vt::ColorRef colour, PreciseTime time) {
  auto* mark = static_cast<CGNgMark*>(TakeFromStocker(GCLASS(CGNgMark), this));
  if (!mark) {
    try {
      mark = new CGNgMark(this, id);
    } catch (const std::bad_alloc&) {
      ShowOutOfMemoryMessage("");
      return nullptr;
    }
    mark->m_chosenHook = NgMarkEventHook;
  }
  mark->SetData(id, shape, groupLow, groupHigh, time, label, colour);
  mark->SetStyle(3);
  ++m_markCount;
  return mark;
}

void CGNgMarkManager::SetMarks(int count, const SNgMarkData* records) {
  ReleaseChildren();
  m_markCount = 0;
  for (int i = 0; i < count; ++i) AddMarkFromRecord(records[i]);
}

CGNgMark* CGNgMarkManager::AddMarkFromRecord(const SNgMarkData& r) {
  const std::string label = FieldText(r.label, sizeof r.label);
  CGNgMark* mark = AddMark(r.id, r.markKind, uint32_t(r.groupMask), uint32_t(r.groupMask >> 32),
                           label.c_str(), r.colour, r.time);
  if (mark) mark->SetNotes(r);
  return mark;
}

int CGNgMarkManager::GetMarks(int* count, SNgMarkData* records, int capacity) const {
  *count = m_markCount;
  int written = 0;
  for (CGCore* c = GetFirstChild(); c && written < std::min(m_markCount, capacity); c = NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGNgMark))) static_cast<CGNgMark*>(c)->GetRecord(&records[written++]);
  return written;
}

CGNgMark* CGNgMarkManager::FindMark(int id) const {
  for (CGCore* c = GetFirstChild(); c; c = NextChild(c))
    if (IsKindOfClass(c, GCLASS(CGNgMark)) && c->GetId() == id) return static_cast<CGNgMark*>(c);
  return nullptr;
}

void CGNgMarkManager::DeleteMark(int id) {
  CGNgMark* mark = FindMark(id);
  if (!mark) return;
  mark->DeleteNotes();
  mark->Release();
  --m_markCount;
}

void CGNgMarkManager::UpdateMark(int id, const SNgMarkData& record) {
  if (CGNgMark* mark = FindMark(id)) mark->UpdateFromRecord(record);
}

void CGNgMarkManager::Layout() {
  const CGNgTAxis* axis = vt::NgGraphTimeAxis(this);
  if (!GetFirstChild() || !axis) return;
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
      if (!shown || note->m_state == 0 || !note->HasEffectiveStyle(GSTYLE_VISIBLE) ||
          !(print ? note->MeasurePrint(dc) : note->Measure(dc)))
        continue;
      vt::Rect r;
      print ? note->GetAbsolutePrintRect(&r) : note->GetAbsoluteRect(&r);
      note->m_crowded = noteSticksOut(r) || crowds(notes, r);
      if (!note->m_crowded) notes.push_back(r);
    }
  }
}

void CGNgMarkManager::Paint(vt::DeviceContext* dc) {
  Arrange(dc, false);
  CGGroup::Paint(dc);
}

void CGNgMarkManager::PrintSelf(vt::DeviceContext* dc, int page) {
  CGGroup::PrintSelf(dc, page);
  Arrange(dc, true);
}

void CGNgMarkManager::ScalePrintRects(int scale) {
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
  if (!GetFirstChild() || !axis) return;
  PreciseTime start, end;
  print ? axis->GetPrintRange(&start, &end) : axis->GetShownRange(&start, &end);
  for (CGCore* c = GetLastChild(); c; c = PrevChild(c)) {
    if (!IsKindOfClass(c, GCLASS(CGNgMark))) continue;
    const auto* mark = static_cast<const CGNgMark*>(c);
    vt::Point a;
    if (!(mark->GetStyle() & GSTYLE_VISIBLE) || mark->m_time < start || mark->m_time > end ||
        !(print ? mark->GetPrintAnchor(&a) : mark->GetAnchor(&a)))
      continue;
    const vt::Pen old = dc->SelectPen(vt::SolidPen(mark->m_colour, 1));
    dc->MoveTo(a.x, top);
    dc->LineTo(a.x, bottom);
    dc->SelectPen(old);
  }
}
