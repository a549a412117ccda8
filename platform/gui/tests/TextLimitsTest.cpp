// The limited text box: characters are counted as characters whatever their UTF-16 or UTF-8
// size, a key past the limit is refused, a paste is cut to the whole characters that fit, a
// deletion is always taken, and positions convert between UTF-16 units and characters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "platform/gui/qt/TextLimits.h"

namespace vt {
namespace {

// Types text key by key, one key per character (a pair of surrogates comes as one key's text, as
// a keyboard layout or input method sends it).
void Type(QWidget* box, const QString& text) {
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString key = text.sliced(i, units);
    i += units;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
  }
}

// n characters: an ASCII letter, then the given character over and over.
QString Repeated(int n, char32_t wide) {
  QString text;
  for (int i = 0; i < n; ++i) text += i == 0 ? QString(QChar(u'a')) : QString::fromUcs4(&wide, 1);
  return text;
}

const struct Kind {
  const char* name;
  char32_t c;
} kKinds[] = {{"ASCII", U'b'},
              {"two bytes", U'\u00e9'},
              {"three bytes", U'\u3042'},
              {"four bytes, outside the basic plane", U'\U00020000'},
              {"an emoji", U'\U0001F600'}};

TEST(TextLimits, TypingCountsCharactersAndStopsAtTheLimitWhateverTheirSize) {
  for (const Kind& kind : kKinds) {
    for (int typed : {31, 32, 33}) {
      QLineEdit box;
      new TextLimits(&box, 32);
      box.show();
      Type(&box, Repeated(typed, kind.c));
      EXPECT_EQ(box.text(), Repeated(std::min(typed, 32), kind.c)) << kind.name << ", " << typed << " typed";
      EXPECT_EQ(TextLimits::CharacterCount(box.text()), std::min(typed, 32)) << kind.name;
    }
  }
}

TEST(TextLimits, APasteKeepsTheWholeCharactersThatFitAndADeletionIsAlwaysTaken) {
  for (const Kind& kind : kKinds) {
    QLineEdit box;
    auto* limits = new TextLimits(&box, 32);
    box.show();
    Type(&box, Repeated(28, kind.c) + "yz");  // 30 characters; the caret goes between them and "yz"
    QTest::keyClick(&box, Qt::Key_End);
    QTest::keyClick(&box, Qt::Key_Left);
    QTest::keyClick(&box, Qt::Key_Left);
    QApplication::clipboard()->setText(QString::fromUcs4(&kind.c, 1).repeated(5));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), Repeated(28, kind.c) + QString::fromUcs4(&kind.c, 1).repeated(2) + "yz")
        << kind.name;
    EXPECT_EQ(TextLimits::CharacterPosition(box.text(), box.cursorPosition()), 30)
        << kind.name << ": the caret after what was pasted";
    // A box given a text past its limits takes a deletion still, and refuses a key.
    limits->SetCharacters(20);
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(TextLimits::CharacterCount(box.text()), 31) << kind.name;
    const QString before = box.text();
    Type(&box, "x");
    EXPECT_EQ(box.text(), before) << kind.name;
  }
}

TEST(TextLimits, PositionsConvertBetweenUnitsAndCharacters) {
  const QString text = QStringLiteral("a\u00e9") + QString::fromUcs4(U"\U0001F600\u3042\U00020000z");
  // Units: a 0, é 1, emoji 2-3, あ 4, U+20000 5-6, z 7, end 8.
  const struct {
    int unit, character;
  } kPositions[] = {{0, 0}, {1, 1}, {2, 2}, {4, 3}, {5, 4}, {7, 5}, {8, 6}};
  for (const auto& p : kPositions) {
    EXPECT_EQ(TextLimits::CharacterPosition(text, p.unit), p.character) << p.unit;
    EXPECT_EQ(TextLimits::UnitPosition(text, p.character), p.unit) << p.character;
  }
  EXPECT_EQ(TextLimits::CharacterPosition(text, 3), 3) << "inside a pair: the pair counts whole";
  EXPECT_EQ(TextLimits::UnitPosition(text, 99), 8);
  EXPECT_EQ(TextLimits::CharacterCount(text), 6);
}

}  // namespace
}  // namespace vt
