// Typing as a keyboard does, for the tests of the boxes that take names: key by key into whatever
// has the keyboard focus, and names of a given number of characters of every size; and a key whose
// modifiers the keyboard no longer holds when the key is handled.
#pragma once
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <QWidget>

#include "platform/gui/PumpUntil.h"
#include "platform/gui/testing/GuiTestSupport.h"

namespace typed_keys {

// Types text into a widget, as a keyboard does: an ASCII character comes with its key; any other
// (an accented letter, a character outside the basic plane, which is two UTF-16 units) comes as
// one key's text alone, as a keyboard layout or input method sends it.
inline void TypeInto(QWidget* widget, const QString& text) {
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString key = text.sliced(i, units);
    i += units;
    if (key[0].unicode() < 0x80) {
      QTest::keyClicks(widget, key);
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
  }
}

// Types text into whatever has the keyboard focus; the focus widget.
inline QWidget* TypeKeys(const QString& text) {
  vt::PumpUntil([] { return QApplication::focusWidget() != nullptr; }, 30000);
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return nullptr;
  TypeInto(focus, text);
  vt::RunPostedCalls();  // what the typing posted (an edit's end, a repaint) has run
  return focus;
}

// Presses key with modifiers that the key's own event carries while the keyboard itself holds none
// of them, as when the hand lets go of Ctrl right after Ctrl+End on a loaded machine: by the time
// the program handles the key the keyboard no longer holds Ctrl. Under a window system (xcb) the
// modifiers never reach it: asked there, the keyboard holds nothing; true when that is so, when
// the key's modifiers and the keyboard's state differ. The offscreen platform asks no window
// system, and the two agree there.
inline bool KeyWithModifiersLetGo(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers held) {
  QTest::keyClick(widget, key, held);
  return QGuiApplication::platformName() == QStringLiteral("xcb") &&
         QGuiApplication::queryKeyboardModifiers() == Qt::NoModifier;
}

// A name of n characters: eleven ASCII letters, then in turn a two-byte, a three-byte and a
// four-byte character outside the basic plane ("aaaaaaaaaaaéあ𠀀éあ𠀀..."), so that a box counting
// UTF-16 units or bytes instead of characters stops early.
inline QString LongName(int n) {
  static const char32_t kWide[] = {U'\u00e9', U'\u3042', U'\U00020000'};
  QString name;
  for (int i = 0; i < n; ++i)
    name += i < 11 ? QString(QChar(u'a')) : QString::fromUcs4(&kWide[(i - 11) % 3], 1);
  return name;
}

}  // namespace typed_keys
