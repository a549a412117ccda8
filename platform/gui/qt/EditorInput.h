// Input handling shared by the in-place controls: Tab and Shift+Tab are taken out of Qt's focus
// chain, a key press is offered to the control's hook before the control sees it, a key held with
// Ctrl or Alt never types, and mouse moves over a control are reported in its host's client
// coordinates.
#pragma once
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/gui/Geometry.h"
#include "platform/gui/VirtualKeys.h"

namespace vt {

// A Tab or Shift+Tab press, which Qt would spend on moving the focus.
inline QKeyEvent* TabKeyPress(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return nullptr;
  auto* key = static_cast<QKeyEvent*>(e);
  return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ? key : nullptr;
}

// True (and the event accepted) when the hook handled the key.
inline bool HookTakesKey(QKeyEvent* e, const std::function<bool(uint32_t)>& hook) {
  const uint32_t vk = VirtualKeyFromQt(e->key());
  if (vk == 0 || !hook || !hook(vk)) return false;
  e->accept();
  return true;
}

// A key with Ctrl, Alt or the logo key held that carries text: a command or a mnemonic, never
// typing (AltGr, which types a layout's third level, is no Alt here). Qt would hand its letter
// to the control as text, and Alt+C in an open dialog would type "c" into its field.
inline bool CommandKeyWithText(const QKeyEvent* e) {
  const Qt::KeyboardModifiers held = e->modifiers();
  return !e->text().isEmpty() && (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
         !(held & Qt::GroupSwitchModifier);
}

// The same key without its text: the control still knows it as its own shortcut (Ctrl+A, Ctrl+Z)
// and types nothing. Whether the control used it is to be copied back to the original event.
inline std::unique_ptr<QKeyEvent> WithoutText(const QKeyEvent* e) {
  auto bare = std::make_unique<QKeyEvent>(e->type(), e->key(), e->modifiers(), QString(), e->isAutoRepeat(),
                                          quint16(e->count()));
  bare->setAccepted(false);
  return bare;
}

inline uint32_t EditorMouseFlags(const QMouseEvent* e) {
  return MouseFlagsFromQt(int(e->buttons()), int(e->modifiers()));
}

// The control is a direct child of the host.
inline Point EditorPointInHost(const QWidget* control, const QMouseEvent* e) {
  const QPoint p = control->mapToParent(e->position().toPoint());
  return Point{p.x(), p.y()};
}

}  // namespace vt
