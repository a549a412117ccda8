// Qt's own translations (qtbase_<lang>.qm from the system's Qt translations folder): the texts of
// Qt's file, print and page setup dialogs, its standard buttons and its context menus. The program
// installs the one for the user's language when it starts, so that Qt's dialogs speak the
// language its own texts and message boxes do; the message box loads its own per box language.
// A language Qt has no file for, or a machine without the translations, keeps Qt's English.
#pragma once
#include <QString>
#include <QTranslator>
#include <cstdint>
#include <memory>

namespace vt {

// The translation file stem for a primary language id ("qtbase_de"), empty for English and
// for languages Qt has no file for.
QString QtTranslationFile(uint16_t language);

// Qt's translation for the language, loaded from Qt's translations folder; null when there is no
// file for it (English among them) or it cannot be read.
std::unique_ptr<QTranslator> LoadQtTranslation(uint16_t language);

}  // namespace vt
