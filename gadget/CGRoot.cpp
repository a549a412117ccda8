// The root gadget (see CGRoot.h).
#include "gadget/CGRoot.h"

#include <algorithm>

#include "gadget/CGRootMaster.h"
#include "gadget/CToolTip.h"
#include "gadget/InPlaceEditors.h"
#include "platform/base/Text.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/HostWindow.h"
#include "platform/gui/InPlaceCombo.h"
#include "platform/gui/InPlaceEdit.h"
#include "platform/gui/MemoryDc.h"
#include "platform/gui/PixelRatio.h"
#include "platform/gui/VirtualKeys.h"

namespace {

// Borrows the window context for the life of the object.
class BorrowedDC {
 public:
  // Each borrow raises the root's borrow count. Only the first borrow fetches the window context,
  // so nested borrows in a handler share one context.
  explicit BorrowedDC(CGRoot* root) : root_(root) { root_->BorrowWindowDC(); }
  // Runs on every exit from the scope. ReturnWindowDC draws the focus ring and releases the
  // context only when the count falls to zero.
  ~BorrowedDC() { root_->ReturnWindowDC(); }
  BorrowedDC(const BorrowedDC&) = delete;
  BorrowedDC& operator=(const BorrowedDC&) = delete;

 private:
  CGRoot* root_;
};

// Used only to hide a tip, so it asks with PeekToolTip. Showing a tip and setting its text go
// through GetToolTip.
CToolTip* ExistingToolTip() { return g_rootMaster ? g_rootMaster->PeekToolTip() : nullptr; }

}  // namespace

// A root starts active but not visible, at zero size. Its real size comes from AllocateBackDC,
// OnSize or SizeToHost. createEditors decides whether Attach makes the three in-place editors.
CGRoot::CGRoot(CGCore* parent, int id, int createEditors)
    : CGGroup(parent, 0, 0, id, GSTYLE_ACTIVE, 0, 0, 0, 0, 0x025E5E5E), m_createEditors(createEditors) {}

// Lets go of the host, the window context, the editors and the back buffer before the group part
// is destroyed.
CGRoot::~CGRoot() { Unbind(); }

const SGClassInfo* CGRoot::GetClassInfo() const { return GCLASS(CGRoot); }

// Can run twice, once from Release and once from the destructor. Every pointer it acts on is
// cleared by the end, so a second run finds nothing to let go of.
void CGRoot::Unbind() {
  // The tooltip is the process's one window: a tip of this root's gadget would stay on the screen
  // over a window that is gone, its hide timer gone with the host.
  if (m_tipOwner) HideToolTip();
  if (m_host) {
    // The process-wide repeat timer must not stay tied to a host that is going.
    ForgetRepeatTimerHost(m_host);
    if (m_windowDC) m_host->ReleaseDC(m_windowDC);
    // Clears the host's client only while it still points at this root, since another root may
    // have been attached to the same host since.
    if (m_host->Client() == this) m_host->SetClient(nullptr);
  }
  m_windowDC = nullptr;
  m_windowDCCount = 0;
  m_host = nullptr;
  m_comboEditor.reset();
  m_textEditor.reset();
  m_passwordEditor.reset();
  FreeBackDC();
  m_shortcuts.clear();
  m_wheelTarget = nullptr;
  m_tipOwner = nullptr;
  m_keyFocus.reset();
}

void CGRoot::Release() {
  Unbind();
  CGPrimitive::Release();
}

// Style 0 hides the host frame, and 1 or 3 show it. Any other value, such as 2 alone, leaves the
// frame as it is.
void CGRoot::SetStyle(int style) {
  CGGroup::SetStyle(style);
  if (style == 0)
    ShowHostFrame(false);
  else if (style == 1 || style == 3)
    ShowHostFrame(true);
}

// Paints the whole tree into the back buffer only. Nothing reaches the window until a flush, a
// blit or the next paint copies it.
void CGRoot::Redraw() {
  if (vt::DeviceContext* back = GetBackDCPtr()) Paint(back);
}

