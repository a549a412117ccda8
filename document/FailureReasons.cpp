// The reasons told below failure messages (see FailureReasons.h).
#include "document/FailureReasons.h"

#include <cerrno>
#include <cstring>

#include "msgdesk/Msgdesk.h"
#include "recorder/StoreResult.h"

namespace vt {

namespace {

// The catalogue's message whose text names the case of a result.
struct SResultMessage {
  int result;
  int message;
};

constexpr SResultMessage kResultMessages[] = {
    {STORE_NO_CONNECTION, 10216},       {STORE_NOT_OPEN, 10216},         {STORE_STORAGE_NOT_OPEN, 10216},
    {STORE_STORAGE_UNAVAILABLE, 10216}, {STORE_CORRUPTED, 10211},        {STORE_SCHEMA_MISMATCH, 10121},
    {STORE_INDEX_FILE_LIMIT, 10101},    {STORE_INSTRUMENT_LIMIT, 10102},
};

}  // namespace

std::string StoreResultWords(int result) {
  // The catalogue's full-disk message speaks of an import; any step can meet a full disk.
  if (result == STORE_DISK_FULL) return std::strerror(ENOSPC);
  for (const SResultMessage& row : kResultMessages) {
    if (row.result != result) continue;
    int severity = 0;
    char text[MSGDESK_TEXT_BUFFER] = {};
    if (!GetMessageInfo(row.message, &severity, text)) return {};
    // Some texts end in a blank the catalogue keeps; a line below a message does not need it.
    std::string words = text;
    while (!words.empty() && words.back() == ' ') words.pop_back();
    return words;
  }
  return {};
}

std::string FailureWords(int result, int systemError) {
  return systemError != 0 ? std::strerror(systemError) : StoreResultWords(result);
}

int DisplayMessageWithReason(WindowHandle owner, int key, unsigned int type, const std::string& reason) {
  return reason.empty() ? DisplayMessage(owner, key, type)
                        : DisplayMessage2(owner, key, type, reason.c_str());
}

}  // namespace vt
