// What a reader hears of a shown text (see SpokenName.h).
#include "app/qt/SpokenName.h"

QString SpokenName(QString text) {
  text = text.trimmed();
  while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char(' '))) text.chop(1);
  return text;
}