// Repaints the whole tree and copies its visible part to the window through RedrawPrimitive.
void CGRoot::Update() { RedrawPrimitive(this); }

void CGRoot::SetText(const std::string& text) {
  if (m_host) m_host->SetOwnerCaption(text);
}

vt::DeviceContext* CGRoot::GetBackDCPtr() const { return m_backDC.get(); }

// ---- back buffer and painting ----

bool CGRoot::AllocateBackDC(int width, int height, bool paintFollows) {
  // The old buffer goes first. The rectangle and recorded size are set even when the size is empty
  // or allocation fails, so layout still sees the new size.
  FreeBackDC();
  SetBounds(0, 0, width, height);
  m_backWidth = width;
  m_backHeight = height;
  if (width <= 0 || height <= 0) return false;  // nothing to paint: not a shortage
  // As many device pixels as the window it is copied to (a scaled screen draws text and lines
  // at its real resolution).
  double ratio = 1.0;
  if (m_windowDC) {
    ratio = vt::PixelRatioOf(*m_windowDC);
  } else if (m_host) {
    ratio = m_host->PixelRatio();
  }
  // True only when a paint is promised and the covered area is the whole buffer, e.g.
  // {0,0,640,480} for a 640x480 root. The bitmap is then made knowing that every pixel will be
  // painted over.
  const bool paintedWhole = paintFollows && CoveredArea() == vt::Rect{0, 0, width, height};
  m_backBitmap = vt::CreateBitmapAtRatio(width, height, 32, ratio, paintedWhole);
  if (!m_backBitmap) {
    // The failure is reported and the root is left without a back buffer. Painting and every input
    // handler that tests m_backDC then do nothing.
    ShowOutOfMemoryMessage("AllocateBackDC()");
    return false;
  }
  m_backDC = std::make_unique<vt::MemoryDc>();
  m_backDC->SelectBitmap(m_backBitmap.get());
  return true;
}

void CGRoot::FreeBackDC() {
  // The bitmap is taken out of the context before the context and then the bitmap are destroyed.
  if (m_backDC) m_backDC->SelectBitmap(nullptr);
  m_backDC.reset();
  m_backBitmap.reset();
}

// The buffer is made lazily on the first paint after OnSize, Attach or a failed allocation. A new
// buffer forces a full paint, and the tree is laid out again only when the stored layout no longer
// fits the size.
void CGRoot::PaintFromDC(vt::DeviceContext* dc) {
  // A root without a host (a print layout) keeps its own size.
  const vt::Rect client = m_host ? m_host->ClientRect() : vt::Rect{0, 0, m_rect.Width(), m_rect.Height()};
  if (!m_backDC && AllocateBackDC(client.Width(), client.Height(), true)) {
    m_fullRedraw = 1;
    SetSize(client.Width(), client.Height());
    if (!IsLayoutCurrent()) LayoutTree();
  }
  // Without a pending full redraw, the buffer is taken as current and only the focus ring is drawn
  // again before the copy.
  if (m_fullRedraw && m_backDC) {
    Paint(m_backDC.get());
    m_fullRedraw = 0;
  }
  if (m_backDC) DrawKeyFocus(m_backDC.get());
  // dc may be null; then only the buffer is brought up to date.
  if (m_backDC && dc)
    dc->BitBlt(client.left, client.top, client.Width(), client.Height(), *m_backDC, 0, 0,
               vt::RasterOp::SrcCopy);
}

// Records the size that was laid out for. A layout done while the root is hidden never counts as
// current, so the next paint lays the tree out again.
void CGRoot::LayoutTree() {
  CGGroup::LayoutTree();
  m_layoutCurrent = (m_style & GSTYLE_VISIBLE) != 0;
  m_laidOut = vt::Size{m_rect.Width(), m_rect.Height()};
}

// Layout is reused only when keeping it is switched on, the last layout ran while visible and the
// size is unchanged. For example, laid out at 800x600 and then resized to 800x500 gives false.
bool CGRoot::IsLayoutCurrent() const {
  return m_keepLayout && m_layoutCurrent && m_laidOut.cx == m_rect.Width() && m_laidOut.cy == m_rect.Height();
}

