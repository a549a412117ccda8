// Qt's own translations (qtbase_<lang>.qm from the system's Qt translations folder): the texts of
// Qt's file, print and page setup dialogs, its standard buttons and its context menus. The program
// installs the one for the desktop's language when it starts (LoadDesktopQtTranslation): Qt's
// dialogs are the desktop's, and speak its language whatever language the program's own texts
// are in; the message box loads its own per box language. A language Qt has no file for, or a
// machine without the translations, keeps Qt's English.
#pragma once
#include <QString>
#include <QTranslator>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vt {

// The translation file stem for a primary language id ("qtbase_de"), empty for English and
// for languages Qt has no file for.
QString QtTranslationFile(uint16_t language);

// Qt's translation for the language, loaded from Qt's translations folder; null when there is no
// file for it (English among them) or it cannot be read.
std::unique_ptr<QTranslator> LoadQtTranslation(uint16_t language);

// The desktop's languages for messages, most wanted first, as locale names without encoding or
// modifier ("de_DE"), read from the environment now: LANGUAGE's list (unless the messages' locale
// is C or POSIX), then the first of LC_ALL, LC_MESSAGES and LANG that is set.
std::vector<std::string> DesktopMessageLanguages();

// Qt's translation for the first of the desktop's languages that is English or has a file (a
// file of the region first, "qtbase_pt_BR", then of the language); null for English or none.
std::unique_ptr<QTranslator> LoadDesktopQtTranslation();

}  // namespace vt
