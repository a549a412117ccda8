// Which of Qt's translation files stands for a language, and loading it (see QtTranslation.h).
#include "platform/gui/qt/QtTranslation.h"

#include <QLibraryInfo>

#include "platform/base/Text.h"

namespace vt {

namespace {

// Primary language ids with a qtbase translation. Portuguese has only the Brazilian file and
// Chinese stands for the simplified one.
const struct {
  uint16_t language;
  const char* suffix;
} kTranslations[] = {
    {0x01, "ar"},
    {0x02, "bg"},
    {0x03, "ca"},
    {0x05, "cs"},
    {0x06, "da"},
    {kLangGerman, "de"},
    {kLangSpanish, "es"},
    {0x0B, "fi"},
    {kLangFrench, "fr"},
    {0x0D, "he"},
    {0x0E, "hu"},
    {kLangItalian, "it"},
    {kLangJapanese, "ja"},
    {kLangKorean, "ko"},
    {0x13, "nl"},
    {0x15, "pl"},
    {kLangPortuguese, "pt_BR"},
    {kLangRussian, "ru"},
    {0x1A, "hr"},
    {0x1B, "sk"},
    {0x1F, "tr"},
    {0x22, "uk"},
    {0x26, "lv"},
    {0x29, "fa"},
    {kLangChinese, "zh_CN"},
    {0x91, "gd"},
};

}  // namespace

QString QtTranslationFile(uint16_t language) {
  for (const auto& entry : kTranslations)
    if (entry.language == language) return QStringLiteral("qtbase_") + QLatin1String(entry.suffix);
  return {};
}

std::unique_ptr<QTranslator> LoadQtTranslation(uint16_t language) {
  QString file = QtTranslationFile(language);
  if (file.isEmpty()) return nullptr;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return nullptr;
  return translator;
}

}  // namespace vt