void CGRoot::OnPaint(vt::DeviceContext& dc, const vt::Rect& area) {
  (void)area;
  PaintFromDC(&dc);
}

void CGRoot::OnSize(int32_t cx, int32_t cy) {
  // The buffer is made again at the new size by the next paint; the size itself is stored now,
  // or a root that lays out and fits something to its gadgets before that paint fits it to the
  // old size.
  FreeBackDC();
  SetSize(cx, cy);
  LayoutChanged();
}

void CGRoot::DrawKeyFocus(vt::DeviceContext* dc) {
  // Remembers whether the keyboard was here when the ring was last drawn; OnKeyboardHere compares
  // its argument with this. No ring is drawn while the host lacks the keyboard.
  m_ringWithKeyboard = HasKeyboard();
  if (m_keyFocus && m_ringWithKeyboard) m_keyFocus->DrawFocus(dc);
}

void CGRoot::OnKeyboardHere(bool here) {
  // Nothing to redraw when the last drawing already saw the keyboard where it is now (the view
  // taking the focus has drawn its ring as it came).
  if (m_keyFocus && here != m_ringWithKeyboard && m_backDC) m_keyFocus->RedrawFocus();
  // An open in-place editor holds the keyboard itself.
  if (m_keyFocus && !AnyEditorOpen()) m_keyFocus->OnKeyboardHere(here);
}

// The edit-end message carries the close code in lParam. Every message is answered with 0.
vt::LResult CGRoot::OnMessage(uint32_t message, vt::WParam wParam, vt::LParam lParam) {
  (void)wParam;
  if (message == WM_GADGET_EDITEND) OnEditEnd(int(lParam));
  return 0;
}

// Paints p into the buffer, then clips both contexts to p's visible part, so only that part is
// blitted to the window.
void CGRoot::RedrawPrimitive(CGPrimitive* p) {
  if (!m_host) {
    // Without a window there is only the back buffer to paint.
    if (m_backDC) p->Paint(m_backDC.get());
    return;
  }
  BorrowedDC borrow(this);
  if (m_backDC && m_windowDC) {
    p->Paint(m_backDC.get());
    p->ClipToVisibleRect(m_windowDC);
    p->ClipToVisibleRect(m_backDC.get());
    p->BlitRect(m_windowDC, m_backDC.get());
  }
  // Open editor controls are invalidated so they paint again over what the blit copied.
  InvalidateOpenEditors();
}

void CGRoot::SizeToHost() {
  if (!m_host) return;
  const vt::Rect client = m_host->ClientRect();
  SetSize(client.Width(), client.Height());
}

// Lays out the whole tree before painting; RepaintAsLaidOut leaves the layout alone.
void CGRoot::Repaint() {
  LayoutTree();
  RepaintAsLaidOut();
}

// Without a buffer, the window is invalidated with a full redraw pending, so PaintFromDC rebuilds
// the buffer and paints all of it.
void CGRoot::RepaintAsLaidOut() {
  if (m_backDC) {
    RedrawPrimitive(this);
  } else if (m_host) {
    m_fullRedraw = 1;
    m_host->Invalidate(nullptr);
  }
}

// Reference-counted: the first borrow fetches the context and later ones reuse it. Without a host
// nothing is counted, and the matching return's drop below zero is clamped back to 0.
vt::DeviceContext* CGRoot::BorrowWindowDC() {
  if (!m_host) return nullptr;
  if (!m_windowDC) m_windowDC = m_host->GetDC();
  ++m_windowDCCount;
  return m_windowDC;
}

// Only the last return draws the ring and releases the context. With two nested borrows, for
// example, the inner return leaves the count at 1 and does nothing more.
void CGRoot::ReturnWindowDC() {
  --m_windowDCCount;
  if (m_windowDCCount <= 0) {
    m_windowDCCount = 0;
    // The ring goes on top of whatever the borrowers drew, in the buffer and on the window.
    if (m_windowDC && m_backDC) {
      DrawKeyFocus(m_backDC.get());
      DrawKeyFocus(m_windowDC);
    }
    if (m_windowDC && m_host) m_host->ReleaseDC(m_windowDC);
    m_windowDC = nullptr;
  }
}

