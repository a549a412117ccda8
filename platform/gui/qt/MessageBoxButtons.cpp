// Button sets, default and escape rules, and translated labels (see MessageBoxButtons.h).
#include "platform/gui/qt/MessageBoxButtons.h"

#include <QTranslator>
#include <cassert>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/Text.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/qt/QtTranslation.h"

namespace vt {

namespace {

const std::vector<int>& ButtonSet(uint32_t type) {
  // The low bits of the type pick a row; each row's order is the buttons' order from left to
  // right.
  static const std::vector<int> kSets[] = {
      {kIdOk},
      {kIdOk, kIdCancel},
      {kIdAbort, kIdRetry, kIdIgnore},
      {kIdYes, kIdNo, kIdCancel},
      {kIdYes, kIdNo},
      {kIdRetry, kIdCancel},
      {kIdCancel, kIdTryAgain, kIdContinue},
  };
  static const std::vector<int> kNone;
  uint32_t set = type & kMbTypeMask;
  // A set value past the table yields the static empty list, so the returned reference stays
  // valid.
  return set < std::size(kSets) ? kSets[set] : kNone;
}

struct Label {
  int id;
  const char* english;  // as the box shows it untranslated
  const char* source;   // Qt's source text for its standard button, null when it has none
};

// Try Again and Continue have no source text, so they always show English.
const Label kLabels[] = {
    {kIdOk, "OK", "OK"},           {kIdCancel, "Cancel", "Cancel"},      {kIdAbort, "&Abort", "Abort"},
    {kIdRetry, "&Retry", "Retry"}, {kIdIgnore, "&Ignore", "Ignore"},     {kIdYes, "&Yes", "&Yes"},
    {kIdNo, "&No", "&No"},         {kIdTryAgain, "&Try Again", nullptr}, {kIdContinue, "&Continue", nullptr},
};

// One translator per language, loaded on first use and kept; nullptr when there is no file.
const QTranslator* TranslatorFor(uint16_t language) {
  // The cache is locked so a lookup is safe from any thread. A language without a file stores
  // null, so loading it is never retried.
  static std::mutex mutex;
  static std::map<uint16_t, std::unique_ptr<QTranslator>> translators;
  std::lock_guard lock(mutex);
  auto it = translators.find(language);
  if (it == translators.end()) {
    it = translators.emplace(language, LoadQtTranslation(language)).first;
  }
  return it->second.get();
}

}  // namespace

std::vector<int> MessageBoxButtonIds(uint32_t type) { return ButtonSet(type); }

int MessageBoxDefaultIndex(uint32_t type) {
  // The default bits shifted down give the index. An index past the set, such as 2 for OK/Cancel,
  // falls back to the first button.
  int index = int((type & kMbDefMask) >> 8);
  return index < int(ButtonSet(type).size()) ? index : 0;
}

int MessageBoxEscapeId(uint32_t type) {
  const std::vector<int>& ids = ButtonSet(type);
  // Cancel wins wherever it appears. A lone button answers Esc itself; Yes/No and
  // Abort/Retry/Ignore get kIdNone.
  for (int id : ids)
    if (id == kIdCancel) return kIdCancel;
  if (ids.size() == 1) return ids.front();
  return kIdNone;
}

QString MessageBoxTranslationFile(uint16_t language) { return QtTranslationFile(language); }

QString MessageBoxButtonLabel(int id, uint16_t language) {
  if (language == kLangNeutral) language = SystemLanguageId();
  for (const Label& label : kLabels) {
    if (label.id != id) continue;
    if (label.source) {
      if (const QTranslator* translator = TranslatorFor(language)) {
        // The lookup uses Qt's source text, not the English label, so "Abort" is found while the
        // box itself shows "&Abort".
        QString translated = translator->translate("QPlatformTheme", label.source);
        // An empty translation falls back to the English label.
        if (!translated.isEmpty()) return translated;
      }
    }
    return QString::fromUtf8(label.english);
  }
  // An unknown id stops debug builds; other builds get an empty label.
  assert(!"unknown button id");
  return {};
}

}  // namespace vt
