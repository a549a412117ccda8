// What every gadget-hosted dialog of the program shares: the root base with the dialogs'
// opaque background, the steps that bind a root to its dialog window and size the window to
// it, the root taken from the gadget pool or built by the dialog's factory, the end of a
// dialog from a gadget callback, the text-width helpers that line up label columns (measured on
// the dialog window's own context, as the labels are drawn), and the framed value label CGVTLabel.
#pragma once
#include <cstdint>
#include <string>

#include "gadget/CGLabel.h"
#include "gadget/CGSkRoot.h"
#include "platform/gui/AccessibleProvider.h"
#include "platform/gui/DialogWindow.h"

GADGET_DECLARE_RECORD(CGVTDialogRoot)
GADGET_DECLARE_RECORD(CGVTLabel)

namespace vt {
class DeviceContext;
class HostWindow;
}  // namespace vt

// The background of every dialog root.
constexpr vt::ColorRef kDialogBackColor = 0x02E2E2E2;

namespace vt {

// A dialog's root: made under the root master with id 0 and in-place editors, opaque in its
// own background colour (not the skin's root colour).
class CGVTDialogRoot : public CGSkRoot {
 public:
  CGVTDialogRoot(int width, int height, vt::ColorRef backColor = kDialogBackColor);
  const SGClassInfo* GetClassInfo() const override;
  vt::ColorRef GetBackColor() const override { return CGGroup::GetBackColor(); }
  // Names what a screen reader would read by a neighbour that does not describe it (a dash
  // between two fields, a button showing "..."), in the tree the framework described of the
  // root; nothing by default.
  virtual void FinishAccessTree(vt::AccessNode* tree) { (void)tree; }
  void OnSetFocus(vt::FocusReason reason) override;

 protected:
  // A tool window's root: the keyboard coming to the window other than by a click (F6, the
  // window activated) while no control of it has the focus lands on the first line of its table,
  // what the window is read and worked by, else on its first button; the ring shows it and a
  // screen reader hears it there. Otherwise it would stand on the bare window, told only by its
  // title, and the first Tab would go to whatever control comes first.
  bool m_keyboardLandsOnTable = false;

 private:
  CGPrimitive* m_landedOn = nullptr;  // the control the focus was last put on that way
};

}  // namespace vt

// The root of cls from the root master's pool, linked under the root master; null when the
// pool has none (or there is no pool).
CGCore* TakePooledRoot(const SGClassInfo* cls);
// Steps of a dialog's initialisation once it has its root: binds the root to the window,
// sizes the client area to the root, centres the window and redraws it. Nothing without root.
void AttachRootToDialog(vt::DialogWindow& dialog, CGRoot* root);
// Opens the root's text field id for typing, as a dialog that asks for a name starts: its
// editor over it with the whole text selected and the keyboard focus, so that the first key
// typed replaces the name. False when there is no such field that can take the focus.
bool BeginTypingIn(CGRoot* root, int id);
// Ends the dialog that hosts the gadget's root with code; false when no dialog hosts it.
bool EndDialogOf(CGPrimitive* gadget, int code);
// The dialog that hosts the gadget's root, or null.
vt::DialogWindow* DialogOf(const CGPrimitive* gadget);
// The node that stands for the gadget itself (not for a part of it) in a tree described of its
// root, or null.
vt::AccessNode* FindAccessNodeOf(vt::AccessNode* tree, const CGPrimitive* gadget);
// A text of the string table as a screen reader is to read it in a name: without the blanks
// around it and the colon that ends a label.
std::string SpokenText(uint32_t id);

namespace vt {
// The dialog window's device context, lent to a builder so that its label columns are measured
// in the font the labels are drawn with, and given back when the build ends. Null while the
// dialog has no window (the measuring helpers then fall back to 6 pixels a character).
class DialogTextContext {
 public:
  explicit DialogTextContext(const vt::DialogWindow& dialog);
  ~DialogTextContext();
  DialogTextContext(const DialogTextContext&) = delete;
  DialogTextContext& operator=(const DialogTextContext&) = delete;
  vt::DeviceContext* get() const { return dc_; }

 private:
  vt::HostWindow* host_;
  vt::DeviceContext* dc_;
};
}  // namespace vt

// Width in pixels of text in the root master's Arial of height 12 on dc, plus margin; 6 pixels a
// character without a context or font.
int MeasureTextWidth(vt::DeviceContext* dc, const std::string& text, int margin);
int MeasureResourceTextWidth(uint32_t id, vt::DeviceContext* dc, int margin);
// The widest of count string-table texts, margin included; 0 for none.
int GetWidestTextWidth(vt::DeviceContext* dc, const uint32_t* ids, int count, int margin);

// A value the user cannot edit: a white label 20 pixels high in a one-pixel frame.
class CGVTLabel : public CGLabel {
 public:
  CGVTLabel(const std::string& text, int margin, int width, CGCore* parent, int id, int left, int top,
            vt::ColorRef frameColor);
  const SGClassInfo* GetClassInfo() const override;
  // Visible and enabled: the frame, then the text inside it; otherwise the embossed text only.
  void Draw(vt::DeviceContext* dc) override;

  vt::ColorRef m_frameColor;
  int m_frameWidth = 1;
};