// ---- input ----

void CGRoot::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
  // The key focus is told of the press, the owner is raised, open editors are committed and the
  // tip is hidden, all before the click is routed to a gadget.
  if (m_keyFocus) m_keyFocus->OnMousePress(x, y);
  BringOwnerToFront();
  CloseInPlaceEditors();
  HideToolTip();
  // With capture, the button-up and the moves still come to this window after the mouse leaves it.
  if (m_host) m_host->SetCapture();
  if (GetFirstChild() && m_backDC) {
    BorrowedDC borrow(this);
    CGPrimitive::OnLButtonDown(flags, x, y);
  }
}

void CGRoot::OnLButtonDblClk(uint32_t flags, int32_t x, int32_t y) {
  if (m_host) m_host->SetCapture();
  CloseInPlaceEditors();
  if (GetFirstChild() && m_backDC) {
    BorrowedDC borrow(this);
    CGPrimitive::OnLButtonDblClk(flags, x, y);
  }
}

void CGRoot::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
  if (m_host) m_host->ReleaseCapture();
  // Without a buffer no gadget can be routed to, so only the capture is dropped.
  if (!m_backDC) {
    m_captured = nullptr;
    return;
  }
  BorrowedDC borrow(this);
  CGPrimitive::OnLButtonUp(flags, x, y);
}

// A captured gadget gets every move. With the button down and nothing captured, moves are ignored.
// Otherwise the gadget under the cursor is tracked with enter and leave calls.
void CGRoot::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
  // The release happened outside the window.
  if (!(flags & vt::kMkLButton) && m_captured) OnLButtonUp(flags, x, y);
  if (!m_backDC) return;
  BorrowedDC borrow(this);
  if (m_captured) {
    CGPrimitive::OnMouseMove(flags, x, y);
    return;
  }
  if (flags & vt::kMkLButton) return;
  // Capture also delivers moves from outside the window, so a hovered gadget is looked for only
  // while the cursor is really over the host.
  CGPrimitive* p = IsCursorOverHost() ? ChildFromPoint(x, y, GSTYLE_VISIBLE) : nullptr;
  if (p != m_hover) {
    if (m_hover) m_hover->OnMouseLeave(x, y);
    if (p)
      p->OnMouseEnter(x, y);
    else if (m_host)
      m_host->ReleaseCapture();
    m_hover = p;
  }
  if (p) p->OnMouseHover(x, y);
}

void CGRoot::OnRButtonDown(uint32_t flags, int32_t x, int32_t y) {
  if (!m_backDC) return;
  BorrowedDC borrow(this);
  CGPrimitive::OnRButtonDown(flags, x, y);
}

void CGRoot::OnRButtonDblClk(uint32_t flags, int32_t x, int32_t y) {
  if (!m_backDC) return;
  BorrowedDC borrow(this);
  CGPrimitive::OnRButtonDblClk(flags, x, y);
}

void CGRoot::OnRButtonUp(uint32_t flags, int32_t x, int32_t y) {
  if (!m_backDC) return;
  BorrowedDC borrow(this);
  CGPrimitive::OnRButtonUp(flags, x, y);
}

// Open editors take keys themselves. The key focus gets the first chance, then the shortcuts are
// tried, then the ordinary routing to the children.
void CGRoot::OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (!GetFirstChild() || !m_backDC) return;
  BorrowedDC borrow(this);
  if (AnyEditorOpen()) return;
  if (m_keyFocus && m_keyFocus->OnKeyDown(vk, (flags & vt::kKeyShiftFlag) != 0)) return;
  if (!m_shortcuts.empty()) {
    std::string text;
    // Key text is built only for a repeat count below 2, as the held modifiers followed by the low
    // byte of vk as a character, e.g. "Ctrl+Shift+" and the letter.
    if (repeat < 2) {
      const vt::Desktop& desktop = vt::CurrentDesktop();
      if (desktop.IsKeyDown(vt::kVkControl)) text += "Ctrl+";
      if (desktop.IsKeyDown(vt::kVkShift)) text += "Shift+";
      text += char(vk & 0xFF);
    }
    FireShortcuts(text);
  }
  // A shortcut does not stop the key: it is still routed to the children whether or not a shortcut
  // fired.
  CGPrimitive::OnKeyDown(vk, repeat, flags);
}

