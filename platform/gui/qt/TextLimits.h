// The limits of a one-line text box, counted as the user sees them: at most `characters`
// characters and at most `bytes` bytes of UTF-8 (for a text kept in a field of fixed size); 0 sets
// no limit. A QLineEdit counts UTF-16 units, so its own maximum length would take half as many
// characters outside the basic plane (an emoji, U+20000) as the limit names; every limited box
// takes this validator instead. An edit that would pass a limit keeps, of what it inserts, the
// whole characters that still fit beside the text around them: a typed character past the limit
// is refused, a paste, drop or input method's text is cut to what fits, and a deletion is always
// taken. What the box shows is therefore what its owner stores.
//
// The same family converts positions in a box's text: Qt gives carets and selections in UTF-16
// units, the rest of the program counts characters.
#pragma once
#include <QString>
#include <QStringView>
#include <QValidator>

class QLineEdit;

namespace vt {

class TextLimits final : public QValidator {
 public:
  // Installs itself as the box's validator, owned by the box.
  TextLimits(QLineEdit* box, int characters, int bytes = 0);

  void SetCharacters(int characters) { characters_ = characters > 0 ? characters : 0; }
  void SetBytes(int bytes) { bytes_ = bytes > 0 ? bytes : 0; }
  State validate(QString& input, int& pos) const override;

  // The characters of a text (a surrogate pair counts once).
  static int CharacterCount(QStringView text);
  // The characters before a UTF-16 position (a position inside a pair counts the pair whole).
  static int CharacterPosition(QStringView text, int unit);
  // The UTF-16 position after `character` characters (the end when past it; 0 before the first).
  static int UnitPosition(QStringView text, int character);

 private:
  bool Fits(int characters, int bytes) const;

  int characters_ = 0;
  int bytes_ = 0;
  QString shown_;  // the box's text as last taken, against which an edit is measured
};

}  // namespace vt
