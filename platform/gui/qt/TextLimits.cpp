// The limits of a one-line text box in characters and bytes (see TextLimits.h).
#include "platform/gui/qt/TextLimits.h"

#include <QLineEdit>
#include <algorithm>

namespace vt {

namespace {

// The bytes of one character in UTF-8, from its code point.
int Utf8Bytes(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

int Utf8Bytes(QStringView text) {
  int bytes = 0;
  for (const char32_t c : text.toUcs4()) bytes += Utf8Bytes(c);
  return bytes;
}

// The UTF-16 units of the character that starts at i (2 for a whole surrogate pair).
qsizetype UnitsAt(QStringView text, qsizetype i) {
  return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

}  // namespace

TextLimits::TextLimits(QLineEdit* box, int characters, int bytes) : QValidator(box), shown_(box->text()) {
  SetCharacters(characters);
  SetBytes(bytes);
  box->setValidator(this);
  connect(box, &QLineEdit::textChanged, this, [this](const QString& text) { shown_ = text; });
}

bool TextLimits::Fits(int characters, int bytes) const {
  return (characters_ == 0 || characters <= characters_) && (bytes_ == 0 || bytes <= bytes_);
}

QValidator::State TextLimits::validate(QString& input, int& pos) const {
  if (Fits(CharacterCount(input), bytes_ ? Utf8Bytes(input) : 0)) return Acceptable;
  // What the edit inserted: the input less the text it shares with the box's text at both ends,
  // never splitting a surrogate pair.
  const qsizetype common = std::min(shown_.size(), input.size());
  qsizetype head = 0;
  while (head < common && shown_[head] == input[head]) ++head;
  if (head > 0 && input[head - 1].isHighSurrogate()) --head;
  qsizetype tail = 0;
  while (tail < common - head && shown_[shown_.size() - 1 - tail] == input[input.size() - 1 - tail]) ++tail;
  if (tail > 0 && input[input.size() - tail].isLowSurrogate()) --tail;
  const QStringView before = QStringView(input).first(head), after = QStringView(input).last(tail);
  const QStringView inserted = QStringView(input).sliced(head, input.size() - head - tail);
  // A deletion is always taken, so a box given a text past its limits can be mended by hand.
  if (inserted.isEmpty()) return Acceptable;
  int characters = CharacterCount(before) + CharacterCount(after);
  int bytes = Utf8Bytes(before) + Utf8Bytes(after);
  qsizetype fit = 0;
  while (fit < inserted.size()) {
    const qsizetype units = UnitsAt(inserted, fit);
    const int more = Utf8Bytes(inserted.sliced(fit, units).toUcs4().value(0));
    if (!Fits(characters + 1, bytes + more)) break;
    ++characters, bytes += more, fit += units;
  }
  if (fit == 0) return Invalid;  // nothing of it fits: refused, as a key past the limit is
  QString kept;                  // built apart: the views point into input
  kept.append(before).append(inserted.first(fit)).append(after);
  input = kept;
  pos = int(head + fit);
  return Acceptable;
}

int TextLimits::CharacterCount(QStringView text) { return CharacterPosition(text, int(text.size())); }

int TextLimits::CharacterPosition(QStringView text, int unit) {
  const qsizetype end = std::clamp<qsizetype>(unit, 0, text.size());
  int characters = 0;
  for (qsizetype i = 0; i < end; i += UnitsAt(text, i)) ++characters;
  return characters;
}

int TextLimits::UnitPosition(QStringView text, int character) {
  qsizetype i = 0;
  for (int n = 0; n < character && i < text.size(); ++n) i += UnitsAt(text, i);
  return int(i);
}

}  // namespace vt