bool CGRoot::OnTypedChar(uint32_t ch) {
  if (!GetFirstChild() || !m_backDC || !m_keyFocus) return false;
  BorrowedDC borrow(this);
  if (AnyEditorOpen()) return false;
  // True only when the key focus took the character and a text or password editor is now open, as
  // when typing starts an edit.
  return m_keyFocus->OnTypedChar(ch) && TextEditorOpen();
}

void CGRoot::OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags) {
  if (AnyEditorOpen()) return;
  CGPrimitive::OnKeyUp(vk, repeat, flags);
}

bool CGRoot::OnMouseWheel(uint32_t flags, int32_t delta, int32_t x, int32_t y) {
  // The wheel goes only to m_wheelTarget, and only while it is still in this tree and says it can
  // scroll. Flags equal to the left button alone are refused.
  if (flags == vt::kMkLButton || !m_wheelTarget || !IsInSubtree(m_wheelTarget) ||
      !m_wheelTarget->CanScrollWheel(flags, delta, x, y))
    return false;
  CloseInPlaceEditors();
  bool result;
  {
    BorrowedDC borrow(this);
    result = m_wheelTarget->OnMouseWheel(flags, delta, x, y);
  }
  // The wheel position is in screen coordinates. After the scroll, a move at the cursor updates
  // the hover for whatever now lies under it.
  if (m_host) {
    const vt::Point c = m_host->ScreenToClient(vt::Point{x, y});
    OnMouseMove(flags, c.x, c.y);
  }
  return result;
}

void CGRoot::OnTimer(uint32_t id) {
  switch (id) {
    case vt::GTIMER_REPEAT:
      // A repeat goes only to a captured gadget. Sending it to the root itself would call this
      // method again without end.
      if (m_captured && m_captured != this && m_backDC) {
        BorrowedDC borrow(this);
        m_captured->OnTimer(id);
      }
      break;
    case vt::GTIMER_BLINK:
    case vt::GTIMER_TICK:
      // Blink and tick first update the process-wide counters, then the timer is passed down the
      // whole tree.
      if (id == vt::GTIMER_BLINK)
        g_blink = !g_blink;
      else
        ++g_tickCount;
      if (GetFirstChild()) {
        BorrowedDC borrow(this);
        CGPrimitive::OnTimer(id);
      }
      break;
    case vt::GTIMER_TIPSHOW:
      ShowPendingToolTip();
      break;
    case vt::GTIMER_TIPHIDE:
      HideToolTip();
      break;
    case vt::GTIMER_REDRAW:
      // Killed on arrival, so it fires once. The pending gadget is cleared before the redraw, so a
      // RedrawLater made during that redraw is kept.
      if (m_host) m_host->KillTimer(vt::GTIMER_REDRAW);
      if (CGPrimitive* p = m_pendingRedraw) {
        m_pendingRedraw = nullptr;
        BorrowedDC borrow(this);
        p->Redraw();
        p->Flush();
      }
      break;
    default:
      break;
  }
}

int CGRoot::FireShortcuts(const std::string& keyText) {
  // Matching uses the upper-cased text, so a shortcut must be stored in upper case. For example,
  // "Ctrl+s" becomes "CTRL+S" and matches only a shortcut stored that way.
  const std::string key = vt::AsciiUpper(keyText);
  int fired = 0;
  // A click may change the list; walk a copy.
  const std::vector<Shortcut> entries = m_shortcuts;
  for (const Shortcut& s : entries) {
    if (s.keyText != key) continue;
    // A target whose shortcuts an earlier click removed is skipped, so it is not called. A target
    // added twice for the same key is clicked twice.
    if (std::none_of(m_shortcuts.begin(), m_shortcuts.end(),
                     [&](const Shortcut& e) { return e.target == s.target; }))
      continue;
    s.target->OnClick();
    fired = 1;
  }
  return fired;
}

