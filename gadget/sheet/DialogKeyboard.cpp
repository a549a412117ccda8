// Tab walk, focus ring and Space of the gadget dialogs (see DialogKeyboard.h).
#include "gadget/sheet/DialogKeyboard.h"

#include "gadget/CGGroupBox.h"
#include "gadget/CGRoot.h"
#include "gadget/CGSkPageController.h"
#include "gadget/ClassRecords.h"
#include "gadget/sheet/CGSKeyGadget.h"
#include "gadget/sheet/CGSheet.h"
#include "gadget/sheet/CGSheetArray.h"
#include "gadget/sheet/GSheetRecords.h"
#include "platform/gui/DeviceContext.h"
#include "platform/gui/FocusRing.h"
#include "platform/gui/VirtualKeys.h"

namespace vt {

namespace {

bool Shown(const CGPrimitive* p) { return p->HasEffectiveStyle(GSTYLE_ACTIVE); }

// The column's first line from start on (cyclic) that takes the mouse; -1 when none does.
int ActiveLineFrom(const CGSheetArray* column, int start) {
  const int n = column->LineCount();
  if (n <= 0) return -1;
  if (start < 0 || start >= n) start = 0;
  for (int i = 0; i < n; ++i) {
    const int line = (start + i) % n;
    if (column->HasLineState(line, GSTYLE_ACTIVE)) return line;
  }
  return -1;
}

// A column of a sheet that a click works: toggles, push buttons, cyclic and colour cells, the
// line header (which selects lines). Text and value columns only show.
bool IsClickedColumn(const CGCore* c) {
  return IsKindOfClass(c, GCLASS(CGSToggleButtons)) || IsKindOfClass(c, GCLASS(CGSPushButtons)) ||
         IsKindOfClass(c, GCLASS(CGSCyclicLabels)) || IsKindOfClass(c, GCLASS(CGSColors)) ||
         IsKindOfClass(c, GCLASS(CGSLine));
}

void Collect(CGPrimitive* parent, std::vector<DialogKeyboard::Stop>* out);

// A column of a sheet as a stop, when one of its lines takes the mouse.
void CollectColumn(CGPrimitive* p, std::vector<DialogKeyboard::Stop>* out) {
  using Kind = DialogKeyboard::StopKind;
  auto* column = static_cast<CGSheetArray*>(p);
  if (ActiveLineFrom(column, 0) < 0) return;
  if (IsKindOfClass(p, GCLASS(CGSKeyGadget)))
    out->push_back({p, Kind::CellField});
  else if (IsClickedColumn(p))
    out->push_back({p, Kind::Cell});
}

// The current page of a set of pages: its tab is the set's one stop.
CGTabPage* CurrentPage(CGCore* c) {
  if (!IsKindOfClass(c, GCLASS(CGSkPageController))) return nullptr;
  CGTabPage* page =
      static_cast<CGSkPageController*>(c)->PageAt(static_cast<CGSkPageController*>(c)->m_current);
  return page && Shown(page) && CountVisibleTabPages(c) > 0 ? page : nullptr;
}

void Collect(CGPrimitive* parent, std::vector<DialogKeyboard::Stop>* out) {
  using Kind = DialogKeyboard::StopKind;
  // The line header lies left of the sheet's columns: the walk meets it first, as a reader does.
  CGSheetArray* lineHeader =
      IsKindOfClass(parent, GCLASS(CGSheet)) ? static_cast<CGSheet*>(parent)->m_lineHeader : nullptr;
  if (lineHeader && Shown(lineHeader)) CollectColumn(lineHeader, out);
  for (CGCore* c = parent->GetFirstChild(); c; c = parent->NextChild(c)) {
    if (!IsPrimitive(c)) continue;
    auto* p = static_cast<CGPrimitive*>(c);
    if (!Shown(p) || p == lineHeader) continue;
    // Scroll bars follow the wheel and the focus line; a column header only sorts or sizes.
    if (IsKindOfClass(c, GCLASS(CGScrollBar)) || IsKindOfClass(c, GCLASS(CGScrollButton)) ||
        IsKindOfClass(c, GCLASS(CGSColumn)))
      continue;
    if (IsKindOfClass(c, GCLASS(CGButton))) {
      out->push_back({p, Kind::Button});
    } else if (IsKindOfClass(c, GCLASS(CGSkRadioGroupBox))) {
      // A choice framed with its own fields: chosen by its title, then its fields.
      out->push_back({p, Kind::Button});
      Collect(p, out);
    } else if (IsKindOfClass(c, GCLASS(CGTextEdit)) || IsKindOfClass(c, GCLASS(CGComboBox))) {
      if (p->CanFocus()) out->push_back({p, Kind::Field});
    } else if (IsKindOfClass(c, GCLASS(CGSheetArray)) && !IsKindOfClass(c, GCLASS(CGSGroup))) {
      CollectColumn(p, out);
    } else if (CGTabPage* page = CurrentPage(c)) {
      out->push_back({page, Kind::Tab});
      Collect(page, out);
    } else {
      Collect(p, out);
    }
  }
}

bool IsColumn(DialogKeyboard::StopKind kind) {
  return kind == DialogKeyboard::StopKind::Cell || kind == DialogKeyboard::StopKind::CellField;
}

// Makes an active line of the column the sheet's focus line, the current one when it is active.
int SettleFocusLine(CGSheetArray* column) {
  CGSheet* sheet = column->GetSheet();
  const int line = ActiveLineFrom(column, column->FocusLine());
  if (sheet && line >= 0) sheet->m_focusLine = line;
  return line;
}

}  // namespace

std::vector<DialogKeyboard::Stop> DialogKeyboard::Stops() const {
  std::vector<Stop> stops;
  if (root_) Collect(root_, &stops);
  return stops;
}

int DialogKeyboard::IndexOf(const std::vector<Stop>& stops, CGPrimitive* gadget) const {
  for (size_t i = 0; i < stops.size(); ++i)
    if (stops[i].gadget == gadget) return int(i);
  return -1;
}

Rect DialogKeyboard::FocusRect() const {
  Rect r{};
  if (!focused_) return r;
  if (IsColumn(kind_)) {
    auto* column = static_cast<CGSheetArray*>(focused_);
    if (!column->InLines(column->FocusLine())) return Rect{};
    column->GetLineRect(column->FocusLine(), &r);
  } else if (kind_ == StopKind::Tab) {
    r = static_cast<CGTabPage*>(focused_)->TabRect();
  } else {
    focused_->GetAbsoluteRect(&r);
    if (IsKindOfClass(focused_, GCLASS(CGSkRadioGroupBox)))  // its title line
      r.bottom = std::min(r.bottom, r.top + static_cast<CGGroupBox*>(focused_)->TitleHeight());
  }
  return r;
}

void DialogKeyboard::DrawFocus(DeviceContext* dc) {
  if (!dc || !RingShown() || !Shown(focused_)) return;
  const Rect r = FocusRect();
  // Inside the control, clear of its bevel where there is room.
  const int inset = (r.Width() > 12 && r.Height() > 12 && !IsColumn(kind_)) ? 2 : 1;
  Rect ring{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
  // A radio group box's title stands on its frame's top line, its mark as tall as the title:
  // the ring goes round the title's words (as a radio button's does), where a ring inside the
  // title's strip would strike through them.
  if (IsKindOfClass(focused_, GCLASS(CGSkRadioGroupBox))) {
    const Rect words = static_cast<CGSkRadioGroupBox*>(focused_)->TitleTextRect(dc);
    ring = Rect{words.left - kFocusRingWidth - 1, words.top, words.right + kFocusRingWidth + 1,
                words.bottom + kFocusRingWidth + 1};
  }
  KeptClip keep(dc);
  focused_->ClipToVisibleRect(dc);
  DrawFocusRing(dc, ring);
}

void DialogKeyboard::RedrawFocus() {
  if (!root_ || !RingShown() || !Shown(focused_)) return;
  // A tab's ring lies on the strip its set of pages draws.
  root_->RedrawPrimitive(kind_ == StopKind::Tab ? static_cast<CGPrimitive*>(focused_->GetParent())
                                                : focused_);
}

void DialogKeyboard::Land(const Stop& stop) {
  CGPrimitive* old = focused_;
  focused_ = stop.gadget;
  kind_ = stop.kind;
  shown_ = true;
  // The old ring goes with a redraw of its control (the root then draws the new one).
  if (old && old != focused_ && root_) root_->RedrawPrimitive(old);
  switch (kind_) {
    case StopKind::Field:
      focused_->Activate(1);
      focused_->BeginEdit();
      break;
    case StopKind::CellField: {
      auto* column = static_cast<CGSheetArray*>(focused_);
      if (SettleFocusLine(column) < 0) break;
      column->Activate(1);
      column->BeginEdit();
      break;
    }
    case StopKind::Cell: {
      auto* column = static_cast<CGSheetArray*>(focused_);
      if (SettleFocusLine(column) >= 0) column->ScrollToLine(column->FocusLine());
      if (root_) root_->RedrawPrimitive(focused_);
      break;
    }
    case StopKind::Button:
      if (root_) root_->RedrawPrimitive(focused_);
      break;
    case StopKind::Tab: {
      // A tab scrolled out of the strip comes into it, where a press meets it.
      auto* controller = static_cast<CGSkPageController*>(focused_->GetParent());
      controller->ShowTab(static_cast<CGTabPage*>(focused_));
      if (root_) root_->RedrawPrimitive(controller);
      break;
    }
  }
}

bool DialogKeyboard::StepPage(int delta) {
  if (!focused_ || kind_ != StopKind::Tab || !root_) return false;
  CGCore* controller = focused_->GetParent();
  const int n = CountVisibleTabPages(controller);
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (GetVisibleTabPageAt(controller, i) == focused_) at = i;
  const int to = at + delta;
  shown_ = true;
  if (at < 0 || to < 0 || to >= n) return true;  // at the first or last page: stay
  auto* page = static_cast<CGTabPage*>(GetVisibleTabPageAt(controller, to));
  Land(Stop{page, StopKind::Tab});
  // Then as a click on its tab: the controller stores the page left and shows the new one.
  Press();
  return true;
}

bool DialogKeyboard::Move(bool forward) {
  const std::vector<Stop> stops = Stops();
  if (stops.empty()) return false;
  const int n = int(stops.size());
  const int at = IndexOf(stops, focused_);
  int next;
  if (at < 0)
    next = forward ? 0 : n - 1;
  else
    next = forward ? (at + 1) % n : (at + n - 1) % n;
  Land(stops[size_t(next)]);
  return true;
}

bool DialogKeyboard::Press() {
  if (!focused_ || !root_ || !Shown(focused_)) return false;
  shown_ = true;
  if (kind_ == StopKind::Field || kind_ == StopKind::CellField) {
    Land(Stop{focused_, kind_});
    return true;
  }
  if (kind_ == StopKind::Cell) {
    auto* column = static_cast<CGSheetArray*>(focused_);
    if (SettleFocusLine(column) < 0) return false;
    column->ScrollToLine(column->FocusLine());
  }
  const Rect r = FocusRect();
  if (r.IsEmpty()) return false;
  const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  pressing_ = true;
  root_->OnLButtonDown(kMkLButton, x, y);
  root_->OnLButtonUp(0, x, y);
  pressing_ = false;
  return true;
}

bool DialogKeyboard::MoveLine(int delta) {
  if (!focused_ || !IsColumn(kind_)) return false;
  auto* column = static_cast<CGSheetArray*>(focused_);
  CGSheet* sheet = column->GetSheet();
  if (!sheet) return false;
  int line = column->FocusLine();
  for (int i = 0; i < column->LineCount(); ++i) {
    line += delta;
    if (!column->InLines(line)) return true;  // at the first or last line: stay
    if (column->HasLineState(line, GSTYLE_ACTIVE)) break;
  }
  if (!column->InLines(line)) return true;
  sheet->m_focusLine = line;
  column->ScrollToLine(line);
  shown_ = true;
  if (root_) root_->RedrawPrimitive(focused_);
  return true;
}

bool DialogKeyboard::OnKeyDown(uint32_t vk, bool shift) {
  switch (vk) {
    case kVkTab:
      return Move(!shift);
    case kVkSpace:
      return Press();
    case kVkUp:
      return MoveLine(-1);
    case kVkDown:
      return MoveLine(1);
    case kVkLeft:
      return StepPage(-1);
    case kVkRight:
      return StepPage(1);
    default:
      return false;
  }
}

bool DialogKeyboard::OnTypedChar(uint32_t ch) {
  if (ch == ' ' || !RingShown() || !Shown(focused_) ||
      (kind_ != StopKind::Field && kind_ != StopKind::CellField))
    return false;
  if (IsKindOfClass(focused_, GCLASS(CGComboBox)) || IsKindOfClass(focused_, GCLASS(CGSComboBoxs)))
    return false;
  Land(Stop{focused_, kind_});
  return true;
}

bool DialogKeyboard::CarryOn(CGPrimitive* gadget, bool forward) {
  if (!gadget) return false;
  // The walk goes on from the control whose edit ended, wherever the focus was before.
  const std::vector<Stop> stops = Stops();
  const int at = IndexOf(stops, gadget);
  if (at < 0) return false;
  focused_ = gadget;
  kind_ = stops[size_t(at)].kind;
  return Move(forward);
}

void DialogKeyboard::OnMousePress(int32_t x, int32_t y) {
  if (pressing_) return;
  // The focus follows the click; the ring shows again with the next key.
  CGPrimitive* old = focused_;
  const bool wasShown = RingShown();
  shown_ = false;
  for (const Stop& stop : Stops()) {
    Rect r;
    if (stop.kind == StopKind::Tab)
      r = static_cast<CGTabPage*>(stop.gadget)->TabRect();
    else
      stop.gadget->GetAbsoluteRect(&r);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      focused_ = stop.gadget;
      kind_ = stop.kind;
      break;
    }
  }
  if (wasShown && old && root_) root_->RedrawPrimitive(old);
}

void DialogKeyboard::OnKeyboardHere(bool here) {
  if (!here || !landOnArrival_) return;
  landOnArrival_ = false;
  if (focused_) return;
  const std::vector<Stop> stops = Stops();
  if (stops.empty()) return;
  const Stop& first = stops.front();
  if (first.kind != StopKind::Field && first.kind != StopKind::CellField) {
    Land(first);
    return;
  }
  // A field is ringed with its editor left closed until the user works it (Space or a click
  // opens it, as Tab does): an open editor takes Enter and Escape, so a dialog that opened with
  // one would end with neither.
  if (first.kind == StopKind::CellField && SettleFocusLine(static_cast<CGSheetArray*>(first.gadget)) < 0)
    return;
  focused_ = first.gadget;
  kind_ = first.kind;
  shown_ = true;
  if (root_) root_->RedrawPrimitive(focused_);
}

void DialogKeyboard::Forget(CGPrimitive* gadget) {
  if (focused_ == gadget) {
    focused_ = nullptr;
    shown_ = false;
  }
}

}  // namespace vt
