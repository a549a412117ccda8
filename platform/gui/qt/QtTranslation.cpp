// Which of Qt's translation files stands for a language, and loading it (see QtTranslation.h).
#include "platform/gui/qt/QtTranslation.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <algorithm>
#include <cstdlib>
#include <string_view>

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

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// "de_DE.UTF-8@euro" -> "de_DE".
std::string LocaleStem(std::string_view name) {
  return std::string(name.substr(0, name.find_first_of(".@")));
}

}  // namespace

std::vector<std::string> DesktopMessageLanguages() {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = Variable(name);
    if (!locale.empty()) break;
  }
  const std::string stem = LocaleStem(locale);
  std::vector<std::string> out;
  // As gettext reads them: LANGUAGE counts only where messages are translated at all.
  if (!stem.empty() && stem != "C" && stem != "POSIX") {
    const std::string list = Variable("LANGUAGE");
    for (std::size_t at = 0; at <= list.size();) {
      const std::size_t colon = std::min(list.find(':', at), list.size());
      if (const std::string entry = LocaleStem(std::string_view(list).substr(at, colon - at)); !entry.empty())
        out.push_back(entry);
      at = colon + 1;
    }
  }
  if (!stem.empty()) out.push_back(stem);
  return out;
}

std::unique_ptr<QTranslator> LoadDesktopQtTranslation() {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const std::string& name : DesktopMessageLanguages()) {
    const std::string language = name.substr(0, name.find('_'));
    // English (and C) is Qt's own language: a later entry of the list is no better choice.
    if (language == "en" || language == "C" || language == "POSIX") return nullptr;
    for (const std::string& stem : {name, language}) {
      const QString file = QStringLiteral("qtbase_") + QString::fromStdString(stem);
      if (!QFileInfo::exists(folder + QLatin1Char('/') + file + QStringLiteral(".qm"))) continue;
      auto translator = std::make_unique<QTranslator>();
      if (translator->load(file, folder)) return translator;
    }
  }
  return nullptr;
}

}  // namespace vt