void CGRoot::AddShortcut(const std::string& keyText, CGPrimitive* target) {
  // Null targets are ignored; duplicates are kept.
  if (target) m_shortcuts.push_back(Shortcut{keyText, target});
}

// ---- editors ----

void CGRoot::Attach(vt::HostWindow* host) {
  // Becomes the host's client. If asked at construction, it makes each missing editor once with a
  // fixed starting rectangle. A full redraw and a new layout are then requested for the next
  // paint.
  m_host = host;
  if (host) {
    host->SetClient(this);
    if (m_createEditors) {
      const vt::Rect r{10, 30, 140, 80};
      if (!m_textEditor)
        m_textEditor = std::make_unique<CTextEdit>(host->CreateEdit(false, kTextEditorId, r));
      if (!m_passwordEditor)
        m_passwordEditor = std::make_unique<CPasswdEdit>(host->CreateEdit(true, kPasswordEditorId, r));
      if (!m_comboEditor) m_comboEditor = std::make_unique<CCombo>(host->CreateCombo(kComboEditorId, r));
    }
  }
  m_fullRedraw = 1;
  LayoutChanged();
}

bool CGRoot::AnyEditorOpen() const {
  // An editor counts as open while it holds a gadget, whether or not its control is shown.
  // TextEditorOpen leaves the combo out.
  return (m_textEditor && m_textEditor->GetGadget()) || (m_passwordEditor && m_passwordEditor->GetGadget()) ||
         (m_comboEditor && m_comboEditor->GetGadget());
}

bool CGRoot::TextEditorOpen() const {
  return (m_textEditor && m_textEditor->GetGadget()) || (m_passwordEditor && m_passwordEditor->GetGadget());
}

void CGRoot::InvalidateOpenEditors() {
  if (m_textEditor && m_textEditor->GetGadget() && m_textEditor->Control())
    m_textEditor->Control()->Invalidate();
  if (m_passwordEditor && m_passwordEditor->GetGadget() && m_passwordEditor->Control())
    m_passwordEditor->Control()->Invalidate();
  if (m_comboEditor && m_comboEditor->GetGadget() && m_comboEditor->Control())
    m_comboEditor->Control()->Invalidate();
}

namespace {

// The gadget whose end the editor has queued, with the editor let go of it (null: none queued).
template <class Editor>
CGPrimitive* TakeQueuedEnd(Editor* editor, int* closeCode) {
  if (!editor || !editor->EndQueued() || !editor->GetGadget()) return nullptr;
  CGPrimitive* gadget = editor->GetGadget();
  *closeCode = editor->QueuedEndCode();
  editor->ClearGadget();
  return gadget;
}

// An editor opened again before its queued end arrived finishes that end now, so that the post
// cannot end the new edit. The click that opened the new edit overrides a Tab's carrying on.
template <class Editor>
void FinishQueuedEnd(Editor* editor) {
  int code = 0;
  CGPrimitive* gadget = TakeQueuedEnd(editor, &code);
  if (!gadget) return;
  gadget->EndEdit(code == kEditEndTab || code == kEditEndShiftTab ? kEditEndClosedByRoot : code);
}

}  // namespace

void CGRoot::OpenEditor(bool password, CGPrimitive* gadget, const vt::Font* font, const vt::Rect& rect,
                        const std::string& text, int margin) {
  // The password flag picks the editor. A root made without editors has none, so the call then
  // does nothing.
  CTextEdit* editor = password ? m_passwordEditor.get() : m_textEditor.get();
  FinishQueuedEnd(editor);
  if (editor) editor->Open(gadget, font, rect, text, margin);
}

void CGRoot::OpenCombo(CGPrimitive* gadget, const vt::Rect& rect, int listHeight, const vt::Font* font,
                       int itemCount, const std::string* itemTexts, const int* keyTable, int currentKey,
                       int showList) {
  FinishQueuedEnd(m_comboEditor.get());
  if (m_comboEditor)
    m_comboEditor->Open(gadget, rect, listHeight, font, itemCount, itemTexts, keyTable, currentKey, showList);
}

void CGRoot::CloseTextEditor(int closeCode) {
  // Acts on the plain text editor only; CloseInPlaceEditors commits the password editor itself.
  if (m_textEditor) m_textEditor->Commit(closeCode);
}

void CGRoot::CloseInPlaceEditors() {
  // An editor whose end is already queued is not committed a second time.
  auto shown = [](vt::InPlaceEdit* c) { return c && c->IsVisible(); };
  if (m_textEditor && m_textEditor->GetGadget() && shown(m_textEditor->Control()))
    CloseTextEditor(kEditEndClosedByRoot);
  if (m_passwordEditor && m_passwordEditor->GetGadget() && shown(m_passwordEditor->Control()))
    m_passwordEditor->Commit(kEditEndClosedByRoot);
  if (m_comboEditor && m_comboEditor->GetGadget() && m_comboEditor->Control() &&
      m_comboEditor->Control()->IsVisible())
    m_comboEditor->Close(kEditEndClosedByRoot);
}

void CGRoot::OnEditEnd(int closeCode) {
  // Runs from the posted edit-end message. Editors are tried text, password, combo, and only the
  // first with a queued end is ended. EndEdit gets the code from the message; the queued code is
  // not used.
  BorrowedDC borrow(this);
  // Only an editor whose end is queued ends: another one may be open for the next field.
  int queued = closeCode;
  CGPrimitive* gadget = TakeQueuedEnd(m_textEditor.get(), &queued);
  if (!gadget) gadget = TakeQueuedEnd(m_passwordEditor.get(), &queued);
  if (!gadget) gadget = TakeQueuedEnd(m_comboEditor.get(), &queued);
  if (gadget) gadget->EndEdit(closeCode);
}

void CGRoot::RedrawLater(CGPrimitive* p, uint32_t ms) {
  // Only one redraw can be pending. A second call before the timer fires replaces the gadget and
  // restarts the timer, so of two calls 50 ms apart only the second gadget is redrawn.
  if (!m_host) return;
  m_pendingRedraw = p;
  m_host->SetTimer(vt::GTIMER_REDRAW, ms);
}

void CGRoot::ForgetGadget(CGPrimitive* gadget) {
  // Drops every pointer the root holds to a gadget that goes: pending redraw, editors, tip owner,
  // wheel target, key focus and shortcuts. Editor controls are hidden without a commit.
  if (m_pendingRedraw == gadget) m_pendingRedraw = nullptr;
  if (m_textEditor && m_textEditor->GetGadget() == gadget) {
    m_textEditor->ClearGadget();
    if (m_textEditor->Control()) m_textEditor->Control()->Show(false);
  }
  if (m_passwordEditor && m_passwordEditor->GetGadget() == gadget) {
    m_passwordEditor->ClearGadget();
    if (m_passwordEditor->Control()) m_passwordEditor->Control()->Show(false);
  }
  if (m_comboEditor && m_comboEditor->GetGadget() == gadget) {
    m_comboEditor->ClearGadget();
    if (m_comboEditor->Control()) m_comboEditor->Control()->Show(false);
  }
  if (m_tipOwner == gadget) {
    m_tipOwner = nullptr;
    HideToolTip();
  }
  if (m_wheelTarget == gadget) m_wheelTarget = nullptr;
  if (m_keyFocus) m_keyFocus->Forget(gadget);
  std::erase_if(m_shortcuts, [gadget](const Shortcut& s) { return s.target == gadget; });
}

void CGRoot::Cut() {
  // Clipboard commands act only on the plain text editor, and only while it holds a gadget.
  if (m_textEditor && m_textEditor->GetGadget() && m_textEditor->Control()) m_textEditor->Control()->Cut();
}

void CGRoot::Copy() {
  if (m_textEditor && m_textEditor->GetGadget() && m_textEditor->Control()) m_textEditor->Control()->Copy();
}

void CGRoot::Paste() {
  if (m_textEditor && m_textEditor->GetGadget() && m_textEditor->Control()) m_textEditor->Control()->Paste();
}

// ---- host, cursor, clipboard ----

void CGRoot::ShowHostFrame(bool show) {
  if (m_host) m_host->ShowParentFrame(show);
}

void CGRoot::BringOwnerToFront() {
  if (m_host) m_host->BringOwnerToFront();
}

void CGRoot::SetWindowCursor(uint32_t resourceId) {
  // The cursor is set only when it differs from the host's current one.
  if (m_host && m_host->Cursor() != vt::CursorId(resourceId)) m_host->SetCursor(vt::CursorId(resourceId));
}

void CGRoot::CopyToClipboard() {
  // Copies the back buffer as it stands, with the focus ring if one was drawn into it.
  if (m_backBitmap && m_backDC) vt::CurrentDesktop().SetClipboardBitmap(*m_backBitmap);
}

bool CGRoot::IsCursorOverHost() const { return m_host && vt::CurrentDesktop().IsCursorOver(*m_host); }

bool CGRoot::IsHostActive() const { return m_host && m_host->IsActive(); }

bool CGRoot::HasKeyboard() const { return m_host && m_host->HasKeyboard(); }

// ---- tooltip ----

void CGRoot::RequestToolTip(CGPrimitive* p) {
  // A null gadget or an inactive host hides the tip and forgets the owner. A new owner's text is
  // set at once but shown only after the show timer. Asking again for the same owner leaves its
  // timer running.
  if (p && IsHostActive()) {
    if (p != m_tipOwner) {
      HideToolTip();
      std::string text;
      p->GetTooltipText(&text);
      SetToolTipText(text);
      m_host->SetTimer(vt::GTIMER_TIPSHOW, kTipShowMilliseconds);
    }
  } else {
    HideToolTip();
    p = nullptr;
  }
  m_tipOwner = p;
}

void CGRoot::ShowPendingToolTip() {
  if (!m_host) return;
  // The show timer is used once. The tip shows only if the cursor is still over the host; then the
  // hide timer starts and capture is taken, which OnMouseMove gives back when no gadget is under
  // the cursor.
  m_host->KillTimer(vt::GTIMER_TIPSHOW);
  if (!IsCursorOverHost()) return;
  if (g_rootMaster)
    if (CToolTip* tip = g_rootMaster->GetToolTip()) tip->Show(1);
  m_host->SetTimer(vt::GTIMER_TIPHIDE, kTipHideMilliseconds);
  m_host->SetCapture();
}

void CGRoot::HideToolTip() {
  // Capture and both tip timers are released even when no tip is showing.
  if (m_host) {
    m_host->ReleaseCapture();
    m_host->KillTimer(vt::GTIMER_TIPSHOW);
    m_host->KillTimer(vt::GTIMER_TIPHIDE);
  }
  if (CToolTip* tip = ExistingToolTip()) tip->Show(0);
}

void CGRoot::SetToolTipText(const std::string& text) {
  if (g_rootMaster)
    if (CToolTip* tip = g_rootMaster->GetToolTip()) tip->SetText(text);
}

// ---- printing ----

void CGRoot::PrintSelf(vt::DeviceContext* dc, int page) {
  // The root prints only its header, and only when header printing is on.
  if (m_printHeader) PrintHeader(dc, page);
}

int CGRoot::ComputePrintScale(vt::DeviceContext* dc) {
  // One scale step per 120 vertical dots per inch, with 1 as the least. For example, a 600 dpi
  // device gives 5 and a 96 dpi device gives 1.
  return std::max(1, dc->GetDeviceCaps(vt::DeviceCap::LogPixelsY) / 120);
}

void CGRoot::BeginPrinting(vt::DeviceContext* dc, CPrintInfo* info) {
  // The process-wide scale is set before the page count is taken.
  g_printScale = ComputePrintScale(dc);
  if (info) info->maxPage = GetPrintPageCount(dc);
}
